#pragma once
// The process-wide registry of the objects the property panel can show, by identifier (for
// shapes "geometry_" followed by the shape's name). The parametric edit commands notify it
// after every edit; a change of a registered object is announced to whoever shows it.

#include "ovra_gui_platform_export.h"

#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

namespace Ovra {

class OVRA_GUI_PLATFORM_EXPORT OvraPropertyManager : public QObject
{
    Q_OBJECT

public:
    // Created on first use (GUI thread), never destroyed.
    static OvraPropertyManager* Instance();

    // Registers the identifier with its property object (may be null); announces it.
    void RegisterPropertyObject(const QString& objectId, QSharedPointer<QObject> object = {});
    void UnregisterPropertyObject(const QString& objectId);
    bool IsPropertyObjectRegistered(const QString& objectId) const;

    // A registered object changed: propertyValueChanged with empty group and property names
    // and an invalid value, and propertyObjectChanged. Nothing for an unknown identifier.
    void NotifyPropertyObjectChanged(const QString& objectId);

Q_SIGNALS:
    void propertyObjectRegistered(const QString& objectId);
    void propertyObjectUnregistered(const QString& objectId);
    void propertyValueChanged(const QString& objectId, const QString& groupName, const QString& propertyName,
                              const QVariant& value);
    void propertyObjectChanged(QString objectId);

private:
    OvraPropertyManager() = default;

    QMap<QString, QSharedPointer<QObject>> m_propertyObjects;
};

} // namespace Ovra
