// A copy made by the Copy entry is a shape of its own (own label, own geometry, own entity),
// yet its feature is built on the source: deleting the source takes the copy along, while
// deleting the copy leaves the source untouched. Undo brings back exactly what went.

#include "edit/EditTestSupport.h"

#include "DeleteFacesCommand.h"
#include "FeatureHistoryManager.h"
#include "OvraCommandManager.h"
#include "OvraShapeEntity.h"
#include "ParametricFeatureManager.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"
#include "TransformCommands.h"

#include <TopExp_Explorer.hxx>

#include <gtest/gtest.h>

#include <string>

namespace test_copy_then_delete_cpp {

using namespace command_test;
using namespace edit_test;

namespace {

struct Kept
{
    TDF_Label label;
    TopoDS_Shape shape;
    std::string name;
};

Kept Snapshot(const TDF_Label& label)
{
    const TopoDS_Shape shape = ShapeAt(label);
    return {label, shape, ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(label)};
}

// The label holds the very shape it held, under the same name, with an entity for it.
void ExpectPresent(const Kept& kept)
{
    const TopoDS_Shape now = ShapeAt(kept.label);
    ASSERT_FALSE(now.IsNull());
    EXPECT_TRUE(now.IsSame(kept.shape));
    EXPECT_EQ(ShapeLabelMgr::GetInstance()->GetShapeNameByLabel(kept.label), kept.name);
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(now), nullptr);
}

void ExpectGone(const Kept& kept)
{
    EXPECT_TRUE(ShapeAt(kept.label).IsNull());
    EXPECT_EQ(ShapeMapEntityMgr::GetEntity(kept.shape), nullptr);
}

// No sub-shape of one is a sub-shape of the other: the copy does not share geometry.
bool SharesFaces(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    for (TopExp_Explorer x(a, TopAbs_FACE); x.More(); x.Next()) {
        for (TopExp_Explorer y(b, TopAbs_FACE); y.More(); y.Next()) {
            if (x.Current().IsPartner(y.Current()))
                return true;
        }
    }
    return false;
}

} // namespace

struct CopyDeleteCase
{
    const char* what;
    bool deleteOriginal;
    double dx;
};

class CopyThenDelete : public ::testing::TestWithParam<CopyDeleteCase>
{
};

TEST_P(CopyThenDelete, CopyIsIndependentAndDeleteFollowsTheFeatureChain)
{
    const CopyDeleteCase& c = GetParam();
    const auto doc = StartWithDocument();
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    const TDF_Label box = MakeBox(doc, gp_Pnt(0, 0, 0), 2, 3, 4);
    Show(box);

    auto* copy = new CopyObjectCommand();
    copy->SetShapes({ShapeAt(box)});
    copy->SetOffset(c.dx, 0, 0);
    ASSERT_EQ(RunUICommand(copy), 0);
    ASSERT_EQ(copy->GetResultLabels().size(), 1u);
    ASSERT_EQ(ShapeCount(), 2);

    const Kept original = Snapshot(box);
    const Kept copied = Snapshot(copy->GetResultLabels()[0]);
    ASSERT_FALSE(copied.label == original.label);
    ASSERT_FALSE(copied.shape.IsNull());
    EXPECT_FALSE(copied.shape.IsPartner(original.shape));
    EXPECT_FALSE(SharesFaces(copied.shape, original.shape));
    const OvraShapeEntity* originalEntity = ShapeMapEntityMgr::GetEntity(original.shape);
    const OvraShapeEntity* copyEntity = ShapeMapEntityMgr::GetEntity(copied.shape);
    ASSERT_NE(originalEntity, nullptr);
    ASSERT_NE(copyEntity, nullptr);
    EXPECT_NE(originalEntity, copyEntity);

    // The delete entry's own path: the selected shape turned into its command.
    const Kept& chosen = c.deleteOriginal ? original : copied;
    QString error;
    IUICommand* remove = CreateDeleteCommandForShapes({chosen.shape}, &error);
    ASSERT_NE(remove, nullptr) << error.toStdString();
    ASSERT_EQ(RunUICommand(remove), 0);

    if (c.deleteOriginal) {
        // The copy's "Copy" feature takes the original as its input, so it goes too.
        EXPECT_EQ(ShapeCount(), 0);
        ExpectGone(original);
        ExpectGone(copied);
    } else {
        EXPECT_EQ(ShapeCount(), 1);
        ExpectGone(copied);
        ExpectPresent(original);
        EXPECT_EQ(ShapeMapEntityMgr::GetEntity(original.shape), originalEntity);
        EXPECT_NEAR(Volume(ShapeAt(original.label)), 24.0, 1e-9);
    }

    ASSERT_EQ(OvraCommandManager::GetInstance()->Undo(), eStatusCode::Success);
    EXPECT_EQ(ShapeCount(), 2);
    ExpectPresent(original);
    ExpectPresent(copied);
    EXPECT_NE(ShapeMapEntityMgr::GetEntity(ShapeAt(original.label)),
              ShapeMapEntityMgr::GetEntity(ShapeAt(copied.label)));
    // The history knows both labels again; the copy's item is rebuilt from its label, which
    // holds no record of the copy's origin.
    EXPECT_NE(FeatureHistoryManager::GetInstance().GetFeatureByLabel(original.label), nullptr);
    EXPECT_NE(FeatureHistoryManager::GetInstance().GetFeatureByLabel(copied.label), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopyThenDelete,
                         ::testing::Values(CopyDeleteCase{"OriginalOffset", true, 5.0},
                                           CopyDeleteCase{"OriginalInPlace", true, 0.0},
                                           CopyDeleteCase{"CopyOffset", false, 5.0},
                                           CopyDeleteCase{"CopyInPlace", false, 0.0}),
                         [](const ::testing::TestParamInfo<CopyDeleteCase>& info) { return info.param.what; });

} // namespace test_copy_then_delete_cpp
