#pragma once
// "Rotate Parameters": a rotation axis (unit direction and base point) and an angle, for the
// rotate and revolve actions and the circular array. The results are stored when OK is
// pressed; a zero direction is refused with a warning and the dialog stays open.

#include "ovra_gui_common_export.h"

#include <QDialog>

#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <memory>

class RotateInputForm;

class OVRA_GUI_COMMON_EXPORT rotateInputDlg : public QDialog
{
    Q_OBJECT

public:
    explicit rotateInputDlg(QWidget* parent = nullptr);
    ~rotateInputDlg() override;

    double GetAngle() const { return angle; } // radians
    gp_Pnt GetBasePt() const { return basePt; }
    gp_Ax1 GetRotateAxis() const { return rotateAxis; }
    gp_Dir GetRotateDir() const { return rotateDir; }

private Q_SLOTS:
    void m_Slot_OK();

private:
    gp_Ax1 rotateAxis{gp_Pnt(0.0, 0.0, 0.0), gp_Dir(0.0, 0.0, 1.0)};
    gp_Dir rotateDir{1.0, 0.0, 0.0};
    gp_Pnt basePt{0.0, 0.0, 0.0};
    double angle = 0.0;
    std::unique_ptr<RotateInputForm> m_form;
};
