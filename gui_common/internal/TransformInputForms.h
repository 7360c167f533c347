/*
 * Declares one form class per transform dialog; each holds its controls as pointers that start
 * null, which setupUi assigns and retranslateUi then relabels, so setupUi must run before any
 * other use.
 */
#pragma once
// The fixed forms of the transform input dialogs: every control at its absolute place, named
// as the tests and callers find it; texts (and default values) set by retranslateUi with the
// dialog's class name as translation context.

class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class MoveInputForm
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QPushButton* pushButton_OK = nullptr;
    QPushButton* pushButton_Cancel = nullptr;
    QGroupBox* groupBox = nullptr;
    // label, label_2 and label_3 name the dx, dy and dz rows.
    QLabel* label = nullptr;
    QLineEdit* lineEdit_Dx = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_Dy = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* lineEdit_Dz = nullptr;
};

class RotateInputForm
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QGroupBox* groupBox = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_xDir = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* lineEdit_yDir = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* lineEdit_zDir = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* lineEdit_Degree = nullptr;
    // label names the base point row, while label_2 to label_5 name the direction components and
    // the angle.
    QLabel* label = nullptr;
    QLineEdit* lineEdit_xPt = nullptr;
    QLineEdit* lineEdit_yPt = nullptr;
    QLineEdit* lineEdit_zPt = nullptr;
    QPushButton* pushButton_OK = nullptr;
    QPushButton* pushButton_Cancel = nullptr;
};

class MirrorForm
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QGroupBox* groupBox = nullptr;
    // radioButton chooses mirroring by the point in lineEdit_Pt*; radioButton_2 chooses mirroring
    // by the axis whose edits sit in groupBox_2.
    QRadioButton* radioButton = nullptr;
    QLineEdit* lineEdit_Ptx = nullptr;
    QLineEdit* lineEdit_Pty = nullptr;
    QLineEdit* lineEdit_Ptz = nullptr;
    QRadioButton* radioButton_2 = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    // label names the direction row, label_2 the base point row.
    QLabel* label = nullptr;
    QLineEdit* lineEdit_axisX = nullptr;
    QLineEdit* lineEdit_axisY = nullptr;
    QLineEdit* lineEdit_axisZ = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_axisPtX = nullptr;
    QLineEdit* lineEdit_axisPtY = nullptr;
    QLineEdit* lineEdit_axisPtZ = nullptr;
    QPushButton* pushButton_OK = nullptr;
    QPushButton* pushButton_Cancel = nullptr;
};

class ExtrudeInputForm
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    // label names the length edit; label_2 to label_4 name the dx, dy and dz direction rows.
    QLabel* label = nullptr;
    QLineEdit* lineEdit_Height = nullptr;
    QGroupBox* groupBox = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_XDir = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* lineEdit_YDir = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* lineEdit_ZDir = nullptr;
    QPushButton* pushButton_OK = nullptr;
    QPushButton* pushButton_Cancel = nullptr;
};
