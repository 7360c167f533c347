#pragma once
// The value cell of a property grid row: the typed value and the row kind, and for a choice
// row its options. The display and edit roles answer the value in the form the row's editor
// and the grid read back (text for most kinds, the vector itself for a vector row).

#include "ovra_gui_common_export.h"

#include <QStandardItem>
#include <QString>
#include <QStringList>
#include <QVariant>

enum class OvraPropertyType : int
{
    String = 0,
    Bool = 1,
    Color = 2,
    Enum = 3,
    Double = 4,
    Vector3D = 5,
    Button = 6
};

class OVRA_GUI_COMMON_EXPORT OvraPropertyItem : public QStandardItem
{
public:
    static constexpr int ItemType = QStandardItem::UserType + 1;

    OvraPropertyItem(const QString& name, const QVariant& value, OvraPropertyType type);
    ~OvraPropertyItem() override;

    QVariant data(int role = Qt::UserRole + 1) const override;
    // Only the edit role stores; a vector row refuses a non-vector and an unchanged vector.
    void setData(const QVariant& value, int role = Qt::UserRole + 1) override;
    int type() const override;

    OvraPropertyType propertyType() const;
    QStringList options() const;
    void setOptions(const QStringList& options);

private:
    QVariant m_value;
    OvraPropertyType m_type;
    QStringList m_options;
};
