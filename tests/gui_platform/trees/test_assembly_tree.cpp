// The assembly tab's model: the generated document view, node items and roles, item shapes
// and the constraint folder.
#include "CommandTestSupport.h"

#include "AssemblyMvpStore.h"
#include "AssemblyTreeMgr.h"
#include "BoxShapeParaCreator.h"
#include "OvraAssemblyTreeMgr.h"
#include "OvraSelectionMgr.h"
#include "ShapeLabelMgr.h"

#include <QFile>
#include <QSignalSpy>
#include <QTreeWidget>

#include <BRep_Builder.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TopoDS_Compound.hxx>

#include <gtest/gtest.h>

namespace test_assembly_tree_cpp {

namespace {

class AssemblyTree : public ::testing::Test
{
protected:
    // The structure held by AssemblyTreeMgr is process-wide. Clearing it stops roots left by an
    // earlier test from replacing the generated view.
    void SetUp() override
    {
        AssemblyTreeMgr::GetInstance().Clear();
        // Binding the widget sets up its four columns and "Status" header, which the first test
        // checks.
        m_manager.SetTreeWidget(&m_tree);
    }

    // Creation and naming run inside one document command, so the box and its name are committed
    // together. Boxes are 2 units wide, so x offsets of 4 or more keep them apart.
    TDF_Label Cube(const char* name, double x)
    {
        m_doc->NewCommand();
        BoxShapeParaCreator creator;
        const TDF_Label label = creator.CreateBox(gp_Pnt(x, 0, 0), gp_Dir(0, 0, 1), 2, 2, 2);
        const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name);
        m_doc->CommitCommand();
        return label;
    }
    // The label's tag path, which the generated view puts after its "doc_occ::" and "doc_def::"
    // prefixes.
    static std::string Entry(const TDF_Label& label)
    {
        TCollection_AsciiString entry;
        TDF_Tool::Entry(label, entry);
        return entry.ToCString();
    }
    void Load(const char* constraintsJson)
    {
        QFile file(QStringLiteral("fixture.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // No version member is written; the store still accepts the file.
        file.write(QByteArray("{\"constraints\":") + constraintsJson + "}");
        // Closing flushes the bytes before the store opens the same file.
        file.close();
        ASSERT_TRUE(GetAssemblyMvpStore().LoadFromFile(QStringLiteral("fixture.json"), nullptr));
    }
    static QStringList Row(QTreeWidgetItem* item)
    {
        // The four columns in order: name, kind, status and detail.
        return {item->text(0), item->text(1), item->text(2), item->text(3)};
    }

    // First: the application must exist before the tree widget.
    Handle(TDocStd_Document) m_doc = command_test::StartWithDocument();
    QTreeWidget m_tree;
    // Declared after m_tree, so it is built after and destroyed before the widget it is bound to
    // in SetUp.
    OvraAssemblyTreeMgr m_manager;
};

} // namespace

TEST_F(AssemblyTree, GeneratedViewFollowsTheVisibleNamedShapes)
{
    EXPECT_EQ(m_tree.columnCount(), 4);
    EXPECT_EQ(m_tree.headerItem()->text(2), QStringLiteral("Status"));
    // With no shapes the refresh adds no item at all, not even the document root.
    m_manager.m_Slot_RefreshAssemblyTree();
    EXPECT_EQ(m_tree.topLevelItemCount(), 0);
    EXPECT_TRUE(AssemblyTreeMgr::GetInstance().Empty());

    const TDF_Label zeta = Cube("Zeta", 0);
    const TDF_Label alpha = Cube("Alpha", 4);
    const TDF_Label hidden = Cube("Hidden", 8);
    const TDF_Label unnamed = Cube("u", 12);
    const TopoDS_Shape unnamedShape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(unnamed);
    // Shapes named "Default_Name" are left out of the view, as is the hidden one. That leaves
    // Alpha and Zeta under the root.
    ShapeLabelMgr::GetInstance()->SetShapeName(&unnamedShape, "Default_Name");
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(ShapeLabelMgr::GetInstance()->GetShapeByLabel(hidden), false);
    m_manager.m_Slot_RefreshAssemblyTree();
    ASSERT_EQ(m_tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = m_tree.topLevelItem(0);
    EXPECT_EQ(Row(root), (QStringList{QStringLiteral("Current Document"), QStringLiteral("Assembly"),
                                      QStringLiteral("Generated document view"), QString()}));
    EXPECT_EQ(root->data(0, NodeIdRole).toString(), QStringLiteral("doc_root::current_document"));
    EXPECT_EQ(ItemKind(root), static_cast<int>(AssemblyItemKind::Assembly));
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 2);
    // Children are sorted by name: Alpha comes first although Zeta was created first.
    QTreeWidgetItem* first = root->child(0);
    EXPECT_EQ(Row(first), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Part"), QStringLiteral("Resolved part"),
                                       QStringLiteral("Alpha")}));
    EXPECT_EQ(first->data(0, NodeIdRole).toString().toStdString(), "doc_occ::" + Entry(alpha));
    EXPECT_EQ(first->data(0, DefinitionIdRole).toString().toStdString(), "doc_def::" + Entry(alpha));
    EXPECT_EQ(first->data(0, ShapeNameRole).toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(ItemKind(first), static_cast<int>(AssemblyItemKind::Part));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("Zeta"));
    EXPECT_EQ(m_manager.ItemsByShapeName().at(QStringLiteral("Zeta")), root->child(1));
    EXPECT_EQ(m_manager.ItemsByNodeId().count(QString::fromStdString("doc_occ::" + Entry(zeta))), 1u);
    EXPECT_TRUE(ResolveItemShape(first).IsSame(ShapeLabelMgr::GetInstance()->GetShapeByLabel(alpha)));
    // A null item gives a null shape, and its kind reads as Part.
    EXPECT_TRUE(ResolveItemShape(nullptr).IsNull());
    EXPECT_EQ(ItemKind(nullptr), static_cast<int>(AssemblyItemKind::Part));

    // Shown again, the hidden shape takes its sorted place.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(ShapeLabelMgr::GetInstance()->GetShapeByLabel(hidden), true);
    m_manager.m_Slot_RefreshAssemblyTree();
    ASSERT_EQ(m_tree.topLevelItem(0)->childCount(), 3);
    // Alpha, Hidden, Zeta: the restored shape sorts between the other two.
    EXPECT_EQ(m_tree.topLevelItem(0)->child(1)->text(0), QStringLiteral("Hidden"));
}

TEST_F(AssemblyTree, AStructureOfItsOwnIsNeverReplaced)
{
    Cube("Bolt", 0);
    // A hand-made structure. "part" reaches a shape only through its definition, "lost" names a
    // shape that does not exist, and "bare" has neither, only the display text "Bol".
    AssemblyTreeNode part;
    part.id = "0:1:1:5";
    part.definitionId = "def";
    part.displayName = "Bolt occurrence";
    part.isAssembly = false;
    AssemblyTreeNode lost = part;
    lost.id = "0:1:1:6";
    lost.definitionId.clear();
    lost.displayName = "Gone";
    lost.shapeName = "Gone";
    AssemblyTreeNode bare = part;
    bare.id = "0:1:1:7";
    bare.definitionId.clear();
    bare.displayName = "Bol";
    AssemblyTreeNode top;
    top.id = "manual_asm::1";
    top.displayName = "Frame";
    top.isAssembly = true;
    top.children = {part, lost, bare};
    AssemblyTreeNode second = top;
    second.id = "manual_asm::2";
    second.children.clear();
    AssemblyTreeMgr::GetInstance().SetRoots({top, second});
    // The definition with id "def" carries the shape name "Bolt".
    AssemblyTreeMgr::GetInstance().SetDefinitions({{"def", AssemblyPartDefinition{"def", "Bolt def", "Bolt"}}});
    Cube("Nut", 4);
    // One constraint, so a constraint folder is built beside the structure.
    Load(R"([{"id":"f","type":"fix","shapeA":"Bolt"}])");
    m_manager.m_Slot_RefreshAssemblyTree();
    // Two roots: the folder comes after them at the top level.
    ASSERT_EQ(m_tree.topLevelItemCount(), 3);
    QTreeWidgetItem* frame = m_tree.topLevelItem(0);
    // An assembly's status counts its direct children.
    EXPECT_EQ(frame->text(2), QStringLiteral("3 children"));
    EXPECT_EQ(m_tree.topLevelItem(1)->text(2), QStringLiteral("0 children"));
    EXPECT_EQ(ItemKind(m_tree.topLevelItem(2)), static_cast<int>(AssemblyItemKind::ConstraintFolder));
    ASSERT_EQ(frame->childCount(), 3);
    // The status looks only at the node's own shape name, which "part" lacks, even though the item
    // still resolves through its definition below.
    EXPECT_EQ(frame->child(0)->text(2), QStringLiteral("Unresolved part"));
    // A deleted shape still reads as resolved by name.
    EXPECT_EQ(frame->child(1)->text(2), QStringLiteral("Resolved part"));
    EXPECT_EQ(frame->child(1)->text(3), QStringLiteral("Gone"));
    // Through the definition, then by a prefix of the display text.
    const TopoDS_Shape bolt = ShapeLabelMgr::GetInstance()->GetShapeByName("Bolt");
    EXPECT_TRUE(ResolveItemShape(frame->child(0)).IsSame(bolt));
    EXPECT_TRUE(ResolveItemShape(frame->child(2)).IsSame(bolt));
    EXPECT_TRUE(ResolveItemShape(frame->child(1)).IsNull());
    // The new shape Nut is not added to a structure made by hand.
    EXPECT_EQ(m_manager.ItemsByShapeName().count(QStringLiteral("Nut")), 0u);

    // Expansion reaches below the top level, down to the frame's children.
    ExpandSubtree(frame);
    EXPECT_TRUE(frame->child(0)->isExpanded());
}

TEST_F(AssemblyTree, ConstraintFolderCountsColoursAndFilter)
{
    Cube("A", 0);
    Cube("B", 5);
    TopoDS_Compound empty;
    // An empty compound, so "Void" is a named shape with no geometry.
    BRep_Builder().MakeCompound(empty);
    m_doc->NewCommand();
    ShapeLabelMgr::GetInstance()->AddNewShapeToDoc(m_doc, empty);
    ShapeLabelMgr::GetInstance()->SetShapeName(&empty, "Void");
    m_doc->CommitCommand();
    m_manager.m_Slot_RefreshAssemblyTree();
    // No constraints: no folder (the named empty compound is a part of the view too).
    ASSERT_EQ(m_tree.topLevelItemCount(), 1);
    // A, B and Void; nothing named "Default_Name" or hidden is in the view.
    EXPECT_EQ(m_tree.topLevelItem(0)->childCount(), 3);

    Load(R"([{"id":"z","type":"distance","shapeA":"A","shapeB":"B","value":5},
             {"id":"p","type":"parallel","shapeA":"A","shapeB":"B"},
             {"id":"g","type":"angle","shapeA":"A","shapeB":"B","value":30},
             {"id":"c2","type":"coincident","shapeA":"A","shapeB":"B"},
             {"id":"c1","type":"coincident","shapeA":"A","shapeB":"Void"},
             {"id":"k","type":"concentric","shapeA":"A","shapeB":"B","axisHint":0},
             {"id":"f","type":"fix","shapeA":"A","anchorX":100,"anchorY":2.5,"anchorZ":1e6},
             {"id":"off","type":"coincident","shapeA":"Gone","shapeB":"Gone","enabled":false},
             {"id":"m","type":"coincident","shapeA":"Gone","shapeB":"B"}])");
    m_manager.m_Slot_RefreshAssemblyTree();
    QTreeWidgetItem* root = m_tree.topLevelItem(0);
    ASSERT_EQ(root->childCount(), 4);
    // In the generated view the folder is the last child of the document root, not a top-level
    // item as it is beside a hand-made structure.
    QTreeWidgetItem* folder = root->child(3);
    EXPECT_EQ(Row(folder), (QStringList{QStringLiteral("Constraints"), QStringLiteral("Constraint Folder"),
                                        QStringLiteral("3 warnings"), QStringLiteral("9 total")}));
    EXPECT_TRUE(folder->isExpanded());
    ASSERT_EQ(folder->childCount(), 9);
    QStringList order;
    for (int i = 0; i < folder->childCount(); ++i)
        order << folder->child(i)->text(0);
    // Records are grouped by type (Fix, Coincident, Concentric, Distance, Angle, Parallel) and
    // sorted by id within each group. The input order z, p, g, c2, c1, k, f, off, m becomes f, c1,
    // c2, m, off, k, z, g, p.
    EXPECT_EQ(order, (QStringList{QStringLiteral("f"), QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("m"),
                                  QStringLiteral("off"), QStringLiteral("k"), QStringLiteral("z"), QStringLiteral("g"),
                                  QStringLiteral("p")}));
    const auto item = [&](const char* id) { return m_manager.ItemsByConstraintId().at(QString::fromLatin1(id)); };
    EXPECT_EQ(Row(item("f")), (QStringList{QStringLiteral("f"), QStringLiteral("Fix"), QStringLiteral("Enabled"),
                                           QStringLiteral("A | Anchor (100, 2.5, 1e+06)")}));
    EXPECT_EQ(item("f")->toolTip(0), QStringLiteral("(100, 2.5, 1e+06)"));
    // Void has no geometry, so it counts as a missing shape.
    EXPECT_EQ(item("c1")->text(2), QStringLiteral("Missing Shape B"));
    // The boxes start at x 0 and x 5, so they are not coincident.
    EXPECT_EQ(item("c2")->text(2), QStringLiteral("Unsatisfied"));
    EXPECT_EQ(item("c2")->foreground(2).color(), QColor(180, 80, 0));
    EXPECT_EQ(item("m")->text(2), QStringLiteral("Missing Shape A"));
    EXPECT_EQ(item("off")->text(2), QStringLiteral("Disabled"));
    EXPECT_EQ(item("off")->foreground(2).color(), QColor(120, 120, 120));
    EXPECT_EQ(Row(item("k")), (QStringList{QStringLiteral("k"), QStringLiteral("Concentric"), QStringLiteral("Satisfied"),
                                           QStringLiteral("A -> B | axis=X")}));
    // The box centres (1,1,1) and (6,1,1) lie on one line along X, which matches axisHint 0.
    EXPECT_EQ(item("k")->foreground(2).color(), QColor(0, 120, 0));
    EXPECT_EQ(item("k")->toolTip(0), QStringLiteral("Axis X"));
    EXPECT_EQ(Row(item("z")), (QStringList{QStringLiteral("z"), QStringLiteral("Distance"), QStringLiteral("Satisfied"),
                                           QStringLiteral("A -> B | d=5")}));
    EXPECT_EQ(item("z")->toolTip(3), QStringLiteral("Distance 5"));
    // Angle and Parallel without faces are not judged.
    EXPECT_EQ(Row(item("g")), (QStringList{QStringLiteral("g"), QStringLiteral("Angle"), QStringLiteral("Not checked"),
                                           QStringLiteral("A -> B")}));
    EXPECT_EQ(item("g")->foreground(2).color(), QColor(120, 120, 120));
    EXPECT_EQ(item("p")->text(1), QStringLiteral("Parallel"));
    EXPECT_EQ(item("p")->toolTip(0), QStringLiteral("A: A  B: B"));
    EXPECT_EQ(item("c2")->data(0, ConstraintShapeBRole).toString(), QStringLiteral("B"));

    // The filter keeps only warning rows, and the folder count switches to "shown / total".
    m_manager.m_Slot_ToggleUnsatisfiedConstraintFilter();
    folder = m_tree.topLevelItem(0)->child(3);
    EXPECT_EQ(folder->text(3), QStringLiteral("3 shown / 9 total"));
    ASSERT_EQ(folder->childCount(), 3);
    EXPECT_EQ(folder->child(0)->text(0), QStringLiteral("c1"));

    // Filter on and nothing to warn about: an empty folder.
    GetAssemblyMvpStore().Clear();
    Load(R"([{"id":"f","type":"fix","shapeA":"A"}])");
    m_manager.m_Slot_RefreshAssemblyTree();
    folder = m_tree.topLevelItem(0)->child(3);
    EXPECT_EQ(Row(folder), (QStringList{QStringLiteral("Constraints"), QStringLiteral("Constraint Folder"),
                                        QStringLiteral("All satisfied"), QStringLiteral("0 shown / 1 total")}));
    // A Fix record raises no warning, so the filtered folder has no children.
    EXPECT_EQ(folder->childCount(), 0);
}

TEST_F(AssemblyTree, SelectionFillsTheStoreAndTheSummary)
{
    Cube("A", 0);
    Cube("B", 5);
    Load(R"([{"id":"c","type":"coincident","shapeA":"A","shapeB":"B"}])");
    m_manager.m_Slot_RefreshAssemblyTree();
    QSignalSpy spy(&m_manager, &OvraAssemblyTreeMgr::m_assemblyTree_signal_SelectionChanged);
    QTreeWidgetItem* root = m_tree.topLevelItem(0);
    // Selecting the document root sends both part shapes to the selection manager.
    root->setSelected(true);
    EXPECT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 2u);
    // Depth 3 counts the root, its children and the constraint under the folder.
    EXPECT_EQ(m_manager.GetSelectionSummary(), QStringLiteral("Assembly: 1 nodes, 2 parts, 0 constraints, depth 3"));
    m_tree.clearSelection();
    EXPECT_TRUE(m_manager.GetSelectionSummary().isEmpty());
    m_manager.ItemsByConstraintId().at(QStringLiteral("c"))->setSelected(true);
    // A selected constraint counts its two shapes as parts and reaches no deeper than itself.
    EXPECT_EQ(m_manager.GetSelectionSummary(), QStringLiteral("Assembly: 1 nodes, 2 parts, 1 constraints, depth 1"));
    // One signal each for the root selection, the clear and the constraint selection.
    EXPECT_EQ(spy.count(), 3);
    // A rebuild runs no selection slot.
    m_manager.m_Slot_RefreshAssemblyTree();
    EXPECT_EQ(spy.count(), 3);
}

} // namespace test_assembly_tree_cpp
