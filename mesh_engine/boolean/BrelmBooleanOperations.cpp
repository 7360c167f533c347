// The two-mesh Booleans: input preparation, the choice between the pairwise road and the
// component groups, and the pairwise decisions from the meshes' relationship.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmBooleanSurfaceIndex.h"
#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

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

// Whether nodes of two different components lie within a few dozen units in the last place
// of each other: components that touch there up to rounding, which a Boolean of the whole
// operand would see as two surfaces a hair apart.
bool componentsNearlyTouch(const std::vector<std::unique_ptr<BrelmMesh>>& parts)
{
    struct Entry {
        BrelmPoint3D p;
        std::size_t part;
    };
    std::vector<Entry> entries;
    double scale = 0.0;
    for (std::size_t k = 0; k < parts.size(); ++k)
        for (const BrelmMeshNode* node : parts[k]->getNodes())
            if (node) {
                entries.push_back({node->getPosition(), k});
                const BrelmPoint3D& p = entries.back().p;
                scale = std::max({scale, std::fabs(p.getX()), std::fabs(p.getY()), std::fabs(p.getZ())});
            }
    const double reach = 64.0 * std::numeric_limits<double>::epsilon() * scale;
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.p.getX() < b.p.getX(); });
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size() && entries[j].p.getX() - entries[i].p.getX() <= reach; ++j)
            if (entries[j].part != entries[i].part && std::fabs(entries[j].p.getY() - entries[i].p.getY()) <= reach &&
                std::fabs(entries[j].p.getZ() - entries[i].p.getZ()) <= reach)
                return true;
    return false;
}

// A plane as four rounded numbers: the unit normal (its largest component made positive, so
// that either facing gives one key) and the offset over the meshes' scale, to a millionth.
using PlaneKey = std::array<std::int64_t, 4>;

struct PlaneKeyHash {
    std::size_t operator()(const PlaneKey& k) const
    {
        std::uint64_t h = 0;
        for (std::int64_t x : k)
            h = mixBits(h ^ static_cast<std::uint64_t>(x));
        return static_cast<std::size_t>(h);
    }
};

bool planeKeyOf(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c, double scale, PlaneKey& key)
{
    const double u[3] = {b.getX() - a.getX(), b.getY() - a.getY(), b.getZ() - a.getZ()};
    const double v[3] = {c.getX() - a.getX(), c.getY() - a.getY(), c.getZ() - a.getZ()};
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(length > 0.0))
        return false;
    const double d = (n[0] * a.getX() + n[1] * a.getY() + n[2] * a.getZ()) / (length * scale);
    for (double& x : n)
        x /= length;
    const int lead = std::fabs(n[0]) >= std::fabs(n[1]) && std::fabs(n[0]) >= std::fabs(n[2]) ? 0
                     : std::fabs(n[1]) >= std::fabs(n[2])                                         ? 1
                                                                                                  : 2;
    const double sign = n[lead] < 0.0 ? -1.0 : 1.0;
    for (int k = 0; k < 3; ++k)
        key[k] = std::llround(sign * n[k] * 1e6);
    key[3] = std::llround(sign * d * 1e6);
    return true;
}

struct AxisBox {
    double lo[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    std::numeric_limits<double>::infinity()};
    double hi[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity()};
    void add(const BrelmPoint3D& p)
    {
        const double c[3] = {p.getX(), p.getY(), p.getZ()};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    bool meets(const AxisBox& o) const
    {
        for (int k = 0; k < 3; ++k)
            if (lo[k] > o.hi[k] || o.lo[k] > hi[k])
                return false;
        return true;
    }
};

// Calls `visit(a, b, c)` for each triangle of the mesh's elements (fans of larger ones) whose
// box meets `region`.
template <typename Visit>
void forEachTriangleIn(const BrelmMesh& mesh, const AxisBox& region, const Visit& visit)
{
    brelm_boolean::forEachFanTriangle(mesh, [&](const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c) {
        AxisBox box;
        box.add(a);
        box.add(b);
        box.add(c);
        if (box.meets(region))
            visit(a, b, c);
    });
}

// Whether a triangle of one mesh lies in the plane of a triangle of the other (to a millionth
// of the size, either facing) where the two can touch: faces in contact, where a Boolean of
// operands made of several solids leaves needles that a Boolean per pair of solids does not.
// Triangles outside the common part of the meshes' boxes (widened by that tolerance) touch
// nothing of the other mesh and are not looked at; the planes of one mesh go into a hash
// table, so the test is linear in the triangles looked at.
bool sharePlanes(const BrelmMesh& first, const BrelmMesh& second)
{
    double scale = 0.0;
    AxisBox boxes[2];
    const BrelmMesh* meshes[2] = {&first, &second};
    for (int m = 0; m < 2; ++m)
        for (const BrelmMeshNode* node : meshes[m]->getNodes())
            if (node) {
                const BrelmPoint3D& p = node->getPosition();
                boxes[m].add(p);
                scale = std::max({scale, std::fabs(p.getX()), std::fabs(p.getY()), std::fabs(p.getZ())});
            }
    if (!(scale > 0.0))
        return false;
    AxisBox common;
    const double margin = 1e-5 * scale;
    for (int k = 0; k < 3; ++k) {
        common.lo[k] = std::max(boxes[0].lo[k], boxes[1].lo[k]) - margin;
        common.hi[k] = std::min(boxes[0].hi[k], boxes[1].hi[k]) + margin;
        if (common.lo[k] > common.hi[k])
            return false;
    }
    std::vector<PlaneKey> keys;
    PlaneKey key{};
    forEachTriangleIn(first, common, [&](const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c) {
        if (planeKeyOf(a, b, c, scale, key))
            keys.push_back(key);
    });
    if (keys.empty())
        return false;
    FlatTable<PlaneKey, PlaneKeyHash> planes(keys.size());
    for (const PlaneKey& k : keys)
        planes.emplace(k, 0);
    bool shared = false;
    forEachTriangleIn(second, common, [&](const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c) {
        if (!shared && planeKeyOf(a, b, c, scale, key) && planes.find(key))
            shared = true;
    });
    return shared;
}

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

// A closed input is judged as given: when flat triangles no flip could take away had to be
// dropped and that opened it, the input is not called open; the Boolean says what failed.
bool BrelmMeshBooleanEngine::sanitizingKeptClosed(const BrelmMesh& given, const BrelmMesh& sanitized,
                                                  std::size_t flatDropped, const std::string& name)
{
    if (flatDropped == 0)
        return true;
    const std::size_t opened = unmatchedSideCount(sanitized);
    if (opened == 0 || unmatchedSideCount(given) > 0)
        return true;
    setError(name + " mesh is closed, but " + std::to_string(flatDropped) +
             " of its flat triangles could not be removed without opening it (" + std::to_string(opened) +
             " element sides left unmatched)");
    updateStatisticsFromMesh(nullptr);
    return false;
}

// Where the operands' faces lie in common planes (a part and its copy moved along a face)
// the result can come out cutting itself: such a surface bounds no solid, and the Boolean
// says so rather than give it. Only then is the whole result checked: the check costs a
// good part of a Boolean.
BrelmMesh* BrelmMeshBooleanEngine::refusedIfSelfIntersecting(BrelmMesh* result, const BrelmMesh& first,
                                                             const BrelmMesh& second)
{
    if (!result || result->getElementCount() == 0 || !sharePlanes(first, second) || !surfaceCutsItself(*result))
        return result;
    delete result;
    setError("Boolean result intersects itself (operands in contact along common planes)");
    updateStatisticsFromMesh(nullptr);
    return nullptr;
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
            std::size_t flatDropped = 0;
            owned[0].reset(sanitizeMeshForBoolean(mesh, &flatDropped));
            if (!owned[0]) {
                setError(std::string(name) + " mesh became empty after boolean sanitization");
                return false;
            }
            if (!sanitizingKeptClosed(*mesh, *owned[0], flatDropped, name))
                return false;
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

    if (isLowDimensional(s) || isLowDimensional(c))
        return computeInternal(s, c, classifyMeshRelationship(s, c), operation);
    // The pieces' table of sides also tells whether each operand is closed, which the solid
    // road asks next.
    std::size_t unmatched[2] = {0, 0};
    if (isAtMostOnePiece(s, &unmatched[0]) && isAtMostOnePiece(c, &unmatched[1])) {
        const bool known = unmatched[0] != static_cast<std::size_t>(-1) && unmatched[1] != static_cast<std::size_t>(-1);
        return refusedIfSelfIntersecting(
            computeInternal(s, c, classifyMeshRelationship(s, c), operation, known ? unmatched : nullptr), *s, *c);
    }
    const MeshList sourceParts = splitMeshIntoConnectedComponents(s);
    const MeshList cutParts = splitMeshIntoConnectedComponents(c);
    // Components that are all closed give a closed result; an open one (answered by the
    // open-surface road) may leave sides unmatched, which is its answer.
    auto allClosed = [](const MeshList& parts) {
        for (const auto& part : parts)
            if (part && (part->getElementCount() == 0 || unmatchedSideCount(*part) > 0))
                return false;
        return true;
    };
    // Closed components of one operand that neither touch nor enclose each other bound one
    // solid together, so a single Boolean of the whole operands answers, instead of one per
    // pair of components and the unions that join their results. When it fails, the
    // component road is still there.
    auto separateSolids = [this](const MeshList& parts) {
        for (const auto& part : parts)
            if (!part)
                return false;
        if (componentsNearlyTouch(parts))
            return false;
        for (std::size_t i = 0; i < parts.size(); ++i)
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                if (!parts[i] || !parts[j] ||
                    (!areBoundingBoxesDisjoint(parts[i].get(), parts[j].get()) && volumesMeet(*parts[i], *parts[j])))
                    return false;
        return true;
    };
    const bool separate = operation != BrelmMeshBooleanOperation::Conformal && allClosed(sourceParts) &&
                          allClosed(cutParts) && separateSolids(sourceParts) && separateSolids(cutParts);
    if (separate && !sharePlanes(*s, *c)) {
        std::unique_ptr<BrelmMesh> whole(computeInternal(s, c, classifyMeshRelationship(s, c), operation));
        if (whole && !needlesCrossNeighbours(*whole))
            return whole.release();
        resetState();
    }
    BrelmMesh* result =
        refusedIfSelfIntersecting(computeBooleanForComponentGroups(sourceParts, cutParts, operation, separate), *s, *c);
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
                                                   MeshRelationship relationship, BrelmMeshBooleanOperation op,
                                                   const std::size_t* knownUnmatched)
{
    if (!first || !second) {
        setError("Input mesh is null");
        return nullptr;
    }
    if (isLowDimensional(first) || isLowDimensional(second))
        return handleOpenSurfaceBoolean(first, second, op);
    // A surface whose sides all pair up, each used as often one way as the other, has no side
    // of one element, so it is no open surface; only the others need the full look.
    const std::size_t unmatchedSides[2] = {knownUnmatched ? knownUnmatched[0] : unmatchedSideCount(*first),
                                           knownUnmatched ? knownUnmatched[1] : unmatchedSideCount(*second)};
    // Counts handed in come from a table made only for meshes whose edges are their elements'
    // sides, which need not be looked at again.
    auto open = [this, knownUnmatched](const BrelmMesh* operand, std::size_t unmatched) {
        return (unmatched > 0 || (!knownUnmatched && !edgesAreElementSides(*operand))) &&
               isLikelyOpenSurfaceMesh(operand);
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
        std::string fusionFailure;
        if (BrelmMesh* result = fusedBooleanResult(first, second, op, &fusionFailure))
            return result;
        BrelmConformalMeshOptions options = getDefaultConformalOptions();
        options.smoothResult = false;
        // Merging close nodes in each copy on its own would pull their shared curve apart.
        options.mergeNodes = false;
        BrelmMesh* conformalFirst = nullptr;
        BrelmMesh* conformalSecond = nullptr;
        if (generateConformalMeshes(first, second, conformalFirst, conformalSecond, options,
                                    fusionFailure.empty() ? nullptr : &fusionFailure)) {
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
