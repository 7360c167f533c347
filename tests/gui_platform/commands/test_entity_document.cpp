// The entity document, the shape display of a command's result, and the document helpers
// of the windowless main window manager.

#include "CommandTestSupport.h"

#include "CoreDocument.h"
#include "FeatureHistoryManager.h"
#include "OCCDocument.h"
#include "OvraGuiTestApplication.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraShapeEntity.h"
#include "ParametricFeatureManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <TDataStd_Name.hxx>
#include <gp_Trsf.hxx>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace test_entity_document_cpp {

using namespace command_test;

namespace {

// Every test reaches the same manager, so each test that hands it a local feature tree sets the
// tree back to nullptr before returning.
SarnTopGUIManager* Gui()
{
    return SarnTopGUIManager::GetInstance();
}

// Shared history; the tests look records up by label or count all of them to see how many a call
// added.
FeatureHistoryManager& History()
{
    return FeatureHistoryManager::GetInstance();
}

// A top-level label holding the shape, with no name and no attributes.
TDF_Label PutInDocument(const TopoDS_Shape& shape)
{
    // The label goes into whatever document the shape document manager holds at call time, so this
    // is called only after StartWithDocument.
    return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(ShapeDocMgr::GetInstance()->GetDoc(), shape);
}

} // namespace

// A null entity is refused with DOC_SHAPE_EMPTY, and each new entity is filed with
// DOC_SUCCESS_RUN. A copy of a filed entity is refused with DOC_SHAPE_EXISTED. Removal is by key,
// and closing empties the entities but keeps the geometry document.
TEST(EntityDocument, AddingEntitiesAndTheirKeys)
{
    StartWithDocument();
    CoreDocument* doc = CoreDocument::GetInstance();
    // Nothing is filed for the null pointer, which is why the count after two real additions is
    // exactly 2.
    EXPECT_EQ(doc->AddShapeToCoreDoc(nullptr), DOC_SHAPE_EMPTY);
    auto* first = new OvraShapeEntity();
    EXPECT_EQ(doc->AddShapeToCoreDoc(first), DOC_SUCCESS_RUN);
    auto* second = new OvraShapeEntity();
    EXPECT_EQ(doc->AddShapeToCoreDoc(second), DOC_SUCCESS_RUN);
    EXPECT_EQ(doc->GetEntities().size(), 2u);
    // A copy leaves the entity counter alone: it would be filed under the same key.
    auto* copy = new OvraShapeEntity(*second);
    EXPECT_EQ(doc->AddShapeToCoreDoc(copy), DOC_SHAPE_EXISTED);
    EXPECT_EQ(doc->GetEntities().size(), 2u);

    // The key of whichever entry the map iterates first; the test does not depend on which one
    // that is.
    const int key = doc->GetEntities().begin()->first;
    doc->RemoveShape(key);
    doc->RemoveShape(key); // absent: nothing
    // Two removals of one key take the count from 2 to 1 only, so the second call changes nothing.
    EXPECT_EQ(doc->GetEntities().size(), 1u);
    // After closing, the entities are gone but the geometry document handle is still non-null.
    doc->CloseDoc();
    EXPECT_TRUE(doc->GetEntities().empty());
    EXPECT_NE(doc->GetGeometryOCCDoc(), nullptr);
}

TEST(EntityDocument, ErrorTexts)
{
    StartWithDocument();
    // Codes 0 down to -6 each have a fixed text; any other code, such as 7, gets the fallback
    // text.
    const struct
    {
        int code;
        const char* text;
    } cases[] = {{0, "Success Run"},         {-1, "Unknown Error"},       {-2, "File Not Exist"},
                 {-3, "File Open Error"},    {-4, "File Save Error"},     {-5, "Shape Empty"},
                 {-6, "Shape Existed in Document"}, {7, "Error is not defined, not Unknown error"}};
    // The code is streamed on failure so a bad row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(CoreDocument::GetInstance()->GetErrorMessage(c.code), c.text) << c.code;
}

// On first use the test expects the XmlXCAF storage format and an undo limit of 100.
TEST(EntityDocument, FirstUseCreatesAnXmlDocumentWithUndoLimit100)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    ASSERT_FALSE(doc.IsNull());
    EXPECT_EQ(doc->StorageFormat(), TCollection_ExtendedString("XmlXCAF"));
    EXPECT_EQ(doc->GetUndoLimit(), 100);
}

// A command whose result is the first thing the entity document sees must not lose the
// document it just wrote to.
TEST(EntityDocument, FirstUseKeepsTheActiveDocument)
{
    // No StartWithDocument here, so AddLabelShapeToViewerAndHistory is the first call that reaches
    // the entity document.
    ovra_test::GuiApplication();
    OCCDocument().NewDoc();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    const TDF_Label box = CommitBox(doc, 1.0);
    AddLabelShapeToViewerAndHistory(box, true);
    // The handle must be the very one the box was committed to, not a fresh document.
    EXPECT_EQ(ShapeDocMgr::GetInstance()->GetDoc(), doc);
    EXPECT_EQ(ShapeCount(), 1);
    EXPECT_EQ(CoreDocument::GetInstance()->GetEntities().size(), 1u);
}

// Two entities share the box's label and one holds a sphere. Removing by a moved copy of the box
// must find it despite the new location, and must drop exactly one of the two box entities.
TEST(EntityDocument, RemoveByShapeFindsAMovedShapeAndOnlyTheFirstEntity)
{
    StartWithDocument();
    CoreDocument* doc = CoreDocument::GetInstance();
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 2, 3).Shape();
    TDF_Label label = PutInDocument(box);
    // A second entity on the same label is filed, not refused as a duplicate; the size check of 3
    // below shows it.
    doc->AddShapeToCoreDoc(new OvraShapeEntity(label));
    doc->AddShapeToCoreDoc(new OvraShapeEntity(label));
    TDF_Label sphere = PutInDocument(BRepPrimAPI_MakeSphere(1).Shape());
    doc->AddShapeToCoreDoc(new OvraShapeEntity(sphere));
    ASSERT_EQ(doc->GetEntities().size(), 3u);
    gp_Trsf move;
    move.SetTranslation(gp_Vec(5, 0, 0));
    // The test expects 3 entities to become 2: the translation does not stop the match, and only
    // the first matching entity goes.
    doc->RemoveShapeByTopoDS(box.Moved(move));
    EXPECT_EQ(doc->GetEntities().size(), 2u);
    // A null shape and a box that was never filed both leave the count at 2.
    doc->RemoveShapeByTopoDS(TopoDS_Shape());
    doc->RemoveShapeByTopoDS(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    EXPECT_EQ(doc->GetEntities().size(), 2u);
}

// Each shape is displayed with immediate refresh, then displayed again. The test expects one
// history record per label, with no inputs and the default name. It also expects one new entity
// and a tree that already shows the record.
TEST(EntityDocument, ResultDisplayRecordsAPlainFeatureOnce)
{
    StartWithDocument();
    OvraFeatureTreeMgr tree;
    Gui()->SetFeatureTreeMgr(&tree);
    // The type text each shape is expected to be recorded under.
    const struct
    {
        TopoDS_Shape shape;
        const char* type;
    } cases[] = {{BRepPrimAPI_MakeBox(1, 1, 1).Shape(), "Solid"},
                 {BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0)).Shape(), "Edge"}};
    for (const auto& c : cases) {
        const TDF_Label label = PutInDocument(c.shape);
        // Counted before the call so the check below expects exactly one more entity per case.
        const std::size_t entities = CoreDocument::GetInstance()->GetEntities().size();
        AddLabelShapeToViewerAndHistory(label, true);
        const FeatureHistoryItem* item = History().GetFeatureByLabel(label);
        ASSERT_NE(item, nullptr) << c.type;
        EXPECT_EQ(item->type, c.type);
        EXPECT_EQ(item->name, "Default_Name");
        EXPECT_TRUE(item->inputs.empty());
        EXPECT_EQ(tree.GetShownFeatureIds().count(item->id), 1u) << "refreshed at once";
        EXPECT_EQ(CoreDocument::GetInstance()->GetEntities().size(), entities + 1);
        EXPECT_NE(ShapeMapEntityMgr::GetEntity(c.shape), nullptr);
        const int id = item->id;
        // Showing the same label a second time must keep the record's id and not add a record.
        AddLabelShapeToViewerAndHistory(label, true);
        EXPECT_EQ(History().GetFeatureByLabel(label)->id, id);
        // The row's index plus one (1 for the solid, 2 for the edge), so the history grows by one
        // per label, not per call.
        EXPECT_EQ(History().GetAllFeatures().size(), static_cast<std::size_t>(&c - cases + 1));
    }
    // The tree is a local object, so the singleton must not keep pointing at it after the test.
    Gui()->SetFeatureTreeMgr(nullptr);
}

// The shape document answers "Default_Name" for an empty name too, so that is the record's name.
TEST(EntityDocument, AnEmptyNameIsRecordedAsTheDefaultName)
{
    // An empty name set on the label is stored as the default name, and the box is typed "Solid".
    StartWithDocument();
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    const TDF_Label label = PutInDocument(box);
    TDataStd_Name::Set(label, TCollection_ExtendedString(""));
    Gui()->AddShapeToDoc(label);
    const FeatureHistoryItem* item = History().GetFeatureByLabel(label);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "Default_Name");
    EXPECT_EQ(item->type, "Solid");
}

// With immediate set to false, the record is made at once but the tree waits. Outside a batch it
// waits for the event loop; inside a batch it waits for the batch end.
TEST(EntityDocument, CoalescedAndBatchedResultDisplay)
{
    StartWithDocument();
    OvraFeatureTreeMgr tree;
    Gui()->SetFeatureTreeMgr(&tree);

    // Coalesced: registered at once, the tree follows when the event loop runs.
    const TDF_Label first = PutInDocument(BRepPrimAPI_MakeBox(1, 1, 1).Shape());
    // false asks for a deferred refresh, so the record exists but the tree does not show it yet
    // and a refresh is pending.
    AddLabelShapeToViewerAndHistory(first, false);
    const int firstId = History().GetFeatureByLabel(first)->id;
    EXPECT_EQ(tree.GetShownFeatureIds().count(firstId), 0u);
    EXPECT_TRUE(Gui()->IsGeometryTreeRefreshPending());
    // Runs the queued tree refresh, which shows the record and clears the pending flag.
    QCoreApplication::processEvents();
    EXPECT_EQ(tree.GetShownFeatureIds().count(firstId), 1u);
    EXPECT_FALSE(Gui()->IsGeometryTreeRefreshPending());

    // Batched: nothing queued; the outermost end refreshes at once.
    Gui()->BeginDeferredViewerBatch();
    const TDF_Label second = PutInDocument(BRepPrimAPI_MakeBox(2, 2, 2).Shape());
    AddLabelShapeToViewerAndHistory(second, false);
    // Inside a batch nothing is queued: both pending flags stay false.
    EXPECT_FALSE(Gui()->IsGeometryTreeRefreshPending());
    EXPECT_FALSE(Gui()->IsViewerRefreshPending());
    const int secondId = History().GetFeatureByLabel(second)->id;
    EXPECT_EQ(tree.GetShownFeatureIds().count(secondId), 0u);
    // The outermost end with true refreshes at once, without the event loop.
    Gui()->EndDeferredViewerBatch(true);
    EXPECT_EQ(tree.GetShownFeatureIds().count(secondId), 1u);
    Gui()->SetFeatureTreeMgr(nullptr);
}

// Tracks batch depth and a dirty flag. An unmatched end and a dirty mark outside a batch are
// ignored, and a clean or discarded batch refreshes nothing. Only the outermost end of a dirty
// batch refreshes, and it also clears a viewer refresh queued before the batch.
TEST(MainWindowManager, DeferredBatchNestsAndOnlyTheOutermostDirtyEndRefreshes)
{
    StartWithDocument();
    OvraFeatureTreeMgr tree;
    Gui()->SetFeatureTreeMgr(&tree);
    const TDF_Label label = CommitBox(ShapeDocMgr::GetInstance()->GetDoc(), 1.0);
    // The record goes straight into the history, so the tree shows it only once some refresh runs.
    const int id = History().AddFeature("Solid", "B", label, {});

    EXPECT_FALSE(Gui()->IsDeferredViewerBatchActive());
    Gui()->EndDeferredViewerBatch(true); // unmatched: ignored
    EXPECT_FALSE(Gui()->IsDeferredViewerBatchActive());
    Gui()->MarkDeferredViewerBatchDirty(); // outside a batch: ignored
    Gui()->BeginDeferredViewerBatch();
    EXPECT_TRUE(Gui()->IsDeferredViewerBatchActive());
    Gui()->EndDeferredViewerBatch(true);
    EXPECT_TRUE(tree.GetShownFeatureIds().empty()) << "a clean batch refreshes nothing";

    Gui()->BeginDeferredViewerBatch();
    Gui()->MarkDeferredViewerBatchDirty();
    // Ending with false drops the dirty mark without refreshing.
    Gui()->EndDeferredViewerBatch(false);
    EXPECT_TRUE(tree.GetShownFeatureIds().empty()) << "end(false) discards";
    // A batch with no new mark: if end(false) had left the dirty flag set, this end would refresh.
    Gui()->BeginDeferredViewerBatch();
    Gui()->EndDeferredViewerBatch(true);
    EXPECT_TRUE(tree.GetShownFeatureIds().empty()) << "and leaves dirty cleared";

    // Queues a viewer refresh before the batch, so the outer end below must also clear that
    // pending flag.
    Gui()->m_slot_RequestViewerRefresh();
    Gui()->BeginDeferredViewerBatch();
    // Depth 2: the first end below only brings it back to 1.
    Gui()->BeginDeferredViewerBatch();
    Gui()->MarkDeferredViewerBatchDirty();
    // The inner end keeps the batch active and refreshes nothing, although the batch is dirty.
    Gui()->EndDeferredViewerBatch(true);
    EXPECT_TRUE(Gui()->IsDeferredViewerBatchActive());
    EXPECT_TRUE(tree.GetShownFeatureIds().empty());
    Gui()->EndDeferredViewerBatch(true);
    EXPECT_FALSE(Gui()->IsDeferredViewerBatchActive());
    EXPECT_EQ(tree.GetShownFeatureIds().count(id), 1u);
    EXPECT_FALSE(Gui()->IsViewerRefreshPending()) << "both pending flags cleared";
    QCoreApplication::processEvents(); // the timer queued before still runs once, harmlessly
    Gui()->SetFeatureTreeMgr(nullptr);
}

// Ten pairs of requests before the event loop runs leave one pending flag of each kind. The
// feature added after the requests is still shown, because the refresh reads the history only when
// it runs.
TEST(MainWindowManager, RequestsBeforeTheEventLoopRunsCoalesce)
{
    StartWithDocument();
    OvraFeatureTreeMgr tree;
    Gui()->SetFeatureTreeMgr(&tree);
    const TDF_Label label = CommitBox(ShapeDocMgr::GetInstance()->GetDoc(), 1.0);
    for (int i = 0; i < 10; ++i) {
        Gui()->m_slot_RequestViewerRefresh();
        Gui()->m_slot_RequestGeometryTreeRefresh();
    }
    EXPECT_TRUE(Gui()->IsViewerRefreshPending());
    EXPECT_TRUE(Gui()->IsGeometryTreeRefreshPending());
    // Added after all twenty requests, so the tree can show it only if the refresh reads the
    // history when it runs.
    const int id = History().AddFeature("Solid", "B", label, {});
    EXPECT_TRUE(tree.GetShownFeatureIds().empty());
    QCoreApplication::processEvents();
    EXPECT_FALSE(Gui()->IsViewerRefreshPending());
    EXPECT_FALSE(Gui()->IsGeometryTreeRefreshPending());
    EXPECT_EQ(tree.GetShownFeatureIds().count(id), 1u);
    Gui()->SetFeatureTreeMgr(nullptr);
}

// A recompute leaves a list of rebuilt feature keys. With both refreshes still pending, an update
// keeps the list. Once the event loop has run them, the next update clears it and leaves a viewer
// refresh pending.
TEST(MainWindowManager, WithBothRefreshesPendingTheRebuildTraceSurvives)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    ParametricFeatureManager& parametric = ParametricFeatureManager::GetInstance();
    // Enabled and marked dirty so the recompute rebuilds the box and the key list is not empty.
    parametric.SetEnabled(true);
    const TDF_Label box = CommitBox(doc, 2.0);
    parametric.MarkDirty(ParametricFeatureManager::MakeLabelKey(box));
    parametric.RecomputeAllDirty(true);
    ASSERT_FALSE(parametric.GetLastRebuiltFeatureKeys().empty());
    Gui()->m_slot_RequestViewerRefresh();
    Gui()->m_slot_RequestGeometryTreeRefresh();
    // Both refreshes still pending: the rebuilt keys must survive this update.
    Gui()->UpdateGeometryTreeAndViewer();
    EXPECT_FALSE(parametric.GetLastRebuiltFeatureKeys().empty());
    QCoreApplication::processEvents();
    // The queued refreshes have run, so this update clears the rebuilt keys.
    Gui()->UpdateGeometryTreeAndViewer();
    EXPECT_TRUE(parametric.GetLastRebuiltFeatureKeys().empty());
    EXPECT_TRUE(Gui()->IsViewerRefreshPending());
}

// With no main window, every widget accessor answers null, and the calls that need a window return
// without effect.
TEST(MainWindowManager, AccessorsAnswerNullWithoutAWindow)
{
    StartWithDocument();
    EXPECT_EQ(Gui()->GetGeometryViewer(), nullptr);
    EXPECT_EQ(Gui()->GetDEDOzadad(), nullptr);
    EXPECT_EQ(Gui()->GetGeometryViewer(), nullptr);
    EXPECT_EQ(Gui()->GetFeatureTreeMgr(), nullptr);
    EXPECT_EQ(Gui()->GetGeometryGroupTreeWidgetMgr(), nullptr);
    EXPECT_EQ(Gui()->GetObjectPrpertyWidget(), nullptr);
    EXPECT_EQ(Gui()->GetStatusBar(), nullptr);
    // The document pointer stays null until SetDoc hands one in.
    EXPECT_EQ(Gui()->getDoc(), nullptr);
    Gui()->SetDoc(CoreDocument::GetInstance());
    EXPECT_EQ(Gui()->getDoc(), CoreDocument::GetInstance());
    QString name = QStringLiteral("p");
    Gui()->SetWindTitle(name); // no window: nothing
    // Called only to check that it returns without a window.
    Gui()->m_Slot_SelectionChanged();
}

// An add is refused for a null label, and for a loose shape while no shape document is set. A
// loose shape is otherwise added under a new top-level label with an entity and a default-named
// record. Re-adding a known label makes no record, and a list of shapes makes one record each.
TEST(DocumentHelpers, AddingShapesAndLabels)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    const std::size_t before = CoreDocument::GetInstance()->GetEntities().size();
    Gui()->AddShapeToDoc(TDF_Label());
    EXPECT_EQ(CoreDocument::GetInstance()->GetEntities().size(), before);

    const TopoDS_Shape loose = BRepPrimAPI_MakeBox(3, 3, 3).Shape();
    // With the shape document handle null, the loose box must not be filed; the handle is restored
    // right after.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    Gui()->AddShapeToDoc(loose);
    EXPECT_EQ(CoreDocument::GetInstance()->GetEntities().size(), before);
    ShapeDocMgr::GetInstance()->SetDoc(doc);

    Gui()->AddShapeToDoc(loose);
    const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(loose);
    ASSERT_FALSE(label.IsNull());
    // Top-level shape labels sit directly under the root's 1:1 child.
    EXPECT_EQ(label.Father(), label.Root().FindChild(1).FindChild(1)) << "a top-level label";
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(loose), nullptr);
    EXPECT_EQ(CoreDocument::GetInstance()->GetEntities().size(), before + 1);
    const FeatureHistoryItem* item = History().GetFeatureByLabel(label);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, "Default_Name");
    EXPECT_EQ(item->type, "Solid");
    // This add asks for a deferred tree refresh, so it stays pending.
    EXPECT_TRUE(Gui()->IsGeometryTreeRefreshPending());

    const std::size_t features = History().GetAllFeatures().size();
    Gui()->AddShapeToDoc(label);
    EXPECT_EQ(History().GetAllFeatures().size(), features);

    const TopoDS_Shape a = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    const TopoDS_Shape b = BRepPrimAPI_MakeSphere(1).Shape();
    // Each shape is given a label first; the list call then adds one entity and one record per
    // shape.
    PutInDocument(a);
    PutInDocument(b);
    Gui()->AddShapesToDoc({a, b});
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(a), nullptr);
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(b), nullptr);
    EXPECT_EQ(History().GetAllFeatures().size(), features + 2);
}

// Removing with false drops only the entity, leaving the history record and the label. Removing
// with true also drops the record and its tree row. Replacing puts the new shape on the old label
// and moves the entity to it.
TEST(DocumentHelpers, RemovingAndReplacingShapes)
{
    StartWithDocument();
    OvraFeatureTreeMgr tree;
    Gui()->SetFeatureTreeMgr(&tree);
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(1, 1, 1).Shape();
    Gui()->AddShapeToDoc(box);
    const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(box);
    const std::size_t entities = CoreDocument::GetInstance()->GetEntities().size();

    Gui()->RemoveShapeFromDoc(box, false);
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(box), nullptr);
    EXPECT_EQ(CoreDocument::GetInstance()->GetEntities().size(), entities - 1);
    EXPECT_NE(History().GetFeatureByLabel(label), nullptr);
    EXPECT_FALSE(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label).IsNull()) << "the label stays";

    // Re-displays the kept label and refreshes the tree, so the removal below has a shown row to
    // take away.
    Gui()->AddShapeToDoc(label);
    tree.Refresh();
    Gui()->RemoveShapeFromDoc(box, true);
    EXPECT_EQ(History().GetFeatureByLabel(label), nullptr);
    EXPECT_TRUE(tree.GetShownFeatureIds().empty());

    // Replacing: the new shape sits on the old label with an entity; the old one has none.
    const TopoDS_Shape oldShape = BRepPrimAPI_MakeBox(2, 2, 2).Shape();
    Gui()->AddShapeToDoc(oldShape);
    const TDF_Label oldLabel = ShapeLabelMgr::GetInstance()->GetShapeLabel(oldShape);
    const TopoDS_Shape newShape = BRepPrimAPI_MakeSphere(2).Shape();
    // Afterwards the old label holds the sphere, and only the sphere has an entity.
    Gui()->UpdateShapeToDoc(oldShape, newShape);
    EXPECT_TRUE(ShapeLabelMgr::GetInstance()->GetShapeByLabel(oldLabel).IsSame(newShape));
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(oldShape), nullptr);
    OvraShapeEntity* entity = ShapeMapEntityMgr::GetEntity(newShape);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->GetTopoDSShape().IsSame(newShape));
    bool filed = false;
    // Compares owned pointers, since the map is keyed by number rather than by entity.
    for (const auto& entry : CoreDocument::GetInstance()->GetEntities())
        filed = filed || entry.second.get() == entity;
    EXPECT_TRUE(filed) << "the entity of the new shape belongs to the entity document";
    Gui()->SetFeatureTreeMgr(nullptr);
}

// After an opened project, each shape label in the document gets an entity, even with no window.
TEST(DocumentHelpers, OpenedProjectIsLoadedWithoutAWindow)
{
    const Handle(TDocStd_Document) doc = StartWithDocument();
    OvraFeatureTreeMgr tree;
    Gui()->SetFeatureTreeMgr(&tree);
    CommitBox(doc, 1.0);
    CommitBox(doc, 2.0);
    Gui()->RefreshDEDOzadadAfterOpenProject();
    EXPECT_EQ(CoreDocument::GetInstance()->GetEntities().size(), 2u);
    for (const TDF_Label& label : ShapeLabelMgr::GetInstance()->GetAllShapeLabes())
        EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeLabelMgr::GetInstance()->GetShapeByLabel(label)), nullptr);
    Gui()->SetFeatureTreeMgr(nullptr);
}

} // namespace test_entity_document_cpp
