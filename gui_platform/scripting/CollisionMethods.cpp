// The collision slots of the scripting object: the global check through the named command,
// and the shared collision settings.

#include "PythonCommandManager.h"

#include "CollisionSettings.h"
#include "PythonCommandManagerPrivate.h"

QVariantMap PythonCommandManager::globalCollisionCheck(QStringList shapes, QVariantMap options)
{
    QVariantMap args = options;
    if (!shapes.isEmpty())
        args.insert(QStringLiteral("shapes"), shapes);
    if (!executeCommand(QStringLiteral("GlobalCollisionCheck"), args))
        return QVariantMap();
    return record().m_lastCollisionCheck;
}

QVariantMap PythonCommandManager::getLastCollisionCheck() const { return record().m_lastCollisionCheck; }

QVariantMap PythonCommandManager::getCollisionConfiguration() const
{
    return CollisionConfigState::toVariantMap(CollisionConfigState::load());
}

bool PythonCommandManager::setCollisionConfiguration(QVariantMap options)
{
    return executeCommand(QStringLiteral("CollisionConfiguration"), options);
}
