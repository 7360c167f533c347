// The key rows of the reference and free-form creation actions (the keys their handlers read; a handler
// refuses a blank name and its own ranges itself), and the reading of their parameters.
#include "TirvelCreationRows.h"

#include "TirvelCreationConventions.h"
#include "TirvelFreeFormParameters.h"
#include "TirvelParameterReaders.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace TirvelArgumentCheck;
using TirvelCreationRows::named;
using TirvelCreationRows::withKeys;

// Each row lists the keys its handler reads. withKeys adds typed rules, for points, degrees and
// flags, to the rows built by named.
Table TirvelCreationRows::freeForm()
{
    // The kernel builds B-splines up to degree 25.
    const auto degree = [](const char* key) { return integer(QLatin1String(key)).between(1, 25); };
    return {
        {QStringLiteral("geometry.create_plane"),
         named({"base_x", "base_y", "base_z", "normal_x", "normal_y", "normal_z", "size"})},
        {QStringLiteral("geometry.create_axis"),
         named({"base_x", "base_y", "base_z", "dir_x", "dir_y", "dir_z", "length"})},
        {QStringLiteral("geometry.create_point"), named({"x", "y", "z"})},
        {QStringLiteral("geometry.create_polyhedron"), named({"edge_length", "x", "y", "z"})},
        {QStringLiteral("geometry.create_bspline"),
         withKeys(named({}), {pointArray(QStringLiteral("points")), degree("degree"),
                              boolean(QStringLiteral("periodic"))})},
        {QStringLiteral("geometry.create_bezier"), withKeys(named({}), {pointArray(QStringLiteral("points"))})},
        // A control point needs all three coordinates: the surface reads no [x, y].
        {QStringLiteral("geometry.create_nurbs_surface_from_control_grid"),
         withKeys(named({}), {pointGrid(QStringLiteral("control_grid")).spatial(), degree("degree_u"),
                              degree("degree_v")})},
    };
}

namespace TirvelFreeForm {

namespace {

// A list value's entries; anything else has none.
QVariantList listOf(const QVariant& value)
{
    // A string list also counts as a list, and its entries arrive as strings.
    const int type = value.metaType().id();
    if (type == QMetaType::QVariantList || type == QMetaType::QStringList)
        return value.toList();
    return QVariantList();
}

// A point as [x, y, z] numbers; `spatialOnly` leaves [x, y] as it came.
QVariant asTriple(const QVariant& entry, bool spatialOnly)
{
    // In a surface a two-entry point is left untouched; anything readPoint cannot read is passed
    // on unchanged for the command to handle.
    if (spatialOnly && listOf(entry).size() == 2)
        return entry;
    double x = 0.0, y = 0.0, z = 0.0;
    if (!TirvelArgumentCheck::readPoint(entry, x, y, z))
        return entry;
    return QVariantList{x, y, z};
}

// The command takes the direction at unit length. Its squared length below the smallest
// normal double has no direction; one that overflows is brought back to its largest
// component first, which keeps its direction.
bool directionOf(const QVariantMap& args, const char* keys[3], double fallbackZ, double (&direction)[3])
{
    // Missing components default to 0, except the third, which takes fallbackZ. For example, no
    // keys at all give (0, 0, 1).
    for (int axis = 0; axis < 3; ++axis)
        direction[axis] = numberOr(args, keys[axis], axis == 2 ? fallbackZ : 0.0);
    const double squared =
        direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
    // For example, (1e-200, 0, 0) squares to about 1e-400, which is below the smallest normal
    // double, so it is refused.
    if (squared < std::numeric_limits<double>::min())
        return false;
    // For example, (1e200, 1e200, 0) squares to infinity and is divided by 1e200, giving (1, 1,
    // 0).
    if (std::isinf(squared)) {
        const double largest =
            std::max({std::abs(direction[0]), std::abs(direction[1]), std::abs(direction[2])});
        for (double& component : direction)
            component /= largest;
    }
    return true;
}

// The name and the base point shared by axis and plane, with each base coordinate defaulting to 0.
QVariantMap withBase(const QVariantMap& args, const QString& name)
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("baseX"), numberOr(args, "base_x", 0.0)},
            {QStringLiteral("baseY"), numberOr(args, "base_y", 0.0)},
            {QStringLiteral("baseZ"), numberOr(args, "base_z", 0.0)}};
}

QString readCurve(const QVariantMap& args, CurveParameters& out, const QString& tooFewPoints)
{
    // The name is checked before the points, so a call missing both gets the name message.
    out.name = TirvelCreation::requiredName(args);
    if (out.name.isEmpty())
        return TirvelCreation::missingNameMessage();
    const QVariantList entries = listOf(args.value(QStringLiteral("points")));
    // The count is set before the check, so a refused curve still records how many entries it had.
    // A non-list value counts 0.
    out.pointCount = entries.size();
    if (entries.size() < 2)
        return tooFewPoints;
    // The command reads only lists: an {"x", "y", "z"} point would be skipped.
    out.points.clear();
    out.points.reserve(entries.size());
    for (const QVariant& entry : entries)
        out.points.append(asTriple(entry, false));
    return QString();
}

} // namespace

QString readPoint(const QVariantMap& args, ReferenceParameters& out)
{
    out.name = TirvelCreation::requiredName(args);
    if (out.name.isEmpty())
        return TirvelCreation::missingNameMessage();
    // Any missing coordinate defaults to 0, so a point with only a name lands at the origin.
    out.command = {{QStringLiteral("name"), out.name},
                   {QStringLiteral("x"), numberOr(args, "x", 0.0)},
                   {QStringLiteral("y"), numberOr(args, "y", 0.0)},
                   {QStringLiteral("z"), numberOr(args, "z", 0.0)}};
    return QString();
}

QString readAxis(const QVariantMap& args, ReferenceParameters& out)
{
    out.name = TirvelCreation::requiredName(args);
    if (out.name.isEmpty())
        return TirvelCreation::missingNameMessage();
    static const char* keys[3] = {"dir_x", "dir_y", "dir_z"};
    double direction[3];
    // With fallback 1.0, an axis given no direction runs along z.
    if (!directionOf(args, keys, 1.0, direction))
        return QStringLiteral("Axis creation requires a non-zero direction.");
    out.command = withBase(args, out.name);
    out.command.insert(QStringLiteral("dirX"), direction[0]);
    out.command.insert(QStringLiteral("dirY"), direction[1]);
    out.command.insert(QStringLiteral("dirZ"), direction[2]);
    // The length defaults to 100 when absent.
    out.command.insert(QStringLiteral("length"), numberOr(args, "length", 100.0));
    return QString();
}

QString readPlane(const QVariantMap& args, ReferenceParameters& out)
{
    out.name = TirvelCreation::requiredName(args);
    if (out.name.isEmpty())
        return TirvelCreation::missingNameMessage();
    static const char* keys[3] = {"normal_x", "normal_y", "normal_z"};
    double normal[3];
    // A plane given no normal faces along z, by the same fallback as the axis.
    if (!directionOf(args, keys, 1.0, normal))
        return QStringLiteral("Plane creation requires a non-zero normal.");
    out.command = withBase(args, out.name);
    out.command.insert(QStringLiteral("normalX"), normal[0]);
    out.command.insert(QStringLiteral("normalY"), normal[1]);
    out.command.insert(QStringLiteral("normalZ"), normal[2]);
    // The size defaults to 200 when absent.
    out.command.insert(QStringLiteral("size"), numberOr(args, "size", 200.0));
    return QString();
}

QString readPolyhedron(const QVariantMap& args, PolyhedronParameters& out)
{
    out.name = TirvelCreation::requiredName(args);
    if (out.name.isEmpty())
        return TirvelCreation::missingNameMessage();
    // The edge length defaults to 10. The negated comparison also refuses NaN, which fails every
    // comparison.
    out.edgeLength = numberOr(args, "edge_length", 10.0);
    if (!(out.edgeLength > 0.0))
        return QStringLiteral("Polyhedron creation requires edge_length > 0.");
    out.x = numberOr(args, "x", 0.0);
    out.y = numberOr(args, "y", 0.0);
    out.z = numberOr(args, "z", 0.0);
    return QString();
}

QString readBSpline(const QVariantMap& args, CurveParameters& out)
{
    const QString refusal =
        readCurve(args, out, QStringLiteral("BSpline creation requires at least two points."));
    if (!refusal.isEmpty())
        return refusal;
    // The degree defaults to 3. Its 1 to 25 range belongs to the argument table's rule, not to
    // this reader.
    out.degree = integerOr(args, "degree", 3);
    // periodic is false unless the key is present and reads as true.
    out.periodic = args.contains(QStringLiteral("periodic")) && readBoolean(args.value(QStringLiteral("periodic")));
    return QString();
}

QString readBezier(const QVariantMap& args, CurveParameters& out)
{
    return readCurve(args, out, QStringLiteral("Bezier creation requires at least two points."));
}

QString readSurface(const QVariantMap& args, SurfaceParameters& out)
{
    // One refusal for both: this action has no message of its own for the name.
    out.name = TirvelCreation::requiredName(args);
    const QVariantList rows = listOf(args.value(QStringLiteral("control_grid")));
    out.rowCount = rows.size();
    // The name and the row count are both read before this single check, so rowCount is set even
    // on refusal.
    if (out.name.isEmpty() || rows.size() < 2)
        return QStringLiteral("Create NURBS surface requires name and a control_grid with at least two rows.");
    out.grid.clear();
    out.grid.reserve(rows.size());
    for (const QVariant& row : rows) {
        const int type = row.metaType().id();
        // A row that is not a list is appended as it came.
        if (type != QMetaType::QVariantList) {
            out.grid.append(row); // the method refuses the grid
            continue;
        }
        QVariantList points;
        for (const QVariant& entry : row.toList())
            points.append(asTriple(entry, true));
        out.grid.append(QVariant(points));
    }
    // Both surface degrees default to 3; their range lives in the argument table.
    out.degreeU = integerOr(args, "degree_u", 3);
    out.degreeV = integerOr(args, "degree_v", 3);
    return QString();
}

} // namespace TirvelFreeForm

// Runs the same reader as the handler, with throwaway parameters, so a refusal is found before the
// handler runs.
QString TirvelParameterReaders::freeForm(const QString& action, const QVariantMap& args)
{
    using namespace TirvelFreeForm;
    ReferenceParameters reference;
    if (action == QLatin1String("geometry.create_point"))
        return readPoint(args, reference);
    if (action == QLatin1String("geometry.create_axis"))
        return readAxis(args, reference);
    if (action == QLatin1String("geometry.create_plane"))
        return readPlane(args, reference);
    if (action == QLatin1String("geometry.create_polyhedron")) {
        PolyhedronParameters polyhedron;
        return readPolyhedron(args, polyhedron);
    }
    // Shared by both curve actions, since they fill the same parameter type.
    TirvelFreeForm::CurveParameters curve;
    if (action == QLatin1String("geometry.create_bspline"))
        return readBSpline(args, curve);
    if (action == QLatin1String("geometry.create_bezier"))
        return readBezier(args, curve);
    if (action == QLatin1String("geometry.create_nurbs_surface_from_control_grid")) {
        SurfaceParameters surface;
        return readSurface(args, surface);
    }
    // Any action not listed here gets no refusal from this reader.
    return QString();
}
