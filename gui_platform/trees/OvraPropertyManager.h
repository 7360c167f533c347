#pragma once
// The process-wide registry of the objects the property panel can show, by identifier (for
// shapes "geometry_" followed by the shape's name). This first form keeps the identifiers and
// signals a change; the property objects come with the panel.

#include "ovra_gui_platform_export.h"

#include <QObject>
#include <QSet>
#include <QString>

namespace Ovra {

class OVRA_GUI_PLATFORM_EXPORT OvraPropertyManager : public QObject
{
    Q_OBJECT

public:
    // Created on first use (GUI thread), never destroyed.
    static OvraPropertyManager* Instance();

    void RegisterPropertyObject(const QString& objectId);
    void UnregisterPropertyObject(const QString& objectId);
    bool IsPropertyObjectRegistered(const QString& objectId) const;

    // Emits propertyObjectChanged when an object with the identifier is registered.
    void NotifyPropertyObjectChanged(const QString& objectId);

Q_SIGNALS:
    void propertyObjectChanged(QString objectId);

private:
    OvraPropertyManager() = default;

    QSet<QString> m_objects;
};

} // namespace Ovra
