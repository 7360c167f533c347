// The collision configuration actions: read and change the checker's settings, read the
// last check.
#include "TirvelAutomationService.h"

#include "PythonCommandManager.h"
#include "TirvelActionResult.h"
#include "TirvelCollisionSettingsParameters.h"

// Dispatches on exact action names over three actions. Any other name falls through to
// NOT_IMPLEMENTED.
QVariantMap TirvelAutomationService::runCollisionConfiguration(const QString& action, const QVariantMap& args)
{
    if (action == QLatin1String("collision.get_last_check")) {
        const QVariantMap last = m_commandManager->getLastCollisionCheck();
        // "available" is false when the stored check is empty, and in that case the "result" key
        // is left out entirely.
        QVariantMap data{{QStringLiteral("available"), !last.isEmpty()}};
        if (!last.isEmpty())
            data.insert(QStringLiteral("result"), last);
        return TirvelActionResult::success(action, QStringLiteral("Last collision check retrieved."), data)
            .toVariantMap();
    }
    if (action == QLatin1String("collision.get_configuration")) {
        const QVariantMap configuration = m_commandManager->getCollisionConfiguration();
        // An empty configuration map is treated as a failure to read, not as a valid empty
        // configuration.
        if (configuration.isEmpty())
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("Failed to get collision configuration."));
        return TirvelActionResult::success(action, QStringLiteral("Collision configuration retrieved."), configuration)
            .toVariantMap();
    }
    if (action == QLatin1String("collision.set_configuration")) {
        // Only the refusal from readOptions (an empty argument map) stops the call here. A merge
        // error is not acted on, so the command itself decides whether to accept the options.
        const QString refusal = TirvelCollisionSettings::readOptions(args).refusal;
        if (!refusal.isEmpty())
            return failureResult(action, QStringLiteral("INVALID_ARGUMENT"), refusal);
        // The command merges the options into the stored settings and saves them only when
        // it takes them all.
        if (!m_commandManager->setCollisionConfiguration(args))
            return failureResult(action, QStringLiteral("SCRIPT_EXECUTION_FAILED"),
                                 QStringLiteral("Failed to set collision configuration."));
        // The configuration is read again after the set, so the reply shows the stored state
        // rather than echoing the request.
        QVariantMap data{{QStringLiteral("applied"), true},
                         {QStringLiteral("config"), m_commandManager->getCollisionConfiguration()}};
        return TirvelActionResult::success(action, QStringLiteral("Collision configuration updated."), data)
            .toVariantMap();
    }
    return failureResult(action, QStringLiteral("NOT_IMPLEMENTED"),
                         QStringLiteral("Collision configuration action is not implemented."));
}
