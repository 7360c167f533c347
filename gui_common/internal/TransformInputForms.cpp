/*
 * Builds the fixed forms of the move, rotate, mirror and extrude dialogs in the same pattern as
 * the primitive forms: name the dialog, size it, place each control, set texts and default values
 * through retranslateUi, then call connectSlotsByName. The defaults describe a zero move, a
 * rotation of 90 about the z direction through the origin, a mirror about the z direction through
 * the origin, and an extrusion of 10 along z. Only the move form connects a button itself.
 */
#include "TransformInputForms.h"

#include "FormBuilding.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using ovra_gui::Placed;
using ovra_gui::Translator;

void MoveInputForm::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("MoveInput"));
    dialog->resize(216, 157);
    // Move and extrude get the fixed size policy helper; rotate and mirror do not.
    ovra_gui::UseFixedSizePolicy(dialog);
    ovra_gui::UseYaHeiFont(dialog);
    pushButton_OK = Placed<QPushButton>(dialog, "pushButton_OK", 10, 120, 93, 28);
    pushButton_Cancel = Placed<QPushButton>(dialog, "pushButton_Cancel", 110, 120, 93, 28);
    groupBox = Placed<QGroupBox>(dialog, "groupBox", 10, 10, 191, 101);
    label = Placed<QLabel>(groupBox, "label", 20, 10, 41, 21);
    lineEdit_Dx = Placed<QLineEdit>(groupBox, "lineEdit_Dx", 80, 10, 81, 20);
    label_2 = Placed<QLabel>(groupBox, "label_2", 20, 40, 54, 21);
    lineEdit_Dy = Placed<QLineEdit>(groupBox, "lineEdit_Dy", 80, 40, 81, 20);
    label_3 = Placed<QLabel>(groupBox, "label_3", 20, 70, 54, 21);
    lineEdit_Dz = Placed<QLineEdit>(groupBox, "lineEdit_Dz", 80, 70, 81, 20);
    // The three axis labels get the font helper again, with 10 as a second argument, after the
    // dialog-wide call above.
    for (QLabel* axis : {label, label_2, label_3})
        ovra_gui::UseYaHeiFont(axis, 10);

    retranslateUi(dialog);
    // Only Cancel is connected, to reject; OK is not connected in this form.
    QObject::connect(pushButton_Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

void MoveInputForm::retranslateUi(QDialog* dialog)
{
    const auto tr = Translator("MoveInput");
    dialog->setWindowTitle(tr("Input Move Parameter"));
    pushButton_OK->setText(tr("OK"));
    pushButton_Cancel->setText(tr("Cancel"));
    // As in every form here, texts and the 0.0 defaults go through tr with the object name as
    // context.
    groupBox->setTitle(QString());
    label->setText(tr("dx"));
    lineEdit_Dx->setText(tr("0.0"));
    label_2->setText(tr("dy"));
    lineEdit_Dy->setText(tr("0.0"));
    label_3->setText(tr("dz"));
    lineEdit_Dz->setText(tr("0.0"));
}

void RotateInputForm::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("rotateInputDlg"));
    dialog->resize(273, 300);
    groupBox = Placed<QGroupBox>(dialog, "groupBox", 10, 20, 251, 181);
    // Rows at y = 30, 60, 90 and 120 hold the three direction components and the angle; the base
    // point row follows at 150.
    label_2 = Placed<QLabel>(groupBox, "label_2", 20, 30, 41, 16);
    lineEdit_xDir = Placed<QLineEdit>(groupBox, "lineEdit_xDir", 80, 30, 113, 20);
    label_3 = Placed<QLabel>(groupBox, "label_3", 20, 60, 41, 16);
    lineEdit_yDir = Placed<QLineEdit>(groupBox, "lineEdit_yDir", 80, 60, 113, 20);
    label_4 = Placed<QLabel>(groupBox, "label_4", 20, 90, 41, 16);
    lineEdit_zDir = Placed<QLineEdit>(groupBox, "lineEdit_zDir", 80, 90, 113, 20);
    label_5 = Placed<QLabel>(groupBox, "label_5", 20, 120, 51, 16);
    lineEdit_Degree = Placed<QLineEdit>(groupBox, "lineEdit_Degree", 80, 120, 113, 20);
    label = Placed<QLabel>(groupBox, "label", 20, 150, 51, 16);
    // The base point takes three narrow edits side by side in one row at y = 150: x at 80, y at
    // 130 and z at 180.
    lineEdit_xPt = Placed<QLineEdit>(groupBox, "lineEdit_xPt", 80, 150, 40, 20);
    lineEdit_yPt = Placed<QLineEdit>(groupBox, "lineEdit_yPt", 130, 150, 40, 20);
    lineEdit_zPt = Placed<QLineEdit>(groupBox, "lineEdit_zPt", 180, 150, 40, 20);
    pushButton_OK = Placed<QPushButton>(dialog, "pushButton_OK", 30, 230, 93, 28);
    pushButton_Cancel = Placed<QPushButton>(dialog, "pushButton_Cancel", 150, 230, 93, 28);

    // Neither button is connected here, so what OK and Cancel do is decided by the dialog or by
    // slots that connectSlotsByName matches by object name.
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void RotateInputForm::retranslateUi(QDialog* dialog)
{
    const auto tr = Translator("rotateInputDlg");
    dialog->setWindowTitle(tr("Rotate Parameters"));
    groupBox->setTitle(tr("Rotate Axis"));
    label_2->setText(tr("xDir"));
    lineEdit_xDir->setText(tr("0"));
    label_3->setText(tr("yDir"));
    lineEdit_yDir->setText(tr("0"));
    label_4->setText(tr("zDir"));
    lineEdit_zDir->setText(tr("1"));
    label_5->setText(tr("Angle"));
    lineEdit_Degree->setText(tr("90"));
    label->setText(tr("BasePt"));
    lineEdit_xPt->setText(tr("0"));
    lineEdit_yPt->setText(tr("0"));
    lineEdit_zPt->setText(tr("0"));
    pushButton_OK->setText(tr("OK"));
    pushButton_Cancel->setText(tr("Cancel"));
}

void MirrorForm::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("MirrorDialog"));
    dialog->resize(437, 226);
    groupBox = Placed<QGroupBox>(dialog, "groupBox", 10, 10, 421, 171);
    // Both radio buttons are direct children of groupBox, so Qt's auto-exclusivity lets only one
    // be checked at a time.
    radioButton = Placed<QRadioButton>(groupBox, "radioButton", 10, 20, 151, 19);
    lineEdit_Ptx = Placed<QLineEdit>(groupBox, "lineEdit_Ptx", 160, 20, 81, 21);
    lineEdit_Pty = Placed<QLineEdit>(groupBox, "lineEdit_Pty", 250, 20, 81, 21);
    lineEdit_Ptz = Placed<QLineEdit>(groupBox, "lineEdit_Ptz", 340, 20, 71, 21);
    radioButton_2 = Placed<QRadioButton>(groupBox, "radioButton_2", 10, 40, 141, 19);
    // Mirror by axis starts checked, so the axis fields are the selected choice at first.
    radioButton_2->setChecked(true);
    // The axis inputs sit in a nested group box, so their coordinates are relative to groupBox_2,
    // itself at (10, 60) in groupBox.
    groupBox_2 = Placed<QGroupBox>(groupBox, "groupBox_2", 10, 60, 401, 71);
    label = Placed<QLabel>(groupBox_2, "label", 10, 10, 71, 20);
    lineEdit_axisX = Placed<QLineEdit>(groupBox_2, "lineEdit_axisX", 130, 10, 81, 21);
    lineEdit_axisY = Placed<QLineEdit>(groupBox_2, "lineEdit_axisY", 220, 10, 81, 21);
    lineEdit_axisZ = Placed<QLineEdit>(groupBox_2, "lineEdit_axisZ", 310, 10, 81, 21);
    label_2 = Placed<QLabel>(groupBox_2, "label_2", 10, 40, 56, 16);
    lineEdit_axisPtX = Placed<QLineEdit>(groupBox_2, "lineEdit_axisPtX", 130, 40, 81, 21);
    lineEdit_axisPtY = Placed<QLineEdit>(groupBox_2, "lineEdit_axisPtY", 220, 40, 81, 21);
    lineEdit_axisPtZ = Placed<QLineEdit>(groupBox_2, "lineEdit_axisPtZ", 310, 40, 81, 21);
    pushButton_OK = Placed<QPushButton>(dialog, "pushButton_OK", 240, 190, 93, 28);
    pushButton_Cancel = Placed<QPushButton>(dialog, "pushButton_Cancel", 340, 190, 93, 28);

    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void MirrorForm::retranslateUi(QDialog* dialog)
{
    const auto tr = Translator("MirrorDialog");
    dialog->setWindowTitle(tr("Mirror"));
    groupBox->setTitle(QString());
    radioButton->setText(tr("Mirror By Point"));
    lineEdit_Ptx->setText(tr("0"));
    lineEdit_Pty->setText(tr("0"));
    lineEdit_Ptz->setText(tr("0"));
    radioButton_2->setText(tr("Mirror By Axis"));
    groupBox_2->setTitle(QString());
    label->setText(tr("Direction"));
    lineEdit_axisX->setText(tr("0"));
    lineEdit_axisY->setText(tr("0"));
    lineEdit_axisZ->setText(tr("1"));
    label_2->setText(tr("Base Pt"));
    lineEdit_axisPtX->setText(tr("0"));
    lineEdit_axisPtY->setText(tr("0"));
    lineEdit_axisPtZ->setText(tr("0"));
    pushButton_OK->setText(tr("OK"));
    pushButton_Cancel->setText(tr("Cancel"));
}

void ExtrudeInputForm::setupUi(QDialog* dialog)
{
    // The object name is spelled ExtrudInputDlg, and retranslateUi passes the same spelling as its
    // translation context.
    dialog->setObjectName(QStringLiteral("ExtrudInputDlg"));
    dialog->resize(215, 231);
    ovra_gui::UseFixedSizePolicy(dialog);
    // The length label and edit sit directly on the dialog, above the direction group box.
    label = Placed<QLabel>(dialog, "label", 7, 20, 121, 20);
    lineEdit_Height = Placed<QLineEdit>(dialog, "lineEdit_Height", 130, 20, 71, 21);
    groupBox = Placed<QGroupBox>(dialog, "groupBox", 10, 60, 191, 121);
    label_2 = Placed<QLabel>(groupBox, "label_2", 30, 30, 41, 16);
    lineEdit_XDir = Placed<QLineEdit>(groupBox, "lineEdit_XDir", 90, 30, 81, 21);
    label_3 = Placed<QLabel>(groupBox, "label_3", 30, 60, 31, 21);
    lineEdit_YDir = Placed<QLineEdit>(groupBox, "lineEdit_YDir", 90, 60, 81, 21);
    label_4 = Placed<QLabel>(groupBox, "label_4", 30, 90, 51, 16);
    lineEdit_ZDir = Placed<QLineEdit>(groupBox, "lineEdit_ZDir", 90, 90, 81, 21);
    pushButton_OK = Placed<QPushButton>(dialog, "pushButton_OK", 10, 190, 93, 28);
    pushButton_Cancel = Placed<QPushButton>(dialog, "pushButton_Cancel", 110, 190, 93, 28);

    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void ExtrudeInputForm::retranslateUi(QDialog* dialog)
{
    const auto tr = Translator("ExtrudInputDlg");
    dialog->setWindowTitle(tr("Extrude Parameters"));
    label->setText(tr("Extrude Length"));
    // Defaults: length 10 along direction (0, 0, 1).
    lineEdit_Height->setText(tr("10"));
    groupBox->setTitle(tr("Extrude Direction"));
    label_2->setText(tr("dx"));
    lineEdit_XDir->setText(tr("0"));
    label_3->setText(tr("dy"));
    lineEdit_YDir->setText(tr("0"));
    label_4->setText(tr("dz"));
    lineEdit_ZDir->setText(tr("1"));
    pushButton_OK->setText(tr("OK"));
    pushButton_Cancel->setText(tr("Cancel"));
}
