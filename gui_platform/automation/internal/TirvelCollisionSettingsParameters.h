#pragma once
// The reading of "collision.set_configuration", as a pure step: its options merged over the
// default settings (never the stored ones), so that a request's options are decoded without
// touching the settings store.

#include <QString>
#include <QVariantMap>

namespace TirvelCollisionSettings {

struct OptionsReading
{
    // The handler's "INVALID_ARGUMENT" text: no options at all.
    QString refusal;
    // What the merge says of the options ("Unknown collision preset: %1", "Invalid %1 value:
    // %2"); the handler leaves the verdict to the command, which merges them into the stored
    // settings.
    QString mergeError;
};

OptionsReading readOptions(const QVariantMap& args);

} // namespace TirvelCollisionSettings
