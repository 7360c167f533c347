/*
 * Rebuilds the feature history as a tree on each Refresh. Each feature gets a top-level row named
 * after its result shape, a child row with the feature type, and grandchildren for its input
 * shapes. Column 0's Qt::UserRole holds the feature id on result and feature rows and -1 on input
 * rows; input rows also carry their label's entry at Qt::UserRole + 1. The double-click and
 * context-menu slots find their feature or input through these roles.
 */
#include "OvraFeatureTreeMgr.h"

#include "DocumentStepCommand.h"
#include "FeatureHistoryManager.h"
#include "ShapeLabelMgr.h"

#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>

OvraFeatureTreeMgr::OvraFeatureTreeMgr(QObject* parent) : QObject(parent) {}

OvraFeatureTreeMgr::~OvraFeatureTreeMgr() = default;

void OvraFeatureTreeMgr::SetTreeWidget(QTreeWidget* tree)
{
    m_treeWidget = tree;
    if (!tree)
        return;
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QTreeWidget::itemDoubleClicked, this, &OvraFeatureTreeMgr::OnItemDoubleClicked);
    connect(tree, &QWidget::customContextMenuRequested, this, &OvraFeatureTreeMgr::OnContextMenuRequested);
}

void OvraFeatureTreeMgr::Refresh()
{
    const std::vector<FeatureHistoryItem> features = FeatureHistoryManager::GetInstance().GetAllFeatures();
    // The set is cleared first, so a feature gone from the history also leaves the set of shown
    // ids.
    m_featureIds.clear();
    for (const FeatureHistoryItem& feature : features)
        m_featureIds.insert(feature.id);
    if (!m_treeWidget)
        return;
    m_treeWidget->clear();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const FeatureHistoryItem& feature : features) {
        const TopoDS_Shape result = labels->GetShapeByLabel(feature.label);
        // The row is named after the result shape; a result without a shape name falls back to the
        // feature's own name.
        QString resultName = QString::fromStdString(labels->GetShapeName(&result));
        if (resultName.isEmpty())
            resultName = QString::fromStdString(feature.name);

        auto* resultRow = new QTreeWidgetItem(m_treeWidget);
        resultRow->setText(0, resultName);
        resultRow->setText(1, tr("Result"));
        resultRow->setData(0, Qt::UserRole, feature.id);
        auto* featureRow = new QTreeWidgetItem(resultRow);
        featureRow->setText(0, QString::fromStdString(feature.type));
        featureRow->setText(1, tr("Feature"));
        featureRow->setData(0, Qt::UserRole, feature.id);
        // Only the result and feature rows turn grey; the input rows keep the normal colour.
        if (feature.suppressed) {
            resultRow->setForeground(0, QBrush(Qt::gray));
            featureRow->setForeground(0, QBrush(Qt::gray));
        }
        for (const TDF_Label& input : feature.inputs) {
            QString inputName = QString::fromStdString(labels->GetShapeNameByLabel(input));
            if (inputName.isEmpty())
                inputName = tr("(Unnamed)");
            auto* inputRow = new QTreeWidgetItem(featureRow);
            inputRow->setText(0, inputName);
            inputRow->setText(1, tr("Input"));
            // -1 marks an input row; the id checks in both slots treat anything below 1 as not a
            // feature row.
            inputRow->setData(0, Qt::UserRole, -1);
            TCollection_AsciiString entry;
            TDF_Tool::Entry(input, entry);
            inputRow->setData(0, Qt::UserRole + 1, QString::fromLatin1(entry.ToCString()));
        }
    }
    m_treeWidget->expandAll();
    m_treeWidget->resizeColumnToContents(0);
    m_treeWidget->resizeColumnToContents(1);
}

void OvraFeatureTreeMgr::OnItemDoubleClicked(QTreeWidgetItem* item, int)
{
    if (!item)
        return;
    const int id = item->data(0, Qt::UserRole).toInt();
    if (id >= 1) {
        Q_EMIT signal_FeatureActivated(id);
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    if (!parent)
        return;
    const QString entry = item->data(0, Qt::UserRole + 1).toString();
    // An input row activates its shape by entry; a row with no entry falls back to its parent
    // feature's id.
    if (!entry.isEmpty()) {
        Q_EMIT signal_InputShapeActivated(entry);
        return;
    }
    const int parentId = parent->data(0, Qt::UserRole).toInt();
    if (parentId >= 1)
        Q_EMIT signal_FeatureActivated(parentId);
}

void OvraFeatureTreeMgr::OnContextMenuRequested(const QPoint& pos)
{
    if (!m_treeWidget)
        return;
    QTreeWidgetItem* item = m_treeWidget->itemAt(pos);
    if (!item)
        return;
    int id = item->data(0, Qt::UserRole).toInt();
    // An input row is resolved to its feature row, so right-clicking an input of feature 7 offers
    // the menu for feature 7.
    if (id < 1) {
        if (!item->parent())
            return;
        id = item->parent()->data(0, Qt::UserRole).toInt();
        if (id < 1)
            return;
    }
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    QMenu menu(m_treeWidget);
    QAction* suppress = menu.addAction(tr("Suppress"));
    QAction* unsuppress = menu.addAction(tr("Unsuppress"));
    // Exactly one of the two actions is enabled, chosen by whether the feature itself is marked
    // suppressed.
    const bool suppressed = history.IsFeatureDirectlySuppressed(id);
    suppress->setEnabled(!suppressed);
    unsuppress->setEnabled(suppressed);
    // Blocks until the menu closes; a dismissed menu returns null and nothing changes.
    QAction* chosen = menu.exec(m_treeWidget->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    if (chosen == suppress || chosen == unsuppress)
        ApplySuppression(id, chosen == suppress);
}

bool OvraFeatureTreeMgr::ApplySuppression(int featureId, bool suppress)
{
    const bool done = RunFeatureSuppressionStep(featureId, suppress);
    // The tree is rebuilt whether or not the step succeeded, so the rows match the history after a
    // failed step too.
    Refresh();
    return done;
}
