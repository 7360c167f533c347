// Chop: the plain form trims the first shape inside one document command, the enhanced form
// trims the second on copies and explains every failure.

#include "OperationsTestSupport.h"

#include "OvraGeometryOp.h"
#include "ShapeLabelMgr.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRep_Builder.hxx>

namespace test_chop_cpp {

using namespace ops_test;

namespace {

// Both boxes are 2 units on a side and share a unit cube, so trimming either one leaves 8 - 1 = 7.
class ChopDoc : public DocumentFixture
{
protected:
    TDF_Label Add(const TopoDS_Shape& shape)
    {
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, shape);
    }

    std::size_t LabelCount() { return ShapeLabelMgr::GetInstance()->GetAllShapeLabes().size(); }

    const TopoDS_Shape m_first = MakeBox(gp::Origin(), 2, 2, 2);
    const TopoDS_Shape m_second = MakeBox(gp_Pnt(1, 1, 1), 2, 2, 2);
};

} // namespace

// A default result reads as a failure: no shapes, zero overlap, index -1 and an empty message.
TEST(ChopRecord, DefaultIsAFailureWithNoTrimmedInput)
{
    const ChopResult result;
    EXPECT_TRUE(result.trimmedShape.IsNull());
    EXPECT_TRUE(result.keptShape.IsNull());
    EXPECT_EQ(result.overlapVolume, 0.0);
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.trimmedIndex, -1);
    EXPECT_TRUE(result.message.empty());
}

// The enhanced chop trims the second shape (index 1), returns the first unchanged, and reports an
// overlap of 1.
TEST_F(ChopDoc, EnhancedChopTrimsTheSecondShapeOnCopies)
{
    Add(m_first);
    Add(m_second);
    const ChopResult result = OvraGeometryOp::PerformChopEnhanced(m_first, m_second, BooleanSettings());
    ASSERT_TRUE(result.success) << result.message;
    EXPECT_EQ(result.trimmedIndex, 1);
    EXPECT_TRUE(result.message.empty());
    EXPECT_NEAR(result.overlapVolume, 1.0, 1e-9);
    EXPECT_TRUE(result.keptShape.IsSame(m_first));
    EXPECT_NEAR(VolumeOf(result.trimmedShape), 7.0, 1e-9);
    // Only a corner cube is removed, so the trimmed box keeps its bounds from 1 to 3, and it no
    // longer shares any volume with the first shape.
    ExpectBoxNear(BoxOf(result.trimmedShape), {1, 1, 1, 3, 3, 3});
    EXPECT_NEAR(VolumeOf(BRepAlgoAPI_Common(result.trimmedShape, m_first).Shape()), 0.0, 1e-9);
    // Nothing reaches the document.
    EXPECT_EQ(LabelCount(), 2u);
    EXPECT_FALSE(m_doc->HasOpenCommand());
}

// Messages are compared as prefixes (rfind at 0), so longer texts that start with the expected
// words still pass, as with the null-input text that carries more after the colon.
TEST(EnhancedChop, EveryFailureComesWithItsMessage)
{
    const TopoDS_Shape box = MakeBox(gp::Origin(), 2, 2, 2);
    TopExp_Explorer shell(box, TopAbs_SHELL);
    struct Case
    {
        const char* name;
        TopoDS_Shape first;
        TopoDS_Shape second;
        std::string message;
        double overlap;
    };
    // Boxes that only touch, or lie apart, have zero overlap volume and get the same message,
    // while the broken face fails earlier with another message.
    const std::vector<Case> cases = {
        {"touching faces", box, MakeBox(gp_Pnt(2, 0, 0), 2, 2, 2), "Shapes have no measurable overlap.", 0.0},
        {"apart", box, MakeBox(gp_Pnt(5, 0, 0), 1, 1, 1), "Shapes have no measurable overlap.", 0.0},
        {"no common part", box, BrokenFace(), "Shapes do not overlap or intersection computation failed.", 0.0},
        // The closed shell encloses the box, so the overlap has a volume; a solid cannot be
        // cut by a shell, though.
        {"shell around the solid", shell.Current(), box, "Chop operation failed. Try adjusting Fuzzy Tolerance.", 8.0},
        {"null input", TopoDS_Shape(), box, "Boolean operation failed: ", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChopResult result = OvraGeometryOp::PerformChopEnhanced(c.first, c.second, BooleanSettings());
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.message.rfind(c.message, 0), 0u) << result.message;
        EXPECT_EQ(result.trimmedIndex, -1);
        EXPECT_TRUE(result.trimmedShape.IsNull());
        EXPECT_NEAR(result.overlapVolume, c.overlap, 1e-9);
    }
}

TEST_F(ChopDoc, PlainChopTrimsTheFirstShapeAndKeepsTheSecond)
{
    const std::string firstEntry = EntryOf(Add(m_first));
    Add(m_second);
    const int undos = m_doc->GetAvailableUndos();
    TopoDS_Shape result;
    // The first shape is trimmed to 7 and its bounds stay 0 to 2; with keepFirst true the
    // document, undo count and open command are left as they were.
    ASSERT_TRUE(OvraGeometryOp::PerformChop(m_first, m_second, result, true));
    EXPECT_NEAR(VolumeOf(result), 7.0, 1e-9);
    ExpectBoxNear(BoxOf(result), {0, 0, 0, 2, 2, 2});
    // keepFirst: nothing in the document changed, the result is not added.
    EXPECT_EQ(LabelCount(), 2u);
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos);
    EXPECT_FALSE(m_doc->HasOpenCommand());

    // With keepFirst false the labels drop from two to one in a single undo step, and undoing it
    // brings both back.
    ASSERT_TRUE(OvraGeometryOp::PerformChop(m_first, m_second, result, false));
    EXPECT_EQ(LabelCount(), 1u);
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos + 1);
    EXPECT_TRUE(m_doc->Undo());
    EXPECT_EQ(LabelCount(), 2u);
    // After undo the first shape is found on its original entry.
    EXPECT_EQ(EntryOf(ShapeLabelMgr::GetInstance()->GetShapeLabel(m_first)), firstEntry);
}

TEST_F(ChopDoc, PlainChopWithoutACommonPartChangesNothing)
{
    Add(m_first);
    const TopoDS_Shape broken = BrokenFace();
    Add(broken);
    const int undos = m_doc->GetAvailableUndos();
    TopoDS_Shape result;
    // A broken second shape makes the chop fail, leaves the result null, and changes neither the
    // labels nor the undo count.
    EXPECT_FALSE(OvraGeometryOp::PerformChop(m_first, broken, result, false));
    EXPECT_TRUE(result.IsNull());
    EXPECT_EQ(LabelCount(), 2u);
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos);
    EXPECT_FALSE(m_doc->HasOpenCommand());
}

TEST(PlainChop, WorksWithoutADocument)
{
    // With no document set, the plain chop still computes the trimmed shape of volume 7.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    TopoDS_Shape result;
    ASSERT_TRUE(OvraGeometryOp::PerformChop(MakeBox(gp::Origin(), 2, 2, 2), MakeBox(gp_Pnt(1, 1, 1), 2, 2, 2),
                                            result, false));
    EXPECT_NEAR(VolumeOf(result), 7.0, 1e-9);
}

} // namespace test_chop_cpp
