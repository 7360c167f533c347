#pragma once
// "Input Height": the height of a box, cylinder or cone drawn with the mouse and, for a partial
// cylinder or cone, its sweep angle. The edits are read when a getter is called.

#include "ovra_gui_common_export.h"

#include <QDialog>

#include <memory>

class DataInputForm;

class OVRA_GUI_COMMON_EXPORT DataInputDlg : public QDialog
{
    Q_OBJECT

public:
    explicit DataInputDlg(QWidget* parent = nullptr);
    ~DataInputDlg() override;

    // The angle edit is enabled only for a partial solid.
    void SetIsPartial(bool partial);
    double GetHeightValue();
    double GetAngleValue();

private:
    std::unique_ptr<DataInputForm> m_form;
    bool partial = false;
};
