#pragma once
// "Input" for a partial sphere: three angles in degrees, captured when OK is pressed.

#include "ovra_gui_common_export.h"

#include <QDialog>

#include <memory>

class SphereInputForm;

class OVRA_GUI_COMMON_EXPORT sphereParaInputdlg : public QDialog
{
    Q_OBJECT

public:
    explicit sphereParaInputdlg(QWidget* parent = nullptr);
    ~sphereParaInputdlg() override;

    double GetAngle1() const { return angle1; }
    double GetAngle2() const { return angle2; }
    double GetAngle3() const { return angle3; }

private Q_SLOTS:
    void m_Slot_OKPushed();

private:
    std::unique_ptr<SphereInputForm> m_form;
    double angle1 = 0.0;
    double angle2 = 0.0;
    double angle3 = 0.0;
};
