/*
 * Keeps each property's value in its own typed field rather than in QStandardItem's role storage.
 * data() formats that value per property kind for the display and edit roles, and every other role
 * falls through to the base item. setData() stores only edit-role writes and then calls
 * emitDataChanged() so the owning model signals the change. The option list is set separately and
 * stays apart from the value; the delegate reads it when it builds a choice editor.
 */
#include "OvraPropertyItem.h"

#include <QColor>
#include <QDebug>
#include <QVector3D>

// The name goes into the base item's display data, but data() shadows the display and edit roles,
// so the name never reads back through those two roles.
OvraPropertyItem::OvraPropertyItem(const QString& name, const QVariant& value, OvraPropertyType type)
    : QStandardItem(name), m_value(value), m_type(type)
{
    if (m_type == OvraPropertyType::Enum) {
        qDebug() << "OvraPropertyItem created for Enum:" << name << "value:" << value.toString()
                 << "m_value:" << m_value.toString() << "isValid:" << m_value.isValid()
                 << "isEmpty:" << m_value.toString().isEmpty();
    }
}

OvraPropertyItem::~OvraPropertyItem() = default;

QVariant OvraPropertyItem::data(int role) const
{
    // Tooltip, decoration and user roles still come from the base item's own storage.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QStandardItem::data(role);
    switch (m_type) {
    case OvraPropertyType::String:
    case OvraPropertyType::Double:
    case OvraPropertyType::Button:
        return m_value.toString();
    case OvraPropertyType::Bool:
        // The delegate turns this text back into a bool through QVariant's string conversion, so
        // these two spellings must stay ones that conversion reads as true and false.
        return m_value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case OvraPropertyType::Color:
        // name() gives the "#rrggbb" form with no alpha; the delegate rebuilds its QColor from
        // this text.
        return m_value.value<QColor>().name();
    case OvraPropertyType::Enum: {
        const QString text = m_value.toString();
        if (text.isEmpty()) {
            qDebug() << "OvraPropertyItem::data() - WARNING: Enum value is empty! m_value.type():"
                     << m_value.typeName() << "m_value.isValid():" << m_value.isValid();
        }
        return text;
    }
    case OvraPropertyType::Vector3D:
        // The vector goes out as the variant itself, so the delegate's displayText() and
        // setEditorData() can read it as a QVector3D.
        return m_value;
    }
    // Reached only when m_type holds a value outside the enumerators.
    return QStandardItem::data(role);
}

void OvraPropertyItem::setData(const QVariant& value, int role)
{
    // Writes through any other role are dropped, display role included, so setText() cannot change
    // the shown value.
    if (role != Qt::EditRole)
        return;
    if (m_type == OvraPropertyType::Vector3D) {
        if (!value.canConvert<QVector3D>()) {
            qDebug() << "Warning: Attempted to set non-Vector3D value for Vector3D property";
            return;
        }
        const QVector3D next = value.value<QVector3D>();
        // An exact match on all three components skips both the store and the change signal.
        if (m_value.canConvert<QVector3D>()) {
            const QVector3D current = m_value.value<QVector3D>();
            if (current.x() == next.x() && current.y() == next.y() && current.z() == next.z()) {
                qDebug() << "Vector3D value unchanged, not updating";
                return;
            }
        }
        qDebug() << "Setting new Vector3D data:" << next;
        // Stores a real QVector3D even when the input was another type that converts to one.
        m_value = QVariant::fromValue(next);
    } else {
        // Other kinds store the variant unchecked: a bool from a checkbox click, a QColor from the
        // colour dialog, or a number or parameter name for a Double row.
        m_value = value;
    }
    emitDataChanged();
}

int OvraPropertyItem::type() const
{
    // The delegate checks this value before casting a model item down to OvraPropertyItem.
    return ItemType;
}

OvraPropertyType OvraPropertyItem::propertyType() const
{
    return m_type;
}

QStringList OvraPropertyItem::options() const
{
    return m_options;
}

void OvraPropertyItem::setOptions(const QStringList& options)
{
    // Changing the options leaves the current value untouched.
    m_options = options;
}
