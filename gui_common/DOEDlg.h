#pragma once
// The "DOE Dialog": a full-factorial design of experiments over the global scalar parameters.
// The Parameters tab enables parameters and edits their value lists, the Combine tab names
// subsets of them, the Result tab lists every combination of the active value lists; Generate
// writes the chosen row into the parameter store and asks for the geometry to follow.

#include "ovra_gui_common_export.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

class OVRA_GUI_COMMON_EXPORT DOEDlg : public QDialog
{
    Q_OBJECT

public:
    explicit DOEDlg(QWidget* parent = nullptr);
    ~DOEDlg() override;

    void RefreshData();
    void InitGUI();
    void InitGUIData();

Q_SIGNALS:
    void m_Signal_RegenerateGeo();
    void m_Signal_OpenParameterManager();

private Q_SLOTS:
    void m_slot_ProcessCheck();
    void m_slot_ProcessButton();
    void m_slot_CombineItemChanged(QTableWidgetItem* item);
    void m_slot_CombineSelectionChanged();
    void m_Refresh_Final_Table();
    void m_Slot_AddCombine();
    void m_Slot_DeleteCombine();
    void m_Slot_ClearCombineSelection();
    void m_Slot_OpenParameterManager();
    void m_Slot_UpdateGeoemtry();

private:
    void EnsureDOEDataFromParameters();
    void CollectAllRecord();
    void CollectData(int position, std::vector<double>& values);
    QPushButton* GetCurrentButton(int row);
    QCheckBox* GetCurrentCheck(int row);
    QString GetCurrentParaName(int row);
    QString BuildCombineParameterText(const QStringList& names) const;
    QStringList ParseCombineParameterText(const QString& text) const;
    void PopulateCombineTable();
    void PruneCombineData();
    QString SelectedCombineName() const;
    void SyncCombineDataFromTable(bool normalize);
    QString UniqueCombineName(const QString& base) const;

    QGridLayout* gridLayout = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* tab = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QTableWidget* tableWidget_Parameters = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* pushButton_ParameterManager = nullptr;
    QPushButton* pushButton_RefreshData = nullptr;
    QPushButton* pushButton_GenGeo = nullptr;
    QWidget* tab_2 = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QTableWidget* tableWidget_Combine = nullptr;
    QWidget* widget_2 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QPushButton* pushButton_AddCombine = nullptr;
    QPushButton* pushButton_DeleteCombine = nullptr;
    QPushButton* pushButton_ClearCombineSelection = nullptr;
    QWidget* tab_3 = nullptr;
    QGridLayout* gridLayout_4 = nullptr;
    QTableWidget* tableWidget_Final = nullptr;

    int m_ParaCount = 0;
    int m_RecordIndex = 1;
    std::map<int, std::vector<double>> m_AllRecords;
    std::map<int, QString> m_ParaNames;
    std::map<QString, double> m_SelectedValues;
    std::vector<double> m_CurrentRecord;
    std::map<int, std::vector<double>> m_ParaValues;
};
