#pragma once
// The find panel: part of a shape name in, the names of the document's shapes that hold it
// out; clicking a name makes its row in the geometry tree current. It searches a snapshot of
// the names taken when it opens and whenever the search text is cleared. Non-modal; it
// deletes itself when closed.

#include "ovra_gui_platform_export.h"

#include <QDialog>
#include <QString>

#include <string>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

class OVRA_GUI_PLATFORM_EXPORT OvraFindObjectUI : public QDialog
{
    Q_OBJECT

public:
    explicit OvraFindObjectUI(QWidget* parent = nullptr);
    ~OvraFindObjectUI() override;

Q_SIGNALS:
    void sig_Find_ItemClicked(const std::string& name);

private Q_SLOTS:
    void m_SLOT_PerformSearch(const QString& searchText);
    void m_SLOT_PerformSearch_Click(bool);
    void m_Slot_OnItemClicked(QListWidgetItem* item);

private:
    void initUI();

    QGridLayout* m_gridLayout = nullptr;
    QLineEdit* m_lineEdit = nullptr;
    QCheckBox* m_checkCaseMatch = nullptr;
    QCheckBox* m_checkWholeMatch = nullptr;
    QListWidget* m_listWidget = nullptr;
    std::vector<std::string> m_names;
};
