// The key rows of the shape queries and the shape-equivalence actions, and the reading of their
// parameters. The four queries after the target prologue get the target keys from the table.
#include "TransformArgumentRows.h"
#include "TransformQueryParameters.h"

using namespace TirvelArgumentCheck;

namespace {

using TransformArgumentRows::kPrefix;

ActionArguments queryRow(const char* name, std::vector<KeyRule> keys = {})
{
    return ActionArguments{kPrefix + QLatin1String(name), std::move(keys)};
}

// Gives an empty string for an empty list, so the fallbacks below can't fail on an empty "shapes".
QString firstOf(const QStringList& list)
{
    return list.isEmpty() ? QString() : list.first();
}

} // namespace

// Only compare_shape_equivalence lists keys of its own; get_last_shape_equivalence takes none.
Table TransformArgumentRows::shapeQueries()
{
    return {
        queryRow("get_last_shape_equivalence"),
        queryRow("compare_shape_equivalence",
            {string(QStringLiteral("shape_a")), string(QStringLiteral("shape_b")),
             number(QStringLiteral("relative_tolerance")), number(QStringLiteral("absolute_tolerance"))}),
        queryRow("get_shape"),
        queryRow("get_bounding_box"),
        queryRow("get_topology_info"),
        queryRow("get_face_info"),
    };
}

namespace TransformQueryParameters {

Equivalence readEquivalence(const QVariantMap& args)
{
    Equivalence equivalence;
    equivalence.shapeA = readString(args.value(QStringLiteral("shape_a")));
    equivalence.shapeB = readString(args.value(QStringLiteral("shape_b")));
    // A present key counts whatever it holds; the defaults are for absent keys only.
    const auto relative = args.constFind(QStringLiteral("relative_tolerance"));
    if (relative != args.constEnd())
        equivalence.relativeTolerance = readNumber(relative.value());
    const auto absolute = args.constFind(QStringLiteral("absolute_tolerance"));
    if (absolute != args.constEnd())
        equivalence.absoluteTolerance = readNumber(absolute.value());
    return equivalence;
}

// The name falls back from "shape" to the first entry of "shapes", and the reference from
// "shape_ref" to the first entry of "shape_refs". Both may be set; getShape then uses the
// reference. For example, {"shapes": ["A", "B"]} gives name "A" and an empty ref.
ShapeQuery readShapeQuery(const QVariantMap& args)
{
    ShapeQuery query;
    query.name = readString(args.value(QStringLiteral("shape")));
    if (query.name.isEmpty())
        query.name = firstOf(readStringList(args.value(QStringLiteral("shapes"))));
    query.ref = readString(args.value(QStringLiteral("shape_ref")));
    if (query.ref.isEmpty())
        query.ref = firstOf(readStringList(args.value(QStringLiteral("shape_refs"))));
    return query;
}

// Uses the same fallback for the name as readShapeQuery, but references are ignored.
QString readQueriedName(const QVariantMap& args)
{
    const QString name = readString(args.value(QStringLiteral("shape")));
    return name.isEmpty() ? firstOf(readStringList(args.value(QStringLiteral("shapes")))) : name;
}

} // namespace TransformQueryParameters

// Repeats the emptiness checks that the bodies make, so a missing name is refused before a body
// runs. Actions not listed here always pass.
QString TransformArgumentRows::shapeQueriesReading(const QString& action, const QVariantMap& args)
{
    using namespace TransformQueryParameters;
    if (action == kPrefix + QLatin1String("compare_shape_equivalence")) {
        const Equivalence equivalence = readEquivalence(args);
        if (equivalence.shapeA.isEmpty() || equivalence.shapeB.isEmpty())
            return QStringLiteral("Shape-equivalence compare requires shape_a and shape_b.");
    } else if (action == kPrefix + QLatin1String("get_shape")) {
        const ShapeQuery query = readShapeQuery(args);
        // get_shape passes with a name, a reference or both; only when both are empty is it
        // refused.
        if (query.name.isEmpty() && query.ref.isEmpty())
            return QStringLiteral("Shape query requires shape.");
    } else if (action == kPrefix + QLatin1String("get_bounding_box")) {
        if (readQueriedName(args).isEmpty())
            return QStringLiteral("Bounding-box query requires shape.");
    } else if (action == kPrefix + QLatin1String("get_topology_info")) {
        if (readQueriedName(args).isEmpty())
            return QStringLiteral("Topology-info query requires shape.");
    } else if (action == kPrefix + QLatin1String("get_face_info")) {
        if (readQueriedName(args).isEmpty())
            return QStringLiteral("Face-info query requires shape.");
    }
    return QString();
}
