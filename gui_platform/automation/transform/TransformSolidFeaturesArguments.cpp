// The key rows of the solid feature transforms, and the reading of their values: numbers as
// converted (no defaults: zero values go on to the commands, which judge them), the per-edge
// and per-face lists handed on unchanged.
#include "TransformArgumentRows.h"
#include "TransformShapeEditReadings.h"

#include <initializer_list>

using namespace TirvelArgumentCheck;

namespace {

using TransformArgumentRows::kPrefix;

// Gives one number rule per key, in the order the keys are given.
std::vector<KeyRule> numbers(std::initializer_list<const char*> keys)
{
    std::vector<KeyRule> rules;
    for (const char* key : keys)
        rules.push_back(number(QLatin1String(key)));
    return rules;
}

// Adds the string rule for "name" at the end of the copied list.
std::vector<KeyRule> withName(std::vector<KeyRule> keys)
{
    keys.push_back(string(QStringLiteral("name")));
    return keys;
}

std::vector<KeyRule> with(std::vector<KeyRule> keys, const KeyRule& more)
{
    keys.push_back(more);
    return keys;
}

// No default is applied here: an absent key is handed to readNumber as an invalid QVariant.
double numberOf(const QVariantMap& args, const char* key)
{
    return readNumber(args.value(QLatin1String(key)));
}

// The only member names allowed in an object entry of edge_radii. The list is built once.
const QStringList& edgeRadiusMembers()
{
    static const QStringList members{QStringLiteral("edgeIndex"),  QStringLiteral("radius"),
                                     QStringLiteral("radiusStart"), QStringLiteral("radiusEnd"),
                                     QStringLiteral("r1"),          QStringLiteral("r2")};
    return members;
}

// Objects may arrive either as a QVariantMap or as a QVariantHash; both count as an object entry.
bool isMap(const QVariant& value)
{
    const int id = value.metaType().id();
    return id == QMetaType::QVariantMap || id == QMetaType::QVariantHash;
}

} // namespace

Table TransformArgumentRows::solidFeatures()
{
    // "shapes" (and "shape" for offset) come with the table's target keys.
    const KeyRule wholeNumber = integer(QString());
    // Each entry a number or an object of numbers, which the reading tells apart.
    KeyRule edgeRadii = array(QStringLiteral("edge_radii"), any(QString()));
    // The row's member list is emptied, so the per-member check of object entries is left to
    // checkEdgeRadii.
    edgeRadii.members.clear();
    return {
        {kPrefix + QStringLiteral("chamfer"),
         with(numbers({"distance"}), array(QStringLiteral("edge_indices"), wholeNumber))},
        {kPrefix + QStringLiteral("fillet"), with(numbers({"radius"}), edgeRadii)},
        {kPrefix + QStringLiteral("shell"),
         withName(with(numbers({"thickness"}), array(QStringLiteral("face_indices"), wholeNumber)))},
        {kPrefix + QStringLiteral("offset"), withName(numbers({"distance"}))},
        {kPrefix + QStringLiteral("split"), withName(numbers({"base_x", "base_y", "base_z", "dir_x", "dir_y", "dir_z"}))},
        {kPrefix + QStringLiteral("draft"),
         withName(numbers({"angle_deg", "base_x", "base_y", "base_z", "dir_x", "dir_y", "dir_z"}))},
        {kPrefix + QStringLiteral("slice"), withName(numbers({"base_x", "base_y", "base_z", "dir_x", "dir_y", "dir_z"}))},
    };
}

// Stops at the first bad entry, and gives a message and a path for it. A number entry is checked
// by wrapping it in a one-key map and passing that to checkArguments. In an object entry, each
// member name is checked against edgeRadiusMembers before its value is type-checked. For example,
// [1.5, {"edgeIndex": 2, "r3": 1}] is refused as "Unexpected argument:
// arguments.edge_radii[1].r3".
bool TransformReadings::checkEdgeRadii(const QVariant& value, Refusal& refusal)
{
    const QString path = QStringLiteral("arguments.edge_radii");
    // A value that is not a list converts to an empty list, which has no entries and so passes
    // this loop.
    const QVariantList entries = value.toList();
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const QVariant& entry = entries.at(index);
        const QString entryPath = path + QLatin1Char('[') + QString::number(index) + QLatin1Char(']');
        if (!isMap(entry)) {
            // The general limits already hold: a number here is finite.
            if (checkArguments({number(QStringLiteral("entry"))}, QVariantMap{{QStringLiteral("entry"), entry}}))
                continue;
            refusal = {entryPath + QStringLiteral(" has wrong type. Expected number or object."), entryPath};
            return false;
        }
        const QVariantMap members = entry.toMap();
        // A QVariantMap iterates in key order, so when several members are bad, the one that sorts
        // first is the one reported.
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            const QString memberPath = entryPath + QLatin1Char('.') + it.key();
            if (!edgeRadiusMembers().contains(it.key())) {
                refusal = {QStringLiteral("Unexpected argument: ") + memberPath, memberPath};
                return false;
            }
            if (!checkArguments({number(it.key())}, QVariantMap{{it.key(), it.value()}})) {
                refusal = {memberPath + QStringLiteral(" has wrong type. Expected number."), memberPath};
                return false;
            }
        }
    }
    return true;
}

// Resets the feature and reads every number whatever the action is. Only edge_radii is validated,
// so false comes only from checkEdgeRadii.
bool TransformReadings::readSolidFeature(const QVariantMap& args, SolidFeature& feature, Refusal& refusal)
{
    feature = SolidFeature();
    feature.name = readString(args.value(QStringLiteral("name")));
    feature.distance = numberOf(args, "distance");
    feature.radius = numberOf(args, "radius");
    feature.thickness = numberOf(args, "thickness");
    feature.angleDeg = numberOf(args, "angle_deg");
    feature.baseX = numberOf(args, "base_x");
    feature.baseY = numberOf(args, "base_y");
    feature.baseZ = numberOf(args, "base_z");
    feature.dirX = numberOf(args, "dir_x");
    feature.dirY = numberOf(args, "dir_y");
    feature.dirZ = numberOf(args, "dir_z");

    const QString edgeIndices = QStringLiteral("edge_indices");
    // Presence is recorded apart from the value, so an explicitly empty list is still passed on.
    // The fillet and chamfer bodies add their lists only when these flags are set.
    feature.hasEdgeIndices = args.contains(edgeIndices);
    feature.edgeIndices = args.value(edgeIndices);
    const QString faceIndices = QStringLiteral("face_indices");
    feature.hasFaceIndices = args.contains(faceIndices);
    // The face indices are converted to a list, while the edge indices and edge radii are kept as
    // the raw QVariant.
    feature.faceIndices = args.value(faceIndices).toList();
    const QString edgeRadii = QStringLiteral("edge_radii");
    feature.hasEdgeRadii = args.contains(edgeRadii);
    feature.edgeRadii = args.value(edgeRadii);
    return !feature.hasEdgeRadii || checkEdgeRadii(feature.edgeRadii, refusal);
}

QString TransformArgumentRows::solidFeaturesReading(const QString& action, const QVariantMap& args)
{
    // Built once. An action that is not in these rows passes with an empty string.
    static const Table rows = solidFeatures();
    if (!findAction(rows, action))
        return QString();
    TransformReadings::SolidFeature feature;
    TransformReadings::Refusal refusal;
    return TransformReadings::readSolidFeature(args, feature, refusal) ? QString() : refusal.message;
}
