#pragma once
// "Slice": the cutting plane of the slice action as base point and normal. A zero normal is
// refused with a warning and the dialog stays open.

#include "ovra_gui_common_export.h"

#include <QDialog>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

class QDoubleSpinBox;

class OVRA_GUI_COMMON_EXPORT SliceInputDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SliceInputDialog(QWidget* parent = nullptr);

    gp_Pnt GetBasePoint() const;
    // The normal's spin boxes normalised; only meaningful after acceptance.
    gp_Dir GetNormal() const;

    // A new spin box without parent: three decimals, range +-1000000, step 1.
    static QDoubleSpinBox* CreateSpinBox(double value);

public Q_SLOTS:
    void accept() override;

private:
    QDoubleSpinBox* m_baseX = nullptr;
    QDoubleSpinBox* m_baseY = nullptr;
    QDoubleSpinBox* m_baseZ = nullptr;
    QDoubleSpinBox* m_normalX = nullptr;
    QDoubleSpinBox* m_normalY = nullptr;
    QDoubleSpinBox* m_normalZ = nullptr;
};
