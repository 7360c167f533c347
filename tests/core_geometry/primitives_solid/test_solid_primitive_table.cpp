// Every solid and sweep primitive through one table (full and partial angles): creation
// (geometry, label layout, type code, registration), an edited parameter recomputed through
// the parametric registry, moves, turns and scalings that must survive the next rebuild,
// and an XML save and reopen after which each primitive still rebuilds.

#include "SolidPrimitiveTestSupport.h"

#include "ConeShapeParaCreator.h"
#include "CylinderShapeParaCreator.h"
#include "ExtrudeLoopParaCreator.h"
#include "ExtrudeShapeParaCreator.h"
#include "FeatureHistoryManager.h"
#include "FeatureReRegistration.h"
#include "RevolveShapeParaCreator.h"
#include "ShapeBuilder.h"
#include "SphereShapeParaCreator.h"
#include "TorousShapeParaCreator.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <functional>
#include <ostream>

namespace test_solid_primitive_table_cpp {

using namespace solid_test;

namespace {

// Runs one parameterised suite over a table of primitives: cylinders, spheres, cones, tori,
// revolves, an extrude and a loop extrusion, several with partial sweep angles. Each SolidCase
// holds a create call, the expected name, type code, child layout, volume and bounding box, one
// real parameter to edit with the volume that edit should give, and whether a tilt can stay in the
// parameters. The tests create the primitive and record it in the feature history the way its
// command does. They then check creation, a recompute through the parametric registry, a move,
// scale and tilt each followed by a rebuild, and an XML save and reopen followed by
// re-registration from the history.
struct SolidCase
{
    // Also the gtest instance name, so it holds only letters, digits and underscores.
    std::string name;
    int typeCode = 0;
    std::string namePrefix; // the name is prefix + counter value 0 (fresh process)
    // Feature kind given to FeatureHistoryManager, which re-registration reads back.
    std::string historyType;
    // False only for the loop extrusion, which is registered from the history instead.
    bool registeredAtCreation = true;
    // Makes the primitive in the current document each time it is called.
    std::function<TDF_Label()> create;
    std::vector<std::string> paramChildren; // after the eight attribute children
    double volume = 0.0;
    // Expected bounding box, compared with tolerance 1e-5.
    Box3 box{};
    // One real parameter edited through the registry, and the volume it gives.
    std::string editName;
    double editValue = 0.0;
    double editedVolume = 0.0;
    // Whether a tilting turn (about a line parallel to X) can be kept in the parameters.
    bool tiltKeepsParameters = true;
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const SolidCase& c, std::ostream* os)
{
    *os << c.name;
}

TopoDS_Face RingProfile()
{
    // A rectangle in the XZ plane, x from 2 to 4, z from 0 to 3.
    return PolygonFace({gp_Pnt(2, 0, 0), gp_Pnt(4, 0, 0), gp_Pnt(4, 0, 3), gp_Pnt(2, 0, 3)});
}

TopoDS_Face FloorProfile()
{
    // A 2 x 3 rectangle in the XY plane at the origin.
    return PolygonFace({gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 3, 0), gp_Pnt(0, 3, 0)});
}

// Parameter child names in the order they follow the eight attribute children.
const std::vector<std::string> kCylinderParams = {"Base Point", "Normal", "Bottom Radius", "Height", "Angle"};
const std::vector<std::string> kSphereParams = {"Base Point", "Radius", "Angle1", "Angle2", "Angle3"};
const std::vector<std::string> kConeParams = {"Base Point", "Bottom Radius", "Top Radius",
                                              "Height",     "Angle",         "Normal"};
const std::vector<std::string> kTorusParams = {"Base Point", "Bottom Radius", "Radius", "Angle1", "Angle2", "Angle3"};

SolidCase Cylinder(double angle)
{
    SolidCase c;
    // For example Cylinder90 for the quarter cylinder.
    c.name = "Cylinder" + std::to_string(static_cast<int>(angle));
    c.typeCode = 11;
    c.namePrefix = "Cylinder";
    c.historyType = "Cylinder";
    c.create = [angle] { return CylinderShapeParaCreator().CreateCylinder(gp_Pnt(1, 2, 3), gp::DZ(), 5, 10, angle); };
    c.paramChildren = kCylinderParams;
    // Radius 5 and height 10 give 250 * pi for the full turn; 90 degrees gives a quarter of that,
    // about 196.3.
    c.volume = kPi * 25 * 10 * angle / 360.0;
    // From the base point (1,2,3), a sweep above 180 degrees reaches both sides of the axis, so x
    // runs from -4 to 6 and y from -3 to 7; a sweep of 90 degrees spans only x 1 to 6 and y 2 to
    // 7.
    c.box = angle > 180 ? Box3{-4, -3, 3, 6, 7, 13} : Box3{1, 2, 3, 6, 7, 13};
    c.editName = "Height";
    c.editValue = 20;
    // Height 10 to 20 doubles the volume.
    c.editedVolume = 2 * c.volume;
    return c;
}

SolidCase Sphere(double angle1, double angle2, double angle3, bool tiltKeeps, Box3 box)
{
    SolidCase c;
    // The first angle is negated so the name has no minus sign: -90, 90, 360 gives
    // Sphere90_90_360.
    c.name = "Sphere" + std::to_string(static_cast<int>(-angle1)) + "_" + std::to_string(static_cast<int>(angle2)) +
             "_" + std::to_string(static_cast<int>(angle3));
    c.typeCode = 12;
    c.namePrefix = "Sphere";
    c.historyType = "Sphere";
    c.create = [=] { return SphereShapeParaCreator().CreateSphere(gp_Pnt(1, 1, 1), 10, angle1, angle2, angle3); };
    c.paramChildren = kSphereParams;
    // Share of the sphere between the two latitudes: -90 to 90 gives 1, and 0 to 90 gives 0.5.
    const double band = (std::sin(angle2 * kPi / 180) - std::sin(angle1 * kPi / 180)) / 2.0;
    // With radius 10 the full case is 4/3 * pi * 1000, about 4188.8; the hemisphere gets half of
    // that and the 90 degree sector a quarter.
    c.volume = 4.0 / 3.0 * kPi * 1000 * band * angle3 / 360.0;
    c.box = box;
    c.editName = "Radius";
    c.editValue = 5;
    // Radius 10 to 5 divides the volume by 2^3 = 8.
    c.editedVolume = c.volume / 8.0;
    c.tiltKeepsParameters = tiltKeeps;
    return c;
}

SolidCase Cone(double angle)
{
    SolidCase c;
    c.name = "Cone" + std::to_string(static_cast<int>(angle));
    c.typeCode = 13;
    c.namePrefix = "Cone";
    c.historyType = "Cone";
    c.create = [angle] {
        return ConeShapeParaCreator().CreateCone(gp_Pnt(0, 0, 0), gp::DZ(), 5.0, 2.0, 10.0, angle);
    };
    c.paramChildren = kConeParams;
    // A frustum with radii 5 and 2 and height 10 gives pi * 10 / 3 * (25 + 10 + 4) = 130 * pi,
    // about 408.4, times the sweep share.
    c.volume = kPi * 10 / 3 * (25 + 10 + 4) * angle / 360.0;
    // The half cone covers only y from 0 to 5.
    c.box = angle >= 360 ? Box3{-5, -5, 0, 5, 5, 10} : Box3{-5, 0, 0, 5, 5, 10};
    c.editName = "Top Radius";
    c.editValue = 0;
    // Top radius 0 leaves a cone: pi * 10 / 3 * 25, about 261.8, times the sweep share.
    c.editedVolume = kPi * 10 / 3 * 25 * angle / 360.0;
    return c;
}

SolidCase Torus(double angle1, double angle2, double angle3, double sectionShare, bool tiltKeeps, Box3 box)
{
    SolidCase c;
    c.name = "Torus" + std::to_string(static_cast<int>(-angle1)) + "_" + std::to_string(static_cast<int>(angle2)) +
             "_" + std::to_string(static_cast<int>(angle3));
    c.typeCode = 14;
    c.namePrefix = "Torus";
    c.historyType = "Torus";
    c.create = [=] { return TorousShapeParaCreator().CreateTorous(gp_Pnt(0, 0, 0), 20.0, 5.0, angle1, angle2, angle3); };
    c.paramChildren = kTorusParams;
    // 2 * pi^2 * 20 * 5^2, about 9869.6, times sectionShare (0.5 when Angle1 starts at 0) and the
    // sweep share.
    c.volume = 2 * kPi * kPi * 20 * 25 * sectionShare * angle3 / 360.0;
    c.box = box;
    c.editName = "Bottom Radius";
    c.editValue = 10;
    // Bottom Radius is the 20 of the call, and halving it halves the volume.
    c.editedVolume = c.volume / 2.0;
    c.tiltKeepsParameters = tiltKeeps;
    return c;
}

SolidCase Revolve(double angle)
{
    SolidCase c;
    // The angle is in radians here; the name rounds it to degrees, so 2 * pi gives Revolve360 and
    // pi / 2 gives Revolve90.
    c.name = "Revolve" + std::to_string(static_cast<int>(angle * 180 / kPi + 0.5));
    c.typeCode = 18;
    c.namePrefix = "Revolve";
    c.historyType = "Revolve";
    c.create = [angle] { return RevolveShapeParaCreator().CreateRevolve(RingProfile(), gp::Origin(), gp::DZ(), angle); };
    c.paramChildren = {"Base Point", "Normal", "Angle", "ShapeToRevolve"};
    // A ring of radii 2 and 4 and height 3, swept by the angle: (16 - 4) * 3 * angle / 2, about
    // 113.1 for 2 * pi.
    c.volume = (16 - 4) * 3 * angle / 2.0;
    // The 1e-9 margin keeps a full turn computed as 2 * pi from counting as partial; the quarter
    // turn covers only x and y from 0 to 4.
    c.box = angle >= 2 * kPi - 1e-9 ? Box3{-4, -4, 0, 4, 4, 3} : Box3{0, 0, 0, 4, 4, 3};
    c.editName = "Angle";
    // Half the angle gives half the volume.
    c.editValue = angle / 2;
    c.editedVolume = c.volume / 2;
    return c;
}

SolidCase Extrude()
{
    SolidCase c;
    c.name = "Extrude";
    c.typeCode = 22;
    c.namePrefix = "Extrude";
    c.historyType = "Extrude";
    c.create = [] {
        gp_Vec vector(0, 0, 5);
        // The vector is 5 long, yet the length 4 sets the height: 2 * 3 * 4 = 24, with z up to 4.
        return ExtrudeShapeParaCreator().CreateExtrude(FloorProfile(), vector, 4.0);
    };
    c.paramChildren = {"Normal", "Length", "ShapeToExtrude"};
    c.volume = 24;
    c.box = Box3{0, 0, 0, 2, 3, 4};
    c.editName = "Length";
    c.editValue = 6;
    // Length 6 gives 2 * 3 * 6 = 36.
    c.editedVolume = 36;
    return c;
}

SolidCase LoopExtrusion()
{
    SolidCase c;
    c.name = "LoopExtrusion";
    c.typeCode = 23;
    // Shares the Extrude prefix, so it is named Extrude0, while its type code and history kind
    // differ.
    c.namePrefix = "Extrude";
    c.historyType = "ExtrudeLoop";
    c.registeredAtCreation = false;
    c.create = [] { return ExtrudeLoopParaCreator().CreateExtrudeByLoop(FloorProfile(), gp::DZ(), 4.0); };
    c.paramChildren = {"Normal", "Length", "Extrude"};
    c.volume = 24;
    c.box = Box3{0, 0, 0, 2, 3, 4};
    c.editName = "Length";
    c.editValue = 10;
    // Length 10 gives 2 * 3 * 10 = 60.
    c.editedVolume = 60;
    return c;
}

class SolidTable : public DocFixture, public ::testing::WithParamInterface<SolidCase>
{
protected:
    // Records the feature as its create command does and, for a kind that does not register
    // at creation, registers it from the history.
    void RecordAndRegister(const TDF_Label& label)
    {
        // The history kind is passed as both of the first two arguments, with an empty last
        // argument.
        FeatureHistoryManager::GetInstance().AddFeature(GetParam().historyType, GetParam().historyType, label, {});
        if (!GetParam().registeredAtCreation)
            FeatureReRegistration::RegisterFeaturesFromHistory();
    }
};

gp_Trsf Move()
{
    gp_Trsf t;
    t.SetTranslation(gp_Vec(3, -2, 7));
    return t;
}

gp_Trsf Tilt()
{
    gp_Trsf t;
    // A quarter turn about the line through (0,1,2) parallel to X, which tips a Z-direction axis
    // onto the Y direction.
    t.SetRotation(gp_Ax1(gp_Pnt(0, 1, 2), gp::DX()), kPi / 2);
    return t;
}

gp_Trsf Grow()
{
    gp_Trsf t;
    // Doubles sizes about (1,0,-1), so each volume grows eightfold.
    t.SetScale(gp_Pnt(1, 0, -1), 2.0);
    return t;
}

TopoDS_Shape Transformed(const TopoDS_Shape& shape, const gp_Trsf& trsf)
{
    return BRepBuilderAPI_Transform(shape, trsf, Standard_True).Shape();
}

} // namespace

TEST_P(SolidTable, CreatesLabelLayoutGeometryAndRegistration)
{
    const SolidCase& c = GetParam();
    const TDF_Label label = c.create();
    ASSERT_FALSE(label.IsNull());
    EXPECT_EQ(NameOf(label), c.namePrefix + "0");
    EXPECT_EQ(TypeCodeOf(label), c.typeCode);

    // The eight attribute children come first, in this order, then the parameter children of the
    // kind.
    std::vector<std::string> expected = {"Type",        "Visibility", "Transparent", "Color",
                                         "Material",    "Enabled",    "Mesh Size",   "Display Mode"};
    expected.insert(expected.end(), c.paramChildren.begin(), c.paramChildren.end());
    EXPECT_EQ(ChildNames(label), expected);

    const TopoDS_Shape shape = ShapeOf(label);
    // The tolerance is relative to the volume, plus 1e-3, so small and large solids are judged
    // alike.
    EXPECT_NEAR(VolumeOf(shape), c.volume, 1e-6 * c.volume + 1e-3);
    ExpectBoxNear(BoxOf(shape), c.box, 1e-5);
    EXPECT_EQ(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)), c.registeredAtCreation);
    // m_messages belongs to the fixture; creation must report nothing.
    EXPECT_TRUE(m_messages.empty());
}

TEST_P(SolidTable, EditedParameterIsRebuiltByTheRecompute)
{
    const SolidCase& c = GetParam();
    const TDF_Label label = c.create();
    ASSERT_FALSE(label.IsNull());
    // Registers the loop extrusion as well, since it is not registered at creation.
    RecordAndRegister(label);
    ASSERT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)));

    // Writes the edited value and recomputes through the registry; true means the rebuild went
    // through.
    EXPECT_TRUE(SetParamAndRecompute(label, c.editName, c.editValue));
    EXPECT_NEAR(VolumeOf(ShapeOf(label)), c.editedVolume, 1e-6 * c.volume + 1e-3);
    // The rebuild keeps the label's layout and type.
    EXPECT_EQ(TypeCodeOf(label), c.typeCode);
    EXPECT_EQ(NameOf(label), c.namePrefix + "0");
}

TEST_P(SolidTable, MoveTurnAndScaleSurviveTheNextRebuild)
{
    const SolidCase& c = GetParam();
    TDF_Label label = c.create();
    ASSERT_FALSE(label.IsNull());
    RecordAndRegister(label);
    // The expected solid is carried from step to step, so each transform adds to the ones before
    // it.
    TopoDS_Shape expected = ShapeOf(label);

    ASSERT_TRUE(ShapeBuilder::PerformMove(label, Move()));
    expected = Transformed(expected, Move());
    ExpectSameSolid(ShapeOf(label), expected);
    EXPECT_EQ(TypeCodeOf(label), c.typeCode);
    EXPECT_TRUE(ShapeBuilder::RebuildShape(label));
    ExpectSameSolid(ShapeOf(label), expected);

    ASSERT_TRUE(ShapeBuilder::PerformScale(label, Grow()));
    expected = Transformed(expected, Grow());
    ExpectSameSolid(ShapeOf(label), expected);
    EXPECT_TRUE(ShapeBuilder::RebuildShape(label));
    ExpectSameSolid(ShapeOf(label), expected);

    // The return value is not read; the outcome is judged by the type code and registry checks
    // below.
    ShapeBuilder::PerformRotate(label, Tilt());
    expected = Transformed(expected, Tilt());
    ExpectSameSolid(ShapeOf(label), expected);
    if (c.tiltKeepsParameters) {
        EXPECT_EQ(TypeCodeOf(label), c.typeCode);
        EXPECT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)));
        EXPECT_TRUE(ShapeBuilder::RebuildShape(label));
        // The registry's rebuild gives the same solid.
        ParametricFeatureManager::GetInstance().MarkDirty(KeyOf(label));
        ParametricFeatureManager::GetInstance().RecomputeAllDirty(true);
    } else {
        // The parameters cannot hold the tilted solid: it became a plain shape.
        EXPECT_EQ(TypeCodeOf(label), 17);
        EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(KeyOf(label)));
        // A plain shape has no parameters to rebuild from, so the rebuild reports false.
        EXPECT_FALSE(ShapeBuilder::RebuildShape(label));
    }
    ExpectSameSolid(ShapeOf(label), expected);
}

TEST_P(SolidTable, XmlRoundTripKeepsThePrimitiveRebuildable)
{
    const SolidCase& c = GetParam();
    const TDF_Label created = c.create();
    ASSERT_FALSE(created.IsNull());
    FeatureHistoryManager::GetInstance().AddFeature(c.historyType, c.historyType, created, {});
    const std::string entry = EntryOf(created);

    const TDF_Label label = SaveAndReopen(entry);
    ASSERT_FALSE(label.IsNull());
    // After the reopen the entry is not yet registered; OnDocumentOpenedOrCreated restores it from
    // the history.
    EXPECT_FALSE(ParametricFeatureManager::GetInstance().IsRegistered(entry));
    EXPECT_EQ(TypeCodeOf(label), c.typeCode);
    EXPECT_NEAR(VolumeOf(ShapeOf(label)), c.volume, 1e-6 * c.volume + 1e-3);

    // Returns the count of features it registered, which must include this one.
    EXPECT_GE(FeatureReRegistration::OnDocumentOpenedOrCreated(), 1);
    ASSERT_TRUE(ParametricFeatureManager::GetInstance().IsRegistered(entry));
    EXPECT_TRUE(SetParamAndRecompute(label, c.editName, c.editValue));
    EXPECT_NEAR(VolumeOf(ShapeOf(label)), c.editedVolume, 1e-6 * c.volume + 1e-3);
    // The recompute after the reopen keeps the layout: eight attribute children plus the parameter
    // children of the kind.
    EXPECT_EQ(ChildNames(label).size(), 8 + c.paramChildren.size());
}

// The lambda names each instance after SolidCase::name.
INSTANTIATE_TEST_SUITE_P(Cylinder, SolidTable, ::testing::Values(Cylinder(360), Cylinder(90), Cylinder(270)),
                         [](const auto& info) { return info.param.name; });
// Only the full sphere keeps a tilt in its parameters; the hemisphere and the 90 degree sector do
// not.
INSTANTIATE_TEST_SUITE_P(Sphere, SolidTable,
                         ::testing::Values(Sphere(-90, 90, 360, true, Box3{-9, -9, -9, 11, 11, 11}),
                                           Sphere(0, 90, 360, false, Box3{-9, -9, 1, 11, 11, 11}),
                                           Sphere(-90, 90, 90, false, Box3{1, 1, -9, 11, 11, 11})),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Cone, SolidTable, ::testing::Values(Cone(360), Cone(180)),
                         [](const auto& info) { return info.param.name; });
// No torus case keeps the tilt in its parameters.
INSTANTIATE_TEST_SUITE_P(Torus, SolidTable,
                         ::testing::Values(Torus(-180, 180, 360, 1.0, false, Box3{-25, -25, -5, 25, 25, 5}),
                                           Torus(-180, 180, 90, 1.0, false, Box3{0, 0, -5, 25, 25, 5}),
                                           Torus(0, 180, 360, 0.5, false, Box3{-25, -25, 0, 25, 25, 5})),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Revolve, SolidTable, ::testing::Values(Revolve(2 * kPi), Revolve(kPi / 2)),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Extrude, SolidTable, ::testing::Values(Extrude()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(LoopExtrusion, SolidTable, ::testing::Values(LoopExtrusion()),
                         [](const auto& info) { return info.param.name; });

} // namespace test_solid_primitive_table_cpp
