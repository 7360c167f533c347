// The parameter reading of the collision configuration actions (their keys stand in the collision table with the job options).
#include "TirvelCollisionSettingsParameters.h"
#include "TirvelParameterReaders.h"

#include "CollisionSettings.h"

// Refuses an empty map. Otherwise it trial-merges the arguments into a fresh config that is then
// thrown away, only to learn whether they would merge. If the merge fails without a message,
// mergeError gets a fixed fallback text.
TirvelCollisionSettings::OptionsReading TirvelCollisionSettings::readOptions(const QVariantMap& args)
{
    OptionsReading reading;
    if (args.isEmpty()) {
        reading.refusal = QStringLiteral("Collision configuration update requires one or more options.");
        return reading;
    }
    OvraCollisionConfig config;
    QString error;
    if (!CollisionConfigState::mergeVariantMap(args, config, &error))
        reading.mergeError = error.isEmpty() ? QStringLiteral("Collision options refused.") : error;
    return reading;
}

// A merge error is reported with the same text the handler uses when the command fails, so
// checking and running give one message.
QString TirvelParameterReaders::collisionSettings(const QString& action, const QVariantMap& args)
{
    if (action != QLatin1String("collision.set_configuration"))
        return QString();
    const TirvelCollisionSettings::OptionsReading reading = TirvelCollisionSettings::readOptions(args);
    if (!reading.refusal.isEmpty())
        return reading.refusal;
    return reading.mergeError.isEmpty() ? QString() : QStringLiteral("Failed to set collision configuration.");
}
