// The dynamic mesh engine: motions, stepping, every method, the quality check, refusals and
// frame files, on meshes with counter ids.

#include "BrelmDynamicMeshEngine.h"

#include "AdaptationTestMeshes.h"
#include "BrelmMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace test_BrelmDynamicMeshEngine_cpp {

using namespace adaptation_test;

namespace {

// Two unit cubes along x split into tetrahedra; boundary 1 holds the nodes at x = 0, boundary
// 2 those at x = 2, boundary 3 the node at (1, 0, 0).
struct Block {
    // The engine keeps a pointer to this mesh (getMesh returns its address), so a Block has to
    // outlive any engine initialised on it.
    BrelmMesh mesh;
    Block()
    {
        // Two cubes along x give a 3 × 2 × 2 lattice of 12 nodes, and the checks below expect 12
        // tetrahedra, six per cube, each of volume 1/6.
        addTetBlock(mesh, 2, 1, 1);
        for (const BrelmMeshNode* n : mesh.getNodes()) {
            const BrelmPoint3D p = n->getPosition();
            // Lattice coordinates are whole numbers, so exact comparison picks the planes
            // reliably.
            if (p.getX() == 0.0)
                mesh.addBoundaryNode(n->getId(), 1);
            if (p.getX() == 2.0)
                mesh.addBoundaryNode(n->getId(), 2);
            // The one node on boundary 3 lies on the face shared by the cubes, so it is a middle
            // node that boundaries 1 and 2 do not hold.
            if (p.getX() == 1.0 && p.getY() == 0.0 && p.getZ() == 0.0)
                mesh.addBoundaryNode(n->getId(), 3);
        }
    }
    // Returns the position of the first node listed for the boundary, so the boundary must hold at
    // least one node, as 1, 2 and 3 do.
    BrelmPoint3D at(int boundary) const { return mesh.getNode(mesh.getBoundaryNodes(boundary).front())->getPosition(); }
};

// Builds a motion from a type code, a boundary and a velocity; amplitude, frequency, angular
// velocity and the displacement function keep their defaults unless the caller sets them
// afterwards.
BrelmBoundaryMotion motion(int type, int boundary, const BrelmVector3D& velocity)
{
    BrelmBoundaryMotion m;
    m.motionType = type;
    m.boundaryId = boundary;
    m.velocity = velocity;
    return m;
}

// An absolute tolerance of 1e-12 suits the whole and quarter values these checks compare.
void expectNear(const BrelmPoint3D& p, double x, double y, double z)
{
    EXPECT_NEAR(p.getX(), x, 1e-12);
    EXPECT_NEAR(p.getY(), y, 1e-12);
    EXPECT_NEAR(p.getZ(), z, 1e-12);
}

} // namespace

TEST(BrelmDynamicMeshEngine, ConfigDefaultsAndSetUp)
{
    const BrelmDynamicMeshConfig c;
    EXPECT_DOUBLE_EQ(c.timeStep, 0.01);
    EXPECT_DOUBLE_EQ(c.maxDisplacement, 0.1);
    EXPECT_DOUBLE_EQ(c.convergenceTolerance, 1e-6);
    EXPECT_EQ(c.maxIterations, 100);
    EXPECT_DOUBLE_EQ(c.springStiffness, 1.0);
    EXPECT_DOUBLE_EQ(c.dampingCoefficient, 0.1);
    EXPECT_TRUE(c.lengthWeightedStiffness && c.volumeWeightedDiffusion && c.enforceGeometricConservation);
    EXPECT_DOUBLE_EQ(c.diffusionCoefficient, 0.5);
    EXPECT_DOUBLE_EQ(c.remeshSkewnessThreshold, 0.1);
    EXPECT_DOUBLE_EQ(c.remeshQualityThreshold, 0.3);
    EXPECT_DOUBLE_EQ(c.maxSkewness, 0.8);
    EXPECT_FALSE(c.enableALE);
    EXPECT_DOUBLE_EQ(c.aleBlendFactor, 0.8);
    EXPECT_DOUBLE_EQ(c.rbfSupportRadius, 2.0);

    // Before initialize the method already reads SpringSmoothing.
    BrelmDynamicMeshEngine engine;
    EXPECT_EQ(engine.getMethod(), SpringSmoothing);
    // A null mesh is refused with an error and leaves no mesh, so stepping, updating and the
    // validity check all fail afterwards, stepping with its own message.
    engine.initialize(nullptr, c);
    EXPECT_TRUE(engine.hasError());
    EXPECT_EQ(engine.getLastError(), "Invalid mesh pointer");
    EXPECT_EQ(engine.getMesh(), nullptr);
    EXPECT_FALSE(engine.advanceTimeStep(0.01));
    EXPECT_EQ(engine.getLastError(), "No mesh initialized");
    EXPECT_FALSE(engine.updateMesh());
    EXPECT_FALSE(engine.checkMeshValidity());

    Block b;
    // Initialising on a real mesh clears the earlier error and caches one position per node.
    engine.initialize(&b.mesh, c);
    EXPECT_FALSE(engine.hasError());
    EXPECT_TRUE(engine.getLastError().empty());
    EXPECT_EQ(engine.getMesh(), &b.mesh);
    EXPECT_EQ(engine.getNodePositions().size(), 12u);
    const BrelmMeshQualityMetrics q = engine.evaluateMeshQuality();
    EXPECT_TRUE(q.isValid);
    // For the undeformed block the engine reports skewness 0.1, orthogonality 0.9 and aspect ratio
    // 2.0, and the smallest volume is 1/6, the share of a unit cube each of its six tetrahedra
    // takes.
    EXPECT_DOUBLE_EQ(q.maxSkewness, 0.1);
    EXPECT_DOUBLE_EQ(q.minOrthogonality, 0.9);
    EXPECT_DOUBLE_EQ(q.maxAspectRatio, 2.0);
    EXPECT_NEAR(q.minVolume, 1.0 / 6.0, 1e-12);
    EXPECT_EQ(q.invalidVolumeCount, 0.0);
    // Cells are indexed 0 to 11; index 12 lies one past them and is expected to give 1.0, while
    // index -1 is expected to give the intact cells' 0.1.
    EXPECT_EQ(engine.computeCellSkewness(12), 1.0);
    EXPECT_EQ(engine.computeCellSkewness(-1), 0.1);
    // A copied engine points at the same mesh, not at a copy of it.
    BrelmDynamicMeshEngine copy(engine);
    EXPECT_EQ(copy.getMesh(), &b.mesh);
}

TEST(BrelmDynamicMeshEngine, AdvanceToTime)
{
    Block b;
    BrelmDynamicMeshEngine engine;
    engine.setMethod(BoundaryMotionOnly);
    engine.initialize(&b.mesh, BrelmDynamicMeshConfig());
    // With step 0.01, reaching 0.035 takes three full steps and one of 0.005, so four steps end
    // exactly on the target.
    EXPECT_TRUE(engine.advanceToTime(0.035));
    BrelmDynamicMeshState s = engine.getCurrentState();
    EXPECT_DOUBLE_EQ(s.currentTime, 0.035);
    EXPECT_EQ(s.timeStepCount, 4);
    EXPECT_FALSE(s.needsRemeshing);
    EXPECT_EQ(engine.getStatistics().totalTimeSteps, 4);
    // A target behind the current time succeeds without taking a step.
    EXPECT_TRUE(engine.advanceToTime(0.02));
    EXPECT_EQ(engine.getCurrentState().timeStepCount, 4);

    BrelmDynamicMeshConfig still;
    still.timeStep = 0.0;
    engine.setConfig(still);
    // The motion means any step taken would move boundary 1 off x = 0, so the unchanged position
    // shows the zero time step is refused before any move.
    engine.addBoundaryMotion(motion(1, 1, BrelmVector3D(1, 0, 0)));
    EXPECT_FALSE(engine.advanceToTime(1.0));
    EXPECT_EQ(engine.getLastError(), "Invalid time step");
    EXPECT_EQ(engine.getCurrentState().timeStepCount, 4);
    EXPECT_EQ(b.at(1).getX(), 0.0);
}

TEST(BrelmDynamicMeshEngine, BoundaryMotions)
{
    struct Case {
        const char* name;
        std::vector<BrelmBoundaryMotion> motions;
        int boundary;
        double x, y, z;          // the boundary's first node at t = 0.25
        double vx, vy, vz;       // and its recorded velocity
    };
    // Angular velocity (0, 0, 1) at node (1, 0, 0) gives ω × r = (0, 1, 0); over 0.25 the node is
    // expected to move straight to y = 0.25, not along an arc.
    BrelmBoundaryMotion rotation = motion(5, 3, BrelmVector3D());
    rotation.angularVelocity = BrelmVector3D(0, 0, 1);
    // The oscillation case expects amplitude · sin(frequency · t) = 0.2 · sin(π/4) ≈ 0.141 in y,
    // and a recorded velocity of that move divided by the step, ≈ 0.566.
    BrelmBoundaryMotion oscillation = motion(6, 3, BrelmVector3D(0, 1, 0));
    oscillation.amplitude = 0.2;
    oscillation.frequency = M_PI;
    BrelmBoundaryMotion function = motion(2, 3, BrelmVector3D());
    // The function gives displacement t · x, so at t = 0.25 the node at x = 1 rises 0.25 in z with
    // velocity 1.
    function.displacementFunction = [](double t, const BrelmPoint3D& p) { return BrelmVector3D(0, 0, t * p.getX()); };
    // Type 3 with no displacement function moves nothing, and a later motion on the same boundary
    // still applies.
    const BrelmBoundaryMotion empty = motion(3, 3, BrelmVector3D());
    const double s = 0.2 * std::sin(M_PI * 0.25);
    // Each case takes one step of 0.25 from (1, 0, 0); in "first motion wins" only the first of
    // two motions on one boundary is expected to act.
    const Case cases[] = {
        {"translation", {motion(1, 3, BrelmVector3D(1, 0, 0))}, 3, 1.25, 0, 0, 1, 0, 0},
        {"translation type 4", {motion(4, 3, BrelmVector3D(0, 2, 0))}, 3, 1, 0.5, 0, 0, 2, 0},
        {"rotation", {rotation}, 3, 1, 0.25, 0, 0, 1, 0},
        {"oscillation", {oscillation}, 3, 1, s, 0, 0, s / 0.25, 0},
        {"function", {function}, 3, 1, 0, 0.25, 0, 0, 1},
        {"empty function, later motion", {empty, motion(1, 3, BrelmVector3D(0, 0, 2))}, 3, 1, 0, 0.5, 0, 0, 2},
        {"empty function alone", {empty}, 3, 1, 0, 0, 0, 0, 0},
        {"first motion wins", {motion(1, 3, BrelmVector3D(1, 0, 0)), motion(1, 3, BrelmVector3D(0, 1, 0))}, 3, 1.25, 0,
         0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Block b;
        // The id is read before stepping so the check after the step can show the node kept it.
        const int id = b.mesh.getBoundaryNodes(3).front();
        BrelmDynamicMeshEngine engine;
        engine.setMethod(BoundaryMotionOnly);
        engine.initialize(&b.mesh, BrelmDynamicMeshConfig());
        for (const BrelmBoundaryMotion& m : c.motions)
            engine.addBoundaryMotion(m);
        EXPECT_TRUE(engine.advanceTimeStep(0.25));
        expectNear(b.mesh.getNode(id)->getPosition(), c.x, c.y, c.z);
        EXPECT_EQ(b.mesh.getNode(id)->getId(), id);
        // Velocities are indexed by a node's place in getNodes, not by its id, so the loop finds
        // that place first.
        const auto& v = engine.getNodeVelocities();
        size_t at = 0;
        while (b.mesh.getNodes()[at]->getId() != id)
            ++at;
        EXPECT_NEAR(v[at].x(), c.vx, 1e-12);
        EXPECT_NEAR(v[at].y(), c.vy, 1e-12);
        EXPECT_NEAR(v[at].z(), c.vz, 1e-12);
        // Nodes on no moving boundary stay.
        expectNear(b.at(2), 2, 0, 0);
    }
}

TEST(BrelmDynamicMeshEngine, MotionListEditing)
{
    Block b;
    BrelmDynamicMeshEngine engine;
    engine.setMethod(BoundaryMotionOnly);
    engine.initialize(&b.mesh, BrelmDynamicMeshConfig());
    engine.addBoundaryMotion(motion(1, 1, BrelmVector3D(0, 0, 1)));
    engine.addBoundaryMotion(motion(1, 2, BrelmVector3D(0, 0, 1)));
    engine.addBoundaryMotion(motion(1, 1, BrelmVector3D(0, 0, 1)));
    // Removing by boundary id drops both boundary-1 motions, so only boundary 2 moves, 1 × 0.1 in
    // z.
    engine.removeBoundaryMotion(1);
    ASSERT_TRUE(engine.advanceTimeStep(0.1));
    EXPECT_EQ(b.at(1).getZ(), 0.0);
    EXPECT_NEAR(b.at(2).getZ(), 0.1, 1e-12);
    // After clearing, a step leaves boundary 2 where it was: positions are not reset.
    engine.clearBoundaryMotions();
    ASSERT_TRUE(engine.advanceTimeStep(0.1));
    EXPECT_NEAR(b.at(2).getZ(), 0.1, 1e-12);
}

TEST(BrelmDynamicMeshEngine, QualityCheckFindsInvertedCells)
{
    Block b;
    BrelmDynamicMeshEngine engine;
    engine.setMethod(BoundaryMotionOnly);
    engine.initialize(&b.mesh, BrelmDynamicMeshConfig());
    // At speed 3 the first step moves boundary 1 to x = 0.03, which passes; the second adds 2.97,
    // reaching x = 3, past the far face at x = 2, which turns cells over.
    engine.addBoundaryMotion(motion(1, 1, BrelmVector3D(3, 0, 0)));
    EXPECT_TRUE(engine.advanceTimeStep(0.01));
    EXPECT_FALSE(engine.advanceTimeStep(0.99));
    EXPECT_TRUE(engine.hasError());
    EXPECT_EQ(engine.getLastError(), "Dynamic mesh quality validation failed");
    // The failed step keeps its moves, time and count.
    EXPECT_NEAR(b.at(1).getX(), 3.0, 1e-12);
    const BrelmDynamicMeshState s = engine.getCurrentState();
    EXPECT_EQ(s.timeStepCount, 2);
    EXPECT_TRUE(s.needsRemeshing);
    EXPECT_GT(s.qualityMetrics.invalidVolumeCount, 0.0);

    // A single node with no elements also fails the quality check.
    BrelmMesh nodesOnly;
    addNode(nodesOnly, 0, 0, 0);
    BrelmDynamicMeshEngine bare;
    bare.setMethod(BoundaryMotionOnly);
    bare.initialize(&nodesOnly, BrelmDynamicMeshConfig());
    EXPECT_FALSE(bare.advanceTimeStep(0.01));
    EXPECT_EQ(bare.getLastError(), "Dynamic mesh quality validation failed");

    // A triangle turned over is inverted too.
    BrelmMesh sheet;
    addTriangle(sheet, 0.0);
    sheet.addBoundaryNode(sheet.getNodes()[1]->getId(), 1);
    BrelmDynamicMeshEngine flat;
    flat.setMethod(BoundaryMotionOnly);
    flat.initialize(&sheet, BrelmDynamicMeshConfig());
    // At velocity −2 in x the held node moves 0.5 in the first step, which passes, then 1.5 more
    // in the second, which fails.
    flat.addBoundaryMotion(motion(1, 1, BrelmVector3D(-2, 0, 0)));
    EXPECT_TRUE(flat.advanceTimeStep(0.25));
    EXPECT_FALSE(flat.advanceTimeStep(0.75));
}

TEST(BrelmDynamicMeshEngine, RefusedMethodsAndRequests)
{
    struct Case {
        BrelmDynamicMeshMethod method;
        const char* text;
    };
    const Case cases[] = {{SlidingMesh, "Sliding mesh update is not implemented in strict mode"},
                          {OversetMesh, "Overset mesh update is not implemented in strict mode"}};
    for (const Case& c : cases) {
        Block b;
        BrelmDynamicMeshEngine engine;
        engine.initialize(&b.mesh, BrelmDynamicMeshConfig());
        // The method is set after initialize and still takes effect on the next step, which fails
        // with its message while time and count advance by that step.
        engine.setMethod(c.method);
        EXPECT_FALSE(engine.advanceTimeStep(0.01));
        EXPECT_EQ(engine.getLastError(), c.text);
        EXPECT_EQ(engine.getCurrentState().timeStepCount, 1);
        EXPECT_DOUBLE_EQ(engine.getCurrentState().currentTime, 0.01);
    }
    Block b;
    BrelmDynamicMeshEngine engine;
    engine.initialize(&b.mesh, BrelmDynamicMeshConfig());
    struct Refusal {
        std::function<void(BrelmDynamicMeshEngine&)> call;
        const char* text;
    };
    // Each refusal sets the error flag and its own message; the last three are requests that the
    // engine turns down.
    const Refusal refusals[] = {
        {[](BrelmDynamicMeshEngine& e) { EXPECT_FALSE(e.exportVelocityField("v.vtk")); },
         "Velocity field export is not implemented in strict mode"},
        {[](BrelmDynamicMeshEngine& e) { EXPECT_FALSE(e.updateSlidingMesh()); },
         "Sliding mesh update is not implemented in strict mode"},
        {[](BrelmDynamicMeshEngine& e) { EXPECT_FALSE(e.updateOversetMesh()); },
         "Overset mesh update is not implemented in strict mode"},
        {[](BrelmDynamicMeshEngine& e) { EXPECT_FALSE(e.rejectRepairRequest()); },
         "BrelmDynamicMeshEngine::rejectRepairRequest is disabled in strict mode"},
        {[](BrelmDynamicMeshEngine& e) { e.rejectResetRequest(); },
         "BrelmDynamicMeshEngine::rejectResetRequest is disabled in strict mode"},
        {[](BrelmDynamicMeshEngine& e) { e.rejectStateRestore(BrelmDynamicMeshState()); },
         "BrelmDynamicMeshEngine::rejectStateRestore is disabled in strict mode"},
    };
    // One engine takes every call in turn, each overwriting the previous message.
    for (const Refusal& r : refusals) {
        r.call(engine);
        EXPECT_TRUE(engine.hasError());
        EXPECT_EQ(engine.getLastError(), r.text);
    }
    // A successful initialisation clears the flag.
    engine.initialize(&b.mesh, BrelmDynamicMeshConfig());
    EXPECT_FALSE(engine.hasError());
}

TEST(BrelmDynamicMeshEngine, SpringStep)
{
    struct Case {
        double maxDisplacement;
        double x, vx;
    };
    // Stretched to twice its rest length the spring pulls the free node with force 1.
    for (const Case& c : {Case{0.1, 1e-4, 0.01}, Case{1e-5, 1e-5, 1e-3}}) {
        SCOPED_TRACE(c.maxDisplacement);
        BrelmMesh mesh;
        const int a = addNode(mesh, 0, 0, 0), b = addNode(mesh, 1, 0, 0);
        // A two-node element gives the single edge a–b that acts as the spring.
        mesh.addElement(new BrelmMeshElement(TRIANGLE, {a, b}));
        // Node b is driven at speed 1 over a step of 1 and reaches x = 2 exactly; node a is free.
        mesh.addBoundaryNode(b, 1);
        BrelmDynamicMeshConfig config;
        config.maxDisplacement = c.maxDisplacement;
        BrelmDynamicMeshEngine engine;
        engine.initialize(&mesh, config);
        engine.addBoundaryMotion(motion(1, 1, BrelmVector3D(1, 0, 0)));
        engine.advanceTimeStep(1.0);
        EXPECT_NEAR(mesh.getNode(a)->getPosition().getX(), c.x, 1e-15);
        // Velocity index 0 is node a, the first node added.
        EXPECT_NEAR(engine.getNodeVelocities()[0].x(), c.vx, 1e-15);
        EXPECT_EQ(mesh.getNode(b)->getPosition().getX(), 2.0);
    }
    // At rest lengths nothing moves.
    Block block;
    BrelmDynamicMeshEngine engine;
    engine.initialize(&block.mesh, BrelmDynamicMeshConfig());
    EXPECT_TRUE(engine.advanceTimeStep(0.01));
    // With no motions the cached positions match the mesh positions exactly after a step.
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(engine.getNodePositions()[i].getX(), block.mesh.getNodes()[i]->getPosition().getX());
    expectNear(block.at(2), 2, 0, 0);
}

TEST(BrelmDynamicMeshEngine, DiffusionStep)
{
    struct Case {
        int maxIterations;
        double x, y;
    };
    // With 100 iterations the centre is expected at the mean of its four ring neighbours, the
    // origin; with 0 iterations it stays at (0.4, 0.1).
    for (const Case& c : {Case{100, 0.0, 0.0}, Case{0, 0.4, 0.1}}) {
        SCOPED_TRACE(c.maxIterations);
        // A centre node among four held ring nodes, and a node of no element.
        BrelmMesh fan;
        const int centre = addNode(fan, 0.4, 0.1, 0);
        const int ring[4] = {addNode(fan, 1, 0, 0), addNode(fan, 0, 1, 0), addNode(fan, -1, 0, 0), addNode(fan, 0, -1, 0)};
        for (int k = 0; k < 4; ++k) {
            fan.addElement(new BrelmMeshElement(TRIANGLE, {centre, ring[k], ring[(k + 1) % 4]}));
            fan.addBoundaryNode(ring[k], 1);
        }
        const int lonely = addNode(fan, 5, 5, 5);
        BrelmDynamicMeshConfig config;
        config.maxIterations = c.maxIterations;
        BrelmDynamicMeshEngine engine;
        engine.setMethod(DiffusionSmoothing);
        engine.initialize(&fan, config);
        // A zero-velocity motion on boundary 1 holds the ring nodes in place.
        engine.addBoundaryMotion(motion(1, 1, BrelmVector3D(0, 0, 0)));
        EXPECT_TRUE(engine.advanceTimeStep(0.01));
        expectNear(fan.getNode(centre)->getPosition(), c.x, c.y, 0);
        // The lonely node belongs to no element and keeps its place.
        expectNear(fan.getNode(lonely)->getPosition(), 5, 5, 5);
        expectNear(fan.getNode(ring[0])->getPosition(), 1, 0, 0);
    }
}

TEST(BrelmDynamicMeshEngine, RadialBasisStep)
{
    Block b;
    BrelmDynamicMeshEngine engine;
    engine.setMethod(BoundaryMotionOnly);
    engine.initialize(&b.mesh, BrelmDynamicMeshConfig());
    // Speed 0.5 over 0.2 moves boundary 2 to x = 2.1.
    engine.addBoundaryMotion(motion(1, 2, BrelmVector3D(0.5, 0, 0)));
    ASSERT_TRUE(engine.advanceTimeStep(0.2));
    expectNear(b.at(2), 2.1, 0, 0);
    // Without motions there are no centres: every node goes back.
    engine.clearBoundaryMotions();
    engine.setMethod(RadialBasisFunction);
    // The expected x = 2 is boundary 2's place when the engine was initialised.
    ASSERT_TRUE(engine.advanceTimeStep(0.2));
    expectNear(b.at(2), 2, 0, 0);

    // Centres (listed twice through two motions) keep their prescribed positions; the free
    // middle nodes follow in the same direction.
    Block c;
    BrelmDynamicMeshEngine rbf;
    rbf.initialize(&c.mesh, BrelmDynamicMeshConfig());
    rbf.addBoundaryMotion(motion(1, 2, BrelmVector3D(0.5, 0, 0)));
    // Only x is checked on boundary 2, and it is expected to follow the first motion alone.
    rbf.addBoundaryMotion(motion(1, 2, BrelmVector3D(0, 9, 0)));
    // The zero-velocity motion makes boundary 1's nodes fixed centres at x = 0.
    rbf.addBoundaryMotion(motion(1, 1, BrelmVector3D(0, 0, 0)));
    rbf.setMethod(RadialBasisFunction);
    ASSERT_TRUE(rbf.advanceTimeStep(0.2));
    for (int id : c.mesh.getBoundaryNodes(2))
        EXPECT_NEAR(c.mesh.getNode(id)->getPosition().getX(), 2.1, 1e-12);
    for (int id : c.mesh.getBoundaryNodes(1))
        EXPECT_EQ(c.mesh.getNode(id)->getPosition().getX(), 0.0);
    // The middle node at x = 1 is expected to take part of boundary 2's 0.1 move, staying between
    // 1.0 and 1.1.
    const double middle = c.at(3).getX();
    EXPECT_GT(middle, 1.0);
    EXPECT_LT(middle, 1.1);
    EXPECT_TRUE(std::isfinite(c.at(3).getY()));
}

TEST(BrelmDynamicMeshEngine, AleAndRemeshingSteps)
{
    struct Case {
        bool ale;
        double x;
    };
    // Without ALE boundary 1 moves 1 × 0.01; with it the expected 0.018 equals 0.01 + 0.8 × 0.01,
    // 0.8 being the default aleBlendFactor.
    for (const Case& c : {Case{false, 0.01}, Case{true, 0.018}}) {
        SCOPED_TRACE(c.ale);
        Block b;
        BrelmDynamicMeshConfig config;
        config.enableALE = c.ale;
        BrelmDynamicMeshEngine engine;
        engine.setMethod(ArbitraryLagrangianEulerian);
        engine.initialize(&b.mesh, config);
        engine.addBoundaryMotion(motion(1, 1, BrelmVector3D(1, 0, 0)));
        EXPECT_TRUE(engine.advanceTimeStep(0.01));
        EXPECT_NEAR(b.at(1).getX(), c.x, 1e-12);
        expectNear(b.at(3), 1, 0, 0);
    }
    Block b;
    BrelmDynamicMeshEngine engine;
    engine.setMethod(LocalRemeshing);
    engine.initialize(&b.mesh, BrelmDynamicMeshConfig());
    engine.addBoundaryMotion(motion(1, 1, BrelmVector3D(1, 0, 0)));
    // The default threshold 0.1 equals the intact block's skewness 0.1, so the step succeeds and
    // leaves boundary 1 at x = 0.
    EXPECT_TRUE(engine.advanceTimeStep(0.01));
    EXPECT_EQ(b.at(1).getX(), 0.0); // the check writes nothing
    BrelmDynamicMeshConfig strict;
    // A threshold of 0.05 lies below the intact skewness 0.1, so the step calls for remeshing and
    // is refused.
    strict.remeshSkewnessThreshold = 0.05;
    engine.setConfig(strict);
    EXPECT_FALSE(engine.advanceTimeStep(0.01));
    EXPECT_EQ(engine.getLastError(), "Local remeshing is not implemented in strict mode");
}

TEST(BrelmDynamicMeshEngine, StepsKeepIdsElementsAndGroups)
{
    Block b;
    std::vector<int> ids;
    for (const BrelmMeshNode* n : b.mesh.getNodes())
        ids.push_back(n->getId());
    const std::vector<int> firstElement = b.mesh.getElements()[0]->getNodeIds();
    const std::vector<int> group = b.mesh.getBoundaryNodes(2);
    BrelmDynamicMeshEngine engine;
    engine.initialize(&b.mesh, BrelmDynamicMeshConfig());
    engine.addBoundaryMotion(motion(1, 2, BrelmVector3D(0, 0, 1)));
    engine.addBoundaryMotion(motion(1, 1, BrelmVector3D(0, 0, 0)));
    // Default spring smoothing reaches 0.05 in five steps of 0.01, boundary 2 rising 1 × 0.05 in z
    // while boundary 1 is held.
    ASSERT_TRUE(engine.advanceToTime(0.05));
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(b.mesh.getNodes()[i]->getId(), ids[i]);
    EXPECT_EQ(b.mesh.getElements()[0]->getNodeIds(), firstElement);
    EXPECT_EQ(b.mesh.getBoundaryNodes(2), group);
    EXPECT_NEAR(b.at(2).getZ(), 0.05, 1e-12);
}

TEST(BrelmDynamicMeshEngine, FrameFilesReadBack)
{
    Block b;
    BrelmDynamicMeshEngine engine;
    // Exporting before initialize fails.
    EXPECT_FALSE(engine.exportMeshSequence("run", 1));
    engine.setMethod(BoundaryMotionOnly);
    engine.initialize(&b.mesh, BrelmDynamicMeshConfig());
    engine.addBoundaryMotion(motion(1, 2, BrelmVector3D(1, 0, 0)));
    // Speed 1 over 0.5 puts boundary 2 at x = 2.5, which the read-back bounding box must show.
    ASSERT_TRUE(engine.advanceTimeStep(0.5));
    struct Case {
        int frame;
        const char* file;
    };
    // File names join the prefix, "_frame_", the frame number with its sign and ".vtk", in the
    // working directory.
    for (const Case& c : {Case{7, "run_frame_7.vtk"}, Case{-2, "run_frame_-2.vtk"}}) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(engine.exportMeshSequence("run", c.frame));
        std::ifstream in(c.file);
        ASSERT_TRUE(in.good());
        BrelmMesh back;
        ASSERT_TRUE(back.importFromFile(c.file, "vtk"));
        // Each frame holds all 12 nodes and 12 elements.
        ASSERT_EQ(back.getNodeCount(), 12);
        EXPECT_EQ(back.getElementCount(), 12);
        EXPECT_DOUBLE_EQ(back.getBoundingBox().getMaxX(), 2.5);
    }
}

} // namespace test_BrelmDynamicMeshEngine_cpp
