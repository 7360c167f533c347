#pragma once
// The non-modal window of the assembly constraints: a table of every constraint of the store,
// the store's summary with a usage note, and buttons that run the store's operations and
// report their result. It keeps no constraint of its own and refills from the store after
// every action.

#include "ovra_gui_platform_export.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QTableWidget;
class QTextEdit;

// "AssemblyMvp/LastConstraintFile" of the product settings (empty when unset).
OVRA_GUI_PLATFORM_EXPORT QString GetRememberedConstraintFile();
OVRA_GUI_PLATFORM_EXPORT void SetRememberedConstraintFile(const QString& path);

class OVRA_GUI_PLATFORM_EXPORT AssemblyMvpDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AssemblyMvpDialog(QWidget* parent = nullptr);
    ~AssemblyMvpDialog() override;

    void RefreshConstraintTable();
    QStringList SelectedConstraintIds() const;

    QTableWidget* Table() const { return m_table; }
    QTextEdit* InformationText() const { return m_info; }

    void DeleteSelectedConstraints();
    void EditSelectedConstraint();
    void SaveConstraintsAs();
    void LoadConstraintsFrom();
    void QuickSaveConstraints();
    void QuickLoadConstraints();

private:
    QTableWidget* m_table = nullptr;
    QTextEdit* m_info = nullptr;
};

// The constraint window of the assembly tab: one dialog at a time, made on first use with
// delete-on-close, refreshed, shown, raised and activated.
OVRA_GUI_PLATFORM_EXPORT AssemblyMvpDialog* OpenConstraintWindow(QWidget* parent);
