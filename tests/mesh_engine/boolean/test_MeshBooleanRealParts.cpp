// Booleans of real parts (B-reps of Debian's occt-misc package tessellated with a relative
// deflection of 0.05, equal nodes welded) with a box through them, a copy moved off every
// axis and a copy moved along one axis (coplanar faces): closed results free of
// self-intersection with CGAL's volumes. Operands that are not closed are refused, and the
// coplanar fallback's answer comes without the conformal step's error.
#include "BooleanCgalChecks.h"
#include "BooleanTestMeshes.h"
#include "RealPartTessellation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace test_MeshBooleanRealParts_cpp {

using namespace boolean_test;
using Op = BrelmMeshBooleanOperation;

namespace {

const char* const kPartFolder = "/usr/share/opencascade/data/";

// The part's faces (those of its solid of the given index) tessellated, nodes welded as
// RealPartTessellation.h describes (a weld factor of 0: only nodes of equal position shared),
// reversed faces turned.
std::unique_ptr<BrelmMesh> tessellatedPart(const std::string& path, int solid, double weldFactor = 1e-10,
                                           double deflection = 0.05)
{
    real_parts::Soup soup;
    if (!std::ifstream(path).good() || !real_parts::tessellate(path, solid, soup, weldFactor, deflection))
        return nullptr;
    auto mesh = std::make_unique<BrelmMesh>();
    std::vector<int> ids;
    ids.reserve(soup.points.size());
    for (const auto& p : soup.points)
        ids.push_back(addNode(*mesh, p[0], p[1], p[2]));
    for (const auto& t : soup.triangles)
        addTriangle(*mesh, ids[t[0]], ids[t[1]], ids[t[2]]);
    mesh->buildEdges();
    return mesh;
}

std::unique_ptr<BrelmMesh> movedCopy(const BrelmMesh& mesh, double dx, double dy, double dz)
{
    auto copy = std::make_unique<BrelmMesh>();
    std::map<int, int> id;
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        const BrelmPoint3D p = n->getPosition();
        id[n->getId()] = addNode(*copy, p.getX() + dx, p.getY() + dy, p.getZ() + dz);
    }
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        addTriangle(*copy, id.at(ids[0]), id.at(ids[1]), id.at(ids[2]));
    }
    copy->buildEdges();
    return copy;
}

// The mesh with caps put in (real_parts::insertCaps).
std::unique_ptr<BrelmMesh> withCaps(const BrelmMesh& mesh, int count)
{
    real_parts::Soup soup;
    std::map<int, int> index;
    for (const BrelmMeshNode* n : mesh.getNodes()) {
        const BrelmPoint3D p = n->getPosition();
        index[n->getId()] = static_cast<int>(soup.points.size());
        soup.points.push_back({p.getX(), p.getY(), p.getZ()});
    }
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        soup.triangles.push_back({index.at(ids[0]), index.at(ids[1]), index.at(ids[2])});
    }
    real_parts::insertCaps(soup, count);
    auto copy = std::make_unique<BrelmMesh>();
    std::vector<int> ids;
    for (const auto& p : soup.points)
        ids.push_back(addNode(*copy, p[0], p[1], p[2]));
    for (const auto& t : soup.triangles)
        addTriangle(*copy, ids[t[0]], ids[t[1]], ids[t[2]]);
    copy->buildEdges();
    return copy;
}

// How many triangles of the mesh are flat (area at most 1e-12) with three distinct corners.
int flatTriangleCount(const BrelmMesh& mesh)
{
    int flat = 0;
    for (const BrelmMeshElement* e : mesh.getElements()) {
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D a = mesh.getNode(ids[0])->getPosition(), b = mesh.getNode(ids[1])->getPosition(),
                           c = mesh.getNode(ids[2])->getPosition();
        const BrelmVector3D n = BrelmVector3D(a, b).cross(BrelmVector3D(a, c));
        if (ids[0] != ids[1] && ids[1] != ids[2] && ids[0] != ids[2] && 0.5 * n.magnitude() <= 1e-12)
            ++flat;
    }
    return flat;
}

double diagonal(const BrelmMesh& mesh)
{
    const BrelmBoundingBox b = mesh.getBoundingBox();
    return std::sqrt(std::pow(b.getMaxX() - b.getMinX(), 2) + std::pow(b.getMaxY() - b.getMinY(), 2) +
                     std::pow(b.getMaxZ() - b.getMinZ(), 2));
}

// A box through the part along x, its section the middle third of the part's in y and z.
std::unique_ptr<BrelmMesh> boxThrough(const BrelmMesh& mesh)
{
    const BrelmBoundingBox b = mesh.getBoundingBox();
    const double wx = b.getMaxX() - b.getMinX(), wy = b.getMaxY() - b.getMinY(), wz = b.getMaxZ() - b.getMinZ();
    return makeBox(b.getMinX() - 0.1 * wx, b.getMinY() + wy / 3.1, b.getMinZ() + wz / 3.3, b.getMaxX() + 0.1 * wx,
                   b.getMaxY() - wy / 2.9, b.getMaxZ() - wz / 2.7);
}

enum class Pair { BoxThrough, MovedCopy, CopyAlongX };

struct PartCase {
    const char* file;
    int solid; // -1: the whole file
    Pair pair;
    double deflection = 0.05;
    bool equalNodesOnly = false; // weld only nodes of equal position
    int caps = 0;                // caps put in (withCaps), in both operands
    // The difference comes out cutting itself, which the Boolean refuses, saying so.
    bool subtractionRefused = false;
};

std::string caseName(const testing::TestParamInfo<PartCase>& info)
{
    std::string name = info.param.file;
    name = name.substr(name.find('/') + 1);
    name = name.substr(0, name.find('.'));
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    if (info.param.solid >= 0)
        name += "_solid" + std::to_string(info.param.solid);
    if (info.param.deflection != 0.05) { // 0.02 as "002"
        const long hundredths = std::lround(info.param.deflection * 100);
        name += std::string("_deflection0") + (hundredths < 10 ? "0" : "") + std::to_string(hundredths);
    }
    if (info.param.equalNodesOnly)
        name += "_equalNodes";
    if (info.param.caps > 0)
        name += "_caps" + std::to_string(info.param.caps);
    const char* pair[] = {"BoxThrough", "MovedCopy", "CopyAlongX"};
    return name + "_" + pair[static_cast<int>(info.param.pair)];
}

// Printed by name in the test list.
void PrintTo(const PartCase& c, std::ostream* out)
{
    *out << c.file << (c.solid >= 0 ? " solid " + std::to_string(c.solid) : std::string()) << " pair "
         << static_cast<int>(c.pair) << " deflection " << c.deflection << (c.equalNodesOnly ? " equal nodes" : "")
         << " caps " << c.caps;
}

class MeshBooleanRealParts : public testing::TestWithParam<PartCase> {};

} // namespace

TEST_P(MeshBooleanRealParts, ClosedWithoutSelfIntersectionAndCgalVolume)
{
    const PartCase& c = GetParam();
    const auto part = tessellatedPart(std::string(kPartFolder) + c.file, c.solid, c.equalNodesOnly ? 0.0 : 1e-10,
                                      c.deflection);
    if (!part)
        GTEST_SKIP() << c.file << " is not installed (package occt-misc)";
    ASSERT_TRUE(closedAndOriented(*part));
    const double d = diagonal(*part);
    std::unique_ptr<BrelmMesh> other;
    switch (c.pair) {
    case Pair::BoxThrough: other = boxThrough(*part); break;
    case Pair::MovedCopy: other = movedCopy(*part, 0.073 * d, 0.051 * d, 0.037 * d); break;
    case Pair::CopyAlongX: other = movedCopy(*part, 0.1 * d, 0.0, 0.0); break;
    }
    // CGAL's corefinement takes no flat triangle, so with caps it answers for the same
    // solids without them.
    std::unique_ptr<BrelmMesh> cappedPart, cappedOther;
    if (c.caps > 0) {
        cappedPart = withCaps(*part, c.caps);
        cappedOther = c.pair == Pair::BoxThrough ? std::make_unique<BrelmMesh>(*other) : withCaps(*other, c.caps);
        ASSERT_TRUE(closedAndOriented(*cappedPart));
        ASSERT_TRUE(closedAndOriented(*cappedOther));
        ASSERT_EQ(flatTriangleCount(*cappedPart), c.caps);
    }
    const BrelmMesh* first = c.caps > 0 ? cappedPart.get() : part.get();
    const BrelmMesh* second = c.caps > 0 ? cappedOther.get() : other.get();
    for (Op op : {Op::Union, Op::Subtraction, Op::Intersection}) {
        SCOPED_TRACE(static_cast<int>(op));
        BrelmMeshBooleanEngine engine;
        const std::unique_ptr<BrelmMesh> r(engine.performBoolean(first, second, op));
        if (c.subtractionRefused && op == Op::Subtraction) {
            EXPECT_FALSE(r);
            EXPECT_NE(engine.getLastError().find("intersects itself"), std::string::npos) << engine.getLastError();
            continue;
        }
        ASSERT_TRUE(r) << engine.getLastError();
        EXPECT_FALSE(engine.hasError()) << engine.getLastError();
        double expected = cgalBooleanVolume(*part, *other, op);
        // CGAL declines a difference whose surface would pinch (the copies touching along a
        // rim); it is the part less the intersection.
        if (std::isnan(expected) && op == Op::Subtraction)
            expected = volume(*part) - cgalBooleanVolume(*part, *other, Op::Intersection);
        ASSERT_FALSE(std::isnan(expected));
        if (r->getElementCount() == 0) {
            EXPECT_EQ(expected, 0.0);
            continue;
        }
        const CgalVerdict v = cgalCheck(*r);
        if (!v.built) {
            // Copies touching along a rim pinch the surface there, which CGAL's polygon mesh
            // cannot hold: the surface is checked here instead.
            EXPECT_TRUE(closedAndOriented(*r));
            EXPECT_NEAR(volume(*r), expected, 1e-6 * std::fabs(expected));
            continue;
        }
        EXPECT_TRUE(v.closed);
        EXPECT_FALSE(v.selfIntersects);
        EXPECT_NEAR(v.volume, expected, 1e-6 * std::fabs(expected));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Parts, MeshBooleanRealParts,
    testing::Values(PartCase{"step/screw.step", -1, Pair::BoxThrough}, PartCase{"step/screw.step", -1, Pair::MovedCopy},
                    PartCase{"step/screw.step", -1, Pair::CopyAlongX},
                    PartCase{"occ/Pump_Nut.brep", -1, Pair::BoxThrough},
                    PartCase{"occ/Pump_Nut.brep", -1, Pair::MovedCopy},
                    PartCase{"occ/Pump_Nut.brep", -1, Pair::CopyAlongX},
                    PartCase{"step/linkrods.step", -1, Pair::MovedCopy},
                    PartCase{"occ/bottle.brep", -1, Pair::BoxThrough}, PartCase{"occ/bottle.brep", -1, Pair::MovedCopy},
                    PartCase{"occ/bottle.brep", -1, Pair::CopyAlongX},
                    PartCase{"occ/Axis_of_bearing.brep", 1, Pair::MovedCopy},
                    PartCase{"occ/Axis_of_bearing.brep", 1, Pair::CopyAlongX},
                    PartCase{"occ/MODERN_Cooker_1.brep", 2, Pair::BoxThrough},
                    PartCase{"occ/MODERN_Cooker_1.brep", 2, Pair::CopyAlongX},
                    PartCase{"occ/CrankArm.brep", -1, Pair::BoxThrough},
                    PartCase{"occ/CrankArm.brep", -1, Pair::MovedCopy},
                    PartCase{"occ/CrankArm.brep", -1, Pair::CopyAlongX},
                    PartCase{"occ/Motor-c.brep", 8, Pair::BoxThrough},
                    PartCase{"occ/Motor-c.brep", 8, Pair::MovedCopy},
                    PartCase{"occ/Motor-c.brep", 8, Pair::CopyAlongX},
                    // Finer tessellations, nodes welded only where equal. None of these parts
                    // tessellates with flat triangles at 0.05 or 0.02 (nor 0.01 or 0.005), so
                    // caps are also put in as tessellations leave them.
                    PartCase{"step/screw.step", -1, Pair::BoxThrough, 0.02, true},
                    PartCase{"occ/Pump_Nut.brep", -1, Pair::MovedCopy, 0.02, true},
                    PartCase{"step/linkrods.step", -1, Pair::BoxThrough, 0.02, true},
                    PartCase{"occ/bottle.brep", -1, Pair::BoxThrough, 0.02, true},
                    PartCase{"occ/bottle.brep", -1, Pair::CopyAlongX, 0.02, true, 0, true},
                    PartCase{"occ/Axis_of_bearing.brep", 1, Pair::MovedCopy, 0.02, true},
                    PartCase{"occ/MODERN_Cooker_1.brep", 2, Pair::BoxThrough, 0.02, true},
                    PartCase{"occ/Pump_Nut.brep", -1, Pair::BoxThrough, 0.05, true, 16},
                    PartCase{"occ/Pump_Nut.brep", -1, Pair::MovedCopy, 0.02, true, 16},
                    PartCase{"occ/bottle.brep", -1, Pair::MovedCopy, 0.02, true, 16},
                    PartCase{"step/linkrods.step", -1, Pair::CopyAlongX, 0.05, true, 16},
                    PartCase{"occ/CrankArm.brep", -1, Pair::BoxThrough, 0.05, false, 16},
                    PartCase{"occ/Motor-c.brep", 8, Pair::BoxThrough, 0.05, false, 16},
                    PartCase{"occ/Motor-c.brep", 8, Pair::MovedCopy, 0.05, false, 16}),
    caseName);

// Top.brep tessellates with seams whose nodes on either side lie a hair apart: input
// sanitising joins them, and the part is a solid like any other (the Booleans with a box and
// a moved copy add up). With faces missing it is a solid with holes, which has no inside:
// it is refused, not taken for an open sheet whose pieces would come back as an open result.
TEST(MeshBooleanInputs, APartWithGapsIsASolidOrRefused)
{
    const auto part = tessellatedPart(std::string(kPartFolder) + "occ/Top.brep", -1, 0.0);
    if (!part)
        GTEST_SKIP() << "occ/Top.brep is not installed (package occt-misc)";
    ASSERT_FALSE(closedAndOriented(*part));
    const double d = diagonal(*part);
    const auto box = boxThrough(*part);
    const auto copy = movedCopy(*part, 0.073 * d, 0.051 * d, 0.037 * d);
    const double vp = volume(*part);
    for (const BrelmMesh* other : {box.get(), copy.get()}) {
        SCOPED_TRACE(other == box.get() ? "box through" : "moved copy");
        std::map<Op, double> v;
        for (Op op : {Op::Union, Op::Subtraction, Op::Intersection}) {
            BrelmMeshBooleanEngine engine;
            const std::unique_ptr<BrelmMesh> r(engine.performBoolean(part.get(), other, op));
            ASSERT_TRUE(r) << engine.getLastError();
            EXPECT_FALSE(engine.hasError()) << engine.getLastError();
            EXPECT_TRUE(closedAndOriented(*r));
            v[op] = volume(*r);
        }
        const double vo = volume(*other);
        EXPECT_GT(v[Op::Intersection], 0.01 * vp);
        EXPECT_NEAR(v[Op::Union] + v[Op::Intersection], vp + vo, 1e-6 * (vp + vo));
        EXPECT_NEAR(v[Op::Subtraction] + v[Op::Intersection], vp, 1e-6 * vp);
    }

    auto holed = std::make_unique<BrelmMesh>(*part);
    holed->removeElements({holed->getElements()[100]->getId(), holed->getElements()[5000]->getId(),
                           holed->getElements()[9000]->getId()});
    holed->buildEdges();
    for (const BrelmMesh* other : {box.get(), copy.get()}) {
        for (Op op : {Op::Union, Op::Subtraction, Op::Intersection}) {
            for (bool first : {true, false}) {
                SCOPED_TRACE(std::string(other == box.get() ? "box through" : "moved copy") +
                             (first ? ", first operand " : ", second operand ") + std::to_string(static_cast<int>(op)));
                BrelmMeshBooleanEngine engine;
                const std::unique_ptr<BrelmMesh> r(first ? engine.performBoolean(holed.get(), other, op)
                                                         : engine.performBoolean(other, holed.get(), op));
                EXPECT_FALSE(r);
                EXPECT_TRUE(engine.hasError());
                EXPECT_NE(engine.getLastError().find("not a closed, consistently oriented surface"), std::string::npos)
                    << engine.getLastError();
            }
        }
    }
}

// A closed cube whose front triangle is split at a point of its bottom side, the split closed
// by a cap: a flat triangle of three distinct corners on one line, as tessellations of real
// parts leave them. The cap goes without opening the cube, so the Booleans with a box through
// it answer as with the plain cube: closed, free of self-intersection, CGAL's volume. Before,
// sanitising dropped the cap and the union was refused for three unmatched sides.
TEST(MeshBooleanInputs, ACapTriangleInAClosedInputLeavesItClosed)
{
    auto capped = makeBox(0, 0, 0, 10, 10, 10);
    const auto plain = makeBox(0, 0, 0, 10, 10, 10);
    BrelmMeshElement* front = nullptr;
    int corner[3] = {-1, -1, -1};
    for (BrelmMeshElement* e : capped->getElements()) {
        const auto& ids = e->getNodeIds();
        const BrelmPoint3D p[3] = {capped->getNode(ids[0])->getPosition(), capped->getNode(ids[1])->getPosition(),
                                   capped->getNode(ids[2])->getPosition()};
        if (p[0].distanceTo(BrelmPoint3D(0, 0, 0)) == 0.0 && p[1].distanceTo(BrelmPoint3D(10, 0, 0)) == 0.0 &&
            p[2].distanceTo(BrelmPoint3D(10, 0, 10)) == 0.0) {
            front = e;
            std::copy(ids.begin(), ids.end(), corner);
        }
    }
    ASSERT_TRUE(front);
    const int m = addNode(*capped, 5, 0, 0);
    front->setNodeIds({corner[0], m, corner[2]});
    addTriangle(*capped, m, corner[1], corner[2]);
    addTriangle(*capped, corner[0], corner[1], m);
    capped->buildEdges();
    ASSERT_TRUE(closedAndOriented(*capped));
    ASSERT_EQ(capped->getElementCount(), 14);

    const auto box = makeBox(3, -4, -4, 13, 4, 4);
    for (Op op : {Op::Union, Op::Subtraction, Op::Intersection}) {
        SCOPED_TRACE(static_cast<int>(op));
        BrelmMeshBooleanEngine engine;
        const std::unique_ptr<BrelmMesh> r(engine.performBoolean(capped.get(), box.get(), op));
        ASSERT_TRUE(r) << engine.getLastError();
        EXPECT_FALSE(engine.hasError()) << engine.getLastError();
        const CgalVerdict v = cgalCheck(*r);
        ASSERT_TRUE(v.built);
        EXPECT_TRUE(v.closed);
        EXPECT_FALSE(v.selfIntersects);
        // CGAL's corefinement takes no triangle of zero area (it fails inside on the capped
        // cube), so its volume is that of the same solid without the cap.
        const double expected = cgalBooleanVolume(*plain, *box, op);
        EXPECT_NEAR(v.volume, expected, 1e-9 * std::fabs(expected));
    }
}

// A closed surface whose cap cannot be flipped away (the side the flip would make is there
// already: a flat tetrahedron with one corner on the opposite side) is refused for what
// failed, not called open.
TEST(MeshBooleanInputs, AClosedInputThatOnlyOpeningCouldCleanIsNotCalledOpen)
{
    auto flat = std::make_unique<BrelmMesh>();
    const int a = addNode(*flat, 0, 0, 0), b = addNode(*flat, 10, 0, 0), m = addNode(*flat, 5, 0, 0),
              x = addNode(*flat, 5, 5, 0);
    addTriangle(*flat, a, b, m);
    addTriangle(*flat, b, a, x);
    addTriangle(*flat, m, b, x);
    addTriangle(*flat, a, m, x);
    flat->buildEdges();
    ASSERT_TRUE(closedAndOriented(*flat));
    const auto box = makeBox(2, -3, -3, 8, 3, 3);
    for (bool first : {true, false}) {
        SCOPED_TRACE(first ? "first operand" : "second operand");
        BrelmMeshBooleanEngine engine;
        const std::unique_ptr<BrelmMesh> r(first ? engine.computeUnion(flat.get(), box.get())
                                                 : engine.computeUnion(box.get(), flat.get()));
        EXPECT_FALSE(r);
        EXPECT_TRUE(engine.hasError());
        EXPECT_EQ(engine.getLastError().find("not a closed"), std::string::npos) << engine.getLastError();
        EXPECT_NE(engine.getLastError().find("is closed, but 1 of its flat triangles could not be removed"),
                  std::string::npos)
            << engine.getLastError();
    }
}

// An operand with a hole or with a patch facing the wrong way has no inside; the Boolean says
// so instead of returning the open pieces it would keep.
TEST(MeshBooleanInputs, OperandsThatAreNotClosedAreRefused)
{
    struct Case {
        const char* name;
        bool flip; // one triangle turned over instead of removed
    };
    for (const Case& c : {Case{"a triangle missing", false}, Case{"a triangle turned over", true}}) {
        SCOPED_TRACE(c.name);
        // A finely divided sphere, so that the hole is small and the mesh still reads as a solid.
        auto broken = makeSphere(0, 0, 0, 1.0, 24, 12);
        BrelmMeshElement* victim = broken->getElements()[40];
        if (c.flip) {
            auto ids = victim->getNodeIds();
            std::swap(ids[1], ids[2]);
            victim->setNodeIds(ids);
        } else {
            broken->removeElements({victim->getId()});
        }
        broken->buildEdges();
        const auto box = makeBox(0.2, 0.2, 0.2, 2, 2, 2);
        for (Op op : {Op::Union, Op::Subtraction, Op::Intersection}) {
            for (bool first : {true, false}) {
                SCOPED_TRACE(first ? "first operand" : "second operand");
                BrelmMeshBooleanEngine engine;
                const std::unique_ptr<BrelmMesh> r(first ? engine.performBoolean(broken.get(), box.get(), op)
                                                         : engine.performBoolean(box.get(), broken.get(), op));
                EXPECT_FALSE(r);
                EXPECT_TRUE(engine.hasError());
                EXPECT_NE(engine.getLastError().find("not a closed, consistently oriented surface"), std::string::npos)
                    << engine.getLastError();
            }
        }
    }
}

// A sphere in the hole of a torus: the boxes overlap, the surfaces never meet, so the
// conformal step finds no intersection and the coplanar fallback answers. Its mesh is the
// result, without the conformal step's error beside it.
TEST(MeshBooleanInputs, CoplanarFallbackAnswerClearsTheConformalError)
{
    const auto torus = makeTorus(0, 0, 0, 2.0, 0.6, 40, 16);
    const auto sphere = makeSphere(0, 0, 0, 0.8, 24, 12);
    const double vt = volume(*torus), vs = volume(*sphere);
    const std::pair<Op, double> cases[] = {{Op::Union, vt + vs}, {Op::Subtraction, vt}, {Op::Intersection, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.first));
        BrelmMeshBooleanEngine engine;
        const std::unique_ptr<BrelmMesh> result(engine.performBoolean(torus.get(), sphere.get(), c.first));
        ASSERT_TRUE(result) << engine.getLastError();
        EXPECT_FALSE(engine.hasError()) << engine.getLastError();
        EXPECT_EQ(engine.getLastError(), "");
        EXPECT_TRUE(closedAndOriented(*result));
        EXPECT_NEAR(volume(*result), c.second, 1e-9 * (vt + vs));
    }
}

} // namespace test_MeshBooleanRealParts_cpp

