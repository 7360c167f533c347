/*
 * Builds a non-modal find dialog with a text field, two match options and a list of shape names.
 * The names are a snapshot taken from ShapeLabelMgr in initUI. Each edit of the text or toggle of
 * an option filters that snapshot again. Clearing the field takes a fresh snapshot. Clicking a
 * listed name looks for a row with exactly that text, at any depth, in column 0 of the geometry
 * tree, and makes it the current row.
 */
#include "OvraFindObjectUI.h"

#include "DrawerOutput.h"
#include "OvraGeometryTreeMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

// Uses the same translation context string as the dialog's default object name.
QString FormText(const char* text)
{
    return QCoreApplication::translate("OvraFindObjectUIClass", text);
}

} // namespace

OvraFindObjectUI::OvraFindObjectUI(QWidget* parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("OvraFindObjectUIClass"));
    resize(213, 400);
    m_gridLayout = new QGridLayout(this);
    m_gridLayout->setObjectName(QStringLiteral("gridLayout"));
    m_gridLayout->setSpacing(6);
    m_gridLayout->setContentsMargins(11, 11, 11, 11);
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setObjectName(QStringLiteral("lineEdit"));
    m_gridLayout->addWidget(m_lineEdit, 0, 0, 1, 1);
    m_checkCaseMatch = new QCheckBox(this);
    m_checkCaseMatch->setObjectName(QStringLiteral("checkBox_CaseMatch"));
    m_checkCaseMatch->setCheckable(true);
    m_checkCaseMatch->setChecked(false);
    m_gridLayout->addWidget(m_checkCaseMatch, 1, 0, 1, 1);
    m_checkWholeMatch = new QCheckBox(this);
    m_checkWholeMatch->setObjectName(QStringLiteral("checkBox_2_WholeMatch"));
    m_gridLayout->addWidget(m_checkWholeMatch, 2, 0, 1, 1);
    m_listWidget = new QListWidget(this);
    m_listWidget->setObjectName(QStringLiteral("listWidget"));
    m_gridLayout->addWidget(m_listWidget, 3, 0, 1, 1);
    setWindowTitle(FormText("Find"));
    m_checkCaseMatch->setText(FormText("Match case"));
    m_checkWholeMatch->setText(FormText("Match whole word "));
    QMetaObject::connectSlotsByName(this);

    setModal(false);
    // Closing the dialog frees it, so no caller may keep a pointer to it after it is closed.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(m_lineEdit, &QLineEdit::textChanged, this, &OvraFindObjectUI::m_SLOT_PerformSearch);
    connect(m_listWidget, &QListWidget::itemClicked, this, &OvraFindObjectUI::m_Slot_OnItemClicked);
    connect(m_checkWholeMatch, &QCheckBox::toggled, this, &OvraFindObjectUI::m_SLOT_PerformSearch_Click);
    connect(m_checkCaseMatch, &QCheckBox::toggled, this, &OvraFindObjectUI::m_SLOT_PerformSearch_Click);
    // Fills the list with every name before anything is typed.
    initUI();
}

OvraFindObjectUI::~OvraFindObjectUI() = default;

void OvraFindObjectUI::initUI()
{
    // Names added after this point cannot be found until the field is emptied, because only the
    // empty-field path calls initUI again.
    m_names = ShapeLabelMgr::GetInstance()->GetAllShapeNames();
    for (const std::string& name : m_names)
        m_listWidget->addItem(QString::fromStdString(name));
}

void OvraFindObjectUI::m_SLOT_PerformSearch(const QString& searchText)
{
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", tr("PerformSearch").toLocal8Bit().constData());
    m_listWidget->clear();
    // An empty field shows every name and re-reads the store instead of filtering.
    if (m_lineEdit->text().isEmpty()) {
        initUI();
        return;
    }
    // The typed text is matched literally.
    QString pattern = QRegularExpression::escape(searchText);
    // Whole-word mode wraps the escaped text in word boundaries, so "box" matches "box 1" but not
    // "boxes".
    if (m_checkWholeMatch->isChecked())
        pattern = QStringLiteral("\\b") + pattern + QStringLiteral("\\b");
    // The Match case box unchecked means case-insensitive, so "box" then also matches "BOX_2".
    const QRegularExpression expression(pattern, m_checkCaseMatch->isChecked()
                                                     ? QRegularExpression::NoPatternOption
                                                     : QRegularExpression::CaseInsensitiveOption);
    // Matches are listed in snapshot order, not by match quality.
    for (const std::string& name : m_names) {
        const QString text = QString::fromStdString(name);
        if (expression.match(text).hasMatch())
            m_listWidget->addItem(text);
    }
}

void OvraFindObjectUI::m_SLOT_PerformSearch_Click(bool)
{
    // The toggled state is ignored; the search reruns with the current text and both boxes as they
    // now stand.
    m_SLOT_PerformSearch(m_lineEdit->text());
}

void OvraFindObjectUI::m_Slot_OnItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString text = item->text();
    DrawerOutput::GetInstance()->DumpMessage(0, "ItemClicked: %s", text.toLocal8Bit().constData());
    OvraGeometryTreeMgr* manager = SarnTopGUIManager::GetInstance()->GetGeometryTreeWidgetMgr();
    QTreeWidget* tree = manager ? manager->GetTreeWidget() : nullptr;
    if (!tree)
        return;
    // If several rows carry the same name, the first one found is used. If no row has the name,
    // nothing happens.
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
    if (found.isEmpty())
        return;
    // In the extended selection mode set for the geometry tree, making a row current also selects
    // it, which the tree's selection handler copies into the selection store.
    tree->setCurrentItem(found.first());
    tree->scrollToItem(found.first());
}
