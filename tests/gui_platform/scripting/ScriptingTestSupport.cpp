/*
 * Sets up the scripting tests and gives them helpers. StartScripting points XDG_STATE_HOME at a
 * folder inside the case folder, then starts the document. Named shapes are each added in their
 * own committed transaction of the shared document. DebugCapture swaps in a process-wide Qt
 * message handler that records each line into a heap list and still passes it on to the handler it
 * replaced; the list and that handler live in two globals shared by every capture. runBlock and
 * runAlias look a handler up in ScriptingDispatch's tables, fill a Call whose measurement and
 * error-detail pointers aim at the returned BlockRun, and keep the lines written during the call.
 */
#include "ScriptingTestSupport.h"

#include "IUICommand.h"
#include "ScriptingDispatch.h"

#include "CommandTestSupport.h"
#include "OvraSelectionMgr.h"
#include "OvraTestSupport.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace scripting_test {

namespace {

// Null whenever no DebugCapture is alive, so collect then only forwards the message.
QStringList* g_lines = nullptr;
QtMessageHandler g_previous = nullptr;

// Records the text when a capture is alive, then hands the message to the handler that was
// installed before, so output still appears as usual.
void collect(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (g_lines)
        g_lines->append(text);
    if (g_previous)
        g_previous(type, context, text);
}

// NewCommand and CommitCommand wrap the add, so each shape becomes one transaction of its own; the
// name is set after the shape is in the document.
TopoDS_Shape commitNamed(const TopoDS_Shape& shape, const QString& name)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    doc->NewCommand();
    ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(doc, shape);
    ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name.toStdString());
    doc->CommitCommand();
    return shape;
}

} // namespace

void StartScripting()
{
    // Each case gets its own state folder, and the variable is set before the document starts, so
    // anything started there already sees it.
    const std::filesystem::path state = std::filesystem::path(ovra_test::CaseFolder()) / "state";
    std::filesystem::create_directories(state);
    ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    command_test::StartWithDocument();
}

TopoDS_Shape AddNamedBox(const QString& name, double size, double x, double y, double z)
{
    return commitNamed(BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), size, size, size).Shape(), name);
}

TopoDS_Shape AddNamedEdge(const QString& name, double x1, double y1, double z1, double x2, double y2, double z2)
{
    return commitNamed(BRepBuilderAPI_MakeEdge(gp_Pnt(x1, y1, z1), gp_Pnt(x2, y2, z2)).Edge(), name);
}

TopoDS_Shape AddNamedShape(const QString& name, const TopoDS_Shape& shape) { return commitNamed(shape, name); }

void Select(const std::vector<TopoDS_Shape>& shapes)
{
    OvraSelectionMgr::GetInstance()->ClearSelList();
    OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(shapes);
}

QStringList ShapeNames()
{
    QStringList names;
    for (const std::string& name : ShapeLabelMgr::GetInstance()->GetAllShapeNames())
        names.append(QString::fromStdString(name));
    return names;
}

DebugCapture::DebugCapture()
{
    // qInstallMessageHandler returns the handler it replaces; collect forwards to it and the
    // destructor puts it back.
    g_lines = new QStringList;
    g_previous = qInstallMessageHandler(collect);
}

DebugCapture::~DebugCapture()
{
    // The old handler is restored before the list is freed, so no message arrives while g_lines
    // points at deleted memory.
    qInstallMessageHandler(g_previous);
    delete g_lines;
    g_lines = nullptr;
}

// The reference is valid only while this capture lives; the runners copy the lines into their
// result before the capture is destroyed.
const QStringList& DebugCapture::Lines() const { return *g_lines; }

bool DebugCapture::Contains(const QString& text) const
{
    for (const QString& line : *g_lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

BlockRun runBlock(const QString& name, const QVariantMap& args, IUICommand* command, bool edit)
{
    using namespace ScriptingDispatch;
    // With edit set the name is looked up among the edit blocks, otherwise among the plain blocks;
    // either lookup uses the exact name.
    const auto& table = edit ? tables().editBlocks : tables().blocks;
    const auto it = table.find(name);
    // EXPECT rather than ASSERT, since gtest's ASSERT can only be used in a function returning
    // void; a missing name fails the case and gives back an empty run.
    EXPECT_NE(it, table.end()) << name.toStdString();
    BlockRun run;
    if (it == table.end())
        return run;
    Call call;
    call.name = name;
    call.upperName = name.trimmed().toUpper();
    call.args = args;
    call.command.reset(command);
    // The command belongs to the case, also when the block throws.
    struct Release
    {
        Call& call;
        ~Release() { (void)call.command.release(); }
    } release{call};
    // The block writes its measurement and failure detail straight into the run that is returned.
    call.lastMeasurement = &run.measurement;
    call.lastErrorDetail = &run.detail;
    DebugCapture capture;
    run.result = it->second(call);
    run.lines = capture.Lines();
    return run;
}

BlockRun runAlias(const QString& name, const QVariantMap& args)
{
    using namespace ScriptingDispatch;
    BlockRun run;
    // Aliases are keyed by the trimmed, upper-cased name, and the Call carries no command.
    const QString upper = name.trimmed().toUpper();
    const auto it = tables().aliases.find(upper);
    EXPECT_NE(it, tables().aliases.end()) << name.toStdString();
    if (it == tables().aliases.end())
        return run;
    Call call;
    call.name = name;
    call.upperName = upper;
    call.args = args;
    call.lastMeasurement = &run.measurement;
    call.lastErrorDetail = &run.detail;
    DebugCapture capture;
    run.result = it->second(call);
    run.lines = capture.Lines();
    return run;
}

} // namespace scripting_test
