/*
 * Builds a mirror transformation from the MirrorForm fields when OK is pressed and keeps it for
 * GetMirrorData. The first radio button gives a reflection through the entered point; the second
 * gives a reflection about the axis through the entered base point along the entered direction.
 */
#include "MirrorDialog.h"

#include "DialogNumbers.h"
#include "TransformInputForms.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>

using ovra_gui::EditValue;

MirrorDialog::MirrorDialog(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<MirrorForm>())
{
    // Starts as the identity, so a dialog cancelled before OK hands out the identity.
    mirrorTrsf = gp_Trsf();
    m_form->setupUi(this);
    connect(m_form->pushButton_OK, &QPushButton::clicked, this, &MirrorDialog::m_Slot_OK_Pushed);
    connect(m_form->pushButton_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

MirrorDialog::~MirrorDialog() = default;

void MirrorDialog::GetMirrorData(gp_Trsf& trsf)
{
    trsf = mirrorTrsf;
}

void MirrorDialog::m_Slot_OK_Pushed()
{
    if (m_form->radioButton->isChecked()) {
        const gp_Pnt centre(EditValue(m_form->lineEdit_Ptx), EditValue(m_form->lineEdit_Pty),
            EditValue(m_form->lineEdit_Ptz));
        mirrorTrsf.SetMirror(centre);
    } else if (m_form->radioButton_2->isChecked()) {
        gp_Dir direction;
        // Returning before accept() keeps the dialog open and leaves mirrorTrsf unchanged.
        if (!ovra_gui::ReadDirectionOrWarn(
                this, m_form->lineEdit_axisX, m_form->lineEdit_axisY, m_form->lineEdit_axisZ, direction))
            return;
        const gp_Pnt base(EditValue(m_form->lineEdit_axisPtX), EditValue(m_form->lineEdit_axisPtY),
            EditValue(m_form->lineEdit_axisPtZ));
        mirrorTrsf.SetMirror(gp_Ax1(base, direction));
    }
    // When neither radio button is checked, the dialog is accepted with the transformation
    // unchanged.
    accept();
}
