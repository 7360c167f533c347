// The move, rotate and extrude input dialogs.

#include "ExtrudInputDlg.h"
#include "MoveInput.h"
#include "rotateInputDlg.h"

#include "DialogNumbers.h"
#include "TransformInputForms.h"

#include <QLineEdit>
#include <QPushButton>

using ovra_gui::EditValue;

namespace {
// Converts degrees to radians in rotateInputDlg::m_Slot_OK: a typed 90 becomes 90 * kPi / 180 ≈
// 1.5708.
constexpr double kPi = 3.141592653589793;
} // namespace

MoveInput::MoveInput(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<MoveInputForm>())
{
    m_form->setupUi(this);
    connect(m_form->pushButton_OK, &QPushButton::clicked, this, &MoveInput::m_Slot_OK);
    connect(m_form->pushButton_Cancel, &QPushButton::clicked, this, &MoveInput::m_Slot_Cancel);
}

MoveInput::~MoveInput() = default;

// Reads the three edits at the moment of the call, not when OK is pressed. Text that is not a
// finite number gives 0 for that component.
void MoveInput::GetMoveData(double& dx, double& dy, double& dz)
{
    dx = EditValue(m_form->lineEdit_Dx);
    dy = EditValue(m_form->lineEdit_Dy);
    dz = EditValue(m_form->lineEdit_Dz);
}

void MoveInput::m_Slot_OK()
{
    // Accepts without checking the edits, so blank offsets simply read as 0 later.
    accept();
}

void MoveInput::m_Slot_Cancel()
{
    // The form's own connection rejects the dialog.
}

rotateInputDlg::rotateInputDlg(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<RotateInputForm>())
{
    m_form->setupUi(this);
    connect(m_form->pushButton_OK, &QPushButton::clicked, this, &rotateInputDlg::m_Slot_OK);
    // Cancel goes straight to reject, so a cancelled dialog leaves angle, basePt, rotateDir and
    // rotateAxis untouched.
    connect(m_form->pushButton_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

rotateInputDlg::~rotateInputDlg() = default;

void rotateInputDlg::m_Slot_OK()
{
    gp_Dir direction;
    // A zero or unreadable direction shows the warning and returns before any member changes,
    // keeping the dialog open.
    if (!ovra_gui::ReadDirectionOrWarn(this, m_form->lineEdit_xDir, m_form->lineEdit_yDir, m_form->lineEdit_zDir, direction))
        return;
    angle = EditValue(m_form->lineEdit_Degree) * kPi / 180.0;
    basePt = gp_Pnt(EditValue(m_form->lineEdit_xPt), EditValue(m_form->lineEdit_yPt), EditValue(m_form->lineEdit_zPt));
    rotateDir = direction;
    // The axis is built from the base point and direction just stored, so it always agrees with
    // them.
    rotateAxis = gp_Ax1(basePt, rotateDir);
    accept();
}

ExtrudInputDlg::ExtrudInputDlg(QWidget* parent)
    : QDialog(parent)
    , m_form(std::make_unique<ExtrudeInputForm>())
{
    m_form->setupUi(this);
    connect(m_form->pushButton_OK, &QPushButton::clicked, this, &ExtrudInputDlg::m_Slot_OK_Pushed);
    connect(m_form->pushButton_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

ExtrudInputDlg::~ExtrudInputDlg() = default;

void ExtrudInputDlg::m_Slot_OK_Pushed()
{
    gp_Dir direction;
    if (!ovra_gui::ReadDirectionOrWarn(this, m_form->lineEdit_XDir, m_form->lineEdit_YDir, m_form->lineEdit_ZDir, direction))
        return;
    // Only the direction is checked; the height is stored as read, with 0 for unreadable text.
    height = EditValue(m_form->lineEdit_Height);
    extrudeDir = direction;
    accept();
}
