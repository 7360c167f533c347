// The geometry, group and feature trees over a document made by the tests.
#include "CommandTestSupport.h"

#include "BoxShapeParaCreator.h"
#include "FeatureHistoryManager.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraGeometryGroupTreeMgr.h"
#include "OvraGeometryTreeMgr.h"
#include "OvraGroupDataMgr.h"
#include "OvraSelectionMgr.h"
#include "OvraUIActionMgr.h"
#include "ShapeLabelMgr.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>

#include <gtest/gtest.h>

namespace test_shape_trees_cpp {

namespace {

// Named stores any given shape through ShapeLabelMgr; Box makes a unit box with
// BoxShapeParaCreator. Each wraps creation and naming in one document command and returns the
// label.
class ShapeTrees : public ::testing::Test
{
protected:
    void SetUp() override { m_doc = command_test::StartWithDocument(); }

    TDF_Label Named(const TopoDS_Shape& shape, const char* name)
    {
        m_doc->NewCommand();
        const TDF_Label label = ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, shape);
        const TopoDS_Shape stored = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        ShapeLabelMgr::GetInstance()->SetShapeName(&stored, name);
        m_doc->CommitCommand();
        return label;
    }
    TDF_Label Box(const char* name, double x = 0)
    {
        m_doc->NewCommand();
        BoxShapeParaCreator creator;
        // The box corner is at (x, 0, 0) with the Z axis as its direction and all sides 1, so
        // boxes made with different x do not overlap.
        const TDF_Label label = creator.CreateBox(gp_Pnt(x, 0, 0), gp_Dir(0, 0, 1), 1, 1, 1);
        const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        ShapeLabelMgr::GetInstance()->SetShapeName(&shape, name);
        m_doc->CommitCommand();
        return label;
    }
    // Reads back the stored shape for a label; tests compare it with IsSame against what the trees
    // report.
    TopoDS_Shape Shape(const TDF_Label& label) { return ShapeLabelMgr::GetInstance()->GetShapeByLabel(label); }

    // Column 0 texts of a row's children, in display order.
    static QStringList Children(QTreeWidgetItem* row)
    {
        QStringList texts;
        for (int i = 0; i < row->childCount(); ++i)
            texts << row->child(i)->text(0);
        return texts;
    }
    static QStringList TopTexts(QTreeWidget& tree)
    {
        QStringList texts;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            texts << tree.topLevelItem(i)->text(0);
        return texts;
    }

    Handle(TDocStd_Document) m_doc;
};

// A unit square in the plane at height z, with both parameters running from 0 to 1.
TopoDS_Face SquareFace(double z)
{
    return BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), 0, 1, 0, 1).Face();
}

// Runs the next popup menu, records its entries and closes it.
struct MenuProbe
{
    QStringList texts;
    QList<bool> enabled;
    bool shown = false;
    QString choose;

    // Must be called before the action that opens the menu: the 50 ms single-shot fires inside
    // whatever event loop is running, and if no popup is active then it returns and shown stays
    // false.
    void Arm()
    {
        QTimer::singleShot(50, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            shown = true;
            QAction* pick = nullptr;
            for (QAction* action : menu->actions()) {
                // Separators are recorded as "|" so tests can check where they sit.
                texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
                enabled << action->isEnabled();
                // The entry whose text equals choose is picked; an empty choose picks nothing.
                if (!choose.isEmpty() && action->text() == choose)
                    pick = action;
            }
            if (pick) {
                // As the user would: the entry highlighted, then Return.
                menu->setActiveAction(pick);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(menu, &press);
            } else {
                // With nothing picked the menu is closed, so the call that opened it can return.
                menu->close();
            }
        });
    }
};

} // namespace

TEST_F(ShapeTrees, ClassificationByContentAndByType)
{
    const TopoDS_Shape solid = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    const TopoDS_Face face = SquareFace(0);
    TopoDS_Compound faces;
    BRep_Builder().MakeCompound(faces);
    BRep_Builder().Add(faces, face);
    BRep_Builder().Add(faces, SquareFace(2));
    // The first shell found inside the box.
    const TopoDS_Shape shell = TopExp_Explorer(solid, TopAbs_SHELL).Current();
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge();
    const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(edge).Wire();
    const TopoDS_Vertex vertex = BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Vertex();
    TopoDS_Compound empty;
    BRep_Builder().MakeCompound(empty);
    TopoDS_Compound points;
    BRep_Builder().MakeCompound(points);
    BRep_Builder().Add(points, vertex);
    // Each case pairs a shape with two expected categories: by content and by the group tree's
    // type. A compound of faces is Sheet by content and a compound of a vertex is Vertex, but both
    // file under Solid by type; an empty compound is Solid both ways.
    const struct
    {
        const char* what;
        TopoDS_Shape shape;
        const char* content;
        const char* type;
    } cases[] = {
        {"solid", solid, "Solid", "Solid"},
        {"compound of faces", faces, "Sheet", "Solid"},
        {"shell", shell, "Sheet", "Sheet"},
        {"face", face, "Sheet", "Sheet"},
        {"wire", wire, "Line", "Line"},
        {"edge", edge, "Line", "Line"},
        {"vertex", vertex, "Vertex", "Vertex"},
        {"compound of a vertex", points, "Vertex", "Solid"},
        {"empty compound", empty, "Solid", "Solid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // ClassifyShapeByContent is static, so no tree or document is needed for this check.
        EXPECT_EQ(OvraGeometryTreeMgr::ClassifyShapeByContent(c.shape).toStdString(), c.content);
        // The group tree files by type.
        OvraGroupDataMgr::GetInstance();
    }
    OvraGeometryGroupTreeMgr groups;
    QTreeWidget tree;
    groups.SetTreeWidget(&tree);
    // Each shape is stored under its case label, so the filed map can be looked up by that label.
    for (const auto& c : cases)
        Named(c.shape, c.what);
    // CollectShapes fills GetShapesByCategory, a map from category to the entries filed there.
    groups.CollectShapes();
    std::map<std::string, std::string> filed;
    for (const auto& category : groups.GetShapesByCategory())
        for (const ShapeTreeEntry& entry : category.second)
            filed[entry.name.toStdString()] = category.first.toStdString();
    for (const auto& c : cases)
        EXPECT_EQ(filed[c.what], c.type) << c.what;
}

TEST_F(ShapeTrees, EmptyDocumentAndVerticesGiveThreeEmptyExpandedRows)
{
    OvraGeometryTreeMgr manager;
    QTreeWidget tree;
    manager.SetTreeWidget(&tree);
    EXPECT_EQ(tree.headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(tree.selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(tree.contextMenuPolicy(), Qt::CustomContextMenu);
    // With stretchLastSection off and no eliding, names show in full.
    EXPECT_FALSE(tree.header()->stretchLastSection());
    EXPECT_EQ(tree.textElideMode(), Qt::ElideNone);
    manager.m_Slot_RefreshGeometryTree();
    // The three category rows exist even in an empty document.
    EXPECT_EQ(TopTexts(tree), (QStringList{QStringLiteral("Solid"), QStringLiteral("Sheet"), QStringLiteral("Line")}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tree.topLevelItem(i)->childCount(), 0);
        EXPECT_TRUE(tree.topLevelItem(i)->isExpanded());
    }
    Named(BRepBuilderAPI_MakeVertex(gp_Pnt(1, 2, 3)).Vertex(), "P1");
    manager.m_Slot_RefreshGeometryTree();
    // A vertex gets no row under any of the three category rows.
    EXPECT_EQ(tree.topLevelItem(0)->childCount() + tree.topLevelItem(1)->childCount() + tree.topLevelItem(2)->childCount(), 0);
    // The manager still files the vertex under "Vertex" in its map; only Solid, Sheet and Line get
    // rows.
    ASSERT_EQ(manager.GetShapesByCategory().count(QStringLiteral("Vertex")), 1u);
    EXPECT_EQ(manager.GetShapesByCategory().at(QStringLiteral("Vertex")).front().name, QStringLiteral("P1"));
    // The name index stays empty because no shape rows were made.
    EXPECT_TRUE(manager.GetItemsByName().empty());
}

TEST_F(ShapeTrees, RowsColoursAndHiddenFeatureInputs)
{
    const TDF_Label a = Box("A");
    const TDF_Label b = Box("B", 2);
    const TDF_Label c = Box("C", 4);
    Named(SquareFace(0), "Skin");
    Named(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Edge(), "Rod");
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(Shape(b), false);
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(Shape(c), false);
    ShapeLabelMgr::GetInstance()->SetShapeMaterial(Shape(a), "Steel");
    // B is hidden and feeds a feature; C is hidden only; A feeds a feature but is visible.
    FeatureHistoryManager::GetInstance().AddFeature("Fuse", "F", Box("R", 8), {a, b});

    OvraGeometryTreeMgr geometry;
    QTreeWidget tree;
    geometry.SetTreeWidget(&tree);
    geometry.m_Slot_RefreshGeometryTree();
    // B is missing because it is both hidden and a feature input; C is hidden but not an input,
    // and A is an input but visible, so both stay.
    EXPECT_EQ(Children(tree.topLevelItem(0)), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("R")}));
    EXPECT_EQ(Children(tree.topLevelItem(1)), QStringList{QStringLiteral("Skin")});
    EXPECT_EQ(Children(tree.topLevelItem(2)), QStringList{QStringLiteral("Rod")});
    // A visible row is black; a hidden row such as C is gray (128, 128, 128) with a solid brush.
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->foreground(0).color(), QColor(0, 0, 0));
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->foreground(0).color(), QColor(128, 128, 128));
    EXPECT_EQ(tree.topLevelItem(0)->child(1)->foreground(0).style(), Qt::SolidPattern);

    // The group tree's classification layout filters nothing, shows materials and paints white.
    OvraGeometryGroupTreeMgr groups;
    QTreeWidget groupTree;
    groups.SetTreeWidget(&groupTree);
    EXPECT_EQ(groupTree.headerItem()->text(1), QStringLiteral("Group Name"));
    EXPECT_EQ(groupTree.windowTitle(), QStringLiteral("Geometry Group"));
    // invokeMethod finds the refresh by name through the meta-object system and returns false if
    // no such slot exists.
    ASSERT_TRUE(QMetaObject::invokeMethod(&groups, "m_Slot_RefreshGeometryTree"));
    QTreeWidgetItem* solids = groupTree.topLevelItem(0);
    // The group tree lists B as well, so it hides neither hidden shapes nor feature inputs.
    EXPECT_EQ(Children(solids), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                             QStringLiteral("R")}));
    // Column 1 shows the material set on A.
    EXPECT_EQ(solids->child(0)->text(1), QStringLiteral("Steel"));
    // Visible rows are white in the group tree, while hidden B is still gray.
    EXPECT_EQ(solids->child(0)->foreground(0).color(), QColor(255, 255, 255));
    EXPECT_EQ(solids->child(1)->foreground(0).color(), QColor(128, 128, 128));

    // Shown again, B gets its row back in black.
    ShapeLabelMgr::GetInstance()->SetShapeVisibilty(Shape(b), true);
    geometry.m_Slot_RefreshGeometryTree();
    // Once B is shown it is no longer filtered out, giving four rows: A, B, C and R.
    EXPECT_EQ(Children(tree.topLevelItem(0)).size(), 4);
}

TEST_F(ShapeTrees, SelectionLoopSignalsOncePerUserSelection)
{
    const TDF_Label a = Box("A");
    Box("B", 2);
    // Two boxes named A, made first and third.
    Box("A", 4);
    OvraGeometryTreeMgr geometry;
    QTreeWidget tree;
    geometry.SetTreeWidget(&tree);
    geometry.m_Slot_RefreshGeometryTree();
    QSignalSpy spy(&geometry, &OvraGeometryTreeMgr::m_geometryTree_signal_SelectionChanged);
    QTreeWidgetItem* solids = tree.topLevelItem(0);
    ASSERT_EQ(Children(solids), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A")}));

    // Either row named A selects the first A of the document.
    solids->child(2)->setSelected(true);
    EXPECT_EQ(spy.count(), 1);
    std::vector<TopoDS_Shape>& store = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    ASSERT_EQ(store.size(), 1u);
    // The store holds the first A's shape: the lookup by name resolves to the earliest label with
    // that name.
    EXPECT_TRUE(store[0].IsSame(Shape(a)));

    // A refresh neither signals nor touches the store; nothing is selected afterwards.
    geometry.m_Slot_RefreshGeometryTree();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(store.size(), 1u);
    // The refresh rebuilds the rows, so no row stays selected, while the store keeps its shape.
    EXPECT_TRUE(tree.selectedItems().isEmpty());

    // Back from the store: only the row created last for the name, and no signal.
    geometry.SyncSelectionFromViewer();
    EXPECT_EQ(spy.count(), 1);
    ASSERT_EQ(tree.selectedItems().size(), 1);
    EXPECT_EQ(tree.selectedItems()[0], tree.topLevelItem(0)->child(2));

    // The category row alone: store emptied, the signal still goes.
    tree.clearSelection();
    // Clearing the selection counts as a user change and emits.
    EXPECT_EQ(spy.count(), 2);
    tree.topLevelItem(0)->setSelected(true);
    EXPECT_EQ(spy.count(), 3);
    // A category row maps to no shape, so the store is emptied, but the signal still goes.
    EXPECT_TRUE(store.empty());
}

TEST_F(ShapeTrees, ContextMenuNeedsASelectedRowAndZoomsWithoutAViewer)
{
    Box("A");
    OvraGeometryTreeMgr geometry;
    QTreeWidget tree;
    geometry.SetTreeWidget(&tree);
    geometry.m_Slot_RefreshGeometryTree();
    MenuProbe none;
    none.Arm();
    // With no row selected no menu opens and the probe's timer finds no popup.
    Q_EMIT tree.customContextMenuRequested(QPoint(1, 1));
    // Let the probe's timer run out before the next menu.
    QTest::qWait(150);
    EXPECT_FALSE(none.shown);

    // Only a category row: the entries that need a selected shape are off.
    tree.topLevelItem(0)->setSelected(true);
    MenuProbe probe;
    probe.Arm();
    Q_EMIT tree.customContextMenuRequested(QPoint(1, 1));
    ASSERT_TRUE(probe.shown);
    // Index 0 to 2 are the shape entries, 3 shows all, 4 is a separator, 5 is "Zoom To", 6 a
    // separator and 7 makes a group.
    ASSERT_EQ(probe.texts.size(), 8);
    EXPECT_EQ(probe.texts[4], QStringLiteral("|"));
    EXPECT_EQ(probe.texts[5], QStringLiteral("Zoom To"));
    EXPECT_EQ(probe.texts[6], QStringLiteral("|"));
    // These three are off because a category row is no shape.
    EXPECT_FALSE(probe.enabled[0]);
    EXPECT_FALSE(probe.enabled[1]);
    EXPECT_FALSE(probe.enabled[2]);
    EXPECT_EQ(probe.texts[3], OvraUIActionMgr::GetInstance()->GetShowAllAction()->text());
    EXPECT_EQ(probe.texts[7], OvraUIActionMgr::GetInstance()->GetMakeGroup()->text());

    // A shape selected and no viewer: "Zoom To" says so.
    tree.clearSelection();
    tree.topLevelItem(0)->child(0)->setSelected(true);
    // Captures the (level, text) pairs of messages sent while it is alive.
    command_test::MessageCapture messages;
    MenuProbe zoom;
    zoom.choose = QStringLiteral("Zoom To");
    zoom.Arm();
    Q_EMIT tree.customContextMenuRequested(QPoint(1, 1));
    ASSERT_TRUE(zoom.shown);
    // With a shape row selected the first entry is on.
    EXPECT_TRUE(zoom.enabled[0]);
    ASSERT_EQ(messages.Messages().size(), 1u);
    // The warning comes at level 2.
    EXPECT_EQ(messages.Messages()[0], std::make_pair(2, QStringLiteral("No Geometry Viewer!")));
}

TEST_F(ShapeTrees, GroupTreeShowsGroupsAndTheirMembers)
{
    const TDF_Label a = Box("A");
    const TDF_Label b = Box("B", 2);
    OvraGeometryGroupTreeMgr groups;
    QTreeWidget tree;
    groups.SetTreeWidget(&tree);
    // With no groups defined the tree has no rows.
    groups.ReloadGroups();
    EXPECT_EQ(tree.topLevelItemCount(), 0);

    // walls lists B before A; the member order is kept in the rows.
    OvraGroupDataMgr::GetInstance()->SetGroupData("walls", {Shape(b), Shape(a)});
    OvraGroupDataMgr::GetInstance()->SetGroupData("empty", {});
    OvraGroupDataMgr::GetInstance()->SetGroupData("beams", {Shape(a)});
    QSignalSpy spy(&groups, &OvraGeometryGroupTreeMgr::m_geometryTree_signal_SelectionChanged);
    // Reloading emits no selection signal.
    groups.ReloadGroups();
    EXPECT_EQ(spy.count(), 0);
    // Groups are shown sorted by name, not in the order they were set.
    EXPECT_EQ(groups.GetShownGroups(), (std::vector<std::string>{"beams", "empty", "walls"}));
    EXPECT_EQ(TopTexts(tree), (QStringList{QStringLiteral("beams"), QStringLiteral("empty"), QStringLiteral("walls")}));
    EXPECT_EQ(tree.topLevelItem(0)->text(1), QStringLiteral("Group"));
    // An empty group still gets a row, with no children.
    EXPECT_EQ(tree.topLevelItem(1)->childCount(), 0);
    EXPECT_EQ(Children(tree.topLevelItem(2)), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    // Member rows leave column 1 empty; only group rows say "Group".
    EXPECT_TRUE(tree.topLevelItem(2)->child(0)->text(1).isEmpty());
    // The row made last for A is indexed.
    EXPECT_EQ(groups.GetItemsByName().at(QStringLiteral("A")), tree.topLevelItem(2)->child(1));

    tree.topLevelItem(2)->setSelected(true);
    // A group row emits but adds nothing to the store.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty());
    tree.topLevelItem(2)->child(0)->setSelected(true);
    EXPECT_EQ(spy.count(), 2);
    ASSERT_EQ(OvraSelectionMgr::GetInstance()->GetshapeListNoptr().size(), 1u);
    // Selecting the member row puts B, that row's shape, into the store.
    EXPECT_TRUE(OvraSelectionMgr::GetInstance()->GetshapeListNoptr()[0].IsSame(Shape(b)));
}

TEST_F(ShapeTrees, FeatureTreeRowsRolesSignalsAndMenu)
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    OvraFeatureTreeMgr features;
    // Refresh before any tree is set must not fail; after it is set, an empty history gives no
    // rows.
    features.Refresh();
    features.SetTreeWidget(&tree);
    features.Refresh();
    EXPECT_EQ(tree.topLevelItemCount(), 0);

    const TDF_Label a = Box("A");
    // An empty name is shown as "(Unnamed)" when it appears as an input.
    const TDF_Label unnamed = Box("", 2);
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    const int plain = history.AddFeature("Box", "First box", a, {});
    // The Fuse feature has a null result label and takes A and the unnamed box as inputs.
    const int fuse = history.AddFeature("Fuse", "Fused", TDF_Label(), {a, unnamed});
    const int after = history.AddFeature("Fillet", "Round", Box("Rounded", 4), {});
    ASSERT_TRUE(history.SuppressFeature(fuse));
    features.Refresh();
    // One top-level row per feature, named after its result.
    ASSERT_EQ(tree.topLevelItemCount(), 3);

    QTreeWidgetItem* result = tree.topLevelItem(0);
    EXPECT_EQ(result->text(0), QStringLiteral("A"));
    EXPECT_EQ(result->text(1), QStringLiteral("Result"));
    // A result row carries the feature id in Qt::UserRole.
    EXPECT_EQ(result->data(0, Qt::UserRole).toInt(), plain);
    ASSERT_EQ(result->childCount(), 1);
    EXPECT_EQ(result->child(0)->text(0), QStringLiteral("Box"));
    EXPECT_EQ(result->child(0)->text(1), QStringLiteral("Feature"));
    // A feature with no inputs has no children under its feature row.
    EXPECT_EQ(result->child(0)->childCount(), 0);
    EXPECT_TRUE(result->isExpanded());

    QTreeWidgetItem* fused = tree.topLevelItem(1);
    // A result label without a shape reads as "Default_Name".
    EXPECT_EQ(fused->text(0), QStringLiteral("Default_Name"));
    // A suppressed feature's result and feature rows are gray; its input rows are not.
    EXPECT_EQ(fused->foreground(0).color(), QColor(Qt::gray));
    QTreeWidgetItem* fuseRow = fused->child(0);
    EXPECT_EQ(fuseRow->foreground(0).color(), QColor(Qt::gray));
    ASSERT_EQ(fuseRow->childCount(), 2);
    EXPECT_EQ(fuseRow->child(0)->text(0), QStringLiteral("A"));
    EXPECT_EQ(fuseRow->child(1)->text(0), QStringLiteral("(Unnamed)"));
    EXPECT_EQ(fuseRow->child(0)->text(1), QStringLiteral("Input"));
    // Input rows carry -1 as their id and the input label's TDF_Tool::Entry string in UserRole +
    // 1.
    EXPECT_EQ(fuseRow->child(0)->data(0, Qt::UserRole).toInt(), -1);
    EXPECT_NE(fuseRow->child(0)->foreground(0).color(), QColor(Qt::gray));
    TCollection_AsciiString entry;
    TDF_Tool::Entry(a, entry);
    EXPECT_EQ(fuseRow->child(0)->data(0, Qt::UserRole + 1).toString(), QString::fromLatin1(entry.ToCString()));
    // Suppressed features are still counted as shown.
    EXPECT_EQ(features.GetShownFeatureIds(), (std::set<int>{plain, fuse, after}));

    QSignalSpy activated(&features, &OvraFeatureTreeMgr::signal_FeatureActivated);
    QSignalSpy input(&features, &OvraFeatureTreeMgr::signal_InputShapeActivated);
    Q_EMIT tree.itemDoubleClicked(fused, 0);
    Q_EMIT tree.itemDoubleClicked(fuseRow, 0);
    Q_EMIT tree.itemDoubleClicked(fuseRow->child(0), 0);
    // The result row and the feature row both activate the feature id; the input row emits only
    // the input signal, with the entry string.
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated[0][0].toInt(), fuse);
    EXPECT_EQ(activated[1][0].toInt(), fuse);
    ASSERT_EQ(input.count(), 1);
    EXPECT_EQ(input[0][0].toString(), QString::fromLatin1(entry.ToCString()));

    // The menu on an input row acts on its feature: suppressed, so only "Unsuppress".
    tree.resize(400, 400);
    tree.show();
    // The point lies on the unnamed input row of the suppressed feature.
    const QPoint at = tree.visualItemRect(fuseRow->child(1)).center();
    MenuProbe probe;
    probe.choose = QStringLiteral("Unsuppress");
    probe.Arm();
    Q_EMIT tree.customContextMenuRequested(at);
    ASSERT_TRUE(probe.shown);
    EXPECT_EQ(probe.texts, (QStringList{QStringLiteral("Suppress"), QStringLiteral("Unsuppress")}));
    // Suppress is off because the feature is already suppressed.
    EXPECT_EQ(probe.enabled, (QList<bool>{false, true}));
    // Choosing "Unsuppress" clears the suppression and refreshes the tree, so the result row is no
    // longer gray.
    EXPECT_FALSE(history.IsFeatureDirectlySuppressed(fuse));
    EXPECT_NE(tree.topLevelItem(1)->foreground(0).color(), QColor(Qt::gray));
}

} // namespace test_shape_trees_cpp
