// Re-registration from the feature history: every primitive kind that registers at creation,
// in a document reopened with an empty registry, is rebuilt when a parameter changes;
// Boolean results are registered with their inputs and rebuilt after them.

#include "SolidPrimitiveTestSupport.h"

#include "ArcShapeParaCreator.h"
#include "BSplineShapeParaCreator.h"
#include "BezierShapeParaCreator.h"
#include "BoxShapeParaCreator.h"
#include "CircleShapeParaCreator.h"
#include "ConeShapeParaCreator.h"
#include "CylinderShapeParaCreator.h"
#include "EllipseShapeParaCreator.h"
#include "ExtrudeLoopParaCreator.h"
#include "ExtrudeShapeParaCreator.h"
#include "FeatureHistoryManager.h"
#include "FeatureReRegistration.h"
#include "LineShapeParaCreator.h"
#include "OvraGeometryOp.h"
#include "OrthPolygonShapeParaCreator.h"
#include "RectangleShapeParaCreator.h"
#include "RevolveShapeParaCreator.h"
#include "ShapeLabelMgr.h"
#include "SphereShapeParaCreator.h"
#include "TorousShapeParaCreator.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataXtd_Position.hxx>
#include <gp.hxx>

#include <functional>

namespace test_re_registration_cpp {

using namespace solid_test;

namespace {

using ReRegistration = DocFixture;

// One primitive kind for the reopen test. The type is used as both the history type and the name,
// create builds and labels a fresh primitive, and edit writes a new parameter value straight onto
// the label without triggering any recompute.
struct Kind
{
    std::string type;
    std::function<TDF_Label()> create;
    std::function<void(const TDF_Label&)> edit;
};

// Writes a point parameter directly as a position attribute, bypassing the creator, so the caller
// must mark the feature dirty afterwards.
void SetPoint(const TDF_Label& child, const gp_Pnt& p)
{
    TDataXtd_Position::Set(child, p);
}

// Returns the label of control point CtrlPt_<index>, found under the ControlPoints child.
TDF_Label FirstControlPoint(const TDF_Label& label, int index)
{
    return ChildNamed(ChildNamed(label, "ControlPoints"), "CtrlPt_" + std::to_string(index));
}

// Builds sixteen kinds, each with an edit chosen so the bounding box changes after the rebuild,
// which the reopen test checks with Differs. The two profile faces are built once and captured by
// value in the lambdas that need them.
std::vector<Kind> AllKinds()
{
    // A rectangle in the xz plane from x=2 to 4 and z=0 to 3. It lies off the z axis, so revolving
    // it about z sweeps a ring, and changing the angle from pi to pi/2 changes the swept extent.
    const TopoDS_Face ring =
        PolygonFace({gp_Pnt(2, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 0, 3), gp_Pnt(2, 0, 3)});
    // A 2 by 3 rectangle in the xy plane, extruded along +z by both extrude kinds; lengthening the
    // extrusion from 2 to 5 raises the top of the box.
    const TopoDS_Face floor =
        PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 3, 0), gp_Pnt(0, 3, 0)});
    const std::vector<gp_Pnt> points = {gp_Pnt(0, 0, 0), gp_Pnt(1, 2, 0), gp_Pnt(3, 1, 0), gp_Pnt(4, 3, 0)};
    // Makes an edit that overwrites the real-valued child called name with value.
    auto real = [](const char* name, double value) {
        return [name, value](const TDF_Label& label) { TDataStd_Real::Set(ChildNamed(label, name), value); };
    };
    // Each edit moves at least one bound. For example, the line end goes from (10,0,0) to
    // (20,5,0), and the rectangle length goes from 4 to 8, so xmax goes from 4 to 8.
    return {
        {"Line", [] { return LineShapeParaCreator().CreateLine(gp::Origin(), gp_Pnt(10, 0, 0)); },
         [](const TDF_Label& l) { SetPoint(ChildNamed(l, "End Point"), gp_Pnt(20, 5, 0)); }},
        {"Rectangle", [] { return RectangleShapeParaCreator().CreateRectangle(gp::Origin(), 4, 2); },
         real("Length", 8)},
        {"Polygon", [] { return OrthPolygonShapeParaCreator().CreateOrthPolygon(gp::Origin(), gp_Pnt(5, 0, 0), 6); },
         [](const TDF_Label& l) { SetPoint(ChildNamed(l, "End Point"), gp_Pnt(9, 0, 0)); }},
        {"Arc",
         [] { return ArcShapeParaCreator().CreateArc(gp_Pnt(-5, 0, 0), gp_Pnt(0, 5, 0), gp_Pnt(5, 0, 0)); },
         [](const TDF_Label& l) { SetPoint(ChildNamed(l, "Third Point"), gp_Pnt(0, -5, 0)); }},
        {"Circle", [] { return CircleShapeParaCreator().CreateCircle(gp::Origin(), 3); }, real("Radius", 6)},
        {"Ellipse", [] { return EllipseShapeParaCreator().CreateEllipse(gp::Origin(), 6, 3); },
         real("MajorRadius", 9)},
        {"BSpline", [points] { return BSplineShapeParaCreator().CreateBSpline(points); },
         [](const TDF_Label& l) { SetPoint(FirstControlPoint(l, 4), gp_Pnt(8, 8, 0)); }},
        {"Bezier", [points] { return BezierShapeParaCreator().CreateBezier(points); },
         [](const TDF_Label& l) { SetPoint(FirstControlPoint(l, 4), gp_Pnt(8, 8, 0)); }},
        {"Box", [] { return BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 1, 2, 3); }, real("Length", 5)},
        {"Cylinder", [] { return CylinderShapeParaCreator().CreateCylinder(gp::Origin(), gp::DZ(), 1, 2, 90); },
         real("Height", 5)},
        {"Sphere", [] { return SphereShapeParaCreator().CreateSphere(gp::Origin(), 3, 0, 90, 360); },
         real("Radius", 4)},
        {"Cone", [] { return ConeShapeParaCreator().CreateCone(gp::Origin(), gp::DZ(), 3.0, 1.0, 4.0, 360.0); },
         real("Height", 6)},
        {"Torus",
         [] { return TorousShapeParaCreator().CreateTorous(gp::Origin(), 10.0, 2.0, -180.0, 180.0, 360.0); },
         real("Bottom Radius", 12)},
        {"Revolve", [ring] { return RevolveShapeParaCreator().CreateRevolve(ring, gp::Origin(), gp::DZ(), kPi); },
         real("Angle", kPi / 2)},
        {"Extrude",
         [floor] {
             // The direction is (0,0,1), and 2.0 is passed separately as the distance.
             gp_Vec vector(0, 0, 1);
             return ExtrudeShapeParaCreator().CreateExtrude(floor, vector, 2.0);
         },
         real("Length", 5)},
        {"ExtrudeLoop", [floor] { return ExtrudeLoopParaCreator().CreateExtrudeByLoop(floor, gp::DZ(), 2.0); },
         real("Length", 5)},
    };
}

// Returns true when any of the six bounds moved by more than 1e-6.
bool Differs(const Box3& a, const Box3& b)
{
    const double d[] = {a.xmin - b.xmin, a.ymin - b.ymin, a.zmin - b.zmin,
                        a.xmax - b.xmax, a.ymax - b.ymax, a.zmax - b.zmax};
    for (double v : d) {
        if (std::fabs(v) > 1e-6)
            return true;
    }
    return false;
}

// Returns true when key appears among the keys of the most recent recompute.
bool Traced(const std::string& key)
{
    const std::vector<std::string> trace = ParametricFeatureManager::GetInstance().GetLastRebuiltFeatureKeys();
    return std::find(trace.begin(), trace.end(), key) != trace.end();
}

// Adds shape as a new document label and links the shape and label in the label manager. This
// gives a result that has a key but was made by no creator.
TDF_Label AddResultLabel(const TopoDS_Shape& shape)
{
    TDF_Label label =
        ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(ShapeDocMgr::GetInstance()->GetDoc(), shape);
    TopoDS_Shape copy = shape;
    ShapeLabelMgr::GetInstance()->ConnectShapeAndLable(copy, label);
    return label;
}

} // namespace

// Runs a full reopen cycle. Each kind is created with parametric mode on and recorded in the
// history with no inputs. After the save and reopen no entry is registered;
// OnDocumentOpenedOrCreated registers all sixteen from the history, and each one is then rebuilt
// after its edit.
TEST_F(ReRegistration, EveryPrimitiveOfAReopenedDocumentIsRebuiltWhenAParameterChanges)
{
    ParametricFeatureManager::GetInstance().SetEnabled(true);
    const std::vector<Kind> kinds = AllKinds();
    std::vector<std::string> entries;
    for (const Kind& kind : kinds) {
        const TDF_Label label = kind.create();
        ASSERT_FALSE(label.IsNull()) << kind.type;
        FeatureHistoryManager::GetInstance().AddFeature(kind.type, kind.type, label, {});
        // Entries are kept as strings because the labels belong to the document that the reopen
        // closes.
        entries.push_back(EntryOf(label));
    }

    // A null label here means the save, close or reopen failed.
    ASSERT_FALSE(SaveAndReopen(entries.front()).IsNull());
    for (const std::string& entry : entries)
        EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(entry));

    // The return value counts the features registered, here one per kind.
    EXPECT_EQ(FeatureReRegistration::OnDocumentOpenedOrCreated(), static_cast<int>(kinds.size()));
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        SCOPED_TRACE(kinds[i].type);
        TDF_Label label;
        // Looks the label up in the reopened document now held by m_doc.
        TDF_Tool::Label(m_doc->GetData(), entries[i].c_str(), label, Standard_False);
        ASSERT_FALSE(label.IsNull());
        ASSERT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(entries[i]));
        const Box3 before = BoxOf(ShapeOf(label));
        kinds[i].edit(label);
        // The edit wrote the attribute directly, so nothing marked the feature dirty; this marks
        // it by hand before the recompute.
        ParametricFeatureManager::GetInstance().MarkDirty(entries[i]);
        ParametricFeatureManager::GetInstance().RecomputeAllDirty(true);
        EXPECT_TRUE(Traced(entries[i]));
        EXPECT_TRUE(Differs(BoxOf(ShapeOf(label)), before));
    }
}

// A 4x4x4 box and a radius-1 cylinder of height 4 centred on the face x=4, so half of the cylinder
// sticks out. The fused volume is 64 + pi*1*4/2 = 64 + 2pi. Lengthening the box to 8 encloses the
// cylinder (x 3..5), leaving the box's 8*4*4 = 128.
TEST_F(ReRegistration, BooleanResultIsRebuiltAfterItsInputs)
{
    TDF_Label box = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 4, 4, 4);
    TDF_Label cylinder = CylinderShapeParaCreator().CreateCylinder(gp_Pnt(4, 2, 0), gp::DZ(), 1, 4, 360);
    // The fused shape gets a plain label through AddResultLabel; the history entry below records
    // the box and the cylinder as its inputs.
    TDF_Label unite = AddResultLabel(BRepAlgoAPI_Fuse(ShapeOf(box), ShapeOf(cylinder)).Shape());
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    history.AddFeature("Box", "Box", box, {});
    history.AddFeature("Cylinder", "Cylinder", cylinder, {});
    history.AddFeature("Unite", "Unite", unite, {box, cylinder});

    // Empties the registry as a reopen would, without going through a file.
    ParametricFeatureManager::GetInstance().ClearRegisteredState();
    // Three registrations: both primitives, and the Boolean with its two inputs.
    EXPECT_EQ(FeatureReRegistration::RegisterFeaturesFromHistory(), 3);
    const double before = VolumeOf(ShapeOf(unite));

    EXPECT_TRUE(SetParamAndRecompute(box, "Length", 8));
    const std::vector<std::string> trace = ParametricFeatureManager::GetInstance().GetLastRebuiltFeatureKeys();
    // Exactly two rebuilds, in dependency order: first the changed box, then the Boolean that uses
    // it. The untouched cylinder is not rebuilt.
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[0], KeyOf(box));
    EXPECT_EQ(trace[1], KeyOf(unite));
    // The longer box swallows the cylinder.
    EXPECT_NEAR(before, 64 + 2 * kPi, 1e-6);
    EXPECT_NEAR(VolumeOf(ShapeOf(unite)), 128, 1e-6);
}

// Runs the same check through an actual save and reopen, with Booleans made by the geometry
// operations and an inputCount recorded as the commands do. Six features come back: four
// primitives and two Booleans.
TEST_F(ReRegistration, BooleanResultsOfAReopenedDocumentAreRebuiltWhenAnInputChanges)
{
    ParametricFeatureManager::GetInstance().SetEnabled(true);
    const TDF_Label box = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 4, 4, 4);
    const TDF_Label cylinder = CylinderShapeParaCreator().CreateCylinder(gp_Pnt(4, 2, 0), gp::DZ(), 1, 4, 360);
    const TDF_Label block = BoxShapeParaCreator().CreateBox(gp_Pnt(10, 0, 0), gp::DZ(), 4, 4, 4);
    const TDF_Label hole = CylinderShapeParaCreator().CreateCylinder(gp_Pnt(12, 2, 0), gp::DZ(), 1, 4, 360);
    const TDF_Label unite = OvraGeometryOp::PerformUnite({ShapeOf(box), ShapeOf(cylinder)}, false);
    // The hole (radius 1, height 4) sits fully inside the block, so the volume is 64 - pi*1*1*4 =
    // 64 - 4pi. Widening it to radius 1.5 gives 64 - pi*2.25*4 = 64 - 9pi.
    const TDF_Label subtract = OvraGeometryOp::PerformSubtract(ShapeOf(block), ShapeOf(hole), BOOL_OPTION_KEEP_INPUTS);
    ASSERT_FALSE(unite.IsNull());
    ASSERT_FALSE(subtract.IsNull());
    // What the commands record: the primitives, then each Boolean with its inputs and count.
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    history.AddFeature("Box", "Box", box, {});
    history.AddFeature("Cylinder", "Cylinder", cylinder, {});
    history.AddFeature("Box", "Box", block, {});
    history.AddFeature("Cylinder", "Cylinder", hole, {});
    ASSERT_TRUE(history.UpsertFeature("Unite", "Unite", unite, {box, cylinder}));
    ASSERT_TRUE(history.SetFeatureParameters(unite, QVariantMap{{"inputCount", 2}}));
    ASSERT_TRUE(history.UpsertFeature("Subtract", "Subtract", subtract, {block, hole}));
    ASSERT_TRUE(history.SetFeatureParameters(subtract, QVariantMap{{"inputCount", 2}}));
    // The entries of the box, the hole and the two results, the only labels looked up after the
    // reopen.
    const std::vector<std::string> entries = {EntryOf(box), EntryOf(hole), EntryOf(unite), EntryOf(subtract)};

    ASSERT_FALSE(SaveAndReopen(entries[0]).IsNull());
    for (const std::string& entry : entries)
        EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(entry));
    EXPECT_EQ(FeatureReRegistration::OnDocumentOpenedOrCreated(), 6);
    // Resolves an entry in the document now held by m_doc; labels taken before the reopen are not
    // used after it.
    auto labelOf = [this](const std::string& entry) {
        TDF_Label label;
        TDF_Tool::Label(m_doc->GetData(), entry.c_str(), label, Standard_False);
        return label;
    };

    EXPECT_NEAR(VolumeOf(ShapeOf(labelOf(entries[2]))), 64 + 2 * kPi, 1e-6);
    EXPECT_TRUE(SetParamAndRecompute(labelOf(entries[0]), "Length", 8));
    EXPECT_TRUE(Traced(entries[2]));
    EXPECT_NEAR(VolumeOf(ShapeOf(labelOf(entries[2]))), 128, 1e-6);

    EXPECT_NEAR(VolumeOf(ShapeOf(labelOf(entries[3]))), 64 - 4 * kPi, 1e-6);
    EXPECT_TRUE(SetParamAndRecompute(labelOf(entries[1]), "Bottom Radius", 1.5));
    EXPECT_TRUE(Traced(entries[3]));
    EXPECT_NEAR(VolumeOf(ShapeOf(labelOf(entries[3]))), 64 - 9 * kPi, 1e-6);
}

// Cuts the second and third inputs from the first. A 10-cube minus two 1x1x10 columns at opposite
// corners leaves 1000 - 2*10 = 980. The result label starts out holding the unchanged box shape,
// and an operation name the rebuild does not know, Chop, returns false.
TEST_F(ReRegistration, SubtractWithThreeInputsCutsTheLaterOnesFromTheFirst)
{
    TDF_Label box = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 10, 10, 10);
    TDF_Label a = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 1, 1, 10);
    TDF_Label b = BoxShapeParaCreator().CreateBox(gp_Pnt(9, 9, 0), gp::DZ(), 1, 1, 10);
    TDF_Label result = AddResultLabel(ShapeOf(box));
    EXPECT_TRUE(FeatureReRegistration::RebuildBooleanFeatureFromKeys(
        "Subtract", {KeyOf(box), KeyOf(a), KeyOf(b)}, KeyOf(result)));
    EXPECT_NEAR(VolumeOf(ShapeOf(result)), 1000 - 20, 1e-6);
    EXPECT_FALSE(FeatureReRegistration::RebuildBooleanFeatureFromKeys("Chop", {KeyOf(box), KeyOf(a)}, KeyOf(result)));
}

// A Unite entry with a single input, recorded before that input, whose result is just a plain
// label; only the box is counted.
TEST_F(ReRegistration, WhatIsLeftOut)
{
    TDF_Label box = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 1, 1, 1);
    TDF_Label plain = AddResultLabel(ShapeOf(box));
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    history.AddFeature("Unite", "Unite", plain, {box});
    history.AddFeature("Box", "Box", box, {});

    ParametricFeatureManager::GetInstance().ClearRegisteredState();
    // The compound-typed result and the one-input Boolean are passed over.
    EXPECT_EQ(FeatureReRegistration::RegisterFeaturesFromHistory(), 1);
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(plain)));
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(box)));
}

// The cone is made with parametric mode off, so nothing registers it at creation. Its history
// entry is suppressed and is still registered from the history.
TEST_F(ReRegistration, SuppressedItemsAndKindsMadeOutsideParametricModeAreRegistered)
{
    ParametricFeatureManager::GetInstance().SetEnabled(false);
    TDF_Label cone = ConeShapeParaCreator().CreateCone(gp::Origin(), gp::DZ(), 3.0, 1.0, 4.0, 360.0);
    ParametricFeatureManager::GetInstance().SetEnabled(true);
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    const int id = history.AddFeature("Cone", "Cone", cone, {});
    history.SuppressFeature(id);
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(cone)));
    EXPECT_EQ(FeatureReRegistration::RegisterFeaturesFromHistory(), 1);
    EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(cone)));
}

// One input is removed from the document before the rebuild, and its key is taken first, while the
// label still exists. The rebuild then fails, and the fused shape stays the same object.
TEST_F(ReRegistration, BooleanWhoseInputIsGoneRebuildsNothing)
{
    TDF_Label box = BoxShapeParaCreator().CreateBox(gp::Origin(), gp::DZ(), 4, 4, 4);
    TDF_Label other = BoxShapeParaCreator().CreateBox(gp_Pnt(2, 2, 2), gp::DZ(), 4, 4, 4);
    TDF_Label unite = AddResultLabel(BRepAlgoAPI_Fuse(ShapeOf(box), ShapeOf(other)).Shape());
    const std::string otherKey = KeyOf(other);
    ShapeLabelMgr::GetInstance()->RemoveShapeByLabel(other);
    const TopoDS_Shape before = ShapeOf(unite);
    EXPECT_FALSE(FeatureReRegistration::RebuildBooleanFeatureFromKeys("Unite", {KeyOf(box), otherKey}, KeyOf(unite)));
    EXPECT_TRUE(ShapeOf(unite).IsSame(before));
}

// A fresh document with no history registers nothing, and neither does the call when the manager
// holds no document at all.
TEST_F(ReRegistration, NewEmptyDocumentRegistersNothing)
{
    EXPECT_EQ(FeatureReRegistration::OnDocumentOpenedOrCreated(), 0);
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_EQ(FeatureReRegistration::OnDocumentOpenedOrCreated(), 0);
}

} // namespace test_re_registration_cpp
