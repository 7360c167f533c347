#pragma once
// The "Assembly" tab of the CAD editor: the assembly structure of AssemblyTreeMgr as a
// four-column tree ("Name", "Type", "Status", "Details"), with a document view generated
// from the visible named shapes while no other structure exists, and below it the folder of
// assembly constraints with their current status. The tree widget belongs to the tab.

#include "ovra_gui_platform_export.h"

#include "AssemblyMvpStore.h"
#include "AssemblyTreeMgr.h"

#include <QObject>
#include <QString>

#include <TopoDS_Shape.hxx>

#include <map>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

enum class AssemblyItemKind : int
{
    Assembly = 0,
    Part = 1,
    ConstraintFolder = 2,
    Constraint = 3
};

enum AssemblyItemRole
{
    ShapeNameRole = Qt::UserRole,
    NodeIdRole = Qt::UserRole + 1,
    DefinitionIdRole = Qt::UserRole + 2,
    ItemKindRole = Qt::UserRole + 3,
    ConstraintIdRole = Qt::UserRole + 4,
    ConstraintShapeARole = Qt::UserRole + 5,
    ConstraintShapeBRole = Qt::UserRole + 6
};

// Column texts and roles of an assembly or part item.
OVRA_GUI_PLATFORM_EXPORT void FillNodeItem(QTreeWidgetItem* item, const AssemblyTreeNode& node);
OVRA_GUI_PLATFORM_EXPORT QString NodeStatusText(const AssemblyTreeNode& node);
// The kind stored in the item; a null item counts as a part.
OVRA_GUI_PLATFORM_EXPORT int ItemKind(const QTreeWidgetItem* item);
// The document shape an assembly or part item stands for; null when none is found.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape ResolveItemShape(const QTreeWidgetItem* item);
OVRA_GUI_PLATFORM_EXPORT void ExpandSubtree(QTreeWidgetItem* item);

// The constraint folder's texts. The warning flag is set for missing shapes and unmet
// constraints.
OVRA_GUI_PLATFORM_EXPORT QString ConstraintStatusText(const AssemblyMvpConstraint& constraint, bool* warning);
OVRA_GUI_PLATFORM_EXPORT QString ConstraintDetailsText(const AssemblyMvpConstraint& constraint);
OVRA_GUI_PLATFORM_EXPORT QString ConstraintToolTipText(const AssemblyMvpConstraint& constraint);
OVRA_GUI_PLATFORM_EXPORT bool ShapeCenterByName(const std::string& name, double center[3]);
OVRA_GUI_PLATFORM_EXPORT void FillConstraintFolderItem(QTreeWidgetItem* folder, int shown, int warnings, int total,
                                                       bool filtered);
OVRA_GUI_PLATFORM_EXPORT void FillConstraintItem(QTreeWidgetItem* item, const AssemblyMvpConstraint& constraint);

// A whole copy of the assembly structure, with the node ids to select once it is installed.
struct OVRA_GUI_PLATFORM_EXPORT AssemblyTreeSnapshot
{
    std::vector<AssemblyTreeNode> roots;
    AssemblyTreeMgr::Definitions definitions;
    std::vector<std::string> selectedIds;
};

class OVRA_GUI_PLATFORM_EXPORT OvraAssemblyTreeMgr : public QObject
{
    Q_OBJECT

public:
    explicit OvraAssemblyTreeMgr(QObject* parent = nullptr);
    ~OvraAssemblyTreeMgr() override;

    void SetTreeWidget(QTreeWidget* tree);
    QTreeWidget* GetTreeWidget() const { return m_treeWidget; }
    QString GetSelectionSummary() const { return m_selectionSummary; }

    // Generates the document view while the structure is empty or generated only.
    void EnsureDocumentModel();
    // Rebuilds every item from AssemblyTreeMgr and the constraint store.
    void PopulateTree();
    void AddNodeItem(QTreeWidgetItem* parent, const AssemblyTreeNode& node);

    // ---- structure edits (one undoable command each) ----------------------------------------
    // Groups the selected sibling nodes under a new assembly where the first of them stood.
    bool CreateAssemblyFromSelection(const QString& name, QString* message);
    // A new empty assembly under the selected (or the single) assembly, else at the top level.
    bool CreateEmptyAssembly(const QString& name, QString* message);
    // Moves the selected sibling nodes to the end of the target assembly's children.
    bool MoveSelectionToAssembly(const QString& targetId, QString* message);
    // Renames a node of the structure (one undoable command); false when no node has the id.
    bool RenameNode(const QString& nodeId, const QString& name, QString* message);
    // Discards the structure and generates the document view again (not undoable).
    void ResetFromCurrentDocument();
    bool ApplySnapshot(const AssemblyTreeSnapshot& snapshot);
    std::vector<std::string> CollectSelectedNodeIds() const;

    // Selects the rows of the shared selection's shapes, signals blocked.
    void SyncSelectionFromViewer();

    bool IsShowingOnlyUnsatisfied() const { return m_showOnlyUnsatisfied; }
    bool HasVisibilitySnapshot() const { return m_hasVisibilitySnapshot; }
    const std::map<QString, QTreeWidgetItem*>& ItemsByShapeName() const { return m_itemsByShapeName; }
    const std::map<QString, QTreeWidgetItem*>& ItemsByNodeId() const { return m_itemsByNodeId; }
    const std::map<QString, QTreeWidgetItem*>& ItemsByConstraintId() const { return m_itemsByConstraintId; }

Q_SIGNALS:
    void m_assemblyTree_signal_SelectionChanged();

public Q_SLOTS:
    void m_Slot_RefreshAssemblyTree();
    void m_Slot_CreateAssemblyFromSelection();
    void m_Slot_CreateEmptyAssembly();
    void m_Slot_MoveToSubassembly();
    void m_Slot_onSelectionChanged();
    void m_Slot_showContextMenu();
    void m_Slot_ZoomToSelection();
    void m_Slot_IsolateSelection();
    void m_Slot_SolveConstraints();
    void m_Slot_OpenConstraintWindow();
    void m_Slot_ToggleUnsatisfiedConstraintFilter();
    void m_Slot_ExpandAllDescendants();
    void m_Slot_CollapseOthers();
    void m_Slot_onItemDoubleClicked(QTreeWidgetItem* item, int column);
    void m_Slot_SelectOnlyLeafParts();
    void m_Slot_RenameGroupNode();
    void m_Slot_ExportSelectedBranch();
    void m_Slot_RestoreVisibilitySnapshot();

private:
    void AddConstraintFolder(int topLevelNodeItems);
    void Register(QTreeWidgetItem* item);
    AssemblyTreeSnapshot TakeSnapshot(std::vector<std::string> selectedIds) const;
    // Hands the change to the command manager as one undoable step; true when it was kept.
    bool RunSnapshotCommand(AssemblyTreeSnapshot before, AssemblyTreeSnapshot after);
    // The node items the viewer selection stands for (each once), the tree rebuilt first.
    std::vector<QTreeWidgetItem*> ItemsOfViewerSelection(bool rebuild);
    // The parent's node id of an item; empty for a top-level item.
    static QString ParentNodeId(const QTreeWidgetItem* item);
    AssemblyTreeNode NewAssemblyNode(const QString& name) const;
    // Asks for the new assembly's name, runs the operation with it and prints its message.
    void AskNameAndRun(const QString& title, bool (OvraAssemblyTreeMgr::*operation)(const QString&, QString*));

    QTreeWidget* m_treeWidget = nullptr;
    std::map<QString, QTreeWidgetItem*> m_itemsByShapeName;
    std::map<QString, QTreeWidgetItem*> m_itemsByNodeId;
    std::map<QString, QTreeWidgetItem*> m_itemsByConstraintId;
    QString m_selectionSummary;
    std::map<std::string, bool> m_visibilitySnapshot;
    bool m_hasVisibilitySnapshot = false;
    bool m_showOnlyUnsatisfied = false;
};
