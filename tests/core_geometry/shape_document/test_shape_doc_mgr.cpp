/*
 * Checks ShapeDocMgr, the holder of the current document, and what changing that document does to
 * other singletons. Passing the same document to SetDoc again keeps the feature history, the
 * parametric registrations and the global parameters. A different or null document empties the
 * FeatureHistoryManager list, and replacing the document drops ParametricFeatureManager
 * registrations and clears the GlobalParaMeterMgr parameters. Changes made between
 * StartTransaction and EndTransaction form a single undo step of the document.
 */
#include "ShapeDocTestSupport.h"

#include "FeatureHistoryManager.h"
#include "GlobalParaMeterMgr.h"
#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <gtest/gtest.h>

namespace test_shape_doc_mgr_cpp {

using namespace shape_doc_test;

namespace {

TDF_Label AddBoxShape(const Handle(TDocStd_Document)& doc)
{
    return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(doc, BRepPrimAPI_MakeBox(1, 2, 3).Shape());
}

size_t HistorySize()
{
    return FeatureHistoryManager::GetInstance().GetAllFeatures().size();
}

} // namespace

TEST(ShapeDocMgr, NoDocumentBeforeFirstSetDoc)
{
    // Before any SetDoc the document is null, and GetInstance returns the same pointer on every
    // call.
    EXPECT_TRUE(ShapeDocMgr::GetInstance()->GetDoc().IsNull());
    EXPECT_EQ(ShapeDocMgr::GetInstance(), ShapeDocMgr::GetInstance());
    // Without a document the transaction calls do nothing rather than crash.
    ShapeDocMgr::GetInstance()->StartTransaction();
    ShapeDocMgr::GetInstance()->EndTransaction();
}

TEST(ShapeDocMgr, SameDocumentKeepsHistoryOtherDocumentEmptiesIt)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument();
    TDF_Label label = AddBoxShape(doc);
    // A feature bound to the box's label brings the history size to 1.
    FeatureHistoryManager::GetInstance().AddFeature("Box", "Box_0", label, {});
    ASSERT_EQ(HistorySize(), 1u);

    ShapeDocMgr::GetInstance()->SetDoc(doc);
    EXPECT_EQ(HistorySize(), 1u);

    Handle(TDocStd_Document) other = NewDocument();
    ShapeDocMgr::GetInstance()->SetDoc(other);
    EXPECT_EQ(HistorySize(), 0u);
    EXPECT_EQ(ShapeDocMgr::GetInstance()->GetDoc(), other);

    FeatureHistoryManager::GetInstance().AddFeature("Box", "Box_1", AddBoxShape(other), {});
    ASSERT_EQ(HistorySize(), 1u);
    // A null handle also clears the history and leaves no current document.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_EQ(HistorySize(), 0u);
    EXPECT_TRUE(ShapeDocMgr::GetInstance()->GetDoc().IsNull());
}

TEST(ShapeDocMgr, ReplacingTheDocumentForgetsRegistrationsAndGlobalParameters)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument();
    TDF_Label label = AddBoxShape(doc);
    ParametricFeatureManager::FeatureInfo info;
    info.featureType = "Box";
    info.featureKey = ParametricFeatureManager::MakeLabelKey(label);
    // A rebuild function that only returns true is enough for the feature to be registered.
    info.rebuildFunc = [] { return true; };
    ParametricFeatureManager::GetInstance().RegisterFeature(label, info);
    ParametersDef def;
    def.m_name = "w";
    def.m_valueText = "4";
    GlobalParaMeterMgr::AddParameter("w", def);
    ASSERT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(info.featureKey));

    ShapeDocMgr::GetInstance()->SetDoc(doc); // same document: nothing changes
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(info.featureKey));
    EXPECT_TRUE(GlobalParaMeterMgr::IsValidParaName("w"));

    NewCurrentDocument();
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(info.featureKey));
    EXPECT_TRUE(GlobalParaMeterMgr::GetAllParameters().empty());
}

TEST(ShapeDocMgr, CopySharesTheDocument)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument();
    // Copy construction and assignment both keep the same document handle, so each copy compares
    // equal to doc.
    ShapeDocMgr copy(*ShapeDocMgr::GetInstance());
    EXPECT_EQ(copy.GetDoc(), doc);
    ShapeDocMgr assigned = copy;
    EXPECT_EQ(assigned.GetDoc(), doc);
}

TEST(ShapeDocMgr, TransactionIsOneUndoStep)
{
    Handle(TDocStd_Document) doc = NewCurrentDocument();
    ShapeDocMgr* mgr = ShapeDocMgr::GetInstance();
    mgr->StartTransaction();
    AddBoxShape(doc);
    AddBoxShape(doc);
    mgr->EndTransaction();
    ASSERT_EQ(ShapeLabelMgr::GetAllShapes().size(), 2u);
    // One Undo removes both shapes together, and one Redo brings both back.
    ASSERT_TRUE(doc->Undo());
    EXPECT_EQ(ShapeLabelMgr::GetAllShapes().size(), 0u);
    ASSERT_TRUE(doc->Redo());
    EXPECT_EQ(ShapeLabelMgr::GetAllShapes().size(), 2u);
}

} // namespace test_shape_doc_mgr_cpp
