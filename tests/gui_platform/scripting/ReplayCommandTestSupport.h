#pragma once
// What the tests of the replay build commands share: a scripting object whose named commands
// run with their debug lines caught, the shapes they add looked up by name, and box payloads
// written by the geometry core's payload store.

#include "PythonCommandManager.h"
#include "PythonCommandManagerPrivate.h"

#include "ReplayCodecTestSupport.h"
#include "ScriptingTestSupport.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <gtest/gtest.h>

#include <string>

namespace replay_command_test {

// One named command and what it left: its answer, its lines, the created shape's name and the
// error detail.
struct CommandRun
{
    bool result = false;
    QStringList lines;
    QString created;
    QString detail;
};

class ReplayCommandTest : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }

    CommandRun run(const QString& name, const QVariantMap& args)
    {
        CommandRun r;
        scripting_test::DebugCapture capture;
        r.result = cad.executeCommand(name, args);
        r.lines = capture.Lines();
        r.created = cad.record().m_lastCreatedShapeName;
        r.detail = cad.getLastErrorDetail();
        return r;
    }

    PythonCommandManager cad;
};

inline QVariantList FacesOfShape(const TopoDS_Shape& shape)
{
    return replay_codec_test::FacesOf(replay_codec_test::SolidPayload(shape));
}

// The face payloads of a box 10 x 20 x height at the origin.
inline QVariantList BoxFaces(double height = 30.0)
{
    return FacesOfShape(BRepPrimAPI_MakeBox(10.0, 20.0, height).Shape());
}

inline int LinesWith(const QStringList& lines, const QString& text)
{
    int count = 0;
    for (const QString& line : lines)
        count += line.contains(text) ? 1 : 0;
    return count;
}

inline std::string Joined(const QStringList& lines) { return lines.join(" / ").toStdString(); }

inline TopoDS_Shape Named(const QString& name)
{
    return ShapeLabelMgr::GetInstance()->GetShapeByName(name.toStdString());
}

inline QString DisplayMode(const QString& name)
{
    return QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeDisplayMode(Named(name)));
}

} // namespace replay_command_test
