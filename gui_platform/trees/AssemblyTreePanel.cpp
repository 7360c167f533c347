// The assembly tab's view commands: the context menu, zoom, isolate and restore, leaf
// selection, expand and collapse, export of the selected branch, solving, and mirroring the
// shared selection into the tree.
#include "OvraAssemblyTreeMgr.h"

#include "AssemblyMvpDialog.h"
#include "DrawerOutput.h"
#include "ExportGeometryCommand.h"
#include "OvraSelectionMgr.h"
#include "OvraUIActionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeTreeCommon.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QTreeWidget>

#include <TCollection_AsciiString.hxx>
#include <TDF_Label.hxx>
#include <TDF_Tool.hxx>

#include <set>

namespace {

// The text goes through "%s", so any % signs in translated messages are printed literally instead
// of being read as format directives.
void Print(int level, const QString& text)
{
    DrawerOutput::GetInstance()->OutputMessage(level, "%s", text.toUtf8().constData());
}

// Only structure items qualify; constraint items and the constraint folder do not.
bool IsPanelNodeKind(const QTreeWidgetItem* item)
{
    const int kind = ItemKind(item);
    return kind == static_cast<int>(AssemblyItemKind::Assembly) || kind == static_cast<int>(AssemblyItemKind::Part);
}

// Only assembly and part items are descended into, so constraint branches are pruned. An item with
// no children counts as a leaf.
void CollectLeafPartItems(QTreeWidgetItem* item, std::vector<QTreeWidgetItem*>& leaves)
{
    if (!IsPanelNodeKind(item))
        return;
    if (item->childCount() == 0) {
        leaves.push_back(item);
        return;
    }
    for (int i = 0; i < item->childCount(); ++i)
        CollectLeafPartItems(item->child(i), leaves);
}

// The entry string is the key that survives while the tree is rebuilt; the visibility snapshot and
// the node-id lookup both rely on it.
std::string LabelEntry(const TDF_Label& label)
{
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

} // namespace

// Tallies the kinds in the selection, then enables each action from that tally. Structure edits
// need at least one node and no constraint or folder selected.
void OvraAssemblyTreeMgr::m_Slot_showContextMenu()
{
    if (!m_treeWidget || m_treeWidget->selectedItems().isEmpty())
        return;
    bool anyShape = false;
    bool anyConstraint = false;
    bool anyFolder = false;
    bool anyAssembly = false;
    int nodes = 0;
    for (QTreeWidgetItem* item : m_treeWidget->selectedItems()) {
        const int kind = ItemKind(item);
        // Constraint items count as shapes here, so Zoom, Isolate and Show/Hide stay enabled for
        // them; only the folder clears the flag.
        anyShape |= kind != static_cast<int>(AssemblyItemKind::ConstraintFolder);
        anyConstraint |= kind == static_cast<int>(AssemblyItemKind::Constraint);
        anyFolder |= kind == static_cast<int>(AssemblyItemKind::ConstraintFolder);
        anyAssembly |= kind == static_cast<int>(AssemblyItemKind::Assembly);
        nodes += IsPanelNodeKind(item) ? 1 : 0;
    }
    const bool structure = !anyConstraint && !anyFolder;
    QMenu menu(m_treeWidget);
    const auto add = [&menu](const QString& text, bool enabled) {
        QAction* action = menu.addAction(text);
        action->setEnabled(enabled);
        return action;
    };
    QAction* zoom = add(tr("Zoom To"), anyShape);
    QAction* isolate = add(tr("Isolate"), anyShape);
    QAction* group = add(tr("Create Assembly From Selection..."), nodes >= 1 && structure);
    QAction* empty = add(tr("Create Empty Assembly..."), anyAssembly && structure);
    QAction* move = add(tr("Move To Subassembly..."), nodes >= 1 && structure);
    QAction* solve = add(tr("Solve MVP Constraints"), true);
    QAction* window = add(tr("Open Constraint Window"), anyConstraint || anyFolder);
    QAction* filter = add(m_showOnlyUnsatisfied ? tr("Show All Constraints") : tr("Show Only Unsatisfied Constraints"),
                          anyConstraint || anyFolder);
    QAction* refresh = add(tr("Refresh Assembly Tree"), true);
    QAction* leaves = add(tr("Select Only Leaf Parts"), anyAssembly);
    QAction* rename = add(tr("Rename Group Node"), nodes >= 1 && structure);
    QAction* exportBranch = add(tr("Export Selected Branch..."), nodes >= 1 && structure);
    QAction* restore = add(tr("Restore Visibility"), m_hasVisibilitySnapshot);
    QAction* expand = add(tr("Expand All Descendants"), true);
    QAction* collapse = add(tr("Collapse Others"), true);
    menu.addSeparator();
    OvraUIActionMgr* actions = OvraUIActionMgr::GetInstance();
    // These shared actions are the same QAction objects used elsewhere, so setting them enabled or
    // disabled here also changes them outside this menu.
    for (QAction* shared : {actions->GetShowAction(), actions->GetHideAction(), actions->GetShowOnlyAction()}) {
        menu.addAction(shared);
        shared->setEnabled(anyShape);
    }
    menu.addAction(actions->GetShowAllAction());
    actions->GetShowAllAction()->setEnabled(true);

    // exec() blocks until the menu closes. Choosing a shared action matches none of the local
    // actions below, so only that action's own connections run.
    QAction* chosen = menu.exec(QCursor::pos());
    if (!chosen)
        return;
    if (chosen == zoom)
        m_Slot_ZoomToSelection();
    else if (chosen == isolate)
        m_Slot_IsolateSelection();
    else if (chosen == group)
        m_Slot_CreateAssemblyFromSelection();
    else if (chosen == empty)
        m_Slot_CreateEmptyAssembly();
    else if (chosen == move)
        m_Slot_MoveToSubassembly();
    else if (chosen == solve)
        m_Slot_SolveConstraints();
    else if (chosen == window)
        m_Slot_OpenConstraintWindow();
    else if (chosen == filter)
        m_Slot_ToggleUnsatisfiedConstraintFilter();
    else if (chosen == refresh)
        m_Slot_RefreshAssemblyTree();
    else if (chosen == leaves)
        m_Slot_SelectOnlyLeafParts();
    else if (chosen == rename)
        m_Slot_RenameGroupNode();
    else if (chosen == exportBranch)
        m_Slot_ExportSelectedBranch();
    else if (chosen == restore)
        m_Slot_RestoreVisibilitySnapshot();
    else if (chosen == expand)
        m_Slot_ExpandAllDescendants();
    else if (chosen == collapse)
        m_Slot_CollapseOthers();
}

// An item that is not already selected replaces the whole selection, because each handler acts on
// the current selection. A constraint opens the window, the folder toggles open or shut, and
// anything else zooms.
void OvraAssemblyTreeMgr::m_Slot_onItemDoubleClicked(QTreeWidgetItem* item, int)
{
    if (!m_treeWidget || !item)
        return;
    if (!item->isSelected()) {
        m_treeWidget->clearSelection();
        item->setSelected(true);
    }
    const int kind = ItemKind(item);
    if (kind == static_cast<int>(AssemblyItemKind::Constraint))
        m_Slot_OpenConstraintWindow();
    else if (kind == static_cast<int>(AssemblyItemKind::ConstraintFolder))
        item->setExpanded(!item->isExpanded());
    else
        m_Slot_ZoomToSelection();
}

void OvraAssemblyTreeMgr::m_Slot_OpenConstraintWindow()
{
    OpenConstraintWindow(m_treeWidget);
}

void OvraAssemblyTreeMgr::m_Slot_ZoomToSelection()
{
    shape_tree::ZoomViewerToSelection(tr("No Geometry Viewer!"));
}

// Hides every shape, then shows only the shared selection. An empty selection changes nothing.
void OvraAssemblyTreeMgr::m_Slot_IsolateSelection()
{
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (selection.empty())
        return;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const std::vector<TopoDS_Shape> all = ShapeLabelMgr::GetAllShapes();
    // A second Isolate keeps the first snapshot, so Restore goes back to before isolating.
    if (!m_hasVisibilitySnapshot) {
        m_visibilitySnapshot.clear();
        if (!ShapeDocMgr::GetInstance()->GetDoc().IsNull()) {
            for (const TopoDS_Shape& shape : all) {
                if (shape.IsNull())
                    continue;
                const TDF_Label label = labels->GetShapeLabel(shape);
                if (!label.IsNull())
                    m_visibilitySnapshot[LabelEntry(label)] = labels->GetShapeVisibilty(shape);
            }
        }
        // With no document, or no labelled shapes, no snapshot is recorded and the Restore menu
        // entry stays disabled.
        m_hasVisibilitySnapshot = !m_visibilitySnapshot.empty();
    }
    for (const TopoDS_Shape& shape : all) {
        if (!shape.IsNull())
            labels->SetShapeVisibilty(shape, false);
    }
    for (const TopoDS_Shape& shape : selection) {
        if (!shape.IsNull())
            labels->SetShapeVisibilty(shape, true);
    }
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
}

// Each stored entry is resolved back to a label without creating one, so labels that are gone are
// skipped. The snapshot is then discarded, and a later Isolate records a fresh one.
void OvraAssemblyTreeMgr::m_Slot_RestoreVisibilitySnapshot()
{
    if (!m_hasVisibilitySnapshot || m_visibilitySnapshot.empty())
        return;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const auto& entry : m_visibilitySnapshot) {
        TDF_Label label;
        TDF_Tool::Label(doc->GetData(), TCollection_AsciiString(entry.first.c_str()), label, Standard_False);
        if (label.IsNull())
            continue;
        const TopoDS_Shape shape = labels->GetShapeByLabel(label);
        if (!shape.IsNull())
            labels->SetShapeVisibilty(shape, entry.second);
    }
    m_visibilitySnapshot.clear();
    m_hasVisibilitySnapshot = false;
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
}

// Stops with a message when the shared selection is empty; otherwise the export command runs only
// if it reports that it can execute.
void OvraAssemblyTreeMgr::m_Slot_ExportSelectedBranch()
{
    if (OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty()) {
        Print(2, tr("No shapes are selected "));
        return;
    }
    ExportGeometryCommand command(true);
    if (command.CanExecute())
        command.Execute();
}

// Replaces the selection with the leaf parts under each selected node; a selected leaf keeps
// itself. Leaves that resolve to no shape are left unselected.
void OvraAssemblyTreeMgr::m_Slot_SelectOnlyLeafParts()
{
    if (!m_treeWidget || m_treeWidget->selectedItems().isEmpty())
        return;
    std::vector<QTreeWidgetItem*> leaves;
    for (QTreeWidgetItem* item : m_treeWidget->selectedItems()) {
        if (!IsPanelNodeKind(item))
            continue;
        if (item->childCount() == 0) {
            leaves.push_back(item);
            continue;
        }
        for (int i = 0; i < item->childCount(); ++i)
            CollectLeafPartItems(item->child(i), leaves);
    }
    // blockSignals returns the earlier state, and restoring that state preserves any blocking set
    // by a caller. The handler is then called once by hand instead of once per leaf.
    const bool wasBlocked = m_treeWidget->blockSignals(true);
    m_treeWidget->clearSelection();
    for (QTreeWidgetItem* leaf : leaves) {
        if (!ResolveItemShape(leaf).IsNull())
            leaf->setSelected(true);
    }
    m_treeWidget->blockSignals(wasBlocked);
    m_Slot_onSelectionChanged();
}

// The message is printed whether or not solving succeeds, and the tree is rebuilt so constraint
// items show the new state.
void OvraAssemblyTreeMgr::m_Slot_SolveConstraints()
{
    QString message;
    const bool solved = GetAssemblyMvpStore().RunSolveCommand(&message);
    Print(solved ? 0 : 2, message);
    PopulateTree();
}

void OvraAssemblyTreeMgr::m_Slot_ExpandAllDescendants()
{
    if (!m_treeWidget)
        return;
    for (QTreeWidgetItem* item : m_treeWidget->selectedItems())
        ExpandSubtree(item);
}

// Only top-level items are collapsed; nested items keep their expanded flag but are hidden. Each
// selected item and all of its ancestors are then expanded, so every selected item is visible and
// open.
void OvraAssemblyTreeMgr::m_Slot_CollapseOthers()
{
    if (!m_treeWidget)
        return;
    for (int i = 0; i < m_treeWidget->topLevelItemCount(); ++i)
        m_treeWidget->topLevelItem(i)->setExpanded(false);
    for (QTreeWidgetItem* item : m_treeWidget->selectedItems()) {
        for (QTreeWidgetItem* at = item; at; at = at->parent())
            at->setExpanded(true);
    }
}

// Mirrors the shared selection into the tree with signals blocked, so the mirroring does not flow
// back out as a new selection. Each shape is found first by label entry in the node-id map and
// then by shape name. Constraints that refer to any selected name are selected too.
void OvraAssemblyTreeMgr::SyncSelectionFromViewer()
{
    if (!m_treeWidget)
        return;
    const bool wasBlocked = m_treeWidget->blockSignals(true);
    m_treeWidget->clearSelection();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    std::set<QString> names;
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    for (const TopoDS_Shape& shape : selection) {
        const TDF_Label label = labels->GetShapeLabel(shape);
        if (!label.IsNull()) {
            const auto found = m_itemsByNodeId.find(QString::fromStdString(LabelEntry(label)));
            if (found != m_itemsByNodeId.end()) {
                found->second->setSelected(true);
                continue;
            }
        }
        const QString name = QString::fromStdString(labels->GetShapeName(&shape));
        if (name.isEmpty())
            continue;
        names.insert(name);
        const auto found = m_itemsByShapeName.find(name);
        if (found != m_itemsByShapeName.end())
            found->second->setSelected(true);
    }
    if (!names.empty()) {
        for (const auto& entry : m_itemsByConstraintId) {
            const QString a = entry.second->data(0, ConstraintShapeARole).toString();
            const QString b = entry.second->data(0, ConstraintShapeBRole).toString();
            // An empty second shape name is ignored, so a constraint with only one shape is
            // matched on its first name alone.
            if (names.count(a) || (!b.isEmpty() && names.count(b)))
                entry.second->setSelected(true);
        }
    }
    m_treeWidget->blockSignals(wasBlocked);
}
