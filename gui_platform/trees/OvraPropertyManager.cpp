/*
 * Keeps a process-wide map from identifiers to property objects and signals each registration,
 * removal and change.
 */
#include "OvraPropertyManager.h"

#include <QDebug>

namespace Ovra {

OvraPropertyManager* OvraPropertyManager::Instance()
{
    // The instance is created once on first call and never deleted.
    static OvraPropertyManager* instance = new OvraPropertyManager();
    return instance;
}

void OvraPropertyManager::RegisterPropertyObject(const QString& objectId, QSharedPointer<QObject> object)
{
    // Registering an identifier that is already present replaces its object and still emits
    // propertyObjectRegistered.
    m_propertyObjects.insert(objectId, object);
    Q_EMIT propertyObjectRegistered(objectId);
}

void OvraPropertyManager::UnregisterPropertyObject(const QString& objectId)
{
    // Removing an unknown identifier emits nothing.
    if (m_propertyObjects.remove(objectId) > 0)
        Q_EMIT propertyObjectUnregistered(objectId);
}

bool OvraPropertyManager::IsPropertyObjectRegistered(const QString& objectId) const
{
    return m_propertyObjects.contains(objectId);
}

void OvraPropertyManager::NotifyPropertyObjectChanged(const QString& objectId)
{
    if (!m_propertyObjects.contains(objectId))
        return;
    Q_EMIT propertyValueChanged(objectId, QString(), QString(), QVariant());
    Q_EMIT propertyObjectChanged(objectId);
    qDebug() << "Notified property object changed:" << objectId;
}

} // namespace Ovra
