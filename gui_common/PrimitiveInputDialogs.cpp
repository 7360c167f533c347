// The height, sphere and torus input dialogs of the primitive drawing operations.

#include "DataInputDlg.h"
#include "sphereParaInputdlg.h"
#include "torusParaInputDlg.h"

#include "DialogNumbers.h"
#include "PrimitiveInputForms.h"

#include <QLineEdit>
#include <QPushButton>

using ovra_gui::EditValue;

DataInputDlg::DataInputDlg(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<DataInputForm>())
{
    m_form->setupUi(this);
    m_form->lineEdit->setFocus(Qt::OtherFocusReason);
    // The height edit gets focus and a number validator. The angle edit stays disabled until
    // SetIsPartial(true) is called.
    ovra_gui::InstallNumberValidator(m_form->lineEdit, 0.0, 100000.0, 2);
    m_form->lineEdit_Angle->setEnabled(false);
}

DataInputDlg::~DataInputDlg() = default;

// The angle edit's enabled state follows the partial flag.
void DataInputDlg::SetIsPartial(bool isPartial)
{
    partial = isPartial;
    m_form->lineEdit_Angle->setEnabled(partial);
}

double DataInputDlg::GetHeightValue()
{
    // Reads the edit's current text each time it is called.
    return EditValue(m_form->lineEdit);
}

double DataInputDlg::GetAngleValue()
{
    return EditValue(m_form->lineEdit_Angle);
}

sphereParaInputdlg::sphereParaInputdlg(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<SphereInputForm>())
{
    m_form->setupUi(this);
    connect(m_form->pushButton_OK, &QPushButton::clicked, this, &sphereParaInputdlg::m_Slot_OKPushed);
    // Only the first angle gets a validator, with bounds -90 and 0.
    ovra_gui::InstallNumberValidator(m_form->lineEdit_Angle1, -90.0, 0.0, 2);
}

sphereParaInputdlg::~sphereParaInputdlg() = default;

// The three angles are stored in the fields only when OK is pressed, just before the dialog is
// accepted.
void sphereParaInputdlg::m_Slot_OKPushed()
{
    angle1 = EditValue(m_form->lineEdit_Angle1);
    angle2 = EditValue(m_form->lineEdit_Angle2);
    angle3 = EditValue(m_form->lineEdit_Angle3);
    accept();
}

torusParaInputDlg::torusParaInputDlg(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<TorusInputForm>())
{
    m_form->setupUi(this);
    m_form->lineEdit_RadiusSweep->setFocus(Qt::OtherFocusReason);
    connect(m_form->pushButton_OK, &QPushButton::clicked, this, &torusParaInputDlg::m_OK_Pushed);
}

torusParaInputDlg::~torusParaInputDlg() = default;

// Disables the angle edits only; m_OK_Pushed still reads their current text.
void torusParaInputDlg::DisableAngleUI()
{
    m_form->lineEdit_Angle1->setEnabled(false);
    m_form->lineEdit_Angle2->setEnabled(false);
    m_form->lineEdit_Angle3->setEnabled(false);
}

void torusParaInputDlg::m_OK_Pushed()
{
    sweepRadius = EditValue(m_form->lineEdit_RadiusSweep);
    angle1 = EditValue(m_form->lineEdit_Angle1);
    angle2 = EditValue(m_form->lineEdit_Angle2);
    angle3 = EditValue(m_form->lineEdit_Angle3);
    accept();
}
