// Argument blocks of the blend surface, shell, split and draft features: the blend's two edges
// by name (else the first two selected shapes) with its optional support faces; for the others
// the listed shapes that exist (else the selection), the face indices when a list is given, and
// a unit plane normal or pull direction.

#include "ScriptingDispatch.h"

#include "BlendSurfaceCommand.h"
#include "DraftCommand.h"
#include "ShellCommand.h"
#include "SliceSplitCommands.h"

#include <gp_Dir.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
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

// The trimmed text under the key, else under the fallback key when the first is empty.
QString nameOr(const Call& call, const char* key, const char* fallbackKey)
{
    const QString first = text(call.args, QString::fromLatin1(key)).trimmed();
    return first.isEmpty() ? text(call.args, QString::fromLatin1(fallbackKey)).trimmed() : first;
}

bool blendSurfaceBlock(Call& call)
{
    TopoDS_Shape edge1 = shapeByName(nameOr(call, "edge1", "edge1Shape"));
    TopoDS_Shape edge2 = shapeByName(nameOr(call, "edge2", "edge2Shape"));
    if (edge1.IsNull() || edge2.IsNull()) {
        // Two picked shapes stand for both edges, also for one that was found by name.
        const std::vector<TopoDS_Shape> selected = selection();
        if (selected.size() >= 2) {
            edge1 = selected[0];
            edge2 = selected[1];
        }
    }
    if (edge1.IsNull() || edge2.IsNull()) {
        qDebug() << "BlendSurface: need edge1 and edge2 shapes";
        return false;
    }
    const int continuity = std::clamp(integer(call.args, QStringLiteral("continuity"), 0), 0, 2);
    double influence = number(call.args, QStringLiteral("influence"), 1.0);
    if (!std::isfinite(influence))
        influence = 1.0;
    if (auto* command = commandAs<BlendSurfaceCommand>(call)) {
        command->SetEdge1(edge1);
        command->SetEdge2(edge2);
        // Never the selection: a support face is named or absent.
        command->SetSupportFace1(shapeByName(nameOr(call, "supportFace1", "support1")));
        command->SetSupportFace2(shapeByName(nameOr(call, "supportFace2", "support2")));
        command->SetContinuity(continuity);
        command->SetInfluence(influence);
    }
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
        {QStringLiteral("BlendSurface"), blendSurfaceBlock},
        {QStringLiteral("Shell"), shellBlock},
        {QStringLiteral("Split"), splitBlock},
        {QStringLiteral("Draft"), draftBlock},
    });
}

} // namespace ScriptingDispatch
