/*
 * Checks the octree hanging-node handler on two hand-built meshes: a conforming pair of
 * tetrahedra, and a tetrahedron with a neighbour's node at an edge midpoint and another inside a
 * face. Detection must find nothing in the first mesh. In the second it must find exactly those
 * two nodes, each with its type, parent and adjacent element. processHangingNodes succeeds at once
 * when nothing hangs, whatever the strategy, and otherwise refuses and leaves the mesh and the
 * statistics unchanged; captured stdout pins the exact log lines of each path. A probe subclass
 * reaches the protected statistics update and quality helpers, and the utility namespace's
 * counting, validation, recommendation and report functions are checked alongside.
 */
#include "BrelmOctreeHangingNodeHandler.h"

#include "BrelmMesh.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_BrelmOctreeHangingNodeHandler_cpp {

namespace {

// Exposes the handler's statistics update.
class HandlerProbe : public BrelmOctreeHangingNodeHandler {
public:
    using BrelmOctreeHangingNodeHandler::calculateConnectionQuality;
    using BrelmOctreeHangingNodeHandler::calculateRegionQuality;
    using BrelmOctreeHangingNodeHandler::updateProcessingStatistics;
};

// Two tetrahedra over the square [0,1]^2 split along its diagonal: conforming.
std::unique_ptr<BrelmMesh> conformingPair()
{
    // The apex (0.5, 0.5, 1) sits over the unit square, and the two tetrahedra meet only along the
    // whole face a, c, top, so no node lies partway along an edge or inside a face of the other
    // element.
    auto mesh = std::make_unique<BrelmMesh>();
    const int a = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(0, 0, 0)));
    const int b = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(1, 0, 0)));
    const int c = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(1, 1, 0)));
    const int d = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(0, 1, 0)));
    const int top = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(0.5, 0.5, 1)));
    mesh->addElement(new BrelmMeshElement(TETRAHEDRON, {a, b, c, top}));
    mesh->addElement(new BrelmMeshElement(TETRAHEDRON, {a, c, d, top}));
    return mesh;
}

// A tetrahedron with a node of its neighbour in the middle of its edge, and one in the
// middle of its face.
std::unique_ptr<BrelmMesh> withHangingNodes(int& edgeNode, int& faceNode)
{
    // The large tetrahedron has legs of length 2, so (1, 0, 0) is the midpoint of its edge a to b
    // and (0.5, 0.5, 0) lies strictly inside its face a, b, c. The second tetrahedron uses both
    // points and reaches down to z = -1, which gives it volume outside the first.
    auto mesh = std::make_unique<BrelmMesh>();
    const int a = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(0, 0, 0)));
    const int b = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(2, 0, 0)));
    const int c = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(0, 2, 0)));
    const int d = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(0, 0, 2)));
    edgeNode = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(1, 0, 0)));
    faceNode = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(0.5, 0.5, 0)));
    const int below = mesh->addNode(new BrelmMeshNode(BrelmPoint3D(0.5, 0.5, -1)));
    mesh->addElement(new BrelmMeshElement(TETRAHEDRON, {a, b, c, d}));
    mesh->addElement(new BrelmMeshElement(TETRAHEDRON, {a, edgeNode, faceNode, below}));
    return mesh;
}

} // namespace

TEST(BrelmOctreeHangingNodeHandler, ConformingMeshNeedsNothing)
{
    std::unique_ptr<BrelmMesh> mesh = conformingPair();
    BrelmOctreeHangingNodeHandler handler;
    EXPECT_TRUE(handler.detectHangingNodes(mesh.get()).empty());
    // The named values 0, 4 and 5 and the out-of-range -3 and 17 all go through the cast. With no
    // hanging nodes the handler returns before the strategy matters, so every case gives the same
    // log, message and zero time.
    for (int strategy : {0, 4, 5, -3, 17}) {
        BrelmHangingNodeProcessingParameters params;
        params.strategy = static_cast<BrelmHangingNodeStrategy>(strategy);
        // Stdout is captured so that the exact log lines can be compared in order.
        testing::internal::CaptureStdout();
        const BrelmHangingNodeProcessingResult r = handler.processHangingNodes(mesh.get(), params);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[Hanging Node Handler] Starting hanging node processing\n"
                  "[Hanging Node Handler] No hanging nodes detected\n");
        EXPECT_TRUE(r.success);
        EXPECT_EQ(r.message, "No hanging nodes found");
        EXPECT_EQ(r.initialHangingNodes, 0);
        EXPECT_EQ(r.processingTime, 0.0);
    }
    // A null mesh fails with its own message, even with default parameters.
    const BrelmHangingNodeProcessingResult none = handler.processHangingNodes(nullptr, {});
    EXPECT_FALSE(none.success);
    EXPECT_EQ(none.message, "Invalid mesh pointer");
    EXPECT_EQ(BrelmHangingNodeProcessingUtils::countHangingNodes(mesh.get()), 0);
    EXPECT_FALSE(BrelmHangingNodeProcessingUtils::hasHangingNodes(nullptr));
    // A tolerance of 0.0 still validates, because nothing hangs in the conforming pair.
    EXPECT_TRUE(BrelmHangingNodeProcessingUtils::validateHangingNodeProcessingResult(mesh.get(), 0.0));
    EXPECT_FALSE(BrelmHangingNodeProcessingUtils::validateHangingNodeProcessingResult(nullptr, 0.0));
}

TEST(BrelmOctreeHangingNodeHandler, HangingNodesAreFoundAndRefused)
{
    int edgeNode = 0, faceNode = 0;
    std::unique_ptr<BrelmMesh> mesh = withHangingNodes(edgeNode, faceNode);
    BrelmOctreeHangingNodeHandler handler;
    const std::vector<BrelmHangingNodeInfo> found = handler.detectHangingNodes(mesh.get());
    // ASSERT stops the test here so the indexing below stays within the two entries; the edge node
    // is expected first and the face node second.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].nodeId, edgeNode);
    EXPECT_EQ(found[0].type, EDGE_HANGING_NODE);
    // The parent is the large tetrahedron whose edge holds the node, and the only adjacent element
    // is the small one that uses it as a corner.
    EXPECT_EQ(found[0].parentElementId, mesh->getElements()[0]->getId());
    EXPECT_EQ(found[0].adjacentElements, std::vector<int32_t>{mesh->getElements()[1]->getId()});
    EXPECT_EQ(found[1].nodeId, faceNode);
    EXPECT_EQ(found[1].type, FACE_HANGING_NODE);
    // A face node is tied to the three corners of the face it lies in, here a, b and c.
    EXPECT_EQ(found[1].constrainingNodes.size(), 3u);
    EXPECT_TRUE(handler.isHangingNode(edgeNode, mesh.get()));
    EXPECT_FALSE(handler.isHangingNode(mesh->getNodes()[0]->getId(), mesh.get()));
    // Nodes come back in the order they were added, so indices 0 to 2 are a, b and c.
    const int a = mesh->getNodes()[0]->getId(), b = mesh->getNodes()[1]->getId(), c = mesh->getNodes()[2]->getId();
    EXPECT_TRUE(handler.isNodeConstrainedByEdge(edgeNode, a, b, mesh.get()));
    EXPECT_FALSE(handler.isNodeConstrainedByEdge(faceNode, a, b, mesh.get()));
    EXPECT_TRUE(handler.isNodeConstrainedByFace(faceNode, {a, b, c}, mesh.get()));
    EXPECT_FALSE(handler.isNodeConstrainedByFace(edgeNode, {a, b, c}, mesh.get())); // on an edge, not inside

    testing::internal::CaptureStdout();
    // With default parameters and hanging nodes present, processing stops after detection and
    // reports failure with no processed nodes.
    const BrelmHangingNodeProcessingResult r = handler.processHangingNodes(mesh.get(), {});
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[Hanging Node Handler] Starting hanging node processing\n"
              "[Hanging Node Handler] Detected 2 hanging nodes\n"
              "[Hanging Node Handler] Hanging node processing is not implemented in strict mode\n");
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, "Hanging node processing is not implemented in strict mode");
    EXPECT_EQ(r.initialHangingNodes, 2);
    EXPECT_EQ(r.processedHangingNodes, 0);
    // The refused run leaves both elements in place.
    EXPECT_EQ(mesh->getElementCount(), 2);
    int processed = -1, succeeded = -1;
    double improvement = -1.0, time = -1.0;
    // The -1 sentinels show that the call writes every output, and the refused run added nothing
    // to the statistics.
    handler.getProcessingStatistics(processed, succeeded, improvement, time);
    EXPECT_EQ(processed, 0);
    EXPECT_EQ(succeeded, 0);
    EXPECT_EQ(improvement, 0.0);
    EXPECT_EQ(time, 0.0);
    EXPECT_EQ(BrelmHangingNodeProcessingUtils::countHangingNodes(mesh.get()), 2);
    // Even a tolerance of 1e-9 fails while the two hanging nodes remain.
    EXPECT_FALSE(BrelmHangingNodeProcessingUtils::validateHangingNodeProcessingResult(mesh.get(), 1e-9));
}

TEST(BrelmOctreeHangingNodeHandler, StrategiesStatisticsAndFixedAnswers)
{
    std::unique_ptr<BrelmMesh> mesh = conformingPair();
    HandlerProbe handler;
    // Three default infos are passed: only conforming refinement reports them as processed, and
    // the other strategies return 0.
    const std::vector<BrelmHangingNodeInfo> three(3);
    const BrelmHangingNodeProcessingParameters params;
    testing::internal::CaptureStdout();
    EXPECT_EQ(handler.applyConformingRefinement(mesh.get(), three, params), 3);
    EXPECT_EQ(handler.applyPyramidInsertion(mesh.get(), three, params), 0);
    EXPECT_EQ(handler.applyTransitionElements(mesh.get(), three, params), 0);
    EXPECT_EQ(handler.applyNodeRedistribution(mesh.get(), three, params), 0);
    // An empty list and a null mesh each return 0 without a log line, which is why six calls leave
    // only four captured lines.
    EXPECT_EQ(handler.applyConformingRefinement(mesh.get(), {}, params), 0);
    EXPECT_EQ(handler.applyPyramidInsertion(nullptr, three, params), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[Hanging Node Handler] Conforming refinement processed 3 hanging nodes\n"
              "[Hanging Node Handler] Pyramid insertion processed 0 hanging nodes\n"
              "[Hanging Node Handler] Transition elements processed 0 hanging nodes\n"
              "[Hanging Node Handler] Node redistribution processed 0 hanging nodes\n");
    // Repair is called outside the capture and reports no repaired connections.
    EXPECT_EQ(handler.repairHangingNodeConnections(mesh.get(), three), 0);

    BrelmHangingNodeProcessingResult first, second;
    first.success = true;
    first.processedHangingNodes = 4;
    first.qualityImprovement = 50.0;
    second.processedHangingNodes = 2;
    second.qualityImprovement = 20.0;
    // Worked example: processed nodes sum to 4 + 2 = 6. Only the successful run adds to succeeded,
    // giving 4. Improvement is weighted by processed nodes, (4 × 50 + 2 × 20) / 6 = 40, not the
    // plain mean of 35.
    handler.updateProcessingStatistics(first);
    handler.updateProcessingStatistics(second);
    int processed = 0, succeeded = 0;
    double improvement = 0.0, time = 0.0;
    handler.getProcessingStatistics(processed, succeeded, improvement, time);
    EXPECT_EQ(processed, 6);
    EXPECT_EQ(succeeded, 4);
    EXPECT_DOUBLE_EQ(improvement, 40.0);

    // These pin the helpers' answers for these inputs. No neighbour points gives 0.0, and a single
    // one, even at the same position, gives 0.5. A region over a non-null mesh gives 0.5, while a
    // null mesh gives 0.0.
    EXPECT_EQ(handler.calculateConnectionQuality(BrelmPoint3D(), {}), 0.0);
    EXPECT_EQ(handler.calculateConnectionQuality(BrelmPoint3D(), {BrelmPoint3D()}), 0.5);
    EXPECT_EQ(handler.calculateRegionQuality(mesh.get(), {1}), 0.5);
    EXPECT_EQ(handler.calculateRegionQuality(nullptr, {1}), 0.0);
    EXPECT_EQ(handler.evaluateHangingNodeImpact(nullptr, BrelmHangingNodeInfo()), 0.0);
    // An empty element list passes the geometric check.
    EXPECT_TRUE(handler.checkGeometricConstraints(mesh.get(), {}));
    EXPECT_FALSE(handler.elementsShareFace(1, 2, mesh.get()));
    BrelmHangingNodeInfo info;
    info.position = BrelmPoint3D(1, 2, 3);
    // Projection returns the position as given.
    EXPECT_TRUE(handler.projectHangingNodeToConstraint(info, params).isEqual(BrelmPoint3D(1, 2, 3), 1e-12));

    using namespace BrelmHangingNodeProcessingUtils;
    // Without a mesh, the recommendation is conforming refinement at threshold 0.3 with quality
    // preferred.
    const BrelmHangingNodeProcessingParameters plain = getRecommendedHangingNodeParameters(nullptr, false);
    EXPECT_EQ(plain.strategy, CONFORMING_REFINEMENT);
    EXPECT_EQ(plain.qualityThreshold, 0.3);
    EXPECT_TRUE(plain.preferQuality);
    // With a mesh and false, it switches to transition elements at 0.1 without preferring quality;
    // passing true instead raises the threshold to 0.5.
    const BrelmHangingNodeProcessingParameters loose = getRecommendedHangingNodeParameters(mesh.get(), false);
    EXPECT_EQ(loose.strategy, TRANSITION_ELEMENTS);
    EXPECT_EQ(loose.qualityThreshold, 0.1);
    EXPECT_FALSE(loose.preferQuality);
    EXPECT_EQ(getRecommendedHangingNodeParameters(mesh.get(), true).qualityThreshold, 0.5);
}

TEST(BrelmOctreeHangingNodeHandler, ReportOfADefaultResult)
{
    // A default result prints FAILED, an empty message, the time in milliseconds with two decimals
    // and the improvement as a percentage with one decimal.
    EXPECT_EQ(BrelmHangingNodeProcessingUtils::generateHangingNodeProcessingReport(BrelmHangingNodeProcessingResult()),
              "=== Hanging Node Processing Report ===\n"
              "Status: FAILED\n"
              "Message: \n"
              "Processing Time: 0.00 ms\n"
              "\n"
              "--- Statistics ---\n"
              "Initial Hanging Nodes: 0\n"
              "Processed Hanging Nodes: 0\n"
              "Remaining Hanging Nodes: 0\n"
              "Added Elements: 0\n"
              "Modified Elements: 0\n"
              "Quality Improvement: 0.0%\n");
}

} // namespace test_BrelmOctreeHangingNodeHandler_cpp
