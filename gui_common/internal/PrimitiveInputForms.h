/*
 * Declares one form class per primitive dialog, each holding null-initialized pointers to its
 * controls that setupUi fills and retranslateUi relabels; a dialog keeps one form and calls
 * setupUi on itself before any field is read.
 */
#pragma once
// The fixed forms of the primitive input dialogs (see TransformInputForms.h for the manner).

class QDialog;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class DataInputForm
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QDialogButtonBox* buttonBox = nullptr;
    QGroupBox* groupBox = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_Angle = nullptr;
    // The unit label beside the angle edit.
    QLabel* label_3 = nullptr;
};

class SphereInputForm
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QPushButton* pushButton_OK = nullptr;
    QPushButton* pushButton_Cancel = nullptr;
    QGroupBox* groupBox = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit_Angle1 = nullptr;
    // label_4, label_5 and label_6 are the range hints to the right of Angle1, Angle2 and Angle3;
    // label, label_2 and label_3 name the rows.
    QLabel* label_4 = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_Angle2 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* lineEdit_Angle3 = nullptr;
    QLabel* label_6 = nullptr;
};

class TorusInputForm
{
public:
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);

    QPushButton* pushButton_OK = nullptr;
    QPushButton* pushButton_Cancel = nullptr;
    QGroupBox* groupBox = nullptr;
    QLabel* label = nullptr;
    QLineEdit* lineEdit_RadiusSweep = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit_Angle1 = nullptr;
    // label_5, label_7 and label_6 hold the ranges beside Angle1, Angle2 and Angle3, in that
    // order.
    QLabel* label_5 = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* lineEdit_Angle2 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* lineEdit_Angle3 = nullptr;
    QLabel* label_6 = nullptr;
};
