#pragma once
// "Input" for a torus: the sweep (tube) radius and, for a partial torus, three angles in
// degrees, captured when OK is pressed.

#include "ovra_gui_common_export.h"

#include <QDialog>

#include <memory>

class TorusInputForm;

class OVRA_GUI_COMMON_EXPORT torusParaInputDlg : public QDialog
{
    Q_OBJECT

public:
    explicit torusParaInputDlg(QWidget* parent = nullptr);
    ~torusParaInputDlg() override;

    // For a full torus: the angle edits cannot be edited (their values are still read on OK).
    void DisableAngleUI();
    double GetSweepRadius() const { return sweepRadius; }
    double GetAngle1() const { return angle1; }
    double GetAngle2() const { return angle2; }
    double GetAngle3() const { return angle3; }

private Q_SLOTS:
    void m_OK_Pushed();

private:
    std::unique_ptr<TorusInputForm> m_form;
    double sweepRadius = 0.0;
    double angle1 = 0.0;
    double angle2 = 0.0;
    double angle3 = 0.0;
};
