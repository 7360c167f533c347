#pragma once
// "Mirror": a point reflection or a symmetry about an axis (a half turn about it), handed out
// as a finished transformation when OK is pressed. A zero axis direction is refused with a
// warning and the dialog stays open.

#include "ovra_gui_common_export.h"

#include <QDialog>

#include <gp_Trsf.hxx>

#include <memory>

class MirrorForm;

class OVRA_GUI_COMMON_EXPORT MirrorDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MirrorDialog(QWidget* parent = nullptr);
    ~MirrorDialog() override;

    // Copies the transformation (the identity before OK) whole into `trsf`.
    void GetMirrorData(gp_Trsf& trsf);

private Q_SLOTS:
    void m_Slot_OK_Pushed();

private:
    std::unique_ptr<MirrorForm> m_form;
    gp_Trsf mirrorTrsf;
};
