// Argument blocks of the solid features: extrude and revolve (strict about their names, with a
// direction that must not be zero), offset, fillet and chamfer (lenient about names). Values
// go to the commands as read; the commands judge them.

#include "ScriptingDispatch.h"

#include "ChamferCommand.h"
#include "ExtrudeOffsetCommands.h"
#include "FilletCommand.h"
#include "RevolveCommand.h"

#include <gp_Dir.hxx>
#include <gp_Vec.hxx>

#include <QVariantList>

#include <cstdint>

namespace ScriptingDispatch {

namespace {

// The named shapes, every one of which must exist, or the selection when none are named.
bool strictInputs(const Call& call, std::vector<TopoDS_Shape>& out)
{
    // The messages are kept as byte arrays that live through the call, because strictShapes is
    // given raw character pointers into them.
    const QByteArray notFound = (call.name + QStringLiteral(": shape not found:")).toUtf8();
    const QByteArray none = (call.name + QStringLiteral(": no shapes provided or selected")).toUtf8();
    return strictShapes(names(call.args), notFound.constData(), none.constData(), out);
}

// The named shapes that exist (a list naming nothing never turns into the selection), or the
// selection when no names are given.
bool lenientInputs(const Call& call, std::vector<TopoDS_Shape>& out)
{
    // Unknown names are skipped silently. If every name is unknown the list stays empty and the
    // call fails instead of using the selection.
    out.clear();
    const QStringList list = names(call.args);
    if (list.isEmpty()) {
        out = selection();
    } else {
        for (const QString& name : list) {
            const TopoDS_Shape shape = shapeByName(name);
            if (!shape.IsNull())
                out.push_back(shape);
        }
    }
    if (out.empty()) {
        qDebug() << qUtf8Printable(call.name + QStringLiteral(": no shapes provided or selected"));
        return false;
    }
    return true;
}

bool unitDirection(const Call& call, const char* refusal, gp_Dir& out)
{
    // Missing components default to (0, 0, 1). A near-zero vector is refused before gp_Dir, which
    // cannot normalise a zero-length vector.
    const gp_Vec dir(number(call.args, QStringLiteral("dirX"), 0.0), number(call.args, QStringLiteral("dirY"), 0.0),
                     number(call.args, QStringLiteral("dirZ"), 1.0));
    if (dir.SquareMagnitude() < kMinSquaredLength) {
        qDebug() << refusal;
        return false;
    }
    out = gp_Dir(dir);
    return true;
}

bool extrudeBlock(Call& call)
{
    std::vector<TopoDS_Shape> shapes;
    if (!strictInputs(call, shapes))
        return false;
    gp_Dir dir;
    if (!unitDirection(call, "Extrude: invalid direction", dir))
        return false;
    // When commandAs yields null, the inputs are still checked but nothing is applied, and the
    // block still returns true.
    if (auto* command = commandAs<ExtrudeCommand>(call)) {
        command->SetShapes(shapes);
        // Length defaults to 10. Only the unit direction is passed, so direction (0, 0, 5)
        // extrudes along (0, 0, 1) by the given length.
        command->SetLengthAndDirection(number(call.args, QStringLiteral("length"), 10.0), dir.X(), dir.Y(), dir.Z());
    }
    return true;
}

bool revolveBlock(Call& call)
{
    std::vector<TopoDS_Shape> shapes;
    if (!strictInputs(call, shapes))
        return false;
    gp_Dir axis;
    if (!unitDirection(call, "Revolve: invalid axis direction", axis))
        return false;
    if (auto* command = commandAs<RevolveCommand>(call)) {
        command->SetShapes(shapes);
        // The angle defaults to 360 degrees and is converted to radians. The base point is read
        // from the baseX, baseY and baseZ keys.
        command->SetParameters(point(call.args, "baseX", "baseY", "baseZ"), axis,
                               radians(number(call.args, QStringLiteral("angleDeg"), 360.0)));
    }
    return true;
}

bool offsetBlock(Call& call)
{
    std::vector<TopoDS_Shape> shapes;
    if (!lenientInputs(call, shapes))
        return false;
    // The record's own defaults stand for every key but the distance.
    sOffsetParameter parameters;
    // Distance defaults to 1.0 whatever the record holds. The other fields keep their initial
    // values when their key is absent.
    parameters.distance = number(call.args, QStringLiteral("distance"), 1.0);
    parameters.offsetMode = integer(call.args, QStringLiteral("offsetMode"), parameters.offsetMode);
    parameters.joinType = integer(call.args, QStringLiteral("joinType"), parameters.joinType);
    parameters.tolerance = number(call.args, QStringLiteral("tolerance"), parameters.tolerance);
    parameters.isIntersection = flag(call.args, QStringLiteral("isIntersection"), parameters.isIntersection);
    parameters.isSelfInter = flag(call.args, QStringLiteral("isSelfInter"), parameters.isSelfInter);
    parameters.isFill = flag(call.args, QStringLiteral("isFill"), parameters.isFill);
    if (auto* command = commandAs<OffsetCommand>(call)) {
        command->SetShapes(shapes);
        command->SetOffsetParameters(parameters);
    }
    return true;
}

// A value that is present and not null converts to a list of values.
bool listValue(const QVariant& value, QVariantList& out)
{
    // Strings are refused outright, so a single text value never becomes a list.
    if (!value.isValid() || value.isNull() || value.metaType().id() == QMetaType::QString ||
        !value.canConvert<QVariantList>())
        return false;
    out = value.toList();
    return true;
}

std::vector<FilletEdgeSpec> filletEdgeSpecs(const QVariant& value)
{
    std::vector<FilletEdgeSpec> perEdge;
    QVariantList entries;
    if (!listValue(value, entries))
        return perEdge;
    for (int i = 0; i < entries.size(); ++i) {
        const QVariant& entry = entries.at(i);
        // In a map entry, edgeIndex defaults to the entry's position and -1 marks a radius not
        // given. radiusStart and radiusEnd win over r1 and r2 whenever the key is present, even if
        // the value converts to 0.
        if (entry.metaType().id() == QMetaType::QVariantMap || entry.metaType().id() == QMetaType::QVariantHash) {
            const QVariantMap map = entry.toMap();
            FilletEdgeSpec edgeValue;
            edgeValue.edgeIndex = integer(map, QStringLiteral("edgeIndex"), i);
            edgeValue.radius = number(map, QStringLiteral("radius"), -1.0);
            edgeValue.radiusStart = map.contains(QStringLiteral("radiusStart"))
                                   ? map.value(QStringLiteral("radiusStart")).toDouble()
                                   : number(map, QStringLiteral("r1"), -1.0);
            edgeValue.radiusEnd = map.contains(QStringLiteral("radiusEnd")) ? map.value(QStringLiteral("radiusEnd")).toDouble()
                                                                      : number(map, QStringLiteral("r2"), -1.0);
            perEdge.push_back(edgeValue);
            continue;
        }
        // A bare number is the radius of the edge at that position. Non-positive or non-numeric
        // entries are dropped but still use up their index, so [2, 0, 3] sets edges 0 and 2.
        const double radius = entry.toDouble();
        if (radius > 0.0) {
            FilletEdgeSpec edgeValue;
            edgeValue.edgeIndex = i;
            edgeValue.radius = radius;
            perEdge.push_back(edgeValue);
        }
    }
    return perEdge;
}

bool filletBlock(Call& call)
{
    std::vector<TopoDS_Shape> shapes;
    if (!lenientInputs(call, shapes))
        return false;
    if (auto* command = commandAs<FilletCommand>(call)) {
        command->SetShapes(shapes);
        command->SetRadius(number(call.args, QStringLiteral("radius"), 1.0));
        // A missing or non-list edgeRadii gives an empty spec list.
        command->SetEdgeSpecs(filletEdgeSpecs(call.args.value(QStringLiteral("edgeRadii"))));
    }
    return true;
}

bool chamferBlock(Call& call)
{
    std::vector<TopoDS_Shape> shapes;
    if (!lenientInputs(call, shapes))
        return false;
    // "edges" wins; "edgeIndices" stands in only where "edges" is absent or null.
    QVariant edges = call.args.value(QStringLiteral("edges"));
    // An "edges" key that is present but null also gives way to "edgeIndices".
    if ((!edges.isValid() || edges.isNull()) && call.args.contains(QStringLiteral("edgeIndices")))
        edges = call.args.value(QStringLiteral("edgeIndices"));
    if (auto* command = commandAs<ChamferCommand>(call)) {
        command->SetShapes(shapes);
        command->SetDistance(number(call.args, QStringLiteral("distance"), 1.0));
        QVariantList entries;
        // Without a list, SetEdgeIndices is not called at all.
        if (listValue(edges, entries)) {
            std::vector<std::int32_t> indices;
            indices.reserve(size_t(entries.size()));
            for (const QVariant& entry : entries)
                indices.push_back(entry.toInt());
            command->SetEdgeIndices(indices);
        }
    }
    return true;
}

} // namespace

void addSolidFeatureBlocks(Tables& tables)
{
    // Each block is filed under the name of its feature.
    tables.blocks.insert({
        {QStringLiteral("Extrude"), extrudeBlock},
        {QStringLiteral("Revolve"), revolveBlock},
        {QStringLiteral("Offset"), offsetBlock},
        {QStringLiteral("Fillet"), filletBlock},
        {QStringLiteral("Chamfer"), chamferBlock},
    });
}

} // namespace ScriptingDispatch
