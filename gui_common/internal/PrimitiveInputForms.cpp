/*
 * Builds three fixed primitive-parameter forms: height and angle, a partial sphere with three
 * angles, and a torus with a sweep radius and three angles. Each setupUi names and sizes the
 * dialog, creates every control at an absolute place under the dialog or its group box, fills the
 * texts through retranslateUi, and ends with connectSlotsByName. retranslateUi also sets each line
 * edit's default value through tr, so a translation can change a default.
 */
#include "PrimitiveInputForms.h"

#include "FormBuilding.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ovra_gui::Placed;
using ovra_gui::Translator;

void DataInputForm::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("DataInputDlg"));
    // Window-modal: the dialog blocks input only to its parent window and that window's ancestors,
    // not to the whole application.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->resize(293, 129);
    ovra_gui::UseYaHeiFont(dialog);
    dialog->setSizeGripEnabled(false);
    // The button box's standard buttons take their texts from Qt itself, which is why
    // retranslateUi sets no button text for this form.
    buttonBox = Placed<QDialogButtonBox>(dialog, "buttonBox", 90, 90, 193, 28);
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Controls from here on have the group box as parent, so their coordinates start again at (10,
    // 10) inside it.
    groupBox = Placed<QGroupBox>(dialog, "groupBox", 10, 10, 271, 71);
    label = Placed<QLabel>(groupBox, "label", 10, 10, 72, 16);
    lineEdit = Placed<QLineEdit>(groupBox, "lineEdit", 100, 10, 81, 21);
    label_2 = Placed<QLabel>(groupBox, "label_2", 10, 40, 72, 21);
    lineEdit_Angle = Placed<QLineEdit>(groupBox, "lineEdit_Angle", 100, 40, 81, 21);
    // label_3 is the unit shown to the right of the angle edit, sharing its row at y = 40.
    label_3 = Placed<QLabel>(groupBox, "label_3", 190, 40, 71, 20);
    // Tab goes from the height to the buttons (the box itself takes no focus, so its buttons
    // are named).
    QWidget::setTabOrder(lineEdit, buttonBox->button(QDialogButtonBox::Ok));
    QWidget::setTabOrder(buttonBox->button(QDialogButtonBox::Ok), buttonBox->button(QDialogButtonBox::Cancel));

    // retranslateUi comes after every control exists, since it writes to each of them; calling it
    // earlier would dereference null pointers.
    retranslateUi(dialog);
    // OK accepts and Cancel rejects through the box's accepted and rejected signals, so exec()
    // returns Accepted or Rejected without extra slots.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // Last, so that every named child already exists when slots of the on_<object name>_<signal>
    // form are matched.
    QMetaObject::connectSlotsByName(dialog);
}

void DataInputForm::retranslateUi(QDialog* dialog)
{
    // The context string is the same text as the object name set in setupUi.
    const auto tr = Translator("DataInputDlg");
    dialog->setWindowTitle(tr("Input Height"));
    groupBox->setTitle(QString());
    label->setText(tr("Height"));
    label_2->setText(tr("Angle"));
    // The default angle, 360, passes through tr like every default value in these forms.
    lineEdit_Angle->setText(tr("360"));
    label_3->setText(tr("Degree"));
}

void SphereInputForm::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("sphereParaInputdlg"));
    dialog->resize(387, 162);
    ovra_gui::UseYaHeiFont(dialog);
    pushButton_OK = Placed<QPushButton>(dialog, "pushButton_OK", 180, 120, 93, 28);
    pushButton_Cancel = Placed<QPushButton>(dialog, "pushButton_Cancel", 280, 120, 93, 28);
    groupBox = Placed<QGroupBox>(dialog, "groupBox", 10, 10, 361, 101);
    label = Placed<QLabel>(groupBox, "label", 10, 10, 51, 21);
    lineEdit_Angle1 = Placed<QLineEdit>(groupBox, "lineEdit_Angle1", 80, 10, 81, 21);
    label_4 = Placed<QLabel>(groupBox, "label_4", 170, 10, 181, 16);
    label_2 = Placed<QLabel>(groupBox, "label_2", 10, 40, 61, 21);
    lineEdit_Angle2 = Placed<QLineEdit>(groupBox, "lineEdit_Angle2", 80, 40, 81, 21);
    label_5 = Placed<QLabel>(groupBox, "label_5", 170, 40, 181, 16);
    label_3 = Placed<QLabel>(groupBox, "label_3", 10, 70, 72, 15);
    lineEdit_Angle3 = Placed<QLineEdit>(groupBox, "lineEdit_Angle3", 80, 70, 81, 21);
    label_6 = Placed<QLabel>(groupBox, "label_6", 170, 70, 191, 16);

    retranslateUi(dialog);
    // Only Cancel is connected here, to reject; the OK button gets no connection in this form, so
    // accepting is left to the dialog that uses it.
    QObject::connect(pushButton_Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

void SphereInputForm::retranslateUi(QDialog* dialog)
{
    const auto tr = Translator("sphereParaInputdlg");
    dialog->setWindowTitle(tr("Input"));
    pushButton_OK->setText(tr("OK"));
    pushButton_Cancel->setText(tr("Cancel"));
    groupBox->setTitle(QString());
    label->setText(tr("Angle1"));
    lineEdit_Angle1->setText(tr("-90"));
    // Two spaces after "Degree" and a full-width colon after "Range".
    label_4->setText(tr("Degree  Range\xEF\xBC\x9A[-90, 0)"));
    label_2->setText(tr("Angle2"));
    lineEdit_Angle2->setText(tr("90"));
    label_5->setText(tr("Degree  Range\xEF\xBC\x9A(0, 90)"));
    label_3->setText(tr("Angle3"));
    lineEdit_Angle3->setText(tr("360"));
    label_6->setText(tr("Degree  Range\xEF\xBC\x9A(0, 360]"));
}

void TorusInputForm::setupUi(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("torusParaInputDlg"));
    dialog->resize(382, 194);
    ovra_gui::UseFixedSizePolicy(dialog);
    ovra_gui::UseYaHeiFont(dialog);
    pushButton_OK = Placed<QPushButton>(dialog, "pushButton_OK", 180, 150, 93, 28);
    pushButton_Cancel = Placed<QPushButton>(dialog, "pushButton_Cancel", 280, 150, 93, 28);
    groupBox = Placed<QGroupBox>(dialog, "groupBox", 10, 10, 361, 131);
    label = Placed<QLabel>(groupBox, "label", 10, 10, 111, 16);
    lineEdit_RadiusSweep = Placed<QLineEdit>(groupBox, "lineEdit_RadiusSweep", 120, 10, 81, 21);
    label_2 = Placed<QLabel>(groupBox, "label_2", 10, 40, 81, 16);
    lineEdit_Angle1 = Placed<QLineEdit>(groupBox, "lineEdit_Angle1", 120, 40, 81, 21);
    // The range hints label_5, label_7 and label_6 stand at x = 230 beside Angle1, Angle2 and
    // Angle3 in that order; their numbers do not follow the rows.
    label_5 = Placed<QLabel>(groupBox, "label_5", 230, 40, 121, 16);
    label_3 = Placed<QLabel>(groupBox, "label_3", 10, 70, 81, 16);
    lineEdit_Angle2 = Placed<QLineEdit>(groupBox, "lineEdit_Angle2", 120, 70, 81, 21);
    label_7 = Placed<QLabel>(groupBox, "label_7", 230, 70, 131, 16);
    label_4 = Placed<QLabel>(groupBox, "label_4", 10, 100, 81, 16);
    lineEdit_Angle3 = Placed<QLineEdit>(groupBox, "lineEdit_Angle3", 120, 100, 81, 21);
    label_6 = Placed<QLabel>(groupBox, "label_6", 230, 100, 131, 16);

    retranslateUi(dialog);
    QObject::connect(pushButton_Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

void TorusInputForm::retranslateUi(QDialog* dialog)
{
    const auto tr = Translator("torusParaInputDlg");
    dialog->setWindowTitle(tr("Input"));
    pushButton_OK->setText(tr("OK"));
    pushButton_Cancel->setText(tr("Cancel"));
    groupBox->setTitle(QString());
    label->setText(tr("Sweep Radius"));
    lineEdit_RadiusSweep->setText(tr("3"));
    label_2->setText(tr("Angle1"));
    // Defaults: -180 opens [-180, 0), 180 closes (0, 180] and 360 closes (0, 360], so each of
    // these defaults is an end of its shown range.
    lineEdit_Angle1->setText(tr("-180"));
    label_5->setText(tr("Degree  [-180,0)"));
    label_3->setText(tr("Angle2"));
    lineEdit_Angle2->setText(tr("180"));
    label_7->setText(tr("Degree  (0,180]"));
    label_4->setText(tr("Angle3"));
    lineEdit_Angle3->setText(tr("360"));
    label_6->setText(tr("Degree  (0,360]"));
}
