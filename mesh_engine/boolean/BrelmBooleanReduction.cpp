// Lists of meshes folded from left to right, and the Booleans of component groups.
#include "BrelmMeshBooleanEngine.h"

#include "BrelmBooleanInternal.h"
#include "BrelmMesh.h"

#include <deque>
#include <memory>

using namespace brelm_boolean;

namespace {

// True for a mesh that holds edges or nodes but no elements; an entirely empty mesh gives false.
bool hasOnlyLowDimensionalEntities(const BrelmMesh* m)
{
    return m->getElementCount() == 0 && (m->getEdgeCount() > 0 || m->getNodeCount() > 0);
}

} // namespace

// A new mesh with the listed components that have geometry, finalised.
BrelmMesh* BrelmMeshBooleanEngine::buildGroupMesh(const MeshList& components, const std::vector<int>& indices) const
{
    // Indices out of range, and components without meaningful geometry, are skipped silently; the
    // caller owns the returned mesh.
    auto* mesh = new BrelmMesh();
    for (int index : indices)
        if (index >= 0 && static_cast<std::size_t>(index) < components.size() &&
            hasMeaningfulGeometry(components[index].get()))
            appendMesh(mesh, components[index].get());
    finalizeResultMesh(mesh);
    return mesh;
}

BrelmMesh* BrelmMeshBooleanEngine::computeUnion(const std::vector<const BrelmMesh*>& meshes)
{
    resetState();
    return reduceBooleanSequence(meshes, BrelmMeshBooleanOperation::Union);
}

BrelmMesh* BrelmMeshBooleanEngine::computeIntersection(const std::vector<const BrelmMesh*>& meshes)
{
    resetState();
    return reduceBooleanSequence(meshes, BrelmMeshBooleanOperation::Intersection);
}

BrelmMesh* BrelmMeshBooleanEngine::computeSubtraction(const std::vector<const BrelmMesh*>& meshes)
{
    resetState();
    return reduceBooleanSequence(meshes, BrelmMeshBooleanOperation::Subtraction);
}

BrelmMesh* BrelmMeshBooleanEngine::computeSymmetricDifference(const std::vector<const BrelmMesh*>& meshes)
{
    resetState();
    return reduceBooleanSequence(meshes, BrelmMeshBooleanOperation::SymmetricDifference);
}

BrelmMesh* BrelmMeshBooleanEngine::reduceBooleanSequence(const std::vector<const BrelmMesh*>& inputs,
                                                         BrelmMeshBooleanOperation operation)
{
    // An empty list or any null entry fails, with the error set, before any mesh is copied.
    if (inputs.empty()) {
        setError("Input mesh list is empty");
        return nullptr;
    }
    for (const BrelmMesh* input : inputs)
        if (!input) {
            setError("Input mesh list contains null mesh");
            return nullptr;
        }
    // `owned` keeps the sanitized or stripped copies alive for the whole fold, since `prepared`
    // points into it; inputs that need neither step are used as given, without a copy.
    MeshList owned;
    std::vector<const BrelmMesh*> prepared;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const BrelmMesh* input = inputs[i];
        const std::string index = "input[" + std::to_string(i) + "]";
        // Sanitizing and stripping are exclusive, so a mesh that needs sanitizing is not also
        // stripped here. The count of flat faces dropped goes to sanitizingKeptClosed, and a false
        // from it ends the fold.
        if (meshNeedsBooleanSanitization(input)) {
            std::size_t flatDropped = 0;
            owned.emplace_back(sanitizeMeshForBoolean(input, &flatDropped));
            if (!owned.back()) {
                setError(index + " became empty after boolean sanitization");
                return nullptr;
            }
            if (!sanitizingKeptClosed(*input, *owned.back(), flatDropped, index))
                return nullptr;
            prepared.push_back(owned.back().get());
        } else if (meshHasEmbeddedLowDimensionalGeometry(input)) {
            owned.emplace_back(stripEmbeddedLowDimensionalClone(input));
            if (!owned.back()) {
                setError(index + " became empty after embedded-geometry stripping");
                return nullptr;
            }
            prepared.push_back(owned.back().get());
        } else {
            prepared.push_back(input);
        }
    }
    // The first operand is cloned so the fold never changes a caller's mesh; each step below
    // replaces `current`, and reset deletes the previous intermediate result.
    std::unique_ptr<BrelmMesh> current(cloneMesh(prepared[0]));
    if (!current) {
        setError("Failed to clone initial mesh");
        return nullptr;
    }
    // A single input returns that clone, sanitized or stripped when needed, and no Boolean is run.
    if (prepared.size() == 1) {
        updateStatisticsFromMesh(current.get());
        return current.release();
    }

    // Several coplanar open surfaces: the first minus the union of the others, in one step.
    if (operation == BrelmMeshBooleanOperation::Subtraction && prepared.size() >= 3) {
        // Every input must be an open surface that is not made of edges or nodes alone, and each
        // later one must fit a common plane with the first, at a tolerance of at least 1e-7.
        bool coplanarSheets = true;
        for (const BrelmMesh* mesh : prepared)
            if (hasOnlyLowDimensionalEntities(mesh) || !isLikelyOpenSurfaceMesh(mesh)) {
                coplanarSheets = false;
                break;
            }
        for (std::size_t i = 1; coplanarSheets && i < prepared.size(); ++i) {
            PlaneFrame frame;
            coplanarSheets = fitCommonPlane(prepared[0], prepared[i], std::max(1e-7, m_tolerance), frame);
        }
        if (coplanarSheets) {
            // The union of the later inputs comes from a recursive fold; state is not reset for
            // it, so any error it sets stays for the check below.
            std::unique_ptr<BrelmMesh> subtractor(reduceBooleanSequence(
                std::vector<const BrelmMesh*>(prepared.begin() + 1, prepared.end()), BrelmMeshBooleanOperation::Union));
            if (!subtractor) {
                // An error already set by a deeper call is kept; the generic message only fills an
                // empty one.
                if (m_lastError.empty())
                    setError("Failed to build subtractor union for coplanar open-surface subtraction");
                return nullptr;
            }
            BrelmMesh* result = computeSubtractionInternal(current.get(), subtractor.get(),
                                                           classifyMeshRelationship(current.get(), subtractor.get()));
            if (!result) {
                if (m_lastError.empty())
                    setError("Multi-input coplanar open-surface subtraction failed");
            } else {
                updateStatisticsFromMesh(result);
            }
            return result;
        }
    }

    for (std::size_t i = 1; i < prepared.size(); ++i) {
        const BrelmMesh* next = prepared[i];
        BrelmMesh* r = nullptr;
        // The component path is tried only when either side has more than one connected piece;
        // otherwise r stays null and the whole-mesh path below runs.
        if (!isAtMostOnePiece(current.get()) || !isAtMostOnePiece(next)) {
            const MeshList currentParts = splitMeshIntoConnectedComponents(current.get());
            const MeshList nextParts = splitMeshIntoConnectedComponents(next);
            bool overlappingWithin = false;
            // Only the Conformal operation checks whether two components of the same side, both
            // with elements, have boxes that are not disjoint; any such pair routes the step
            // through fuseOverlappingComponents.
            if (operation == BrelmMeshBooleanOperation::Conformal) {
                for (const MeshList* list : {&currentParts, &nextParts})
                    for (std::size_t x = 0; x < list->size() && !overlappingWithin; ++x)
                        for (std::size_t y = x + 1; y < list->size() && !overlappingWithin; ++y)
                            overlappingWithin = (*list)[x]->getElementCount() > 0 &&
                                                (*list)[y]->getElementCount() > 0 &&
                                                !areBoundingBoxesDisjoint((*list)[x].get(), (*list)[y].get());
            }
            if (overlappingWithin) {
                bool produced = true;
                r = fuseOverlappingComponents(currentParts, nextParts, produced);
                // A null result with `produced` false means the fuse did not apply, so the
                // whole-mesh path takes over; with `produced` true it ends the fold.
                if (!r && produced)
                    return nullptr;
            } else {
                // A null result here is not fatal: the whole-mesh path below retries the step.
                r = computeBooleanForComponentGroups(currentParts, nextParts, operation);
            }
        }
        // In the whole-mesh step the relationship of the two operands is classified first and
        // passed to the operation's routine; the conformal routine takes none.
        if (!r) {
            const MeshRelationship relationship = classifyMeshRelationship(current.get(), next);
            switch (operation) {
            case BrelmMeshBooleanOperation::Union:
            case BrelmMeshBooleanOperation::Intersection:
            case BrelmMeshBooleanOperation::Subtraction:
            case BrelmMeshBooleanOperation::SymmetricDifference:
                r = computeInternal(current.get(), next, relationship, operation);
                break;
            case BrelmMeshBooleanOperation::Conformal:
                r = computeConformalInternal(current.get(), next);
                break;
            }
            // Any failure ends the fold with nullptr, keeping a more specific error from the
            // failing routine if one is set.
            if (!r) {
                if (m_lastError.empty())
                    setError("Multi-input boolean reduction failed");
                return nullptr;
            }
        }
        current.reset(r);
    }
    // Statistics describe only the final mesh, and the caller owns it.
    updateStatisticsFromMesh(current.get());
    return current.release();
}

// The conformal step of a fold whose own components overlap: components of one side that
// meet the other side's are fused in one go, the rest pass through. `produced` is false when
// the step does not apply (every component is in a group), so the fold goes on.
BrelmMesh* BrelmMeshBooleanEngine::fuseOverlappingComponents(const MeshList& ca, const MeshList& cb, bool& produced)
{
    produced = true;
    MeshList passThrough;
    std::vector<int> groupA;
    std::vector<int> groupB;
    // A component with elements always joins its side's group. One with only edges or nodes joins
    // only when its box meets a meaningful component of the other side; otherwise a clone passes
    // through. Components without meaningful geometry are neither, so they also make the returned
    // all-joined flag false.
    auto sortInto = [&](const MeshList& own, const MeshList& other, std::vector<int>& group) {
        int members = 0;
        for (std::size_t i = 0; i < own.size(); ++i) {
            if (!hasMeaningfulGeometry(own[i].get()))
                continue;
            bool joins = own[i]->getElementCount() > 0;
            for (std::size_t j = 0; !joins && j < other.size(); ++j)
                joins = hasMeaningfulGeometry(other[j].get()) && !areBoundingBoxesDisjoint(own[i].get(), other[j].get());
            if (joins) {
                group.push_back(static_cast<int>(i));
                ++members;
            } else {
                passThrough.emplace_back(cloneMesh(own[i].get()));
            }
        }
        return members == static_cast<int>(own.size());
    };
    const bool allA = sortInto(ca, cb, groupA);
    const bool allB = sortInto(cb, ca, groupB);
    // When every component of both sides joined, the step is handed back to the caller's ordinary
    // path.
    if (allA && allB) {
        produced = false;
        return nullptr;
    }
    // With one group empty there is nothing to fuse against, so both groups pass through as
    // clones.
    if (groupA.empty() || groupB.empty()) {
        for (int i : groupA)
            passThrough.emplace_back(cloneMesh(ca[i].get()));
        for (int i : groupB)
            passThrough.emplace_back(cloneMesh(cb[i].get()));
    } else {
        std::unique_ptr<BrelmMesh> meshA(buildGroupMesh(ca, groupA));
        std::unique_ptr<BrelmMesh> meshB(buildGroupMesh(cb, groupB));
        // Both group meshes are deleted when this method returns; a null fuse returns with
        // `produced` still true, which the caller treats as failure.
        BrelmMesh* fused = computeConformalInternal(meshA.get(), meshB.get());
        if (!fused)
            return nullptr;
        passThrough.emplace_back(fused);
    }
    auto* result = new BrelmMesh();
    bool allHaveElements = true;
    for (const auto& piece : passThrough)
        if (hasMeaningfulGeometry(piece.get())) {
            appendMesh(result, piece.get());
            allHaveElements = allHaveElements && piece->getElementCount() > 0;
        }
    // Topology cleaning runs only when every appended piece has elements; one piece of edges or
    // nodes alone skips it for the whole result.
    if (allHaveElements)
        cleanTopology(result);
    finalizeResultMesh(result);
    return result;
}

// Takes ownership of `mesh` and appends its connected components that have meaningful geometry. If
// the split yields nothing, the whole mesh is appended instead when it has geometry. A null mesh
// adds nothing.
void BrelmMeshBooleanEngine::appendConnectedComponents(MeshList& list, std::unique_ptr<BrelmMesh> mesh)
{
    if (!mesh)
        return;
    MeshList parts = splitMeshIntoConnectedComponents(mesh.get());
    if (parts.empty()) {
        if (hasMeaningfulGeometry(mesh.get()))
            list.push_back(std::move(mesh));
        return;
    }
    for (auto& part : parts)
        if (hasMeaningfulGeometry(part.get()))
            list.push_back(std::move(part));
}

// The pieces stay owned by `list`. They are appended with deduplication, embedded
// lower-dimensional geometry is stripped from the joined mesh, and topology is cleaned only when
// every piece has elements. The caller owns the result.
BrelmMesh* BrelmMeshBooleanEngine::combineComponentResults(const MeshList& list)
{
    auto* result = new BrelmMesh();
    bool allHaveElements = true;
    for (const auto& piece : list) {
        if (!hasMeaningfulGeometry(piece.get()))
            continue;
        appendMeshDeduplicated(result, piece.get(), false);
        allHaveElements = allHaveElements && piece->getElementCount() > 0;
    }
    stripEmbeddedLowDimensionalGeometry(result);
    if (allHaveElements)
        cleanTopology(result);
    finalizeResultMesh(result);
    return result;
}

// Pieces that meet are replaced by their union until no two meet. The union of two pieces
// that overlap is kept as one entry even when several surfaces bound it (a cavity closed in
// by the two): split, its surfaces would look like separate pieces again, and overlapping
// pieces left side by side make a self-intersecting result with their common part counted
// twice. False (with the error) when such a union fails.
bool BrelmMeshBooleanEngine::mergeIntersectingComponentResults(MeshList& list)
{
    bool merged = true;
    // Repeats until a full pass merges nothing; each merge removes two entries and adds at most
    // one, so the list shrinks and the loop ends.
    while (merged) {
        merged = false;
        // A merge ends both scans through `merged`, and the next pass starts again from the front,
        // since erasing shifts the indices.
        for (std::size_t i = 0; i < list.size() && !merged; ++i) {
            if (!hasMeaningfulGeometry(list[i].get()))
                continue;
            for (std::size_t j = i + 1; j < list.size() && !merged; ++j) {
                if (!hasMeaningfulGeometry(list[j].get()) || areBoundingBoxesDisjoint(list[i].get(), list[j].get()))
                    continue;
                const MeshRelationship relationship = classifyMeshRelationship(list[i].get(), list[j].get());
                // Overlapping boxes are only a filter: pieces the classifier calls Disjoint are
                // left apart.
                if (relationship == Disjoint)
                    continue;
                std::unique_ptr<BrelmMesh> u(computeUnionInternal(list[i].get(), list[j].get(), relationship));
                // A failed union stops the merge with the error flag set; pieces merged so far
                // stay in the list.
                if (!u) {
                    if (m_lastError.empty())
                        setError("The union of two overlapping pieces failed");
                    m_hasError = true;
                    return false;
                }
                MeshList parts = splitMeshIntoConnectedComponents(u.get());
                // j is erased before i because j > i, so erasing j leaves the position of i
                // unchanged.
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(j));
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                // A union that splits into one part is kept as that part; one that splits into
                // several, or into none, is kept whole.
                if (parts.size() == 1) {
                    if (hasMeaningfulGeometry(parts[0].get()))
                        list.push_back(std::move(parts[0]));
                } else if (hasMeaningfulGeometry(u.get())) {
                    list.push_back(std::move(u));
                }
                merged = true;
            }
        }
    }
    return true;
}

BrelmMesh* BrelmMeshBooleanEngine::computeBooleanForComponentGroups(const MeshList& a, const MeshList& b,
                                                                    BrelmMeshBooleanOperation operation,
                                                                    bool separateSolids)
{
    auto usable = [](const std::unique_ptr<BrelmMesh>& m) { return hasMeaningfulGeometry(m.get()); };
    auto dedupJoin = [this](const MeshList& list) { return combineComponentResults(list); };
    BrelmMesh* result = nullptr;
    switch (operation) {
    // For a union, clones of every usable component of both sides are merged until none meet, then
    // joined.
    case BrelmMeshBooleanOperation::Union: {
        MeshList list;
        for (const MeshList* side : {&a, &b})
            for (const auto& m : *side)
                if (usable(m))
                    list.emplace_back(cloneMesh(m.get()));
        if (!mergeIntersectingComponentResults(list))
            return nullptr;
        result = dedupJoin(list);
        break;
    }
    // For an intersection, each pair from a and b whose boxes meet is intersected, and each result
    // with geometry is split into its components. Null entries and pairs with disjoint boxes are
    // skipped without a call.
    case BrelmMeshBooleanOperation::Intersection: {
        MeshList list;
        for (const auto& x : a)
            for (const auto& y : b) {
                if (!x || !y || areBoundingBoxesDisjoint(x.get(), y.get()))
                    continue;
                std::unique_ptr<BrelmMesh> r(
                    computeIntersectionInternal(x.get(), y.get(), classifyMeshRelationship(x.get(), y.get())));
                if (hasMeaningfulGeometry(r.get()))
                    appendConnectedComponents(list, std::move(r));
            }
        // The common parts of solids that keep apart on either side keep apart as well: none
        // to unite.
        if (!separateSolids && !mergeIntersectingComponentResults(list))
            return nullptr;
        result = combineComponentResults(list);
        break;
    }
    // For a subtraction, each usable component of a is cut by every component of b in turn, and a
    // cut may split a piece. With a = {x} and b = {y0, y1}, x minus y0 may give parts p0 and p1,
    // and each then has y1 subtracted. A piece whose box misses y moves on unchanged.
    case BrelmMeshBooleanOperation::Subtraction: {
        MeshList finished;
        for (const auto& x : a) {
            if (!usable(x))
                continue;
            MeshList pieces;
            pieces.emplace_back(cloneMesh(x.get()));
            for (const auto& y : b) {
                if (!usable(y))
                    continue;
                MeshList next;
                for (auto& p : pieces) {
                    if (!usable(p))
                        continue;
                    if (areBoundingBoxesDisjoint(p.get(), y.get())) {
                        next.push_back(std::move(p));
                        continue;
                    }
                    std::unique_ptr<BrelmMesh> r(
                        computeSubtractionInternal(p.get(), y.get(), classifyMeshRelationship(p.get(), y.get())));
                    // Any failed cut returns nullptr for the whole group operation.
                    if (!r)
                        return nullptr;
                    appendConnectedComponents(next, std::move(r));
                }
                // The parts left after this subtrahend become the pieces for the next one; the
                // moved-from entries of the old list are discarded.
                pieces = std::move(next);
            }
            for (auto& p : pieces)
                if (usable(p))
                    finished.push_back(std::move(p));
        }
        result = dedupJoin(finished);
        break;
    }
    // For a symmetric difference, a minus b and b minus a come from recursive subtraction over the
    // same groups, and their parts are merged where they meet before joining.
    case BrelmMeshBooleanOperation::SymmetricDifference: {
        std::unique_ptr<BrelmMesh> x(computeBooleanForComponentGroups(a, b, BrelmMeshBooleanOperation::Subtraction));
        if (!x)
            return nullptr;
        std::unique_ptr<BrelmMesh> y(computeBooleanForComponentGroups(b, a, BrelmMeshBooleanOperation::Subtraction));
        if (!y)
            return nullptr;
        MeshList list = splitMeshIntoConnectedComponents(x.get());
        for (auto& part : splitMeshIntoConnectedComponents(y.get()))
            if (usable(part))
                list.push_back(std::move(part));
        if (!mergeIntersectingComponentResults(list))
            return nullptr;
        result = dedupJoin(list);
        break;
    }
    // For a conformal step, a breadth-first walk links components of a and b whose boxes meet,
    // directly or through a chain, so each linked group is fused in one conformal step.
    case BrelmMeshBooleanOperation::Conformal: {
        std::vector<char> visitedA(a.size(), 0);
        std::vector<char> visitedB(b.size(), 0);
        MeshList finished;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!usable(a[i]) || visitedA[i])
                continue;
            std::vector<int> groupA;
            std::vector<int> groupB;
            // Queue entries are (side, index), with side 0 for a and 1 for b; entries are marked
            // visited when queued, so none is queued twice.
            std::deque<std::pair<int, int>> queue{{0, static_cast<int>(i)}};
            visitedA[i] = 1;
            while (!queue.empty()) {
                const auto [side, k] = queue.front();
                queue.pop_front();
                const MeshList& own = side == 0 ? a : b;
                const MeshList& other = side == 0 ? b : a;
                std::vector<char>& otherVisited = side == 0 ? visitedB : visitedA;
                (side == 0 ? groupA : groupB).push_back(k);
                for (std::size_t j = 0; j < other.size(); ++j)
                    if (usable(other[j]) && !otherVisited[j] && !areBoundingBoxesDisjoint(own[k].get(), other[j].get())) {
                        otherVisited[j] = 1;
                        queue.emplace_back(1 - side, static_cast<int>(j));
                    }
            }
            // A group with no b member has nothing to fuse and passes through as clones.
            if (groupB.empty()) {
                for (int k : groupA)
                    if (usable(a[k]))
                        finished.emplace_back(cloneMesh(a[k].get()));
                continue;
            }
            std::unique_ptr<BrelmMesh> meshA(buildGroupMesh(a, groupA));
            std::unique_ptr<BrelmMesh> meshB(buildGroupMesh(b, groupB));
            BrelmMesh* fused = computeConformalInternal(meshA.get(), meshB.get());
            if (!fused)
                return nullptr;
            finished.emplace_back(fused);
        }
        // Components of b never reached from any a component pass through unchanged.
        for (std::size_t j = 0; j < b.size(); ++j)
            if (usable(b[j]) && !visitedB[j])
                finished.emplace_back(cloneMesh(b[j].get()));
        result = new BrelmMesh();
        bool allHaveElements = true;
        for (const auto& piece : finished)
            if (usable(piece)) {
                appendMesh(result, piece.get());
                allHaveElements = allHaveElements && piece->getElementCount() > 0;
            }
        // An empty result is cleaned too; otherwise cleaning needs every piece to have elements.
        if (finished.empty() || allHaveElements)
            cleanTopology(result);
        finalizeResultMesh(result);
        break;
    }
    // Any other operation value fails here and also marks the statistics unsuccessful.
    default:
        setError("Component-group boolean operation not supported");
        m_lastStatistics.success = false;
        return nullptr;
    }
    // Statistics come from the final joined mesh, which the caller owns.
    updateStatisticsFromMesh(result);
    return result;
}
