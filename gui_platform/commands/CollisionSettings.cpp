/*
 * Keeps the collision configuration in one table of field descriptions and drives every conversion
 * from it: loading and saving the product settings, merging a variant map of options, writing a
 * variant map and listing the accepted option keys. Each Field carries its member name, extra map
 * keys, kind, range limit, enum value names, and read and write functions bound to one member of
 * OvraCollisionConfig. A value is converted to the field's type and passes WithinLimit before
 * write touches the config, so a refused value leaves the member as it was. Enumerated values go
 * into the settings as numbers and into variant maps as names; merging accepts numbers, numeric
 * text or names.
 */
#include "CollisionSettings.h"

#include "ProjectState.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QSettings>
#include <QVariant>

#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>

namespace {

enum class SettingKind { Enumerated, Int, Double, Bool, UInt64 };

// What a field accepts beyond its type.
enum class Limit {
    None,
    AtLeastOne,     // counts and budgets
    DepthRange,     // 1 to 24: deeper octrees only cost memory
    ThreadRange,    // 0 (all cores) to 1024
    PositiveFinite, // deflections and separation factors
    NonNegativeFinite
};

struct Field
{
    // The member's own name: the first map key looked up, the key toVariantMap writes and the
    // suffix of the settings key.
    const char* name;
    // The other keys a map may use, in the order they are looked up; null-terminated.
    const char* otherKeys[3];
    // Picks the conversion in Convert, the check in WithinLimit and the option kind in optionKeys.
    SettingKind kind;
    Limit limit;
    // The names of an enumerated field's values, in value order (the form toVariantMap writes).
    const char* const* names;
    int nameCount;
    // Returns the member as a variant: an int for enumerated fields, otherwise the field's
    // declared type.
    QVariant (*read)(const OvraCollisionConfig&);
    // Takes a variant already converted to the field's type.
    void (*write)(OvraCollisionConfig&, const QVariant&);
};

// A name's position is the enum number read and write use; lookups, WithinLimit and toVariantMap
// all rely on that order.
const char* const kSpaceIndexNames[] = {"None", "UniformGrid", "Octree", "RTree"};
const char* const kBvhBuilderNames[] = {"SAH", "LBVH"};
const char* const kBvhTypeNames[] = {"AABB", "OBB", "KDOP"};
const char* const kCoarseFilterNames[] = {"AABB", "ThickShell", "VoxelHash", "BlockVsSmall"};
const char* const kMidPhaseNames[] = {"TriBVHDistance", "GJK_EPA", "SurfaceDistance", "PointCloudKDTree",
                                      "TriOctree"};
const char* const kFinePhaseNames[] = {"MeshBoolean", "ExactBoolean"};
const char* const kHardwareNames[] = {"Auto", "CPU", "GPU"};
const char* const kPriorityNames[] = {"OverlapFirst", "DistanceFirst"};

// Expands to the table pointer and its element count, so adding a name to a table grows nameCount
// with it.
#define OVRA_NAMES(table) table, static_cast<int>(sizeof(table) / sizeof(table[0]))

// Both alternate keys may be null, as for priority, which then answers only to its member name;
// the third slot is always null and ends the key loops.
#define OVRA_ENUM_FIELD(member, key1, key2, table)                                                                \
    Field{#member,                                                                                                \
          {key1, key2, nullptr},                                                                                  \
          SettingKind::Enumerated,                                                                                       \
          Limit::None,                                                                                            \
          OVRA_NAMES(table),                                                                                      \
          [](const OvraCollisionConfig& c) { return QVariant(static_cast<int>(c.member)); },                      \
          [](OvraCollisionConfig& c, const QVariant& v) { c.member = static_cast<decltype(c.member)>(v.toInt()); }}

// A single alternate key, and the given C++ type chooses how the value is stored in the QVariant.
#define OVRA_FIELD(member, key, kind, limit, type)                                                                \
    Field{#member,                                                                                                \
          {key, nullptr, nullptr},                                                                                \
          kind,                                                                                                   \
          limit,                                                                                                  \
          nullptr,                                                                                                \
          0,                                                                                                      \
          [](const OvraCollisionConfig& c) { return QVariant::fromValue<type>(c.member); },                       \
          [](OvraCollisionConfig& c, const QVariant& v) { c.member = v.value<type>(); }}

// The stored fields, in the order of the settings record.
const Field kFields[] = {
    OVRA_ENUM_FIELD(spaceIndex, "space_index", nullptr, kSpaceIndexNames),
    OVRA_ENUM_FIELD(bvhBuilder, "bvh_builder", nullptr, kBvhBuilderNames),
    OVRA_ENUM_FIELD(bvhType, "bvh_type", nullptr, kBvhTypeNames),
    OVRA_FIELD(octreeMaxDepth, "octree_max_depth", SettingKind::Int, Limit::DepthRange, int),
    OVRA_FIELD(octreeBucket, "octree_bucket", SettingKind::Int, Limit::AtLeastOne, int),
    OVRA_FIELD(lbvhNeighborWindow, "lbvh_neighbor_window", SettingKind::Int, Limit::AtLeastOne, int),
    OVRA_ENUM_FIELD(coarseFilter, "coarse_filter", nullptr, kCoarseFilterNames),
    OVRA_ENUM_FIELD(midPhase, "mid_phase", nullptr, kMidPhaseNames),
    OVRA_ENUM_FIELD(finePhase, "fine_phase", nullptr, kFinePhaseNames),
    OVRA_FIELD(lodCoarseDeflection, "lod_coarse_deflection", SettingKind::Double, Limit::PositiveFinite, double),
    OVRA_FIELD(lodMidDeflection, "lod_mid_deflection", SettingKind::Double, Limit::PositiveFinite, double),
    OVRA_FIELD(lodFineDeflection, "lod_fine_deflection", SettingKind::Double, Limit::PositiveFinite, double),
    OVRA_FIELD(curvatureRefine, "curvature_refine", SettingKind::Bool, Limit::None, bool),
    OVRA_FIELD(fuzzyScale, "fuzzy_scale", SettingKind::Double, Limit::NonNegativeFinite, double),
    OVRA_FIELD(shellInflation, "shell_inflation", SettingKind::Double, Limit::NonNegativeFinite, double),
    OVRA_ENUM_FIELD(hardware, "hardwareMode", "hardware_mode", kHardwareNames),
    OVRA_FIELD(maxThreads, "max_threads", SettingKind::Int, Limit::ThreadRange, int),
    OVRA_FIELD(memoryHighWaterMB, "memory_high_water_mb", SettingKind::UInt64, Limit::None, qulonglong),
    OVRA_ENUM_FIELD(priority, nullptr, nullptr, kPriorityNames),
    OVRA_FIELD(enableCache, "enable_cache", SettingKind::Bool, Limit::None, bool),
    OVRA_FIELD(enableChunkStreaming, "enable_chunk_streaming", SettingKind::Bool, Limit::None, bool),
    OVRA_FIELD(enableContainment, "enable_containment", SettingKind::Bool, Limit::None, bool),
    OVRA_FIELD(enableOverlapCheck, "enable_overlap_check", SettingKind::Bool, Limit::None, bool),
    OVRA_FIELD(computeOverlapVolume, "compute_overlap_volume", SettingKind::Bool, Limit::None, bool),
    OVRA_FIELD(computeOverlapShape, "compute_overlap_shape", SettingKind::Bool, Limit::None, bool),
    OVRA_FIELD(bvhMaxIterations, "bvh_max_iterations", SettingKind::Int, Limit::AtLeastOne, int),
    OVRA_FIELD(bvhSeparationFactor, "bvh_separation_factor", SettingKind::Double, Limit::PositiveFinite, double),
};

#undef OVRA_FIELD
#undef OVRA_ENUM_FIELD
#undef OVRA_NAMES

QString TrCollisionConfig(const char* text)
{
    return QCoreApplication::translate("CollisionConfigState", text);
}

// A null error pointer is allowed; the message is then dropped.
void SetCollisionError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Upper case, letters and digits only: "gjk_epa", "GJK EPA" and "Gjk-Epa" all give "GJKEPA".
QString Normalise(const QString& text)
{
    const QString upper = text.trimmed().toUpper();
    QString kept;
    kept.reserve(upper.size());
    // isLetterOrNumber keeps non-Latin letters and digits too, not just ASCII.
    for (const QChar c : upper)
        if (c.isLetterOrNumber())
            kept.append(c);
    return kept;
}

// Expects a value already converted to the field's type. octreeMaxDepth 25 is refused and
// maxThreads 0 accepted; Bool and UInt64 fields take any value.
bool WithinLimit(const Field& field, const QVariant& value)
{
    switch (field.kind) {
    case SettingKind::Enumerated: {
        const int number = value.toInt();
        return number >= 0 && number < field.nameCount;
    }
    case SettingKind::Int: {
        const int number = value.toInt();
        switch (field.limit) {
        case Limit::AtLeastOne:
            return number >= 1;
        case Limit::DepthRange:
            return number >= 1 && number <= 24;
        case Limit::ThreadRange:
            return number >= 0 && number <= 1024;
        default:
            return true;
        }
    }
    case SettingKind::Double: {
        const double number = value.toDouble();
        // NaN and infinity are refused for every double field, even one with Limit::None.
        if (!std::isfinite(number))
            return false;
        if (field.limit == Limit::PositiveFinite)
            return number > 0.0;
        if (field.limit == Limit::NonNegativeFinite)
            return number >= 0.0;
        return true;
    }
    case SettingKind::Bool:
    case SettingKind::UInt64:
        return true;
    }
    return true;
}

// The value in the field's own type; false when it does not convert.
bool Convert(const Field& field, const QVariant& value, QVariant& converted)
{
    // Enumerated fields are read here only as numbers; names are read only through
    // EnumeratedNumber on the merge path. For Bool, ok comes from canConvert while the value comes
    // from toBool.
    bool ok = true;
    switch (field.kind) {
    case SettingKind::Enumerated:
    case SettingKind::Int:
        converted = QVariant(value.toInt(&ok));
        break;
    case SettingKind::Double:
        converted = QVariant(value.toDouble(&ok));
        break;
    case SettingKind::Bool:
        ok = value.canConvert<bool>();
        converted = QVariant(value.toBool());
        break;
    case SettingKind::UInt64:
        converted = QVariant::fromValue<qulonglong>(value.toULongLong(&ok));
        break;
    }
    return ok;
}

// Any integer type qualifies; a floating value only when it is finite, whole and within int range,
// so 2.0 passes and 2.5 does not.
bool IsWholeNumberType(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        return std::isfinite(number) && std::floor(number) == number && std::fabs(number) <= INT_MAX;
    }
    default:
        return false;
    }
}

// The number of an enumerated field's value given as a number, as text holding one, or as
// one of its names; false when it is none of these.
bool EnumeratedNumber(const Field& field, const QVariant& value, int& number)
{
    if (IsWholeNumberType(value)) {
        number = static_cast<int>(value.toLongLong());
        return true;
    }
    const QString text = value.toString();
    bool ok = false;
    // Numeric text is trimmed first, so " 3 " gives 3, while "2.5" fails here and then matches no
    // name.
    const int parsed = text.trimmed().toInt(&ok);
    if (ok) {
        number = parsed;
        return true;
    }
    const QString normalised = Normalise(text);
    // Both sides are normalised, so "gjk epa" finds GJK_EPA, number 1 of kMidPhaseNames.
    for (int i = 0; i < field.nameCount; ++i) {
        if (normalised == Normalise(QString::fromLatin1(field.names[i]))) {
            number = i;
            return true;
        }
    }
    return false;
}

// The value of the first of the field's keys that the map holds; an invalid variant when
// it holds none.
QVariant Lookup(const QVariantMap& map, const Field& field)
{
    // The member name wins: a map that holds both "hardware" and "hardware_mode" uses "hardware".
    auto it = map.constFind(QString::fromLatin1(field.name));
    if (it != map.constEnd())
        return it.value();
    for (const char* key : field.otherKeys) {
        if (!key)
            break;
        it = map.constFind(QString::fromLatin1(key));
        if (it != map.constEnd())
            return it.value();
    }
    return QVariant();
}

QString InvalidValue(const Field& field, const QVariant& value)
{
    return TrCollisionConfig("Invalid %1 value: %2").arg(QString::fromLatin1(field.name), value.toString());
}

// The error quotes the value as given, not as converted; the config is written only after both
// conversion and limit pass.
bool MergeField(const Field& field, const QVariant& value, OvraCollisionConfig& config, QString* error)
{
    QVariant converted;
    if (field.kind == SettingKind::Enumerated) {
        int number = 0;
        if (!EnumeratedNumber(field, value, number)) {
            SetCollisionError(error, InvalidValue(field, value));
            return false;
        }
        converted = QVariant(number);
    } else if (!Convert(field, value, converted)) {
        SetCollisionError(error, InvalidValue(field, value));
        return false;
    }
    if (!WithinLimit(field, converted)) {
        SetCollisionError(error, InvalidValue(field, value));
        return false;
    }
    field.write(config, converted);
    return true;
}

// For example "collision/maxThreads".
QString StoredKey(const Field& field)
{
    return QStringLiteral("collision/") + QString::fromLatin1(field.name);
}

} // namespace

namespace CollisionConfigState {

// Each field starts from a default-constructed config, so a missing or refused setting silently
// keeps the default.
OvraCollisionConfig load()
{
    OvraCollisionConfig config;
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    for (const Field& field : kFields) {
        // The member's default serves as the fallback when the key is absent.
        const QVariant stored = settings->value(StoredKey(field), field.read(config));
        QVariant converted;
        // A text that is not a number reads as 0, which the range check may then refuse.
        Convert(field, stored, converted);
        if (WithinLimit(field, converted))
            field.write(config, converted);
    }
    return config;
}

// Writes every field; enumerated ones go in as numbers, which load reads back through toInt.
void save(const OvraCollisionConfig& config)
{
    const std::unique_ptr<QSettings> settings = MakeProductSettings();
    for (const Field& field : kFields)
        settings->setValue(StoredKey(field), field.read(config));
    settings->sync();
}

// Replaces the whole config; an unknown name leaves it untouched and reports the name as given.
bool applyPreset(const QString& name, OvraCollisionConfig& config, QString* error)
{
    const QString normalised = Normalise(name);
    // An empty or letterless name counts as the default preset, e.g. "" or "--".
    if (normalised.isEmpty() || normalised == QLatin1String("DEFAULT"))
        config = OvraCollisionConfig();
    else if (normalised == QLatin1String("FAST"))
        config = OvraCollisionConfig::createFastConfig();
    else if (normalised == QLatin1String("ACCURATE"))
        config = OvraCollisionConfig::createAccurateConfig();
    else if (normalised == QLatin1String("VISUALIZATION"))
        config = OvraCollisionConfig::createVisualizationConfig();
    else {
        SetCollisionError(error, TrCollisionConfig("Unknown collision preset: %1").arg(name));
        return false;
    }
    return true;
}

bool mergeVariantMap(const QVariantMap& map, OvraCollisionConfig& config, QString* error)
{
    if (map.isEmpty())
        return true;

    const QVariant preset = map.value(QStringLiteral("preset"));
    // A bad preset stops the merge before any field is read.
    if (preset.isValid() && !preset.isNull() && !applyPreset(preset.toString(), config, error))
        return false;

    // Enumerated fields first, then the others, each group in table order.
    for (const bool enumerated : {true, false}) {
        for (const Field& field : kFields) {
            if ((field.kind == SettingKind::Enumerated) != enumerated)
                continue;
            const QVariant value = Lookup(map, field);
            // Absent or null values are skipped, leaving the preset's or the existing value.
            if (!value.isValid() || value.isNull())
                continue;
            // The first bad field ends the merge, and fields merged before it stay written in
            // config.
            if (!MergeField(field, value, config, error))
                return false;
        }
    }
    return true;
}

// Keys are member names only; enumerated values become names, e.g. midPhase 1 gives "GJK_EPA", and
// a number outside its table gives "Unknown".
QVariantMap toVariantMap(const OvraCollisionConfig& config)
{
    QVariantMap map;
    for (const Field& field : kFields) {
        QVariant value = field.read(config);
        if (field.kind == SettingKind::Enumerated) {
            const int number = value.toInt();
            value = (number >= 0 && number < field.nameCount) ? QString::fromLatin1(field.names[number])
                                                               : QStringLiteral("Unknown");
        }
        map.insert(QString::fromLatin1(field.name), value);
    }
    return map;
}

// "preset" comes first, then each field's member name followed by its alternate keys, all with the
// field's kind; Double and UInt64 both list as Number.
QList<QPair<QString, OptionKind>> optionKeys()
{
    QList<QPair<QString, OptionKind>> keys;
    keys.append({QStringLiteral("preset"), OptionKind::Name});
    for (const Field& field : kFields) {
        OptionKind kind = OptionKind::Number;
        switch (field.kind) {
        case SettingKind::Enumerated:
            kind = OptionKind::Name;
            break;
        case SettingKind::Int:
            kind = OptionKind::Integer;
            break;
        case SettingKind::Bool:
            kind = OptionKind::Boolean;
            break;
        case SettingKind::Double:
        case SettingKind::UInt64:
            kind = OptionKind::Number;
            break;
        }
        keys.append({QString::fromLatin1(field.name), kind});
        for (const char* key : field.otherKeys) {
            if (!key)
                break;
            keys.append({QString::fromLatin1(key), kind});
        }
    }
    return keys;
}

} // namespace CollisionConfigState
