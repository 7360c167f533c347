#pragma once
// "Input Move Parameter": the translation (dx, dy, dz) of the array and copy commands.

#include "ovra_gui_common_export.h"

#include <QDialog>

#include <memory>

class MoveInputForm;

class OVRA_GUI_COMMON_EXPORT MoveInput : public QDialog
{
    Q_OBJECT

public:
    explicit MoveInput(QWidget* parent = nullptr);
    ~MoveInput() override;

    // The three edits as they read now (a text that is not a number gives 0).
    void GetMoveData(double& dx, double& dy, double& dz);

private Q_SLOTS:
    void m_Slot_OK();
    void m_Slot_Cancel();

private:
    std::unique_ptr<MoveInputForm> m_form;
};
