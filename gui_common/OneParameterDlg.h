#pragma once
// "Parameter Values": the list of values a design of experiments will try for one global
// parameter, generated from a minimum, a maximum and a step by one of four distributions
// (Linear, Log, Ln, Gauss) and adjustable by hand. OK stores it in the parameter's record of
// g_DOEParameterData.

#include "ovra_gui_common_export.h"

#include <QDialog>
#include <QString>

#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QVBoxLayout;

class OVRA_GUI_COMMON_EXPORT OneParameterDlg : public QDialog
{
    Q_OBJECT

public:
    OneParameterDlg(QWidget* parent, const QString& name);
    ~OneParameterDlg() override;

    // The inverse of the standard normal distribution (rational approximation).
    double InverseNormalCDF(double p) const;

private Q_SLOTS:
    void m_Slot_OK();
    void m_Slot_Cancel();
    void m_Slot_Add();
    void m_Slot_Delete();
    void RefreshTableData();

private:
    void InitGUIData();

    QGridLayout* gridLayout = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLineEdit* lineEdit_Min = nullptr;
    QLineEdit* lineEdit_Max = nullptr;
    QLineEdit* lineEdit_Deta = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QRadioButton* radioButton_Linear = nullptr;
    QRadioButton* radioButton_Log = nullptr;
    QRadioButton* radioButton_Ln = nullptr;
    QRadioButton* radioButton_Gauss = nullptr;
    QTableWidget* tableWidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* pushButton_OK = nullptr;
    QPushButton* pushButton_Cancel = nullptr;
    QPushButton* pushButton_Add = nullptr;
    QPushButton* pushButton_Delete = nullptr;

    std::vector<double> m_Values;
    QString m_ParaName;
    int m_DistributionType = 0;
};
