#pragma once
// The parameters of the transform bodies that change one shape's display attributes, edit a
// parametric primitive or apply a solid feature, read from an accepted request. Pure: the
// arguments in, the parameters (or the refusal the body answers) out, with no document, so
// that the request fuzz target runs the same reading the bodies run.
//
// Numbers are the values' conversions (a key that is absent takes its default, a value that
// does not convert reads 0); texts are trimmed.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace TransformReadings {

// ---- visibility, transparency, colour -------------------------------------------------------------

struct AttributeValues
{
    bool visible = true;
    double transparency = 0.0;
    double r = 1.0;
    double g = 1.0;
    double b = 1.0;
};
AttributeValues readAttributeValues(const QVariantMap& args);

// ---- material, enabled state, display mode --------------------------------------------------------

struct DisplayAttributes
{
    QString material;     // trimmed
    bool enabled = true;
    QString mode;         // trimmed, lower case
};
DisplayAttributes readDisplayAttributes(const QVariantMap& args);
// "surface" or "wireframe".
bool isDisplayMode(const QString& mode);

// ---- primitive edits --------------------------------------------------------------------------------

struct PrimitiveEdit
{
    QString commandName;      // "BoxEdit", ...
    QString operation;        // "Edit-box", ... (the words the messages start with)
    QString shapeName;        // the trimmed "shape"
    QVariantMap commandParameters;
    QVariantMap editData;
    QString successMessage;
    // The torus's values for the primitive's own parameter check, which needs the geometry
    // core and so runs in the body.
    bool torus = false;
    double radius = 0.0;
    double sweepRadius = 0.0;
    double angle1 = 0.0;
    double angle2 = 0.0;
    double angle3 = 0.0;
};
// False for an action that is not a primitive edit. Otherwise true, with the edit read and
// `refusal` the INVALID_ARGUMENT message of a blank shape or a size out of range (empty when
// the values pass).
bool readPrimitiveEdit(const QString& action, const QVariantMap& args, PrimitiveEdit& edit, QString& refusal);

// ---- solid features ---------------------------------------------------------------------------------

struct SolidFeature
{
    QString name;
    double distance = 0.0;
    double radius = 0.0;
    double thickness = 0.0;
    double angleDeg = 0.0;
    double baseX = 0.0, baseY = 0.0, baseZ = 0.0;
    double dirX = 0.0, dirY = 0.0, dirZ = 0.0;
    // Handed on unchanged, and only when the caller's map holds the key.
    bool hasEdgeIndices = false;
    QVariant edgeIndices;
    bool hasEdgeRadii = false;
    QVariant edgeRadii;
    bool hasFaceIndices = false;
    QVariantList faceIndices;
};

// A refusal in the argument check's words: the message and the argument's path.
struct Refusal
{
    QString message;
    QString argument;
};

// The fillet's per-edge entries must each be a number or an object of only the numbers
// "edgeIndex", "radius", "radiusStart", "radiusEnd", "r1", "r2" (the key table can only say
// "an array"): false with the first entry that is neither.
bool checkEdgeRadii(const QVariant& value, Refusal& refusal);
// False with the refusal of a bad "edge_radii"; true with the parameters otherwise.
bool readSolidFeature(const QVariantMap& args, SolidFeature& feature, Refusal& refusal);

} // namespace TransformReadings
