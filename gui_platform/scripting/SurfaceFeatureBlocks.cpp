// Argument blocks of the shell, split and draft features: the listed shapes that exist (else
// the selection), the face indices when a list is given, and a unit plane normal or pull
// direction.

#include "ScriptingDispatch.h"

#include "DraftCommand.h"
#include "ShellCommand.h"
#include "SliceSplitCommands.h"

#include <gp_Dir.hxx>
#include <gp_Vec.hxx>

#include <cstdint>

namespace ScriptingDispatch {

namespace {

// The face list under "faceIndices", else under "faces"; false when neither is a list.
bool faceIndices(const Call& call, std::vector<std::int32_t>& out)
{
    const QString key = call.args.contains(QStringLiteral("faceIndices")) ? QStringLiteral("faceIndices")
                                                                           : QStringLiteral("faces");
    std::vector<int> read;
    if (!integerList(call.args.value(key), read))
        return false;
    out.assign(read.begin(), read.end());
    return true;
}

bool directionOf(const Call& call, gp_Dir& out)
{
    const gp_Vec dir(number(call.args, QStringLiteral("dirX"), 0.0), number(call.args, QStringLiteral("dirY"), 0.0),
                     number(call.args, QStringLiteral("dirZ"), 1.0));
    if (dir.SquareMagnitude() < kMinSquaredLength)
        return false;
    out = gp_Dir(dir);
    return true;
}

bool shellBlock(Call& call)
{
    const std::vector<TopoDS_Shape> shapes = lenientShapes(names(call.args));
    if (shapes.empty()) {
        qDebug() << "Shell: no shapes";
        return false;
    }
    if (auto* command = commandAs<ShellCommand>(call)) {
        std::vector<std::int32_t> faces;
        if (faceIndices(call, faces))
            command->SetFaceIndices(faces);
        command->SetShapes(shapes);
        command->SetThickness(number(call.args, QStringLiteral("thickness"), 1.0));
    }
    return true;
}

bool splitBlock(Call& call)
{
    const std::vector<TopoDS_Shape> shapes = lenientShapes(names(call.args));
    if (shapes.empty()) {
        qDebug() << "Split: no shapes";
        return false;
    }
    gp_Dir normal;
    if (!directionOf(call, normal)) {
        qDebug() << "Split: invalid normal";
        return false;
    }
    if (auto* command = commandAs<SplitObjectCommand>(call)) {
        command->SetShapes(shapes);
        command->SetSplitPlane(point(call.args, "baseX", "baseY", "baseZ"), normal);
    }
    return true;
}

bool draftBlock(Call& call)
{
    const std::vector<TopoDS_Shape> shapes = lenientShapes(names(call.args));
    if (shapes.empty()) {
        qDebug() << "Draft: no shapes";
        return false;
    }
    gp_Dir pull;
    if (!directionOf(call, pull)) {
        qDebug() << "Draft: invalid pull direction";
        return false;
    }
    if (auto* command = commandAs<DraftCommand>(call)) {
        command->SetShapes(shapes);
        std::vector<std::int32_t> faces;
        if (faceIndices(call, faces))
            command->SetFaceIndices(faces);
        const gp_Pnt base = point(call.args, "baseX", "baseY", "baseZ");
        command->SetDraftParameters(radians(number(call.args, QStringLiteral("angleDeg"), 0.0)), base.X(), base.Y(),
                                    base.Z(), pull.X(), pull.Y(), pull.Z());
    }
    return true;
}

} // namespace

void addSurfaceFeatureBlocks(Tables& tables)
{
    tables.blocks.insert({
        {QStringLiteral("Shell"), shellBlock},
        {QStringLiteral("Split"), splitBlock},
        {QStringLiteral("Draft"), draftBlock},
    });
}

} // namespace ScriptingDispatch
