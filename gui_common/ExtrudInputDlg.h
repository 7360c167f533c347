#pragma once
// "Extrude Parameters": the extrusion length and unit direction, stored when OK is pressed.
// A zero direction is refused with a warning and the dialog stays open.

#include "ovra_gui_common_export.h"

#include <QDialog>

#include <gp_Dir.hxx>

#include <memory>

class ExtrudeInputForm;

class OVRA_GUI_COMMON_EXPORT ExtrudInputDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ExtrudInputDlg(QWidget* parent = nullptr);
    ~ExtrudInputDlg() override;

    double GetHeightValue() const { return height; }
    gp_Dir GetExtrudeDirection() const { return extrudeDir; }

private Q_SLOTS:
    void m_Slot_OK_Pushed();

private:
    double height = 0.0;
    gp_Dir extrudeDir{1.0, 0.0, 0.0};
    std::unique_ptr<ExtrudeInputForm> m_form;
};
