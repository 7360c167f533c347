// The two-mesh Booleans: input preparation, the choice between the pairwise road and the
// component groups, and the pairwise decisions from the meshes' relationship.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmMesh.h"

#include <memory>
#include <string>

using namespace brelm_boolean;

bool brelm_boolean::isCurveMesh(const BrelmMesh* m)
{
    return m->getElementCount() == 0 && m->getEdgeCount() > 0;
}

bool brelm_boolean::isPointMesh(const BrelmMesh* m)
{
    return m->getElementCount() == 0 && m->getEdgeCount() == 0 && m->getNodeCount() > 0;
}

namespace {

bool isLowDimensional(const BrelmMesh* m)
{
    return isCurveMesh(m) || isPointMesh(m);
}

} // namespace

BrelmMesh* BrelmMeshBooleanEngine::computeUnion(const BrelmMesh* source, const BrelmMesh* cut)
{
    return computePairwise(source, cut, BrelmMeshBooleanOperation::Union);
}

BrelmMesh* BrelmMeshBooleanEngine::computeIntersection(const BrelmMesh* source, const BrelmMesh* cut)
{
    return computePairwise(source, cut, BrelmMeshBooleanOperation::Intersection);
}

BrelmMesh* BrelmMeshBooleanEngine::computeSubtraction(const BrelmMesh* source, const BrelmMesh* cut)
{
    return computePairwise(source, cut, BrelmMeshBooleanOperation::Subtraction);
}

BrelmMesh* BrelmMeshBooleanEngine::computeSymmetricDifference(const BrelmMesh* source, const BrelmMesh* cut)
{
    return computePairwise(source, cut, BrelmMeshBooleanOperation::SymmetricDifference);
}

BrelmMesh* BrelmMeshBooleanEngine::computePairwise(const BrelmMesh* source, const BrelmMesh* cut,
                                                   BrelmMeshBooleanOperation operation)
{
    resetState();
    if (!source || !cut) {
        setError("Input mesh is null");
        return nullptr;
    }
    // Union and intersection also drop curves lying on an input's own surface.
    const bool strip =
        operation == BrelmMeshBooleanOperation::Union || operation == BrelmMeshBooleanOperation::Intersection;
    std::unique_ptr<BrelmMesh> ownedSource[2];
    std::unique_ptr<BrelmMesh> ownedCut[2];
    auto prepare = [&](const BrelmMesh*& mesh, std::unique_ptr<BrelmMesh>* owned, const char* name) {
        if (meshNeedsBooleanSanitization(mesh)) {
            owned[0].reset(sanitizeMeshForBoolean(mesh));
            if (!owned[0]) {
                setError(std::string(name) + " mesh became empty after boolean sanitization");
                return false;
            }
            mesh = owned[0].get();
        }
        if (strip && meshHasEmbeddedLowDimensionalGeometry(mesh)) {
            owned[1].reset(stripEmbeddedLowDimensionalClone(mesh));
            if (!owned[1]) {
                setError(std::string(name) + " mesh became empty after embedded-geometry stripping");
                return false;
            }
            mesh = owned[1].get();
        }
        return true;
    };
    const BrelmMesh* s = source;
    const BrelmMesh* c = cut;
    if (!prepare(s, ownedSource, "Source") || !prepare(c, ownedCut, "Cut"))
        return nullptr;

    if (isLowDimensional(s) || isLowDimensional(c) ||
        (isAtMostOnePiece(s) && isAtMostOnePiece(c)))
        return computeInternal(s, c, classifyMeshRelationship(s, c), operation);
    const MeshList sourceParts = splitMeshIntoConnectedComponents(s);
    const MeshList cutParts = splitMeshIntoConnectedComponents(c);
    BrelmMesh* result = computeBooleanForComponentGroups(sourceParts, cutParts, operation);
    // Components that are all closed give a closed result; an open one (answered by the
    // open-surface road) may leave sides unmatched, which is its answer.
    auto allClosed = [](const MeshList& parts) {
        for (const auto& part : parts)
            if (part && (part->getElementCount() == 0 || unmatchedSideCount(*part) > 0))
                return false;
        return true;
    };
    if (result && result->getElementCount() > 0 && allClosed(sourceParts) && allClosed(cutParts)) {
        const std::size_t unmatched = unmatchedSideCount(*result);
        if (unmatched > 0) {
            delete result;
            result = nullptr;
            setError("Boolean result is not closed (" + std::to_string(unmatched) +
                     " element sides not matched by an opposite side)");
            updateStatisticsFromMesh(nullptr);
        }
    }
    return result;
}

BrelmMesh* BrelmMeshBooleanEngine::computeUnionInternal(const BrelmMesh* first, const BrelmMesh* second,
                                                        MeshRelationship relationship)
{
    return computeInternal(first, second, relationship, BrelmMeshBooleanOperation::Union);
}

BrelmMesh* BrelmMeshBooleanEngine::computeIntersectionInternal(const BrelmMesh* first, const BrelmMesh* second,
                                                               MeshRelationship relationship)
{
    return computeInternal(first, second, relationship, BrelmMeshBooleanOperation::Intersection);
}

BrelmMesh* BrelmMeshBooleanEngine::computeSubtractionInternal(const BrelmMesh* first, const BrelmMesh* second,
                                                              MeshRelationship relationship)
{
    return computeInternal(first, second, relationship, BrelmMeshBooleanOperation::Subtraction);
}

BrelmMesh* BrelmMeshBooleanEngine::computeSymmetricDifferenceInternal(const BrelmMesh* first, const BrelmMesh* second,
                                                                      MeshRelationship relationship)
{
    return computeInternal(first, second, relationship, BrelmMeshBooleanOperation::SymmetricDifference);
}

BrelmMesh* BrelmMeshBooleanEngine::computeInternal(const BrelmMesh* first, const BrelmMesh* second,
                                                   MeshRelationship relationship, BrelmMeshBooleanOperation op)
{
    if (!first || !second) {
        setError("Input mesh is null");
        return nullptr;
    }
    if (isLowDimensional(first) || isLowDimensional(second))
        return handleOpenSurfaceBoolean(first, second, op);
    // A surface whose sides all pair up, each used as often one way as the other, has no side
    // of one element, so it is no open surface; only the others need the full look.
    const std::size_t unmatchedSides[2] = {unmatchedSideCount(*first), unmatchedSideCount(*second)};
    auto open = [this](const BrelmMesh* operand, std::size_t unmatched) {
        return (unmatched > 0 || !edgesAreElementSides(*operand)) && isLikelyOpenSurfaceMesh(operand);
    };
    if (open(first, unmatchedSides[0]) || open(second, unmatchedSides[1]))
        return handleOpenSurfaceBoolean(first, second, op);

    // A solid Boolean needs both operands closed and consistently oriented: across a hole or a
    // flipped patch inside and outside are undefined, and the pieces kept would not close.
    for (const BrelmMesh* operand : {first, second}) {
        const std::size_t unmatched = unmatchedSides[operand == first ? 0 : 1];
        if (unmatched > 0) {
            setError(std::string(operand == first ? "First" : "Second") +
                     " input mesh is not a closed, consistently oriented surface (" + std::to_string(unmatched) +
                     " element sides not matched by an opposite side)");
            updateStatisticsFromMesh(nullptr);
            return nullptr;
        }
    }

    auto emptyMesh = [this]() {
        auto* mesh = new BrelmMesh();
        finalizeResultMesh(mesh);
        return mesh;
    };
    auto joined = [this](const BrelmMesh* a, const BrelmMesh* b) {
        BrelmMesh* mesh = cloneMesh(a);
        appendMesh(mesh, b);
        finalizeResultMesh(mesh);
        return mesh;
    };
    auto conformalRoad = [this, first, second, op]() -> BrelmMesh* {
        if (BrelmMesh* result = fusedBooleanResult(first, second, op))
            return result;
        BrelmConformalMeshOptions options = getDefaultConformalOptions();
        options.smoothResult = false;
        // Merging close nodes in each copy on its own would pull their shared curve apart.
        options.mergeNodes = false;
        BrelmMesh* conformalFirst = nullptr;
        BrelmMesh* conformalSecond = nullptr;
        if (generateConformalMeshes(first, second, conformalFirst, conformalSecond, options)) {
            BrelmMesh* result = assembleBooleanResult(conformalFirst, conformalSecond, op);
            delete conformalFirst;
            delete conformalSecond;
            return result;
        }
        // A mesh from the coplanar fallback is the answer: the fallback clears the conformal
        // step's error when it returns one.
        if (isCoplanarFallbackError(m_lastError))
            return performPureCoplanarBooleanFallback(first, second, op);
        return nullptr;
    };
    auto mutuallyInside = [this, first, second]() {
        return isMeshInside(first, second) && isMeshInside(second, first);
    };

    BrelmMesh* result = nullptr;
    switch (op) {
    case BrelmMeshBooleanOperation::Union:
        switch (relationship) {
        case Disjoint: result = joined(first, second); break;
        case FirstInsideSecond: result = cloneMesh(second); break;
        case SecondInsideFirst: result = cloneMesh(first); break;
        case Overlapping: result = conformalRoad(); break;
        }
        break;
    case BrelmMeshBooleanOperation::Intersection:
        switch (relationship) {
        case Disjoint: result = emptyMesh(); break;
        case FirstInsideSecond: result = cloneMesh(first); break;
        case SecondInsideFirst: result = cloneMesh(second); break;
        case Overlapping: result = conformalRoad(); break;
        }
        break;
    case BrelmMeshBooleanOperation::Subtraction:
        switch (relationship) {
        case Disjoint: result = cloneMesh(first); break;
        case FirstInsideSecond: result = emptyMesh(); break;
        case SecondInsideFirst: result = assembleBooleanResult(first, second, op); break;
        case Overlapping: result = conformalRoad(); break;
        }
        break;
    case BrelmMeshBooleanOperation::SymmetricDifference:
        if (relationship == Disjoint)
            result = joined(first, second);
        else if (mutuallyInside())
            result = emptyMesh();
        else if (relationship == Overlapping)
            result = conformalRoad();
        else
            result = assembleBooleanResult(first, second, op);
        break;
    case BrelmMeshBooleanOperation::Conformal:
        break;
    }
    // Closed operands give a closed result; anything else is a failure of the road taken,
    // reported rather than handed over as an answer.
    if (result && result->getElementCount() > 0) {
        const std::size_t unmatched = unmatchedSideCount(*result);
        if (unmatched > 0) {
            delete result;
            result = nullptr;
            setError("Boolean result is not closed (" + std::to_string(unmatched) +
                     " element sides not matched by an opposite side)");
        }
    }
    updateStatisticsFromMesh(result);
    return result;
}
