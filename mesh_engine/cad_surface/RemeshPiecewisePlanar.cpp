// Piecewise-planar remeshing: coplanar patches remeshed one per worker, then merged back by
// quantised positions in patch order, so the result does not depend on the thread count.

#include "RemeshLite.h"

#include "BrelmMesh.h"
#include "BrelmMeshRepair.h"
#include "BrelmParallelFor.h"
#include "DegenerateCleanup.h"
#include "RemeshMeshCopies.h"
#include "RemeshPatches.h"
#include "TrianglePatchAnalysis.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <thread>
#include <tuple>
#include <unordered_map>

namespace brelm {

namespace {

const char kPiecewisePlanarName[] = "remeshPiecewisePlanarDiscreteSurface: ";

// Replaces the error text, when one is given, by the prefixed reason and returns false.
bool failPiecewisePlanar(std::string* error, const std::string& reason)
{
    if (error)
        *error = kPiecewisePlanarName + reason;
    return false;
}

// Serves both for extracting coplanar patches and as the merge grid step. A diagonal of 50 gives
// 5e-5, and an empty box or a diagonal below 1e-2 gives the floor of 1e-8.
double mergeTolerance(const BrelmMesh& mesh)
{
    const BrelmBoundingBox box = mesh.getBoundingBox();
    const double t = box.isEmpty() ? 1e-8 : 1e-6 * box.getDiagonalLength();
    return std::max(t, 1e-8);
}

// Shared state of one call: workers read it and write only their own slots and the flag.
struct PiecewiseCall {
    const BrelmMesh* input = nullptr;
    const BrelmMeshParameters* parameters = nullptr;
    const PlanarRemeshSwitches* switches = nullptr;
    double targetLength = 0.0;
    // Element indices into input, one list per coplanar patch.
    std::vector<std::vector<int>> patches;
    // Set by the first failing patch; a patch whose worker starts after that returns at once, with
    // no result and no error.
    std::atomic<bool> cancel{false};
    // One slot per patch, so workers never write the same string; an empty errors[i] means patch i
    // did not fail.
    std::vector<std::string> errors;
    // The pieces each patch contributes to the merge, in order.
    std::vector<std::vector<std::unique_ptr<BrelmMesh>>> results;
};

int repairPasses(const BrelmMeshParameters& parameters) { return std::clamp(parameters.maxIterations, 1, 2); }

// Remeshes the components of a split patch; a component the single-loop remesher refuses
// stays as it was. Returns false with the patch's message when nothing could be remeshed.
bool remeshSplitComponents(PiecewiseCall& call, const BrelmMesh& patch, bool dirty, const std::string& singleLoopReason,
                           const std::vector<std::vector<int>>& remeshable,
                           const std::vector<std::vector<int>>& preserved,
                           std::vector<std::unique_ptr<BrelmMesh>>& out, std::string& message)
{
    // Reasons from refused components are kept only for the failure message.
    std::vector<std::string> reasons(remeshable.size());
    int remeshed = 0;
    for (size_t k = 0; k < remeshable.size(); ++k) {
        // Each component is built twice: attempt is remeshed in place, and original is the
        // unchanged copy kept when the remesher refuses the component.
        std::unique_ptr<BrelmMesh> original = buildPatchMesh(&patch, remeshable[k]);
        if (!original) {
            message = std::string(kPiecewisePlanarName) + (dirty ? "failed to rebuild dirty split remeshable component"
                                                  : "failed to rebuild split remeshable component");
            return false;
        }
        std::unique_ptr<BrelmMesh> attempt = buildPatchMesh(&patch, remeshable[k]);
        std::string reason;
        if (attempt && remeshSingleLoopPlanarDiscreteSurface(attempt.get(), *call.parameters, call.targetLength,
                                                             &reason, *call.switches)) {
            out.push_back(std::move(attempt));
            ++remeshed;
        } else {
            reasons[k] = reason;
            out.push_back(std::move(original));
        }
    }
    // Preserved components follow the remeshable ones and are copied unchanged.
    for (const auto& component : preserved) {
        std::unique_ptr<BrelmMesh> copy = buildPatchMesh(&patch, component);
        if (!copy) {
            message = std::string(kPiecewisePlanarName) +
                      (dirty ? "failed to rebuild dirty preserved component" : "failed to rebuild preserved component");
            return false;
        }
        out.push_back(std::move(copy));
    }
    // One remeshed component is enough for the split to count as a success.
    if (remeshed > 0)
        return true;

    std::string text = kPiecewisePlanarName;
    if (dirty) {
        text += "dirty split fallback produced remeshable components but none could be remeshed";
    } else {
        text += "split fallback produced remeshable components but none could be remeshed";
        text += " single_loop_reason=(" + singleLoopReason + ")";
    }
    // The message lists the counts and the triangle count of each component, for example "
    // remeshable=2 preserved=1 r0=12 r1=3 p0=5".
    text += " remeshable=" + std::to_string(remeshable.size()) + " preserved=" + std::to_string(preserved.size());
    for (size_t k = 0; k < remeshable.size(); ++k) {
        text += " r" + std::to_string(k) + "=" + std::to_string(remeshable[k].size());
        if (!dirty && !reasons[k].empty())
            text += " reason" + std::to_string(k) + "=(" + reasons[k] + ")";
    }
    for (size_t k = 0; k < preserved.size(); ++k)
        text += " p" + std::to_string(k) + "=" + std::to_string(preserved[k].size());
    message = text;
    // The pieces are dropped, so a failed split contributes nothing.
    out.clear();
    return false;
}

// Decides, per patch, whether to keep the patch (repairing its quality if needed), remesh it whole
// with the single-loop remesher, or split it and remesh the components it can. Writes only its own
// error and result slots and the cancel flag.
void remeshPlanarPatch(PiecewiseCall& call, size_t index)
{
    // Cancellation is checked only here, so a patch that is already running still finishes.
    if (call.cancel.load())
        return;
    std::string& error = call.errors[index];
    std::vector<std::unique_ptr<BrelmMesh>>& result = call.results[index];
    // Records the message, drops any pieces of this patch and stops the patches not yet started.
    const auto failPatch = [&](const std::string& message) {
        error = message;
        result.clear();
        call.cancel.store(true);
    };
    std::unique_ptr<BrelmMesh> pm = buildPatchMesh(call.input, call.patches[index]);
    if (!pm)
        return failPatch(std::string(kPiecewisePlanarName) + "failed to build patch mesh");

    const BrelmMeshParameters& parameters = *call.parameters;
    const double L = call.targetLength;
    const double q = parameters.qualityTarget;
    const int metric = parameters.qualityMetric;
    const double E = computeMeanTriangleEdgeLength(pm.get());
    std::vector<std::vector<int>> loops;
    const bool B = extractBoundaryLoops(pm.get(), loops);
    const bool I = hasIrregularSurfaceTopology(pm.get());

    bool refineBoundary = false;
    if (B) {
        double sum = 0.0, longest = 0.0;
        long count = 0, entries = 0;
        for (const auto& loop : loops) {
            entries += static_cast<long>(loop.size());
            for (size_t i = 0; i < loop.size(); ++i) {
                const BrelmMeshNode* a = pm->getNode(loop[i]);
                const BrelmMeshNode* b = pm->getNode(loop[(i + 1) % loop.size()]);
                if (!a || !b)
                    continue;
                const double d = a->getPosition().distanceTo(b->getPosition());
                sum += d;
                longest = std::max(longest, d);
                ++count;
            }
        }
        // The boundary needs refining when a loop segment is over 1.4 L, or when there are more
        // than four loop entries and the mean segment is over 1.05 L. For L = 1, a segment of 1.5
        // triggers it, and so does a mean of 1.1 over six entries.
        refineBoundary = count >= 1 && (longest > 1.4 * L || (entries > 4 && sum / count > 1.05 * L));
    }
    // A patch is remeshed when its mean edge is over 1.25 L or its boundary needs refining; a
    // non-positive mean alone never triggers it.
    const bool needsRemesh = (E > 0.0 && E > 1.25 * L) || refineBoundary;
    // Quality is judged on the patch before any remesh, and this result also decides the repair
    // after a single-loop remesh.
    const bool badQuality = q > 0.0 && computeMinimumTriangleQuality(pm.get(), metric) < q;
    const auto repair = [&]() {
        if (!repairLocalTriangleQuality(pm.get(), q, metric, repairPasses(parameters))) {
            failPatch(std::string(kPiecewisePlanarName) + "local quality repair failed");
            return false;
        }
        return true;
    };

    if (!needsRemesh) {
        if (badQuality && !repair())
            return;
        result.push_back(std::move(pm));
        return;
    }

    // The single-loop remesher is tried only when boundary loops were extracted and the topology
    // is regular; otherwise the split below counts as dirty.
    const bool clean = B && !I;
    std::string singleLoopReason;
    if (clean && remeshSingleLoopPlanarDiscreteSurface(pm.get(), parameters, L, &singleLoopReason, *call.switches)) {
        if (badQuality && !repair())
            return;
        result.push_back(std::move(pm));
        return;
    }

    std::vector<std::vector<int>> remeshable, preserved;
    // Splitting is tried when the single-loop remesh was skipped or refused. A split with nothing
    // remeshable falls through to keeping the patch.
    if (splitPatchIntoPartiallyRemeshableComponents(pm.get(), remeshable, preserved, nullptr) &&
        !remeshable.empty()) {
        std::vector<std::unique_ptr<BrelmMesh>> pieces;
        std::string message;
        if (!remeshSplitComponents(call, *pm, !clean, singleLoopReason, remeshable, preserved, pieces, message))
            return failPatch(message);
        result = std::move(pieces);
        return;
    }
    // A patch kept here is repaired whenever a quality target is set, not only when its quality is
    // below that target.
    if (q > 0.0 && !repair())
        return;
    result.push_back(std::move(pm));
}

using PositionKey = std::tuple<long long, long long, long long>;

} // namespace

// Extracts coplanar patches and remeshes each on a worker. It then rebuilds mesh from the pieces
// in patch order, merging nodes that fall in the same grid cell, and finally removes duplicate and
// degenerate faces. The input is cleared only after every patch has succeeded.
bool remeshPiecewisePlanarDiscreteSurface(BrelmMesh* mesh, const BrelmMeshParameters& parameters,
                                          double targetLength, std::string* error,
                                          const PlanarRemeshSwitches& switches)
{
    if (!mesh || !(targetLength > 0.0))
        return failPiecewisePlanar(error, "invalid mesh or target length");
    const double t = mergeTolerance(*mesh);
    PiecewiseCall call;
    call.input = mesh;
    call.parameters = &parameters;
    call.switches = &switches;
    call.targetLength = targetLength;
    if (!extractCoplanarPatches(mesh, call.patches, t) || call.patches.empty())
        return failPiecewisePlanar(error, "failed to extract coplanar patches");
    const size_t patchCount = call.patches.size();
    call.errors.assign(patchCount, std::string());
    call.results.resize(patchCount);

    // Runs serially unless parallelism is enabled or there are at least four patches. In that case
    // it uses numThreads, or the hardware concurrency when numThreads is unset, with at least 1
    // thread and at most the patch count. Three patches with parallelism off use 1 thread; ten
    // patches with numThreads 0 on 8 hardware threads use 8.
    int threads = 1;
    if (parameters.enableParallel || patchCount >= 4) {
        threads = parameters.numThreads > 0 ? parameters.numThreads
                                            : static_cast<int>(std::thread::hardware_concurrency());
        threads = std::max(threads, 1);
        threads = std::min<long long>(threads, static_cast<long long>(patchCount));
    }
    try {
        BrelmParallelFor(patchCount, threads, [&call](std::uint64_t index, std::int32_t) {
            // Nothing may leave a worker: an error becomes its patch's failure.
            try {
                remeshPlanarPatch(call, static_cast<size_t>(index));
            } catch (const std::exception& failure) {
                call.results[index].clear();
                call.errors[index] = std::string(kPiecewisePlanarName) + "patch " + std::to_string(index) + ": " + failure.what();
                call.cancel.store(true);
            } catch (...) {
                call.results[index].clear();
                call.errors[index] = std::string(kPiecewisePlanarName) + "patch " + std::to_string(index) + ": unknown error";
                call.cancel.store(true);
            }
        });
    } catch (const std::exception& failure) {
        // This catches only failures of the parallel loop itself, since the workers never throw.
        return failPiecewisePlanar(error, std::string("failed to start worker threads: ") + failure.what());
    }

    std::vector<std::unique_ptr<BrelmMesh>> pieces;
    // Patches are checked in index order, so the lowest-numbered failed patch supplies the
    // reported error.
    for (size_t i = 0; i < patchCount; ++i) {
        if (!call.errors[i].empty()) {
            if (error)
                *error = call.errors[i];
            return false;
        }
        for (auto& piece : call.results[i])
            pieces.push_back(std::move(piece));
    }

    // Every piece is a copy, so the input can be emptied before merging.
    mesh->clearElements();
    mesh->clearEdges();
    mesh->clearNodes();
    // Each coordinate is divided by t and rounded to a grid cell: for t = 1e-4, x = 0.12344 maps
    // to cell 1234 and x = 0.12346 to cell 1235.
    const double inverse = 1.0 / t;
    std::unordered_map<PositionKey, int, TripleHash> merged;
    struct Pending {
        int nodes[3];
        const BrelmMeshElement* source;
    };
    std::vector<Pending> pending;
    for (const auto& piece : pieces) {
        std::unordered_map<int, int> mapped;
        for (const BrelmMeshNode* node : piece->getNodes()) {
            if (!node)
                continue;
            const BrelmPoint3D p = node->getPosition();
            const PositionKey key{std::llround(p.getX() * inverse), std::llround(p.getY() * inverse),
                                  std::llround(p.getZ() * inverse)};
            const auto found = merged.find(key);
            // A node landing in an occupied cell reuses the first node copied there and only adds
            // its boundary flag.
            if (found != merged.end()) {
                BrelmMeshNode* existing = mesh->getNode(found->second);
                if (existing && node->isOnBoundary())
                    existing->setOnBoundary(true);
                mapped[node->getId()] = found->second;
                continue;
            }
            const int id = mesh->addNode(copyNodeFields(*node, false));
            merged.emplace(key, id);
            mapped[node->getId()] = id;
        }
        for (const BrelmMeshElement* element : piece->getElements()) {
            if (!element || element->getType() != TRIANGLE || element->getNodeIds().size() != 3)
                continue;
            Pending record{{0, 0, 0}, element};
            bool complete = true;
            // A triangle that names a node not mapped above is dropped.
            for (int k = 0; k < 3 && complete; ++k) {
                const auto found = mapped.find(element->getNodeIds()[static_cast<size_t>(k)]);
                complete = found != mapped.end();
                if (complete)
                    record.nodes[k] = found->second;
            }
            if (complete)
                pending.push_back(record);
        }
    }
    // Elements are added only after all nodes, numbered from 1 in patch order, so the numbering is
    // the same for any thread count.
    int nextId = 1;
    for (const Pending& record : pending) {
        mesh->addElement(copyElementFields(*record.source, TRIANGLE,
                                           std::vector<int>{record.nodes[0], record.nodes[1], record.nodes[2]},
                                           nextId++));
    }
    // Releasing the pieces frees the patch copies before the edges are rebuilt.
    pieces.clear();
    mesh->buildEdges();
    mesh->buildConnectivity();

    // Duplicate faces are removed with the merge tolerance, then degenerate triangles with the
    // fixed 1e-12.
    BrelmMeshRepair repair;
    repair.removeDuplicateFaces(mesh, t);
    if (!cleanupDegenerateTriangles(mesh, 1e-12, nullptr))
        return failPiecewisePlanar(error, "failed to remove degenerate triangles after patch merge");
    // An empty result counts as a failure even though every patch succeeded.
    if (mesh->getNodeCount() < 1 || mesh->getElementCountByType(TRIANGLE) < 1)
        return failPiecewisePlanar(error, "merged remesh result is empty");
    return true;
}

} // namespace brelm
