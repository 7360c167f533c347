// The key rows of the planar curve creation actions and the reading of their arguments (the
// keys their handlers read; a handler refuses a blank name and a polygon of fewer than three
// edges itself).
#include "TirvelCreationConventions.h"
#include "TirvelCreationParameters.h"
#include "TirvelCreationRows.h"

#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;
using TirvelCreationRows::named;
using TirvelCreationRows::withKeys;

namespace {

// More edges than this are no longer a polygon anyone draws, and each one costs the command
// an edge and a vertex.
constexpr int kMaximumPolygonEdges = 10000;

} // namespace

// The plain and placed forms of each kind get identical rows. Only the polygon rows add
// edge_count, which is capped at kMaximumPolygonEdges.
Table TirvelCreationRows::curves()
{
    // The key check enforces the upper bound, while the lower bound of three is enforced by
    // readCurveParameters.
    const KeyRule edgeCount = integer(QStringLiteral("edge_count")).atMost(kMaximumPolygonEdges);
    return {
        {QStringLiteral("geometry.create_line"), named({"x1", "y1", "z1", "x2", "y2", "z2"})},
        {QStringLiteral("geometry.create_line_at"), named({"x1", "y1", "z1", "x2", "y2", "z2"})},
        {QStringLiteral("geometry.create_circle"), named({"x", "y", "z", "radius"})},
        {QStringLiteral("geometry.create_circle_at"), named({"x", "y", "z", "radius"})},
        {QStringLiteral("geometry.create_rectangle"), named({"x", "y", "z", "length", "width"})},
        {QStringLiteral("geometry.create_rectangle_at"), named({"x", "y", "z", "length", "width"})},
        {QStringLiteral("geometry.create_arc"), named({"x1", "y1", "z1", "x2", "y2", "z2", "x3", "y3", "z3"})},
        {QStringLiteral("geometry.create_arc_at"), named({"x1", "y1", "z1", "x2", "y2", "z2", "x3", "y3", "z3"})},
        {QStringLiteral("geometry.create_ellipse"), named({"x", "y", "z", "major_radius", "minor_radius"})},
        {QStringLiteral("geometry.create_ellipse_at"), named({"x", "y", "z", "major_radius", "minor_radius"})},
        {QStringLiteral("geometry.create_polygon"),
         withKeys(named({"base_x", "base_y", "base_z", "second_x", "second_y", "second_z"}), {edgeCount})},
        {QStringLiteral("geometry.create_polygon_at"),
         withKeys(named({"base_x", "base_y", "base_z", "second_x", "second_y", "second_z"}), {edgeCount})},
    };
}

namespace TirvelCreation {

namespace {

// Pairs the plain and placed action names that map to one curve kind.
struct CurveActions
{
    const char* plain;
    const char* placed;
    CurveKind kind;
};

const CurveActions kCurveActions[] = {
    {"geometry.create_line", "geometry.create_line_at", CurveKind::Line},
    {"geometry.create_circle", "geometry.create_circle_at", CurveKind::Circle},
    {"geometry.create_rectangle", "geometry.create_rectangle_at", CurveKind::Rectangle},
    {"geometry.create_arc", "geometry.create_arc_at", CurveKind::Arc},
    {"geometry.create_ellipse", "geometry.create_ellipse_at", CurveKind::Ellipse},
    {"geometry.create_polygon", "geometry.create_polygon_at", CurveKind::Polygon},
};

// Reads the three named keys into the array in x, y, z order.
void readPoint(const QVariantMap& args, const char* x, const char* y, const char* z, double (&point)[3])
{
    point[0] = numberArgument(args, x);
    point[1] = numberArgument(args, y);
    point[2] = numberArgument(args, z);
}

// Used for circle, ellipse and rectangle alike. For the rectangle, kRectangleRule describes this
// point as the minimum corner rather than a centre.
void readCentre(const QVariantMap& args, CurveParameters& out)
{
    out.x = numberArgument(args, "x");
    out.y = numberArgument(args, "y");
    out.z = numberArgument(args, "z");
}

// Writes the message only when a pointer is given, and always returns false so callers can write
// return refuse(...).
bool refuse(QString* refusal, const QString& message)
{
    if (refusal)
        *refusal = message;
    return false;
}

} // namespace

// The name is checked first, so a blank name is refused for every kind before any kind-specific
// reading. Of the kind-specific values, only the polygon edge count is refused; radii, sizes and
// coordinates are taken as read.
bool readCurveParameters(CurveKind kind, const QVariantMap& args, CurveParameters& out, QString* refusal)
{
    // Resetting first stops coordinates from an earlier call surviving in the fields that this
    // kind does not read.
    out = CurveParameters();
    out.name = requiredName(args);
    if (out.name.isEmpty())
        return refuse(refusal, missingNameMessage());
    switch (kind) {
    case CurveKind::Line:
        readPoint(args, "x1", "y1", "z1", out.p1);
        readPoint(args, "x2", "y2", "z2", out.p2);
        break;
    case CurveKind::Circle:
        readCentre(args, out);
        out.radius = numberArgument(args, "radius");
        break;
    case CurveKind::Rectangle:
        readCentre(args, out);
        out.length = numberArgument(args, "length");
        out.width = numberArgument(args, "width");
        break;
    case CurveKind::Arc:
        readPoint(args, "x1", "y1", "z1", out.p1);
        readPoint(args, "x2", "y2", "z2", out.p2);
        readPoint(args, "x3", "y3", "z3", out.p3);
        break;
    case CurveKind::Ellipse:
        readCentre(args, out);
        out.majorRadius = numberArgument(args, "major_radius");
        out.minorRadius = numberArgument(args, "minor_radius");
        break;
    case CurveKind::Polygon:
        // The count is checked before any coordinate is read.
        out.edgeCount = readInteger(args.value(QStringLiteral("edge_count")));
        // For example, edge_count 2 is refused and 3 is accepted. Values above the cap are caught
        // by the key table, not here.
        if (out.edgeCount < kMinimumPolygonEdges)
            return refuse(refusal, QStringLiteral("Polygon creation requires edge_count >= 3."));
        readPoint(args, "base_x", "base_y", "base_z", out.p1);
        readPoint(args, "second_x", "second_y", "second_z", out.p2);
        break;
    }
    return true;
}

} // namespace TirvelCreation

// Lets argument checking apply the handlers' own refusal rules without creating anything. An
// action that is not a curve action gives an empty string.
QString TirvelParameterReaders::curves(const QString& action, const QVariantMap& args)
{
    for (const TirvelCreation::CurveActions& actions : TirvelCreation::kCurveActions) {
        if (action != QLatin1String(actions.plain) && action != QLatin1String(actions.placed))
            continue;
        TirvelCreation::CurveParameters parameters;
        QString refusal;
        // The boolean result is not needed, because refusal stays empty on success.
        TirvelCreation::readCurveParameters(actions.kind, args, parameters, &refusal);
        return refusal;
    }
    return QString();
}
