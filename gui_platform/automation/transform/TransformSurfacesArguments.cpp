// The key rows of the surface construction transforms and their reading. The constraint and
// interior-point lists are read by the scripting methods; here they are only checked for
// their shape (objects, points of three coordinates) and counted by the bodies.
#include "TransformArgumentRows.h"
#include "TransformSurfaceReadings.h"

#include <vector>

using namespace TirvelArgumentCheck;

namespace {

using TransformArgumentRows::kPrefix;

// Shared by the fill_hole and surface_network rows, so both check "constraints" the same way: an
// array whose items must be objects. The item rule is given an empty key because it describes each
// element, not a named argument.
KeyRule constraintsRule()
{
    return array(QStringLiteral("constraints"), object(QString()));
}

// Builds one string rule per key, in the order given. For example, texts({"name", "face"}) yields
// two string rules. The rows only check that these values are strings; blank values are refused
// later, by readSurfaceBuild.
std::vector<KeyRule> texts(std::initializer_list<const char*> keys)
{
    std::vector<KeyRule> rules;
    for (const char* key : keys)
        rules.push_back(string(QLatin1String(key)));
    return rules;
}

// Takes the key list by value and appends the extra rules after it. The text keys therefore stay
// first, followed by the optional numbers, flags and lists.
std::vector<KeyRule> with(std::vector<KeyRule> keys, std::initializer_list<KeyRule> more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// One row per surface action. It gives the short action name that follows kPrefix, the operation
// name copied into SurfaceBuild, the optional key of a name list that needs two entries, and one
// refusal message shared by every missing input.
struct Operation
{
    const char* action;
    const char* operation;
    // The text arguments that must not be blank, then the name list that needs two names.
    std::vector<const char*> required;
    const char* list;
    const char* message;
};

const std::vector<Operation>& operations()
{
    // Built once, on first use. The pointers that operationOf hands out therefore stay valid for
    // the whole run. Only sew and surface_network carry a list key.
    static const std::vector<Operation> rows{
        {"project_curve_to_surface", "ProjectCurveToSurface", {"name", "curve", "surface"}, nullptr,
         "ProjectCurveToSurface requires name, curve, and surface."},
        {"extend_surface", "ExtendSurface", {"name", "face"}, nullptr, "ExtendSurface requires name and face."},
        {"sew", "Sew", {"name"}, "shapes", "Sew requires name and at least two shapes."},
        {"fill_hole", "FillHole", {"name", "boundary"}, nullptr, "FillHole requires name and boundary."},
        {"patch_surface", "PatchSurface", {"name", "boundary"}, nullptr, "PatchSurface requires name and boundary."},
        {"intersect_surfaces", "IntersectSurfaces", {"name", "shape1", "shape2"}, nullptr,
         "IntersectSurfaces requires name, shape1, and shape2."},
        {"blend_surface", "BlendSurface", {"name", "edge1", "edge2"}, nullptr,
         "BlendSurface requires name, edge1, and edge2."},
        {"trim_surface", "TrimSurface", {"name", "face", "curve"}, nullptr, "TrimSurface requires name, face, and curve."},
        {"surface_network", "SurfaceNetwork", {"name"}, "boundaries",
         "SurfaceNetwork requires name and at least two boundaries."},
    };
    return rows;
}

const Operation* operationOf(const QString& action)
{
    // An action without the prefix gives null, and readSurfaceBuild then answers false without
    // touching its outputs.
    if (!action.startsWith(kPrefix))
        return nullptr;
    // Strips the prefix before matching the short name. For example, kPrefix + "sew" leaves "sew",
    // which matches the third row.
    const QStringView shortName = QStringView(action).mid(kPrefix.size());
    for (const Operation& row : operations()) {
        if (shortName == QLatin1String(row.action))
            return &row;
    }
    return nullptr;
}

} // namespace

Table TransformArgumentRows::surfaces()
{
    // Each row pairs the full action name with its key rules. The text keys of each row are the
    // same names that operations() requires to be non-blank for that action.
    return {
        {kPrefix + QStringLiteral("project_curve_to_surface"),
         with(texts({"name", "curve", "surface"}),
              {number(QStringLiteral("dir_x")), number(QStringLiteral("dir_y")), number(QStringLiteral("dir_z"))})},
        {kPrefix + QStringLiteral("extend_surface"),
         with(texts({"name", "face"}), {number(QStringLiteral("distance")), integer(QStringLiteral("edge_index")),
                                        integer(QStringLiteral("continuity"))})},
        {kPrefix + QStringLiteral("sew"),
         with(texts({"name"}), {stringArray(QStringLiteral("shapes")), number(QStringLiteral("tolerance")),
                                boolean(QStringLiteral("strict_validation"))})},
        {kPrefix + QStringLiteral("fill_hole"),
         with(texts({"name", "boundary"}), {integer(QStringLiteral("continuity_hint")), constraintsRule()})},
        {kPrefix + QStringLiteral("patch_surface"),
         with(texts({"name", "boundary"}), {pointArray(QStringLiteral("interior_points")).spatial(),
                                            number(QStringLiteral("stiffness")), integer(QStringLiteral("continuity"))})},
        {kPrefix + QStringLiteral("intersect_surfaces"), texts({"name", "shape1", "shape2"})},
        {kPrefix + QStringLiteral("blend_surface"),
         with(texts({"name", "edge1", "edge2"}),
              {integer(QStringLiteral("continuity")), number(QStringLiteral("influence")),
               string(QStringLiteral("support_face1")), string(QStringLiteral("support_face2"))})},
        {kPrefix + QStringLiteral("trim_surface"),
         with(texts({"name", "face", "curve"}), {boolean(QStringLiteral("project_curve"))})},
        {kPrefix + QStringLiteral("surface_network"),
         with(texts({"name"}), {stringArray(QStringLiteral("boundaries")), integer(QStringLiteral("continuity_hint")),
                                constraintsRule()})},
    };
}

// Answers false only for actions that have no row in operations(). Otherwise it answers true, with
// refusal either empty (build fully read) or set to the row's message (build holds only the
// operation name).
bool TransformReadings::readSurfaceBuild(const QString& action, const QVariantMap& args, SurfaceBuild& build,
                                         QString& refusal)
{
    const Operation* operation = operationOf(action);
    if (!operation)
        return false;
    // The reset comes before any read. It drops values left from an earlier call, and it sets the
    // defaults that the numberOr and integerOr calls below pass as fallbacks.
    build = SurfaceBuild();
    refusal.clear();
    build.operation = QLatin1String(operation->operation);

    const auto text = [&args](const char* key) { return readString(args.value(QLatin1String(key))); };
    // Stops at the first blank required text and reports the same message whichever key was
    // missing. For example, extend_surface with a blank face gives "ExtendSurface requires name
    // and face."
    for (const char* key : operation->required) {
        if (text(key).isEmpty()) {
            refusal = QLatin1String(operation->message);
            return true;
        }
    }
    QStringList names;
    if (operation->list) {
        names = readStringList(args.value(QLatin1String(operation->list)));
        // Fewer than two names refuses. For example, sew with shapes ["A"] has size 1 and is
        // refused. Duplicates are not removed, so ["A", "A"] passes.
        if (names.size() < 2) {
            refusal = QLatin1String(operation->message);
            return true;
        }
    }

    // Every text key is read for every operation, not only the keys named in that operation's row.
    build.name = text("name");
    build.curve = text("curve");
    build.surface = text("surface");
    build.face = text("face");
    build.boundary = text("boundary");
    build.shape1 = text("shape1");
    build.shape2 = text("shape2");
    build.edge1 = text("edge1");
    build.edge2 = text("edge2");
    build.supportFace1 = text("support_face1");
    build.supportFace2 = text("support_face2");
    // The name list is stored only for Sew (as shapes) and SurfaceNetwork (as boundaries). These
    // are also the only two rows that have a list key.
    if (build.operation == QLatin1String("Sew"))
        build.shapes = names;
    else if (build.operation == QLatin1String("SurfaceNetwork"))
        build.boundaries = names;

    // Each fallback is the field's freshly reset value, so an absent key keeps the SurfaceBuild
    // default.
    build.dirX = numberOr(args, QStringLiteral("dir_x"), build.dirX);
    build.dirY = numberOr(args, QStringLiteral("dir_y"), build.dirY);
    build.dirZ = numberOr(args, QStringLiteral("dir_z"), build.dirZ);
    build.distance = numberOr(args, QStringLiteral("distance"), build.distance);
    build.edgeIndex = integerOr(args, QStringLiteral("edge_index"), build.edgeIndex);
    build.continuity = integerOr(args, QStringLiteral("continuity"), build.continuity);
    build.continuityHint = integerOr(args, QStringLiteral("continuity_hint"), build.continuityHint);
    build.tolerance = numberOr(args, QStringLiteral("tolerance"), build.tolerance);
    build.strictValidation = booleanOr(args, QStringLiteral("strict_validation"), build.strictValidation);
    // What does not convert to a list reads as none: the action then runs without them.
    build.constraints = args.value(QStringLiteral("constraints")).toList();
    build.interiorPoints = args.value(QStringLiteral("interior_points")).toList();
    build.stiffness = numberOr(args, QStringLiteral("stiffness"), build.stiffness);
    build.influence = numberOr(args, QStringLiteral("influence"), build.influence);
    build.projectCurve = booleanOr(args, QStringLiteral("project_curve"), build.projectCurve);
    return true;
}

// Runs the same reading the body relies on and keeps only the refusal. The result is empty both
// for actions that are not surface actions and for arguments that pass.
QString TransformArgumentRows::surfacesReading(const QString& action, const QVariantMap& args)
{
    TransformReadings::SurfaceBuild build;
    QString refusal;
    TransformReadings::readSurfaceBuild(action, args, build, refusal);
    return refusal;
}
