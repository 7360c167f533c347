// Conformal mesh generation: the fusion pipeline that gives two copies carrying their
// intersection curves as shared edges, the fused mesh of the conformal operation, and the
// coplanar-contact answers when the operands only touch.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmIntersectionRetriangulator.h"
#include "BrelmTriangleClipper.h"
#include "BrelmTriangleSpatialGrid.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <unordered_map>

using namespace brelm_boolean;

namespace {

struct ConformalFusionResult {
    std::unique_ptr<BrelmMesh> first;
    std::unique_ptr<BrelmMesh> second;
    std::vector<std::pair<int, int>> alignedPairs;
    double maxAlignmentDeviation = 0.0;
    bool success = false;
    std::string message;
};

// A mesh of the soup's triangles. Points that came from a node keep its data and
// attributes; triangles keep the material and attributes of their element. `interface`
// receives the ids of the nodes the fusion made, with their points.
BrelmMesh* meshOfSoup(const TriangleSoup& soup, const BrelmMesh& source, std::vector<std::pair<int, int>>* interface)
{
    auto* mesh = new BrelmMesh();
    std::vector<int> ids(soup.points.size(), -1);
    for (std::size_t i = 0; i < soup.points.size(); ++i) {
        BrelmMeshNode* node = nullptr;
        const int origin = soup.pointOrigin[i];
        if (origin >= 0) {
            const BrelmMeshNode& from = *source.getNodes()[origin];
            node = copyNodeData(from);
            node->setPosition(soup.points[i]);
            node->setCadTag(from.getCadTag());
            node->setAttributes(from.getAttributes());
        } else {
            node = new BrelmMeshNode(soup.points[i]);
            if (interface)
                interface->emplace_back(static_cast<int>(i), 0);
        }
        ids[i] = mesh->addNode(node);
        if (origin < 0 && interface)
            interface->back().second = ids[i];
    }
    for (std::size_t t = 0; t < soup.triangles.size(); ++t) {
        const auto& tri = soup.triangles[t];
        auto* element = new BrelmMeshElement(TRIANGLE, {ids[tri[0]], ids[tri[1]], ids[tri[2]]});
        const int origin = soup.triangleOrigin[t];
        if (origin >= 0 && static_cast<std::size_t>(origin) < source.getElements().size() &&
            source.getElements()[origin]) {
            const BrelmMeshElement& from = *source.getElements()[origin];
            element->setMaterialId(from.getMaterialId());
            element->setCadTag(from.getCadTag());
            element->setSubdomainId(from.getSubdomainId());
            element->setSeedType(from.getSeedType());
            element->setSeedIndex(from.getSeedIndex());
            element->setAttributes(from.getAttributes());
        }
        mesh->addElement(element);
    }
    mesh->buildEdges();
    mesh->buildConnectivity();
    return mesh;
}

BrelmBoundingBox soupBounds(const TriangleSoup& soup)
{
    BrelmBoundingBox box;
    for (const BrelmPoint3D& p : soup.points)
        box.expandToInclude(p);
    return box;
}

// Boxes farther apart than the tolerance along some axis.
bool soupsApart(const TriangleSoup& a, const TriangleSoup& b, double tolerance)
{
    const BrelmBoundingBox boxA = soupBounds(a);
    const BrelmBoundingBox boxB = soupBounds(b);
    return boxA.getMaxX() + tolerance < boxB.getMinX() || boxB.getMaxX() + tolerance < boxA.getMinX() ||
           boxA.getMaxY() + tolerance < boxB.getMinY() || boxB.getMaxY() + tolerance < boxA.getMinY() ||
           boxA.getMaxZ() + tolerance < boxB.getMinZ() || boxB.getMaxZ() + tolerance < boxA.getMinZ();
}

// Runs the fusion of two meshes: triangulated working copies, the disjoint shortcut, the
// exact refinement along the intersection curves, and the pairing of the interface nodes
// of the two copies (which coincide, the curve points being computed once).
ConformalFusionResult fuseConformal(const BrelmMesh& firstMesh, const BrelmMesh& secondMesh, double tolerance)
{
    ConformalFusionResult result;
    TriangleSoup a = triangleSoupOf(firstMesh);
    TriangleSoup b = triangleSoupOf(secondMesh);
    if (a.points.empty() || b.points.empty()) {
        result.message = "Input mesh is empty";
        return result;
    }
    if (soupsApart(a, b, tolerance)) {
        result.first.reset(meshOfSoup(a, firstMesh, nullptr));
        result.second.reset(meshOfSoup(b, secondMesh, nullptr));
        result.success = true;
        result.message = "Meshes are disjoint; nothing to fuse";
        return result;
    }
    const FusionOutcome outcome = fuseSoups(a, b);
    if (!outcome.success) {
        result.message = outcome.message;
        return result;
    }
    std::vector<std::pair<int, int>> interfaceA;
    std::vector<std::pair<int, int>> interfaceB;
    result.first.reset(meshOfSoup(a, firstMesh, &interfaceA));
    result.second.reset(meshOfSoup(b, secondMesh, &interfaceB));
    bool complete = true;
    if (!interfaceA.empty() && !interfaceB.empty()) {
        std::unordered_map<PointKey, int, PointKeyHash> atPosition;
        const double inverse = 1.0 / std::max(tolerance, 1e-9);
        for (const auto& entry : interfaceB)
            atPosition.emplace(makePointKey(b.points[entry.first], inverse), entry.second);
        for (const auto& entry : interfaceA) {
            auto it = atPosition.find(makePointKey(a.points[entry.first], inverse));
            if (it == atPosition.end()) {
                complete = false;
                continue;
            }
            const double deviation = result.first->getNode(entry.second)->getPosition().distanceTo(
                result.second->getNode(it->second)->getPosition());
            result.maxAlignmentDeviation = std::max(result.maxAlignmentDeviation, deviation);
            result.alignedPairs.emplace_back(entry.second, it->second);
        }
    } else {
        complete = false;
    }
    result.success = true;
    result.message = complete ? "Conformal fusion completed split and interface alignment phases"
                              : "Conformal fusion completed split phase; interface alignment incomplete";
    return result;
}

} // namespace

BrelmConformalMeshOptions BrelmMeshBooleanEngine::getDefaultConformalOptions()
{
    return BrelmConformalMeshOptions();
}

bool BrelmMeshBooleanEngine::generateConformalMeshes(const BrelmMesh* first, const BrelmMesh* second,
                                                     BrelmMesh*& firstOut, BrelmMesh*& secondOut,
                                                     const BrelmConformalMeshOptions& options)
{
    return generateConformalMeshes(first, second, firstOut, secondOut, options, nullptr);
}

bool BrelmMeshBooleanEngine::generateConformalMeshes(const BrelmMesh* first, const BrelmMesh* second,
                                                     BrelmMesh*& firstOut, BrelmMesh*& secondOut,
                                                     const BrelmConformalMeshOptions& options,
                                                     const std::string* knownFusionFailure)
{
    firstOut = nullptr;
    secondOut = nullptr;
    if (!first || !second) {
        setError("Input mesh is null");
        return false;
    }
    const double t = std::max(options.tolerance, m_tolerance);
    const double m = std::max(t, options.mergeNodes ? options.nodeMergeTolerance : t);
    ConformalFusionResult fused;
    try {
        // The fusion is deterministic: a second run on the same meshes would fail the same way
        // (for pieces in coplanar contact the second run doubled the time of their Boolean).
        if (knownFusionFailure)
            fused.message = *knownFusionFailure;
        else
            fused = fuseConformal(*first, *second, t);
    } catch (const std::exception& e) {
        fused = ConformalFusionResult();
        fused.message = std::string("Conformal fusion failed: ") + e.what();
    }
    if (fused.success && fused.first && fused.second) {
        firstOut = fused.first.release();
        secondOut = fused.second.release();
        m_lastStatistics.intersectionCount = static_cast<std::int32_t>(fused.alignedPairs.size());
    } else {
        const std::string failure = fused.message.empty() ? std::string("Conformal fusion failed") : fused.message;
        if (!isCoplanarFallbackError(failure) && generateConformalMeshesViaRetriangulation(first, second, firstOut, secondOut)) {
            // The split along clipped segments stands in for the failed fusion.
        } else {
            setError(failure);
            return false;
        }
    }
    if (options.mergeNodes) {
        mergeCloseNodes(firstOut, m);
        mergeCloseNodes(secondOut, m);
    }
    if (!firstOut->validateMesh() || !secondOut->validateMesh()) {
        delete firstOut;
        delete secondOut;
        firstOut = nullptr;
        secondOut = nullptr;
        setError("Conformal mesh validation failed after split");
        return false;
    }
    // Each copy is smoothed on its own; the Boolean roads turn this off so that the shared
    // curve stays where the fusion put it.
    if (options.smoothResult) {
        firstOut->smoothMesh(options.smoothIterations);
        secondOut->smoothMesh(options.smoothIterations);
    }
    return true;
}

// The Boolean road's fusion without the two conformal meshes: the fused soups are placed and
// welded straight into the result. This gives what generateConformalMeshes with the road's
// options followed by assembleBooleanResult gives (those options merge and smooth nothing,
// and copies made from soups always validate), without making, checking and reading back
// two large meshes. Null when the fusion does not succeed; the caller then takes the
// general road with its fallbacks and messages.
BrelmMesh* BrelmMeshBooleanEngine::fusedBooleanResult(const BrelmMesh* first, const BrelmMesh* second,
                                                      BrelmMeshBooleanOperation op, std::string* fusionFailure)
{
    if (!first || !second)
        return nullptr;
    const double t = std::max(getDefaultConformalOptions().tolerance, m_tolerance);
    TriangleSoup a = triangleSoupOf(*first);
    TriangleSoup b = triangleSoupOf(*second);
    if (a.points.empty() || b.points.empty())
        return nullptr;
    int aligned = 0;
    if (!soupsApart(a, b, t)) {
        FusionOutcome outcome;
        try {
            outcome = fuseSoups(a, b);
        } catch (const std::exception&) {
            return nullptr;
        }
        if (!outcome.success) {
            if (fusionFailure)
                *fusionFailure = outcome.message;
            return nullptr;
        }
        aligned = countAlignedCurvePoints(a, b, t);
    }
    m_lastStatistics.intersectionCount = aligned;
    // The weld makes a node only for a kept triangle: nothing to clean.
    BrelmMesh* result = weldKeptPieces(*first, a, *second, b, op);
    finalizeResultMesh(result);
    return result;
}

// The last resort when the fusion fails: both meshes split along the clipped segments where
// their triangles cut each other.
bool BrelmMeshBooleanEngine::generateConformalMeshesViaRetriangulation(const BrelmMesh* first, const BrelmMesh* second,
                                                                       BrelmMesh*& firstOut, BrelmMesh*& secondOut)
{
    firstOut = nullptr;
    secondOut = nullptr;
    if (!first || !second)
        return false;
    const std::vector<BrelmPoint3D> va = first->getVertices();
    const std::vector<BrelmPoint3D> vb = second->getVertices();
    const std::vector<std::vector<int>> fa = first->getFaces();
    const std::vector<std::vector<int>> fb = second->getFaces();
    BrelmTriangleSpatialGrid grid;
    grid.build(vb, fb, 20);
    BrelmTriangleClipper clipper;
    clipper.setTolerance(m_tolerance);
    std::vector<BrelmIntersectionEdge> edges;
    for (const std::vector<int>& face : fa) {
        if (face.size() < 3)
            continue;
        const BrelmPoint3D& a0 = va[face[0]];
        const BrelmPoint3D& a1 = va[face[1]];
        const BrelmPoint3D& a2 = va[face[2]];
        for (int j : grid.queryCandidates(a0, a1, a2)) {
            if (fb[j].size() < 3)
                continue;
            const BrelmTriangleIntersectionSegment segment =
                clipper.computeIntersectionSegment(a0, a1, a2, vb[fb[j][0]], vb[fb[j][1]], vb[fb[j][2]]);
            if (segment.valid)
                edges.push_back({segment.start, segment.end});
        }
    }
    if (edges.empty())
        return false;
    BrelmIntersectionRetriangulator retriangulator;
    retriangulator.setTolerance(m_tolerance);
    BrelmRetriangulationResult ra = retriangulator.retriangulate(first, edges);
    if (!ra.success || !ra.mesh) {
        delete ra.mesh;
        return false;
    }
    BrelmRetriangulationResult rb = retriangulator.retriangulate(second, edges);
    if (!rb.success || !rb.mesh) {
        delete ra.mesh;
        delete rb.mesh;
        return false;
    }
    firstOut = ra.mesh;
    secondOut = rb.mesh;
    return true;
}

BrelmMesh* BrelmMeshBooleanEngine::computeConformalInternal(const BrelmMesh* first, const BrelmMesh* second)
{
    if (!first || !second) {
        setError("Input mesh is null");
        return nullptr;
    }
    auto lowDimensional = [](const BrelmMesh* m) {
        return m->getElementCount() == 0 && (m->getEdgeCount() > 0 || m->getNodeCount() > 0);
    };
    if (lowDimensional(first) || lowDimensional(second)) {
        BrelmMesh* result = buildLowDimensionalConformalMesh(first, second);
        updateStatisticsFromMesh(result);
        return result;
    }
    BrelmConformalMeshOptions options;
    options.tolerance = 0.0;
    options.conformalFlagA = false;
    options.mergeNodes = false;
    options.nodeMergeTolerance = 0.0;
    options.conformalFlagB = false;
    options.conformalIntA = 0;
    options.smoothResult = false;
    options.smoothIterations = 0;
    BrelmMesh* a = nullptr;
    BrelmMesh* b = nullptr;
    if (!generateConformalMeshes(first, second, a, b, options)) {
        if (!isCoplanarFallbackError(m_lastError))
            return nullptr;
        BrelmMesh* result = performPureCoplanarBooleanFallback(first, second, BrelmMeshBooleanOperation::Conformal);
        updateStatisticsFromMesh(result);
        return result;
    }
    BrelmMesh* result = combineConformalGroupMeshes(a, b);
    updateStatisticsFromMesh(result);
    delete a;
    delete b;
    return result;
}

BrelmMesh* BrelmMeshBooleanEngine::combineConformalGroupMeshes(const BrelmMesh* a, const BrelmMesh* b) const
{
    auto* result = new BrelmMesh();
    appendMesh(result, a);
    appendMesh(result, b);
    const_cast<BrelmMeshBooleanEngine*>(this)->cleanTopology(result);
    finalizeResultMesh(result);
    return result;
}

BrelmMesh* BrelmMeshBooleanEngine::performPureCoplanarBooleanFallback(const BrelmMesh* a, const BrelmMesh* b,
                                                                      BrelmMeshBooleanOperation op)
{
    if (BrelmMesh* overlay = performPlanarCoplanarOverlayBoolean(a, b, op)) {
        clearError();
        return overlay;
    }
    switch (op) {
    case BrelmMeshBooleanOperation::Intersection: {
        auto* mesh = new BrelmMesh();
        finalizeResultMesh(mesh);
        clearError();
        return mesh;
    }
    case BrelmMeshBooleanOperation::Subtraction: {
        BrelmMesh* mesh = cloneMesh(a);
        if (mesh)
            clearError();
        return mesh;
    }
    case BrelmMeshBooleanOperation::Union:
    case BrelmMeshBooleanOperation::SymmetricDifference:
    case BrelmMeshBooleanOperation::Conformal: {
        std::unique_ptr<BrelmMesh> fa(filterCoplanarContactElements(a, b));
        std::unique_ptr<BrelmMesh> fb(filterCoplanarContactElements(b, a));
        auto* mesh = new BrelmMesh();
        if (op == BrelmMeshBooleanOperation::Conformal) {
            appendMesh(mesh, fa.get());
            appendMesh(mesh, fb.get());
        } else {
            appendMeshDeduplicated(mesh, fa.get(), false);
            appendMeshDeduplicated(mesh, fb.get(), false);
        }
        cleanTopology(mesh);
        finalizeResultMesh(mesh);
        clearError();
        return mesh;
    }
    }
    setError("Pure coplanar fallback does not support this operation");
    m_lastStatistics.success = false;
    return nullptr;
}

BrelmMesh* BrelmMeshBooleanEngine::filterCoplanarContactElements(const BrelmMesh* source,
                                                                 const BrelmMesh* reference) const
{
    BrelmMesh* copy = cloneMesh(source);
    if (!copy)
        return new BrelmMesh();
    if (!reference)
        return copy;
    const std::vector<BrelmPoint3D> vertices = reference->getVertices();
    const std::vector<std::vector<int>> faces = reference->getFaces();
    // Each sample of each element tried against every face of the other takes time in the
    // product of their sizes: a grid over the other's triangles narrows each test to the
    // faces near the sample (the grid boxes triangles only).
    BrelmTriangleSpatialGrid grid;
    const bool triangles =
        std::all_of(faces.begin(), faces.end(), [](const std::vector<int>& face) { return face.size() == 3; });
    if (triangles && !faces.empty()) {
        const int resolution = std::clamp(static_cast<int>(std::cbrt(static_cast<double>(faces.size()))), 4, 48);
        grid.build(vertices, faces, resolution);
    }
    std::vector<int> contact;
    for (const BrelmMeshElement* element : copy->getElements())
        if (element && isElementEmbeddedOnPreparedSurface(element, copy, vertices, faces, triangles ? &grid : nullptr))
            contact.push_back(element->getId());
    copy->removeElements(contact);
    const_cast<BrelmMeshBooleanEngine*>(this)->cleanTopology(copy);
    copy->buildEdges();
    copy->buildConnectivity();
    return copy;
}
