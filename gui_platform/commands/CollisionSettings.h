#pragma once
// The stored collision settings: the 27 persistent fields of the collision engine's settings
// record under "collision/" in the product's settings store, the named presets, and the
// exchange of a record with a map of variants (what scripts and automation actions send).
// Every field is checked against the range the engine can work with: a merge refuses a value
// outside it, and a stored value outside it reads as the field's default.
// GUI thread; nothing is kept between calls.

#include "ovra_gui_platform_export.h"

#include "OvraCollisionTypes.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

namespace CollisionConfigState {

// The default record with every stored field read over it; a missing key, or a stored value
// that does not convert or lies outside the field's range, keeps the default.
OVRA_GUI_PLATFORM_EXPORT OvraCollisionConfig load();
// Writes the 27 stored fields; nothing else is written or removed.
OVRA_GUI_PLATFORM_EXPORT void save(const OvraCollisionConfig& config);
// "DEFAULT" (or blank), "FAST", "ACCURATE" or "VISUALIZATION", compared after normalising
// (case, blanks and punctuation ignored): `config` becomes that preset. Any other name gives
// false, "Unknown collision preset: %1" and leaves `config` alone.
OVRA_GUI_PLATFORM_EXPORT bool applyPreset(const QString& name, OvraCollisionConfig& config, QString* error);
// A "preset" first, then the fields the map names (camelCase or the other keys), field by
// field in table order. The first value that is refused ("Invalid %1 value: %2") ends the
// merge with false; the fields merged before it keep their new values.
OVRA_GUI_PLATFORM_EXPORT bool mergeVariantMap(const QVariantMap& map, OvraCollisionConfig& config, QString* error);
// One entry per stored field under its camelCase name; enumerations as their names
// ("Unknown" for a number outside the table). Merges back into an equal record.
OVRA_GUI_PLATFORM_EXPORT QVariantMap toVariantMap(const OvraCollisionConfig& config);

// The kind of value a key of mergeVariantMap takes: a name (a value's name or its number as
// text or number), a whole number, any number, or a Boolean.
enum class OptionKind { Name, Integer, Number, Boolean };
// Every key that mergeVariantMap reads: "preset" (a name), then each field's camelCase name
// and its other keys, in table order.
OVRA_GUI_PLATFORM_EXPORT QList<QPair<QString, OptionKind>> optionKeys();

} // namespace CollisionConfigState
