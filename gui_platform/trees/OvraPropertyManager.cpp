#include "OvraPropertyManager.h"

namespace Ovra {

OvraPropertyManager* OvraPropertyManager::Instance()
{
    static OvraPropertyManager* instance = new OvraPropertyManager();
    return instance;
}

void OvraPropertyManager::RegisterPropertyObject(const QString& objectId)
{
    m_objects.insert(objectId);
}

void OvraPropertyManager::UnregisterPropertyObject(const QString& objectId)
{
    m_objects.remove(objectId);
}

bool OvraPropertyManager::IsPropertyObjectRegistered(const QString& objectId) const
{
    return m_objects.contains(objectId);
}

void OvraPropertyManager::NotifyPropertyObjectChanged(const QString& objectId)
{
    if (m_objects.contains(objectId))
        Q_EMIT propertyObjectChanged(objectId);
}

} // namespace Ovra
