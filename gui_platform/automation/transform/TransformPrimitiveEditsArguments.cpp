// The key rows of the primitive edit transforms, and the reading of an edit: every parameter
// of the primitive is sent, a value the caller leaves out taking its fixed default (nothing is
// read back from the shape).
#include "TransformArgumentRows.h"
#include "TransformShapeEditReadings.h"

#include <vector>

using namespace TirvelArgumentCheck;

namespace {

using TransformArgumentRows::kPrefix;

// One value of an edit: its argument key, its command key, its default.
struct Value
{
    // Looked up with numberOr in the request; a size also echoes its value into the edit data
    // under this same key.
    const char* argument;
    // The key under which the value goes into the command parameters sent to the edit command.
    const char* command;
    // Sent when the request leaves the argument out; a size's 0.0 fallback fails Positive, so an
    // omitted box length gets the requirement refusal rather than a zero-sized edit.
    double fallback;
};

// The lower bound a size must pass.
enum class Bound
{
    None,
    Positive,
    NotNegative,
};

// A size is both bound-checked and reported in the edit data; placement values are only sent to
// the command.
struct Size
{
    Value value;
    Bound bound;
};

struct EditKind
{
    // The short action name; the full action matched is kPrefix followed by this.
    const char* action;
    const char* command;
    // Leads both the success message (e.g. "Edit-box transform completed.") and the missing-shape
    // failure in the edit body.
    const char* operation;
    // The sizes in the order they are checked (and land in the edit data), then the placement
    // values.
    std::vector<Size> sizes;
    std::vector<Value> placement;
    // The whole refusal text, given for an empty shape or any size that fails its bound.
    const char* requirement;
};

// The base point shared by box, cylinder, cone and torus; the sphere places by its center instead.
constexpr Value kBase[] = {{"base_x", "baseX", 0.0}, {"base_y", "baseY", 0.0}, {"base_z", "baseZ", 0.0}};

// Linear search over the five kinds; the pointer refers into a static array, so it stays valid for
// the program's life, and an action with no row gives nullptr.
const EditKind* editKind(const QString& action)
{
    static const EditKind kinds[] = {
        {"edit_box",
         "BoxEdit",
         "Edit-box",
         {{{"length", "length", 0.0}, Bound::Positive},
          {{"width", "width", 0.0}, Bound::Positive},
          {{"height", "height", 0.0}, Bound::Positive}},
         {kBase[0], kBase[1], kBase[2], {"dir_x", "dirX", 0.0}, {"dir_y", "dirY", 0.0}, {"dir_z", "dirZ", 1.0}},
         "Edit-box transform requires shape, positive length, positive width, and positive height."},
        {"edit_cylinder",
         "CylinderEdit",
         "Edit-cylinder",
         {{{"radius", "radius", 0.0}, Bound::Positive}, {{"height", "height", 0.0}, Bound::Positive}},
         {kBase[0], kBase[1], kBase[2], {"dir_x", "dirX", 0.0}, {"dir_y", "dirY", 0.0}, {"dir_z", "dirZ", 1.0},
          {"angle", "angle", 360.0}},
         "Edit-cylinder transform requires shape, positive radius, and positive height."},
        {"edit_sphere",
         "SphereEdit",
         "Edit-sphere",
         {{{"radius", "radius", 0.0}, Bound::Positive}},
         {{"center_x", "centerX", 0.0},
          {"center_y", "centerY", 0.0},
          {"center_z", "centerZ", 0.0},
          {"angle1", "angle1", -90.0},
          {"angle2", "angle2", 90.0},
          {"angle3", "angle3", 360.0}},
         "Edit-sphere transform requires shape and positive radius."},
        {"edit_cone",
         "ConeEdit",
         "Edit-cone",
         {{{"radius1", "radius1", 0.0}, Bound::Positive},
          {{"radius2", "radius2", 0.0}, Bound::NotNegative},
          {{"height", "height", 0.0}, Bound::Positive}},
         {kBase[0], kBase[1], kBase[2], {"dir_x", "dirX", 0.0}, {"dir_y", "dirY", 0.0}, {"dir_z", "dirZ", 1.0},
          {"angle", "angle", 360.0}},
         "Edit-cone transform requires shape, positive radius1, non-negative radius2, and positive height."},
        // The torus's values are judged by the torus's own parameter check.
        {"edit_torus",
         "TorusEdit",
         "Edit-torus",
         {{{"radius", "radius", 0.0}, Bound::None}, {{"sweep_radius", "sweepRadius", 0.0}, Bound::None}},
         {kBase[0], kBase[1], kBase[2], {"angle1", "angle1", -180.0}, {"angle2", "angle2", 180.0},
          {"angle3", "angle3", 360.0}},
         "Edit-torus transform requires a target shape."},
    };
    for (const EditKind& kind : kinds) {
        if (action == kPrefix + QLatin1String(kind.action))
            return &kind;
    }
    return nullptr;
}

// Worked case: radius2 = 0.0 passes NotNegative but would fail Positive; Bound::None passes any
// value, leaving the torus to its own check.
bool passes(double value, Bound bound)
{
    switch (bound) {
    case Bound::Positive:
        return value > 0.0;
    case Bound::NotNegative:
        return value >= 0.0;
    case Bound::None:
        break;
    }
    return true;
}

// Every size and placement value becomes a number key, sizes first, in table order.
std::vector<KeyRule> editKeys(const EditKind& kind)
{
    // "shape" names the primitive; the table adds it with the other target keys.
    std::vector<KeyRule> keys;
    for (const Size& size : kind.sizes)
        keys.push_back(number(QLatin1String(size.value.argument)));
    for (const Value& value : kind.placement)
        keys.push_back(number(QLatin1String(value.argument)));
    return keys;
}

} // namespace

Table TransformArgumentRows::primitiveEdits()
{
    Table rows;
    // Each name here needs a row in editKind, since the lookup result is dereferenced unchecked.
    for (const char* name : {"edit_box", "edit_cylinder", "edit_sphere", "edit_cone", "edit_torus"}) {
        const QString action = kPrefix + QLatin1String(name);
        rows.push_back({action, editKeys(*editKind(action))});
    }
    return rows;
}

// Returns false only for an action with no kind, leaving edit and refusal untouched; otherwise
// true, even when a refusal is set.
bool TransformReadings::readPrimitiveEdit(const QString& action, const QVariantMap& args, PrimitiveEdit& edit,
                                          QString& refusal)
{
    const EditKind* kind = editKind(action);
    if (!kind)
        return false;
    // Reset so a reused edit carries no parameters from an earlier reading.
    edit = PrimitiveEdit();
    refusal.clear();
    edit.commandName = QLatin1String(kind->command);
    edit.operation = QLatin1String(kind->operation);
    edit.successMessage = edit.operation + QStringLiteral(" transform completed.");
    edit.shapeName = readString(args.value(QStringLiteral("shape")));

    bool valid = !edit.shapeName.isEmpty();
    // Every size is read and inserted even after one fails, so the parameters stay complete; e.g.
    // edit_box with length 5 and no width reads width 0.0, fails Positive, and refuses.
    for (const Size& size : kind->sizes) {
        const double value = numberOr(args, size.value.argument, size.value.fallback);
        valid = valid && passes(value, size.bound);
        edit.commandParameters.insert(QLatin1String(size.value.command), value);
        edit.editData.insert(QLatin1String(size.value.argument), value);
    }
    // Placement values are not bound-checked; a cylinder without "angle" sends 360.0.
    for (const Value& placement : kind->placement)
        edit.commandParameters.insert(QLatin1String(placement.command),
                                      numberOr(args, placement.argument, placement.fallback));

    // The torus copies its five values out for TorousShapeParaCreator::ValidateParameters, which
    // the edit body runs after this reading.
    edit.torus = edit.commandName == QLatin1String("TorusEdit");
    if (edit.torus) {
        edit.radius = edit.commandParameters.value(QStringLiteral("radius")).toDouble();
        edit.sweepRadius = edit.commandParameters.value(QStringLiteral("sweepRadius")).toDouble();
        edit.angle1 = edit.commandParameters.value(QStringLiteral("angle1")).toDouble();
        edit.angle2 = edit.commandParameters.value(QStringLiteral("angle2")).toDouble();
        edit.angle3 = edit.commandParameters.value(QStringLiteral("angle3")).toDouble();
    }
    // The refusal names the kind's full requirement, not the key that failed.
    if (!valid)
        refusal = QLatin1String(kind->requirement);
    return true;
}

// Only the refusal is returned: empty for a valid request or an unknown action, and the torus
// parameter check is not applied here.
QString TransformArgumentRows::primitiveEditsReading(const QString& action, const QVariantMap& args)
{
    TransformReadings::PrimitiveEdit edit;
    QString refusal;
    TransformReadings::readPrimitiveEdit(action, args, edit, refusal);
    return refusal;
}
