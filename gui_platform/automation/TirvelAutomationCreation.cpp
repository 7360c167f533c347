// The conventions the creation handlers share: which name a created shape ended up with, and
// the record that reports where it really is.
#include "TirvelCreationConventions.h"

#include "AutomationShapeStatus.h"
#include "PythonCommandManager.h"
#include "ShapeLabelMgr.h"

namespace TirvelCreation {

namespace {

// How the placed forms read x/y/z, and what to tell a caller who may have meant otherwise.
struct PlacementRule
{
    // A short tag, reported as position_contract.
    const char* contract;
    const char* detail;
    const char* guidance; // %1: the bounding-box text
};

const PlacementRule kBoxRule{
    "base_point",
    "x/y/z is the minimum box corner. length grows along +X, width along +Y, and height along +Z.",
    "create_box_at uses a base corner, not a center point. The created box now spans %1. If you intended a center "
    "point, subtract half the size from each axis before calling again."};
const PlacementRule kRectangleRule{
    "base_point", "x/y/z is the minimum rectangle corner. length grows along +X and width along +Y.",
    "create_rectangle_at uses a base corner, not a center point. The created rectangle now spans %1."};
const PlacementRule kSphereRule{
    "center_point", "x/y/z is the sphere center point.",
    "create_sphere_at uses a center point. Confirm downstream modeling from the returned bounding_box: %1."};
// The fallback rule for any other action whose name ends in "_at".
const PlacementRule kOtherPlacedRule{
    "verify_with_bounding_box",
    "This placement tool uses Tirvel's explicit coordinate contract. Use the returned bounding_box as the "
    "authoritative placement result before building dependent geometry.",
    "Placement-sensitive modeling should trust the returned bounding_box instead of inferred center-point "
    "assumptions. Current result: %1."};

// The rule of a placed action; null for a plain one.
const PlacementRule* placementRuleOf(const QString& action)
{
    // The exact names are tested before the suffix test, because "geometry.create_box_at" also
    // ends in "_at".
    if (action == QLatin1String("geometry.create_box_at"))
        return &kBoxRule;
    if (action == QLatin1String("geometry.create_rectangle_at"))
        return &kRectangleRule;
    if (action == QLatin1String("geometry.create_sphere_at"))
        return &kSphereRule;
    // For example, "geometry.create_circle_at" gets kOtherPlacedRule, while
    // "geometry.create_circle" gets null and therefore no placement fields.
    if (action.endsWith(QLatin1String("_at")))
        return &kOtherPlacedRule;
    return nullptr;
}

} // namespace

// Picks a name in this order: the requested name if it is among the new names; the only new name;
// then the requested or returned name if a shape by that name exists. For example, if "B" is
// requested but the document stored the shape as "B_1", the new names are {"B_1"} and "B_1" is
// returned.
QString resolveCreatedShapeName(const QSet<QString>& namesBefore, const QString& requestedName,
                                const QString& returnedName)
{
    const QString requested = requestedName.trimmed();
    const QString returned = returnedName.trimmed();
    // The new names are those collectNewShapeNames reports against the snapshot taken before
    // creation.
    const QStringList newNames = AutomationShapes::collectNewShapeNames(namesBefore);
    if (!requested.isEmpty() && newNames.contains(requested))
        return requested;
    if (newNames.size() == 1)
        return newNames.front();
    // The document may keep a clashing name for the new shape too: then no name is new.
    if (!requested.isEmpty() && !AutomationShapes::shapeByName(requested).IsNull())
        return requested;
    if (!returned.isEmpty() && !AutomationShapes::shapeByName(returned).IsNull())
        return returned;
    // Last resort. With several new names and neither candidate found, the first new name wins.
    // With no new names, the returned name is used even though no shape by that name was found.
    return newNames.isEmpty() ? returned : newNames.front();
}

// shape_name is always added, and shape_ref only when a shape by that name exists. Without a
// scripting object it stops there. Otherwise it adds the bounding box, and then the placement
// fields for placed actions only.
void appendPlacementContract(const QString& action, const QVariantMap& args, const QString& shapeName,
                             PythonCommandManager* scripting, QVariantMap& data)
{
    data.insert(QStringLiteral("shape_name"), shapeName);
    const TopoDS_Shape shape = AutomationShapes::shapeByName(shapeName);
    if (!shape.IsNull())
        data.insert(QStringLiteral("shape_ref"),
                    AutomationShapes::labelEntry(ShapeLabelMgr::GetInstance()->GetShapeLabel(shape)));
    if (!scripting)
        return;

    QVariantMap box = scripting->shapeBoundingBox(shapeName);
    AutomationShapes::addBoundingBoxSizes(box);
    if (!box.isEmpty())
        data.insert(QStringLiteral("bounding_box"), box);

    const PlacementRule* rule = placementRuleOf(action);
    if (!rule)
        return;
    data.insert(QStringLiteral("position_contract"), QString::fromLatin1(rule->contract));
    data.insert(QStringLiteral("position_contract_detail"), QString::fromLatin1(rule->detail));
    // placement_point echoes the caller's x, y and z as numberArgument reads them, not the shape's
    // real position. Comparing it with bounding_box shows where they differ.
    QVariantMap point;
    point.insert(QStringLiteral("x"), numberArgument(args, "x"));
    point.insert(QStringLiteral("y"), numberArgument(args, "y"));
    point.insert(QStringLiteral("z"), numberArgument(args, "z"));
    data.insert(QStringLiteral("placement_point"), point);
    // Guidance is added only when there is a box, because its %1 is filled with the box text.
    if (!box.isEmpty())
        data.insert(QStringLiteral("semantic_guidance"),
                    QString::fromLatin1(rule->guidance).arg(AutomationShapes::boundingBoxText(box)));
}

} // namespace TirvelCreation
