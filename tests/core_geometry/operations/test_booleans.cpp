// Booleans into the document: the result label layout, removal of the inputs, the registered
// "BooleanFuse" and "BooleanCut" features and their rebuild, and the failures that must leave
// the document as it was.

#include "OperationsTestSupport.h"

#include "BooleanFeatures.h"
#include "OvraGeometryOp.h"
#include "SarnNameIndexMgr.h"
#include "ShapeLabelMgr.h"

#include <BRep_Builder.hxx>
#include <XCAFDoc_DocumentTool.hxx>

#include <algorithm>
#include <functional>

namespace test_booleans_cpp {

using namespace ops_test;

namespace {

// The child label names every result label must carry, in this order, because ChildNames is
// compared as a whole vector.
const std::vector<std::string> kResultChildren = {"Type",     "Visibility", "Transparent", "Color",
                                                  "Material", "Enabled",    "Mesh Size",   "Display Mode"};

// Two 2-unit boxes overlapping in a unit cube, and a unit box far from both.
const TopoDS_Shape& BoxA()
{
    // A function-local static, so each call returns the same TShape and tests can match document
    // shapes with IsSame; A and B are 8 each and share a unit cube, so fuse 15, cut 7, common 1.
    static const TopoDS_Shape box = MakeBox(gp::Origin(), 2, 2, 2);
    return box;
}
const TopoDS_Shape& BoxB()
{
    static const TopoDS_Shape box = MakeBox(gp_Pnt(1, 1, 1), 2, 2, 2);
    return box;
}
const TopoDS_Shape& FarBox()
{
    // Volume 1, well clear of both two-unit boxes.
    static const TopoDS_Shape box = MakeBox(gp_Pnt(10, 0, 0), 1, 1, 1);
    return box;
}

// Runs boolean operations against the fixture's document m_doc and reads back the labels that
// ShapeLabelMgr keeps.
class BooleanDoc : public DocumentFixture
{
protected:
    TDF_Label Add(const TopoDS_Shape& shape)
    {
        return ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(m_doc, shape);
    }

    // Entry strings of every shape label, in ShapeLabelMgr's order; tests compare the whole vector
    // or count entries.
    std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        for (const TDF_Label& label : ShapeLabelMgr::GetInstance()->GetAllShapeLabes())
            entries.push_back(EntryOf(label));
        return entries;
    }

    // Clears all shape labels so each case of a table loop starts from an empty document.
    void RemoveAll()
    {
        for (const TDF_Label& label : ShapeLabelMgr::GetInstance()->GetAllShapeLabes())
            ShapeLabelMgr::GetInstance()->RemoveShapeByLabel(label);
    }

    // The number the next default name will carry (reading the counter advances it, so the
    // value after the one read is the next one handed out).
    static int NextNameNumber() { return SarnNameIndexMgr::GetGlobeIndex() + 1; }

    // Checks a result label: name "compound" followed by the expected number, type code 17, and
    // the fixed child list; the ASSERT returns only from this helper.
    static void ExpectResultLayout(const TDF_Label& label, int number)
    {
        ASSERT_FALSE(label.IsNull());
        EXPECT_EQ(NameOf(label), "compound" + std::to_string(number));
        EXPECT_EQ(TypeCodeOf(label), 17);
        EXPECT_EQ(ChildNames(label), kResultChildren);
    }

    // Switches the global feature registry, which decides whether results are registered as
    // features and whether inputs are removed.
    static void SetParametric(bool on) { ParametricFeatureManager::GetInstance().SetEnabled(on); }

    // Puts a new shape on an input label and lets the registry recompute what depends on it;
    // true when the result was among the rebuilt features.
    bool ChangeInput(const TDF_Label& input, const TopoDS_Shape& shape, const TDF_Label& result)
    {
        // Replaces the shape on the input label, marks the input's key dirty, recomputes every
        // dirty feature, and then looks for the result's key in the rebuilt trace.
        XCAFDoc_DocumentTool::ShapeTool(m_doc->Main())->SetShape(input, shape);
        ParametricFeatureManager& registry = ParametricFeatureManager::GetInstance();
        registry.MarkDirty(KeyOf(input));
        registry.RecomputeAllDirty(true);
        const std::vector<std::string> trace = registry.GetLastRebuiltFeatureKeys();
        return std::find(trace.begin(), trace.end(), KeyOf(result)) != trace.end();
    }
};

} // namespace

TEST_F(BooleanDoc, UniteOfTwoDisjointSolidsWritesOneResultLabel)
{
    SetParametric(false);
    Add(BoxA());
    Add(FarBox());
    // Read just before the operation, because reading advances the counter; calling it again would
    // skew the expected name.
    const int number = NextNameNumber();
    const TDF_Label result = OvraGeometryOp::PerformUnite({BoxA(), FarBox()}, false);
    ExpectResultLayout(result, number);
    // Disjoint boxes fuse to 8 + 1 = 9, kept as two solids in one compound.
    EXPECT_NEAR(VolumeOf(ShapeOf(result)), 9.0, 1e-9);
    EXPECT_EQ(CountOf(ShapeOf(result), TopAbs_SOLID), 2);
    // With keepInputs false and parametric mode off, both inputs are gone and only the result
    // label remains.
    EXPECT_EQ(Entries(), std::vector<std::string>{EntryOf(result)});
    EXPECT_FALSE(m_doc->HasOpenCommand());
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(result)));
    // One undo step brings both inputs back and drops the result.
    EXPECT_TRUE(m_doc->Undo());
    EXPECT_EQ(Entries().size(), 2u);
}

// Only the case with parametric mode off and keepInputs false removes the inputs, giving 1 label;
// every other case keeps both inputs beside the result, giving 3.
TEST_F(BooleanDoc, UniteRemovesInputsOnlyWithoutKeepInputsAndOutsideParametricMode)
{
    struct Case
    {
        bool parametric;
        bool keepInputs;
        std::size_t labels;
    };
    for (const Case& c : {Case{false, false, 1}, Case{false, true, 3}, Case{true, false, 3}, Case{true, true, 3}}) {
        SCOPED_TRACE(std::to_string(c.parametric) + " " + std::to_string(c.keepInputs));
        RemoveAll();
        SetParametric(c.parametric);
        Add(BoxA());
        Add(BoxB());
        const TDF_Label result = OvraGeometryOp::PerformUnite({BoxA(), BoxB()}, c.keepInputs);
        ASSERT_FALSE(result.IsNull());
        EXPECT_NEAR(VolumeOf(ShapeOf(result)), 15.0, 1e-9);
        EXPECT_EQ(Entries().size(), c.labels);
    }
}

// The inputs stay, giving 4 labels, and the fuse volume is 8 + 8 - 1 + 1 = 16.
TEST_F(BooleanDoc, UniteInParametricModeRegistersAFuseRebuiltFromItsInputs)
{
    SetParametric(true);
    const TDF_Label a = Add(BoxA());
    Add(BoxB());
    const TDF_Label far = Add(FarBox());
    const TDF_Label result = OvraGeometryOp::PerformUnite({BoxA(), BoxB(), FarBox()}, false);
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(Entries().size(), 4u);
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(result)));
    EXPECT_NEAR(VolumeOf(ShapeOf(result)), 16.0, 1e-9);

    // The inputs are plain shapes, not features: the result is rebuilt after any of them.
    EXPECT_TRUE(ChangeInput(far, MakeBox(gp_Pnt(20, 0, 0), 2, 2, 2), result));
    EXPECT_NEAR(VolumeOf(ShapeOf(result)), 23.0, 1e-9);
    // Box A shrinks to a unit cube that touches B only at (1,1,1), so nothing overlaps: 1 + 8 + 8.
    EXPECT_TRUE(ChangeInput(a, MakeBox(gp::Origin(), 1, 1, 1), result));
    EXPECT_NEAR(VolumeOf(ShapeOf(result)), 1.0 + 8.0 + 8.0, 1e-9);
    // The rebuild keeps the result's type code.
    EXPECT_EQ(TypeCodeOf(result), 17);
}

TEST_F(BooleanDoc, UniteOfOneShapeCopiesItWithoutAFeature)
{
    SetParametric(false);
    Add(BoxA());
    const TDF_Label result = OvraGeometryOp::PerformUnite({BoxA()}, false);
    ASSERT_FALSE(result.IsNull());
    // A single shape comes back unchanged, registers no feature, and its input label is removed.
    EXPECT_TRUE(ShapeOf(result).IsSame(BoxA()));
    EXPECT_EQ(Entries(), std::vector<std::string>{EntryOf(result)});
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(result)));
}

TEST_F(BooleanDoc, UniteSkipsNullShapes)
{
    const TopoDS_Shape none;
    // Null entries are skipped wherever they stand; keepInputs is true here, so the input labels
    // stay.
    const TDF_Label middle = OvraGeometryOp::PerformUnite({BoxA(), none, BoxB()}, true);
    ASSERT_FALSE(middle.IsNull());
    EXPECT_NEAR(VolumeOf(ShapeOf(middle)), 15.0, 1e-9);
    const TDF_Label leading = OvraGeometryOp::PerformUnite({none, FarBox()}, true);
    ASSERT_FALSE(leading.IsNull());
    EXPECT_TRUE(ShapeOf(leading).IsSame(FarBox()));

    const std::vector<std::string> before = Entries();
    // When no non-null shape remains the result is a null label, and no labels or open command are
    // left.
    EXPECT_TRUE(OvraGeometryOp::PerformUnite({none, none}, true).IsNull());
    EXPECT_EQ(Entries(), before);
    EXPECT_FALSE(m_doc->HasOpenCommand());
}

TEST_F(BooleanDoc, EmptyUniteListGivesANullLabelAndChangesNothing)
{
    Add(BoxA());
    const int undos = m_doc->GetAvailableUndos();
    TDF_Label result;
    // An empty list does not throw, returns a null label, and adds no undo step.
    EXPECT_NO_THROW(result = OvraGeometryOp::PerformUnite(std::vector<TopoDS_Shape>(), false));
    EXPECT_TRUE(result.IsNull());
    EXPECT_EQ(Entries().size(), 1u);
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos);
}

TEST_F(BooleanDoc, FailingFuseAbortsTheUniteAndKeepsEveryInput)
{
    SetParametric(false);
    Add(BoxA());
    Add(BoxB());
    const TopoDS_Shape broken = BrokenFace();
    Add(broken);
    const std::vector<std::string> before = Entries();
    const int undos = m_doc->GetAvailableUndos();
    const int number = NextNameNumber();

    // The failure comes after a fuse that worked: nothing of it may stay either.
    EXPECT_TRUE(OvraGeometryOp::PerformUnite({BoxA(), BoxB(), broken}, false).IsNull());
    EXPECT_EQ(Entries(), before);
    EXPECT_FALSE(m_doc->HasOpenCommand());
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos);
    // No result was written, so no name number was taken.
    EXPECT_EQ(SarnNameIndexMgr::GetGlobeIndex(), number);
}

// The two-shape forms return shapes only and never touch the document, which is why Entries stays
// empty; a broken or null input gives a null shape.
TEST_F(BooleanDoc, TwoShapeFormsWriteNothing)
{
    struct Case
    {
        const char* name;
        std::function<TopoDS_Shape(const TopoDS_Shape&, const TopoDS_Shape&)> run;
        double volume;
    };
    const std::vector<Case> cases = {
        {"unite", [](const TopoDS_Shape& a, const TopoDS_Shape& b) { return OvraGeometryOp::PerformUnite(a, b); }, 15},
        {"subtract",
         [](const TopoDS_Shape& a, const TopoDS_Shape& b) { return OvraGeometryOp::PerformSubtract(a, b, true); }, 7},
        {"intersect",
         [](const TopoDS_Shape& a, const TopoDS_Shape& b) { return OvraGeometryOp::PerformIneersect(a, b); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(VolumeOf(c.run(BoxA(), BoxB())), c.volume, 1e-9);
        EXPECT_TRUE(c.run(BoxA(), BrokenFace()).IsNull());
        EXPECT_TRUE(c.run(TopoDS_Shape(), BoxB()).IsNull());
    }
    EXPECT_TRUE(Entries().empty());
}

TEST_F(BooleanDoc, SubtractIntoTheDocumentRemovesInputsPerOptionOutsideParametricMode)
{
    SetParametric(false);
    struct Case
    {
        int option;
        bool objectStays;
        bool toolStays;
    };
    const std::vector<Case> cases = {
        {0, true, true}, {1, false, false}, {2, true, false}, {3, false, true}, {7, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        RemoveAll();
        const std::string object = EntryOf(Add(BoxA()));
        const std::string tool = EntryOf(Add(BoxB()));
        const int number = NextNameNumber();
        // The plain integer is cast to the option type, so values beyond the named ones reach the
        // operation too.
        const TDF_Label result = OvraGeometryOp::PerformSubtract(BoxA(), BoxB(), static_cast<eBOOL_Option>(c.option));
        ExpectResultLayout(result, number);
        EXPECT_NEAR(VolumeOf(ShapeOf(result)), 7.0, 1e-9);
        const std::vector<std::string> entries = Entries();
        EXPECT_EQ(std::count(entries.begin(), entries.end(), object), c.objectStays ? 1 : 0);
        EXPECT_EQ(std::count(entries.begin(), entries.end(), tool), c.toolStays ? 1 : 0);
        EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(result)));
        EXPECT_FALSE(m_doc->HasOpenCommand());
    }
}

TEST_F(BooleanDoc, SubtractInParametricModeRegistersACutOfObjectByTool)
{
    SetParametric(true);
    const TDF_Label object = Add(BoxA());
    const TDF_Label tool = Add(BoxB());
    // In parametric mode nothing is removed even with REMOVE_BOTH: three labels remain and the cut
    // is registered.
    const TDF_Label result = OvraGeometryOp::PerformSubtract(BoxA(), BoxB(), BOOL_OPTION_REMOVE_BOTH);
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ(Entries().size(), 3u);
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(result)));

    // A larger tool takes more away; the object stays the one cut.
    EXPECT_TRUE(ChangeInput(tool, MakeBox(gp_Pnt(1, 0, 0), 5, 5, 5), result));
    EXPECT_NEAR(VolumeOf(ShapeOf(result)), 4.0, 1e-9);
    ExpectBoxNear(BoxOf(ShapeOf(result)), {0, 0, 0, 1, 2, 2});

    // Once the tool is gone the rebuild fails and the old result stays.
    const TopoDS_Shape before = ShapeOf(result);
    // With the tool label removed, the next rebuild of the cut fails, the result is missing from
    // the trace, and its old shape is kept.
    ASSERT_TRUE(ShapeLabelMgr::GetInstance()->RemoveShapeByLabel(tool));
    EXPECT_FALSE(ChangeInput(object, MakeBox(gp::Origin(), 3, 3, 3), result));
    EXPECT_TRUE(ShapeOf(result).IsSame(before));
}

TEST_F(BooleanDoc, SubtractThatFailsLeavesTheDocumentUnchanged)
{
    // No RemoveAll between passes, so labels pile up, but before and undos are taken fresh in each
    // pass.
    for (bool parametric : {false, true}) {
        SCOPED_TRACE(parametric);
        SetParametric(parametric);
        Add(BoxA());
        const TopoDS_Shape broken = BrokenFace();
        Add(broken);
        const std::vector<std::string> before = Entries();
        const int undos = m_doc->GetAvailableUndos();
        EXPECT_TRUE(OvraGeometryOp::PerformSubtract(BoxA(), broken, BOOL_OPTION_REMOVE_BOTH).IsNull());
        EXPECT_EQ(Entries(), before);
        EXPECT_EQ(m_doc->GetAvailableUndos(), undos);
        EXPECT_FALSE(m_doc->HasOpenCommand());
    }
}

TEST_F(BooleanDoc, OperationsWithoutADocumentWriteNothing)
{
    // A null document handle makes both document-writing forms return null labels.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_TRUE(OvraGeometryOp::PerformUnite({BoxA(), BoxB()}, false).IsNull());
    EXPECT_TRUE(OvraGeometryOp::PerformSubtract(BoxA(), BoxB(), BOOL_OPTION_REMOVE_BOTH).IsNull());
}

TEST(TypedBoolean, KnowsTheThreeFeatureTypesOnly)
{
    struct Case
    {
        std::string type;
        bool done;
        double volume;
    };
    // Only these three type names are accepted; "Unite", "Chop" and the empty name return false.
    const std::vector<Case> cases = {{"BooleanFuse", true, 15}, {"BooleanCut", true, 7}, {"BooleanCommon", true, 1},
                                     {"Unite", false, 0},       {"Chop", false, 0},      {"", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TopoDS_Shape out;
        EXPECT_EQ(ovra_ops::PerformTypedBoolean(c.type, BoxA(), BoxB(), out), c.done);
        if (c.done)
            EXPECT_NEAR(VolumeOf(out), c.volume, 1e-9);
    }
    TopoDS_Shape out;
    // A known type with a broken operand returns false.
    EXPECT_FALSE(ovra_ops::PerformTypedBoolean("BooleanFuse", BoxA(), BrokenFace(), out));
}

TEST(BooleanSettingsRecord, DefaultsAgree)
{
    // The default constructor and Default() give the same settings: fuzzy value 1e-7, parallel on,
    // non-destructive off, glue option 0.
    const BooleanSettings made;
    const BooleanSettings defaults = BooleanSettings::Default();
    for (const BooleanSettings& s : {made, defaults}) {
        EXPECT_EQ(s.fuzzyValue, 1e-7);
        EXPECT_TRUE(s.runParallel);
        EXPECT_FALSE(s.nonDestructive);
        EXPECT_EQ(s.glueOption, 0);
    }
}

} // namespace test_booleans_cpp
