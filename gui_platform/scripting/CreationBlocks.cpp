// Argument blocks of the import and primitive creation commands. All arguments are optional;
// the commands judge the sizes themselves, the dispatcher checks only what it must read: the
// torus ranges and the Bezier points.

#include "ScriptingDispatch.h"

#include "CurveCreateCommands.h"
#include "ImportGeometryCommand.h"
#include "PolyhedronCommand.h"
#include "PrimitiveCreateCommands.h"
#include "TorousShapeParaCreator.h"

#include <string>

namespace ScriptingDispatch {

namespace {

// Reads one argument through number(), with the block's default as the fallback.
double arg(const Call& call, const char* key, double fallback)
{
    return number(call.args, QString::fromLatin1(key), fallback);
}

// The short key wins; the long key stands in when only it is given.
double aliased(const Call& call, const char* shortKey, const char* longKey, double fallback)
{
    // The long key's value, or the default, becomes the short key's fallback: {"startX": 3} gives
    // 3, {"x1": 1, "startX": 3} gives 1, and neither key gives the default.
    return arg(call, shortKey, arg(call, longKey, fallback));
}

bool importBlock(Call& call)
{
    // Trimmed, so a path of spaces counts as empty and leaves the command's own path as it was.
    const QString path = text(call.args, QStringLiteral("filePath")).trimmed();
    // The block reports success even when no path is set; the command judges a missing path
    // itself.
    if (auto* command = commandAs<ImportGeometryCommand>(call); command && !path.isEmpty())
        command->SetFilePath(path);
    return true;
}

bool boxBlock(Call& call)
{
    // The array order is the order SetParameters receives: the position first, then length, width
    // and height.
    const double values[6] = {arg(call, "x", 0.0),       arg(call, "y", 0.0),     arg(call, "z", 0.0),
                              arg(call, "length", 100.0), arg(call, "width", 100.0), arg(call, "height", 100.0)};
    // When commandAs gives no BoxCommand the values are dropped and the block still returns true.
    if (auto* command = commandAs<BoxCommand>(call))
        command->SetParameters(values);
    return true;
}

bool cylinderBlock(Call& call)
{
    // The angle defaults to 360.
    const double values[6] = {arg(call, "x", 0.0),      arg(call, "y", 0.0),       arg(call, "z", 0.0),
                              arg(call, "radius", 50.0), arg(call, "height", 100.0), arg(call, "angle", 360.0)};
    if (auto* command = commandAs<CylinderCommand>(call))
        command->SetParameters(values);
    return true;
}

bool sphereBlock(Call& call)
{
    const double values[4] = {arg(call, "x", 0.0), arg(call, "y", 0.0), arg(call, "z", 0.0), arg(call, "radius", 50.0)};
    if (auto* command = commandAs<SphereCommand>(call))
        command->SetParameters(values);
    return true;
}

bool torusBlock(Call& call)
{
    // The defaults are the same values createTorus passes, so a call with only radii passes the
    // same angles either way.
    const double radius = arg(call, "radius", 50.0);
    const double sweepRadius = arg(call, "sweepRadius", 20.0);
    const double angle1 = arg(call, "angle1", -180.0);
    const double angle2 = arg(call, "angle2", 180.0);
    const double angle3 = arg(call, "angle3", 360.0);
    std::string error;
    // Bad values log the validator's message and return false before any value reaches the
    // command, the only failure apart from Bezier's in these blocks.
    if (!TorousShapeParaCreator::ValidateParameters(radius, sweepRadius, angle1, angle2, angle3, &error)) {
        qDebug() << "[Torus]" << QString::fromStdString(error);
        return false;
    }
    // Unlike the other solids, the radii come before the position here, and the three angles
    // follow it.
    const double values[8] = {radius,  sweepRadius, arg(call, "x", 0.0), arg(call, "y", 0.0), arg(call, "z", 0.0),
                              angle1, angle2,      angle3};
    if (auto* command = commandAs<TorusCommand>(call))
        command->SetParameters(values);
    return true;
}

bool coneBlock(Call& call)
{
    const double values[6] = {arg(call, "x", 0.0),       arg(call, "y", 0.0),       arg(call, "z", 0.0),
                              arg(call, "radius1", 50.0), arg(call, "radius2", 25.0), arg(call, "height", 100.0)};
    if (auto* command = commandAs<ConeCommand>(call))
        command->SetParameters(values);
    return true;
}

bool lineBlock(Call& call)
{
    if (auto* command = commandAs<LineCommand>(call)) {
        // By default the line runs from the origin 100 along x.
        command->m_startPoint = gp_Pnt(arg(call, "x1", 0.0), arg(call, "y1", 0.0), arg(call, "z1", 0.0));
        command->m_endPoint = gp_Pnt(arg(call, "x2", 100.0), arg(call, "y2", 0.0), arg(call, "z2", 0.0));
    }
    return true;
}

bool arcBlock(Call& call)
{
    if (auto* command = commandAs<ArcCommand>(call)) {
        // Each coordinate picks its key on its own, so short and long keys may be mixed; the
        // defaults give (0,0,0), (10,0,0) and (5,5,0).
        command->m_firstPoint = gp_Pnt(aliased(call, "x1", "startX", 0.0), aliased(call, "y1", "startY", 0.0),
                                       aliased(call, "z1", "startZ", 0.0));
        command->m_secondPoint = gp_Pnt(aliased(call, "x2", "endX", 10.0), aliased(call, "y2", "endY", 0.0),
                                        aliased(call, "z2", "endZ", 0.0));
        command->m_thirdPoint = gp_Pnt(aliased(call, "x3", "thirdX", 5.0), aliased(call, "y3", "thirdY", 5.0),
                                       aliased(call, "z3", "thirdZ", 0.0));
    }
    return true;
}

bool circleBlock(Call& call)
{
    if (auto* command = commandAs<CircleCommand>(call)) {
        command->m_center = point(call.args, "x", "y", "z");
        command->m_radius = arg(call, "radius", 10.0);
    }
    return true;
}

bool ellipseBlock(Call& call)
{
    if (auto* command = commandAs<EllipseCommand>(call)) {
        command->m_center = point(call.args, "x", "y", "z");
        command->m_majorRadius = arg(call, "majorRadius", 10.0);
        command->m_minorRadius = arg(call, "minorRadius", 5.0);
    }
    return true;
}

bool bezierBlock(Call& call)
{
    // The points are checked before the command is looked up, so a single point, for example, logs
    // and fails whatever the command is.
    std::vector<gp_Pnt> points = pointList(call.args.value(QStringLiteral("points")));
    if (points.size() < 2) {
        qDebug() << "Bezier: need at least 2 points";
        return false;
    }
    if (auto* command = commandAs<BezierCommand>(call))
        command->m_controlPoints = std::move(points);
    return true;
}

bool rectangleBlock(Call& call)
{
    if (auto* command = commandAs<RectangleCommand>(call)) {
        command->m_basePoint = point(call.args, "x", "y", "z");
        command->m_length = arg(call, "length", 100.0);
        command->m_width = arg(call, "width", 100.0);
    }
    return true;
}

bool polygonBlock(Call& call)
{
    if (auto* command = commandAs<PolygonCommand>(call)) {
        command->m_center = point(call.args, "baseX", "baseY", "baseZ");
        // The second point defaults to (10,0,0).
        command->m_secondPoint = point(call.args, "secondX", "secondY", "secondZ", gp_Pnt(10.0, 0.0, 0.0));
        // "edgeCount" wins and "numEdge" stands in, with 6 when neither is given: {"numEdge": 8}
        // gives 8; a value that does not convert gives 0 through toInt.
        const QVariant fallback = call.args.value(QStringLiteral("numEdge"), 6);
        command->m_edgeCount = call.args.value(QStringLiteral("edgeCount"), fallback).toInt();
    }
    return true;
}

bool polyhedronBlock(Call& call)
{
    if (auto* command = commandAs<PolyhedronCommand>(call)) {
        const gp_Pnt base = point(call.args, "x", "y", "z");
        // The base point is handed over as three coordinates, which is how SetBasePoint takes it.
        command->SetBasePoint(base.X(), base.Y(), base.Z());
        command->SetEdgeLength(arg(call, "edgeLength", 10.0));
    }
    return true;
}

} // namespace

void addCreationBlocks(Tables& tables)
{
    // Each block is registered under the command name used to look it up; these names are also the
    // ones the creation slots pass to executeCommand.
    tables.blocks.insert({
        {QStringLiteral("ImportGeometry"), importBlock},
        {QStringLiteral("Box"), boxBlock},
        {QStringLiteral("Cylinder"), cylinderBlock},
        {QStringLiteral("Sphere"), sphereBlock},
        {QStringLiteral("Torus"), torusBlock},
        {QStringLiteral("Cone"), coneBlock},
        {QStringLiteral("Line"), lineBlock},
        {QStringLiteral("Arc"), arcBlock},
        {QStringLiteral("Circle"), circleBlock},
        {QStringLiteral("Ellipse"), ellipseBlock},
        {QStringLiteral("Bezier"), bezierBlock},
        {QStringLiteral("Rectangle"), rectangleBlock},
        {QStringLiteral("Polygon"), polygonBlock},
        {QStringLiteral("Polyhedron"), polyhedronBlock},
    });
}

} // namespace ScriptingDispatch
