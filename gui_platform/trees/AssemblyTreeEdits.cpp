// Edits of the assembly structure from the panel: group the selected siblings under a new
// assembly, add an empty assembly, move siblings into another assembly, rename a node. Each
// is one undoable command holding whole copies of the structure before and after.
#include "OvraAssemblyTreeMgr.h"
#include "AssemblyText.h"

#include "AssemblyTreeSnapshotCommand.h"
#include "DrawerOutput.h"
#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeLabelMgr.h"

#include <QInputDialog>
#include <QSignalBlocker>
#include <QTreeWidget>

#include <set>

namespace {

using assembly_text::SetMessage;

// The counter behind "manual_asm::<n>" ids. It is shared by every assembly created here, and
// nothing in this code resets it.
int s_manualAssemblyCounter = 0;

// Keeps first-seen order, skipping blank ids and ids already in `seen`: " p1", "p1", "p2" give
// {"p1", "p2"}.
void AddUniqueId(const QString& id, std::vector<std::string>& ids, std::set<std::string>& seen)
{
    const std::string trimmed = id.trimmed().toStdString();
    if (!trimmed.empty() && seen.insert(trimmed).second)
        ids.push_back(trimmed);
}

// Only Assembly and Part items are nodes; other item kinds in the panel are left out of
// selections.
bool IsNodeKind(const QTreeWidgetItem* item)
{
    const int kind = ItemKind(item);
    return kind == static_cast<int>(AssemblyItemKind::Assembly) || kind == static_cast<int>(AssemblyItemKind::Part);
}

// A null tree gives an empty list, which callers report as nothing selected.
std::vector<QTreeWidgetItem*> SelectedNodeItems(const QTreeWidget* tree)
{
    std::vector<QTreeWidgetItem*> items;
    if (!tree)
        return items;
    for (QTreeWidgetItem* item : tree->selectedItems()) {
        if (IsNodeKind(item))
            items.push_back(item);
    }
    return items;
}

// Level 0 on success and 2 on failure. The text is passed as a "%s" argument, so a '%' in a node
// name is not read as a format directive.
void Print(bool ok, const QString& text)
{
    DrawerOutput::GetInstance()->OutputMessage(ok ? 0 : 2, "%s", text.toUtf8().constData());
}

// Every assembly below the item (the item first) that is not excluded, labelled by its path.
void CollectTargetAssemblies(QTreeWidgetItem* item, const QString& path, const std::set<QString>& excluded,
                             std::vector<std::pair<QString, QString>>& targets)
{
    // Labels build the path from the top, e.g. "Root / Sub". The recursion walks every child
    // whether or not this item was added.
    const QString label = path.isEmpty() ? item->text(0) : path + QStringLiteral(" / ") + item->text(0);
    const QString id = item->data(0, NodeIdRole).toString();
    if (ItemKind(item) == static_cast<int>(AssemblyItemKind::Assembly) && !id.isEmpty() && !excluded.count(id))
        targets.emplace_back(label, id);
    for (int i = 0; i < item->childCount(); ++i)
        CollectTargetAssemblies(item->child(i), label, excluded, targets);
}

// Depth-first, parent before children; the first match wins. The pointer points into the vector
// passed in and is valid only while that vector is not resized.
AssemblyTreeNode* FindNode(std::vector<AssemblyTreeNode>& nodes, const std::string& id)
{
    for (AssemblyTreeNode& node : nodes) {
        if (node.id == id)
            return &node;
        if (AssemblyTreeNode* found = FindNode(node.children, id))
            return found;
    }
    return nullptr;
}

} // namespace

// ---- the command --------------------------------------------------------------------------------

AssemblyTreeSnapshotCommand::AssemblyTreeSnapshotCommand(OvraAssemblyTreeMgr* treeMgr, AssemblyTreeSnapshot before,
                                                         AssemblyTreeSnapshot after)
    : m_treeMgr(treeMgr)
    , m_before(std::move(before))
    , m_after(std::move(after))
{
}

AssemblyTreeSnapshotCommand::~AssemblyTreeSnapshotCommand() = default;

void AssemblyTreeSnapshotCommand::Execute()
{
    // The edit has already changed the structure before the command runs; Execute applies the
    // after snapshot again and rebuilds the panel. Status 0 means success, 1 failure, and a null
    // manager fails.
    SetStatusCode(m_treeMgr && m_treeMgr->ApplySnapshot(m_after) ? 0 : 1);
}

bool AssemblyTreeSnapshotCommand::Undo()
{
    // Undo restores the whole structure and selection saved before the edit rather than reversing
    // single steps.
    return m_treeMgr && m_treeMgr->ApplySnapshot(m_before);
}

bool AssemblyTreeSnapshotCommand::Redo()
{
    return m_treeMgr && m_treeMgr->ApplySnapshot(m_after);
}

// ---- helpers ------------------------------------------------------------------------------------

AssemblyTreeSnapshot OvraAssemblyTreeMgr::TakeSnapshot(std::vector<std::string> selectedIds) const
{
    const AssemblyTreeMgr& structure = AssemblyTreeMgr::GetInstance();
    // Roots and definitions are copied as they stand now. The ids are reselected when this
    // snapshot is applied.
    return AssemblyTreeSnapshot{structure.GetRoots(), structure.GetDefinitions(), std::move(selectedIds)};
}

bool OvraAssemblyTreeMgr::RunSnapshotCommand(AssemblyTreeSnapshot before, AssemblyTreeSnapshot after)
{
    auto* command = new AssemblyTreeSnapshotCommand(this, std::move(before), std::move(after));
    // The edit counts as done only when the command manager reports 0 for the command.
    return OvraCommandManager::GetInstance()->ExecuteCommand(command) == 0;
}

QString OvraAssemblyTreeMgr::ParentNodeId(const QTreeWidgetItem* item)
{
    // Top-level items and a null item give an empty id, which is how the structure calls expect
    // "no parent".
    return item && item->parent() ? item->parent()->data(0, NodeIdRole).toString() : QString();
}

AssemblyTreeNode OvraAssemblyTreeMgr::NewAssemblyNode(const QString& name) const
{
    AssemblyTreeNode node;
    // Pre-increment makes the first id "manual_asm::1". A blank name falls back to the translated
    // "Assembly", and the node starts with the identity transform.
    node.id = "manual_asm::" + std::to_string(++s_manualAssemblyCounter);
    const QString trimmed = name.trimmed();
    node.displayName = (trimmed.isEmpty() ? tr("Assembly") : trimmed).toStdString();
    node.transform = AssemblyTransform::Identity();
    node.isAssembly = true;
    return node;
}

std::vector<QTreeWidgetItem*> OvraAssemblyTreeMgr::ItemsOfViewerSelection(bool rebuild)
{
    // Rebuilding first refreshes m_itemsByShapeName against the current document.
    if (rebuild)
        PopulateTree();
    std::vector<QTreeWidgetItem*> items;
    std::set<QTreeWidgetItem*> seen;
    const std::vector<TopoDS_Shape> selection = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    // Shapes with no name or no tree item are skipped. `seen` keeps one entry per item, in viewer
    // order.
    for (const TopoDS_Shape& shape : selection) {
        const QString name = QString::fromStdString(ShapeLabelMgr::GetInstance()->GetShapeName(&shape));
        if (name.isEmpty())
            continue;
        const auto found = m_itemsByShapeName.find(name);
        if (found != m_itemsByShapeName.end() && seen.insert(found->second).second)
            items.push_back(found->second);
    }
    return items;
}

std::vector<std::string> OvraAssemblyTreeMgr::CollectSelectedNodeIds() const
{
    std::vector<std::string> ids;
    std::set<std::string> seen;
    if (!m_treeWidget)
        return ids;
    for (QTreeWidgetItem* item : m_treeWidget->selectedItems())
        AddUniqueId(item->data(0, NodeIdRole).toString(), ids, seen);
    return ids;
}

// ---- edits --------------------------------------------------------------------------------------

bool OvraAssemblyTreeMgr::CreateAssemblyFromSelection(const QString& name, QString* message)
{
    // The tree selection as the user left it, before any rebuild clears it, for the undo.
    std::vector<std::string> selectedBefore = CollectSelectedNodeIds();
    EnsureDocumentModel();
    std::vector<std::string> ids;
    std::set<std::string> seen;
    // A viewer selection takes precedence; the tree selection is read only when the viewer has
    // none, and the tree is built only if it has never been populated.
    if (!OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty()) {
        for (QTreeWidgetItem* item : ItemsOfViewerSelection(true))
            AddUniqueId(item->data(0, NodeIdRole).toString(), ids, seen);
    } else if (m_treeWidget) {
        if (m_itemsByNodeId.empty())
            PopulateTree();
        for (QTreeWidgetItem* item : SelectedNodeItems(m_treeWidget))
            AddUniqueId(item->data(0, NodeIdRole).toString(), ids, seen);
    }
    if (ids.empty()) {
        SetMessage(message, tr("Assembly: select at least one part or assembly node."));
        return false;
    }
    QString parent;
    // Every id must share the first id's parent. A top-level node (parent "") picked together with
    // a child of "asm_1" is refused.
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const auto found = m_itemsByNodeId.find(QString::fromStdString(ids[i]));
        if (found == m_itemsByNodeId.end()) {
            SetMessage(message, tr("Assembly: selected nodes are out of date. Refresh the tree and try again."));
            return false;
        }
        const QString parentId = ParentNodeId(found->second);
        if (i == 0) {
            parent = parentId;
        } else if (parentId != parent) {
            SetMessage(message, tr("Assembly: selected nodes must share the same parent."));
            return false;
        }
    }
    // The id counter advances here even if the grouping below fails.
    const AssemblyTreeNode node = NewAssemblyNode(name);
    // The before snapshot must be taken before GroupNodesUnderAssembly changes the structure, or
    // undo would restore the grouped state.
    AssemblyTreeSnapshot before = TakeSnapshot(std::move(selectedBefore));
    if (!AssemblyTreeMgr::GetInstance().GroupNodesUnderAssembly(parent.toStdString(), ids, node)) {
        SetMessage(message, tr("Assembly: failed to create an assembly from the current selection."));
        return false;
    }
    // The after snapshot selects only the new assembly, so redo and undo reselect consistently.
    if (!RunSnapshotCommand(std::move(before), TakeSnapshot({node.id})))
        return false;
    SetMessage(message, tr("Assembly: created \"%1\" from %2 selected nodes.")
                            .arg(QString::fromStdString(node.displayName), QString::number(ids.size())));
    return true;
}

bool OvraAssemblyTreeMgr::CreateEmptyAssembly(const QString& name, QString* message)
{
    std::vector<std::string> selectedBefore = CollectSelectedNodeIds();
    EnsureDocumentModel();
    if (m_itemsByNodeId.empty())
        PopulateTree();
    std::string parent;
    bool found = false;
    if (m_treeWidget) {
        // The first selected Assembly item becomes the parent; selected Parts are ignored.
        for (QTreeWidgetItem* item : m_treeWidget->selectedItems()) {
            if (ItemKind(item) == static_cast<int>(AssemblyItemKind::Assembly)) {
                parent = item->data(0, NodeIdRole).toString().toStdString();
                found = true;
                break;
            }
        }
    }
    const std::vector<AssemblyTreeNode>& roots = AssemblyTreeMgr::GetInstance().GetRoots();
    // With no selected assembly and a single root that is an assembly, the new node goes inside
    // that root. Otherwise parent stays "", meaning top level.
    if (!found && roots.size() == 1 && roots.front().isAssembly)
        parent = roots.front().id;
    const AssemblyTreeNode node = NewAssemblyNode(name);
    AssemblyTreeSnapshot before = TakeSnapshot(std::move(selectedBefore));
    if (!AssemblyTreeMgr::GetInstance().InsertAssemblyNode(parent, node)) {
        SetMessage(message, tr("Assembly: failed to create an empty assembly."));
        return false;
    }
    if (!RunSnapshotCommand(std::move(before), TakeSnapshot({node.id})))
        return false;
    const QString shown = QString::fromStdString(node.displayName);
    SetMessage(message, parent.empty() ? tr("Assembly: created top-level assembly \"%1\".").arg(shown)
                                       : tr("Assembly: created subassembly \"%1\".").arg(shown));
    return true;
}

bool OvraAssemblyTreeMgr::MoveSelectionToAssembly(const QString& targetId, QString* message)
{
    std::vector<std::string> selectedBefore = CollectSelectedNodeIds();
    EnsureDocumentModel();
    const QString target = targetId.trimmed();
    if (target.isEmpty()) {
        SetMessage(message, tr("Assembly: target subassembly is empty."));
        return false;
    }
    std::vector<QTreeWidgetItem*> items;
    // Same precedence as CreateAssemblyFromSelection: viewer first, tree second.
    if (!OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty()) {
        items = ItemsOfViewerSelection(true);
    } else {
        if (m_itemsByNodeId.empty())
            PopulateTree();
        items = SelectedNodeItems(m_treeWidget);
    }
    if (items.empty()) {
        SetMessage(message, tr("Assembly: select at least one part or assembly node to move."));
        return false;
    }
    std::vector<std::string> ids;
    std::set<std::string> seen;
    QString parent;
    for (QTreeWidgetItem* item : items) {
        const QString id = item->data(0, NodeIdRole).toString().trimmed();
        if (id.isEmpty())
            continue;
        // `first` is read before the id is added, so the first item with a non-blank id fixes the
        // parent. Items without an id are skipped entirely.
        const bool first = ids.empty();
        AddUniqueId(id, ids, seen);
        const QString parentId = ParentNodeId(item);
        if (first) {
            parent = parentId;
        } else if (parentId != parent) {
            SetMessage(message, tr("Assembly: selected nodes must share the same parent before moving."));
            return false;
        }
    }
    if (ids.empty()) {
        SetMessage(message, tr("Assembly: no movable nodes were found in the selection."));
        return false;
    }
    // Moving into the current parent would change nothing, so it is refused before a snapshot is
    // taken.
    if (target == parent) {
        SetMessage(message, tr("Assembly: target subassembly is already the parent of the selected nodes."));
        return false;
    }
    AssemblyTreeSnapshot before = TakeSnapshot(std::move(selectedBefore));
    if (!AssemblyTreeMgr::GetInstance().MoveNodesToAssembly(parent.toStdString(), ids, target.toStdString())) {
        SetMessage(message, tr("Assembly: failed to move the selected nodes into the target subassembly."));
        return false;
    }
    // After the move the target assembly is selected, not the moved nodes.
    if (!RunSnapshotCommand(std::move(before), TakeSnapshot({target.toStdString()})))
        return false;
    SetMessage(message, tr("Assembly: moved %1 selected nodes into \"%2\".").arg(QString::number(ids.size()), target));
    return true;
}

bool OvraAssemblyTreeMgr::RenameNode(const QString& nodeId, const QString& name, QString* message)
{
    const std::string id = nodeId.trimmed().toStdString();
    const QString trimmed = name.trimmed();
    // The edit works on a copy of the roots; `node` points into that copy, which is written back
    // with SetRoots. An unknown id or a blank name is refused before anything changes.
    std::vector<AssemblyTreeNode> roots = AssemblyTreeMgr::GetInstance().GetRoots();
    AssemblyTreeNode* node = id.empty() ? nullptr : FindNode(roots, id);
    if (!node || trimmed.isEmpty()) {
        SetMessage(message, tr("Assembly: the node to rename was not found."));
        return false;
    }
    // Taken before SetRoots, so this snapshot still holds the old name.
    AssemblyTreeSnapshot before = TakeSnapshot(CollectSelectedNodeIds());
    node->displayName = trimmed.toStdString();
    AssemblyTreeMgr::GetInstance().SetRoots(roots);
    if (!RunSnapshotCommand(std::move(before), TakeSnapshot({id})))
        return false;
    SetMessage(message, tr("Assembly: renamed node to \"%1\".").arg(trimmed));
    return true;
}

void OvraAssemblyTreeMgr::ResetFromCurrentDocument()
{
    // The structure is rebuilt from the document with no undo step. The selection slot then runs
    // again so the panel and the viewer agree.
    AssemblyTreeMgr::GetInstance().Clear();
    EnsureDocumentModel();
    PopulateTree();
    if (m_treeWidget)
        m_Slot_onSelectionChanged();
}

bool OvraAssemblyTreeMgr::ApplySnapshot(const AssemblyTreeSnapshot& snapshot)
{
    // Both parts of the structure are replaced wholesale, the panel is rebuilt, and the viewer
    // selection is emptied before the saved ids are reselected.
    AssemblyTreeMgr::GetInstance().SetDefinitions(snapshot.definitions);
    AssemblyTreeMgr::GetInstance().SetRoots(snapshot.roots);
    PopulateTree();
    OvraSelectionMgr::GetInstance()->ClearSelList();
    if (m_treeWidget) {
        // Signals are blocked so that each setSelected does not fire the selection slot;
        // blockSignals returns the old state, which is restored afterwards.
        const bool wasBlocked = m_treeWidget->blockSignals(true);
        m_treeWidget->clearSelection();
        for (const std::string& id : snapshot.selectedIds) {
            const auto found = m_itemsByNodeId.find(QString::fromStdString(id));
            // Ids no longer in the rebuilt tree are skipped silently.
            if (found == m_itemsByNodeId.end())
                continue;
            found->second->setSelected(true);
            // Expanding keeps each reselected node visible in the panel.
            ExpandSubtree(found->second);
        }
        m_treeWidget->blockSignals(wasBlocked);
    }
    // The slot runs once for the final selection, and the main GUI manager is told afterwards.
    m_Slot_onSelectionChanged();
    SarnTopGUIManager::GetInstance()->m_Slot_SelectionChanged();
    return true;
}

// ---- slots --------------------------------------------------------------------------------------

void OvraAssemblyTreeMgr::AskNameAndRun(const QString& title,
                                        bool (OvraAssemblyTreeMgr::*operation)(const QString&, QString*))
{
    if (!m_treeWidget)
        return;
    bool accepted = false;
    // Called through a member pointer, so both create slots share one prompt. "Assembly" is
    // offered as the default text.
    const QString name = QInputDialog::getText(m_treeWidget, title, tr("Assembly name:"), QLineEdit::Normal,
                                               tr("Assembly"), &accepted);
    // Cancel does nothing and prints nothing.
    if (!accepted)
        return;
    QString message;
    Print((this->*operation)(name, &message), message);
}

void OvraAssemblyTreeMgr::m_Slot_CreateAssemblyFromSelection()
{
    AskNameAndRun(tr("Create Assembly From Selection"), &OvraAssemblyTreeMgr::CreateAssemblyFromSelection);
}

void OvraAssemblyTreeMgr::m_Slot_CreateEmptyAssembly()
{
    AskNameAndRun(tr("Create Empty Assembly"), &OvraAssemblyTreeMgr::CreateEmptyAssembly);
}

void OvraAssemblyTreeMgr::m_Slot_MoveToSubassembly()
{
    if (!m_treeWidget)
        return;
    // Here the tree selection comes first, and the viewer selection is read without a rebuild only
    // when the tree has none; MoveSelectionToAssembly uses the opposite order.
    std::vector<QTreeWidgetItem*> items = SelectedNodeItems(m_treeWidget);
    if (items.empty())
        items = ItemsOfViewerSelection(false);
    if (items.empty()) {
        Print(false, tr("Assembly: select at least one node to move."));
        return;
    }
    // The selected nodes are excluded so they are not offered as their own target.
    std::set<QString> excluded;
    for (QTreeWidgetItem* item : items) {
        const QString id = item->data(0, NodeIdRole).toString().trimmed();
        if (!id.isEmpty())
            excluded.insert(id);
    }
    std::vector<std::pair<QString, QString>> targets;
    for (int i = 0; i < m_treeWidget->topLevelItemCount(); ++i)
        CollectTargetAssemblies(m_treeWidget->topLevelItem(i), QString(), excluded, targets);
    if (targets.empty()) {
        Print(false, tr("Assembly: no target subassembly is available."));
        return;
    }
    QStringList labels;
    for (const auto& target : targets)
        labels << target.first;
    bool accepted = false;
    const QString chosen = QInputDialog::getItem(m_treeWidget, tr("Move To Subassembly"), tr("Target subassembly:"),
                                                 labels, 0, false, &accepted);
    if (!accepted || chosen.trimmed().isEmpty())
        return;
    QString targetId;
    // Labels are path texts and can repeat. Without a break the last matching entry wins: two
    // "Root / Sub" entries give the second one's id.
    for (const auto& target : targets) {
        if (target.first == chosen)
            targetId = target.second;
    }
    QString message;
    Print(MoveSelectionToAssembly(targetId, &message), message);
}

void OvraAssemblyTreeMgr::m_Slot_RenameGroupNode()
{
    // Only the first selected item is renamed.
    if (!m_treeWidget || m_treeWidget->selectedItems().isEmpty())
        return;
    QTreeWidgetItem* item = m_treeWidget->selectedItems().first();
    const QString old = item->text(0);
    bool accepted = false;
    const QString answer = QInputDialog::getText(m_treeWidget, tr("Rename Group Node"), tr("New display name:"),
                                                 QLineEdit::Normal, old, &accepted);
    // The comparison with the old text is untrimmed, so "Sub " against "Sub" proceeds, and
    // RenameNode stores the trimmed name.
    if (!accepted || answer.trimmed().isEmpty() || answer == old)
        return;
    const QString nodeId = item->data(0, NodeIdRole).toString();
    QString message;
    if (!nodeId.isEmpty()) {
        // The node itself is renamed, so the name survives rebuilds and undoes like any edit.
        if (!RenameNode(nodeId, answer, &message))
            Print(false, message);
        return;
    }
    // An item with no node id only has its widget text changed; nothing is recorded in the
    // structure or the command history.
    item->setText(0, answer.trimmed());
}
