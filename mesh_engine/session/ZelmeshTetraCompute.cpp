// What the compute entries of a tetrahedral session do: a tetra_hpc session holding a
// tetrahedral volume optimises (or keeps) it; otherwise the surface input, reduced to its
// outside components when asked, is filled with tetrahedra by the octree mesher.

#include "ZelmeshSessionsInternal.h"

#include <chrono>
#include <charconv>

namespace brelm {
namespace {

// These names prefix the messages. The entry point chooses which name is used, while the session's
// hpc flag decides which computation runs.
constexpr const char* kTetraName = "zelmesh_tetra_compute";
constexpr const char* kHpcName = "zelmesh_tetra_hpc_mesh";

// Returns elapsed steady-clock time in seconds, measured in nanoseconds and divided by 1e9:
// 1,500,000,000 ns becomes 1.5.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return static_cast<double>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count()) /
           1e9;
}

// Formats with six decimals for the timing report, so 0.25 prints as 0.250000. The buffer is wide
// enough for the largest finite double in fixed form.
std::string fixed6(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// Runs one compute call against a session held by reference. The output mesh, generator and octree
// objects are stored back into the session, so they persist between calls.
class TetraComputation {
public:
    TetraComputation(zelmesh_tetra_session_t& session, const std::string& name)
        : m_s(session)
        , m_name(name)
    {
    }

    // Polls once before any work, and an interrupt here leaves the previous output untouched. Only
    // an hpc session with a loaded volume mesh optimises that mesh; every other case goes to the
    // octree path.
    zelmesh_status_t run()
    {
        if (poll()) {
            report(4, m_name + " interrupted before generation");
            return kInterrupted;
        }
        if (m_s.hpc && m_s.volumeMesh && m_s.volumeMesh->mesh)
            return volumePath();
        return octreePath();
    }

private:
    bool poll() { return pollInterrupt(m_s.interruptCallback, m_s.interruptUserData, m_s.context); }
    void report(int code, const std::string& text) { report_context_message(m_s.context, code, text); }

    // The previous output is freed before the new one is installed, even when the new one is null.
    // After a failed copy, the session therefore has no output at all.
    void replaceOutput(zelmesh_mesh_t* output)
    {
        zelmesh_mesh_delete(m_s.outputMesh);
        m_s.outputMesh = output;
    }

    // Works on a clone, so the caller's volume mesh is not modified. The unique_ptr frees the
    // clone on each early return.
    zelmesh_status_t volumePath()
    {
        std::unique_ptr<BrelmMesh> clone(cloneBrelmMesh(m_s.volumeMesh->mesh));
        if (!clone) {
            report(3, m_name + " failed to clone input volume mesh");
            return kOutOfMemory;
        }
        if (clone->getElementCountByType(TETRAHEDRON) < 1) {
            report(3, m_name + " requires tetrahedral volume mesh input");
            return kBadCall;
        }
        // With optimisation off, the input is copied unchanged and given this session's context.
        if (!m_s.optimisation) {
            zelmesh_mesh_t* copy = zelmesh_mesh_new_in_memory_copy(m_s.volumeMesh);
            replaceOutput(copy);
            if (!copy) {
                report(3, m_name + " failed to copy input volume mesh");
                return kOutOfMemory;
            }
            copy->context = m_s.context;
            dumpMeshToPly(copy, "tetra");
            report(5, "zelmesh_tetra_hpc_mesh: optimisation=no kept existing volume mesh unchanged");
            return kOk;
        }
        if (!m_s.generator)
            m_s.generator = std::make_unique<BrelmMeshGenerator>();
        // With level 1, both hpc options on, and 5 iterations and quality 0.3 in the session,
        // iterations rise to 12 and then 14, and quality to 0.45 and then 0.55. At level 0,
        // iterations are then clamped into 1..2 and quality capped at 0.4, whatever the options
        // raised them to.
        BrelmMeshParameters p = m_s.parameters;
        p.numThreads = std::max(p.numThreads, 1);
        p.enableParallel = p.numThreads > 1;
        const int level = m_s.optimisationLevel;
        int iterations = p.maxIterations;
        double quality = p.qualityTarget;
        if (m_s.hpcSurfaceOptimisation) {
            iterations = std::max(iterations, level < 2 ? 12 : 14);
            quality = std::max(quality, level < 2 ? 0.45 : 0.5);
        }
        if (m_s.hpcWorstElementOptimisation) {
            iterations = std::max(iterations, level < 2 ? 14 : 16);
            quality = std::max(quality, level < 2 ? 0.55 : 0.6);
        }
        if (level < 1) {
            iterations = std::clamp(iterations, 1, 2);
            quality = std::min(quality, 0.4);
        }
        p.maxIterations = iterations;
        p.qualityTarget = quality;
        // Connectivity and edges are built on the clone before any optimisation pass reads it.
        clone->buildConnectivity();
        clone->buildEdges();
        const auto baseStart = std::chrono::steady_clock::now();
        m_s.generator->optimizeMesh(clone.get(), p);
        const double base = secondsSince(baseStart);
        double followup = 0.0;
        // The follow-up pass is shorter but stricter. In the level-1 example with both options,
        // cap = 3 + 1 + 0 = 4 iterations, and the target rises from 0.55 to the 0.58 floor. Level
        // 0 skips this pass.
        if (level >= 1 && (m_s.hpcSurfaceOptimisation || m_s.hpcWorstElementOptimisation)) {
            BrelmMeshParameters p2 = p;
            const int cap = 3 + (m_s.hpcWorstElementOptimisation ? 1 : 0) + (level >= 2 ? 1 : 0);
            p2.maxIterations = std::min(iterations, cap);
            const double floor = m_s.hpcWorstElementOptimisation ? (level >= 2 ? 0.62 : 0.58) : (level >= 2 ? 0.58 : 0.55);
            p2.qualityTarget = std::max(quality, floor);
            const auto followStart = std::chrono::steady_clock::now();
            m_s.generator->optimizeMeshQualityAdvanced(clone.get(), p2);
            followup = secondsSince(followStart);
        }
        const BrelmMeshGenerationStatistics& stats = m_s.generator->getStatistics();
        report(6, "zelmesh_tetra_hpc_timing: base_optimize=" + fixed6(base) + " laplacian=" +
                      fixed6(stats.smoothingSeconds) + " improve_quality=" + fixed6(stats.qualityImprovementSeconds) +
                      " advanced_tetra=" + fixed6(stats.tetrahedralOptimizationSeconds) + " followup=" +
                      fixed6(followup) + " total=" + fixed6(base + followup));
        // Polled only after both passes. On an interrupt, the optimised clone is discarded and the
        // old output stays.
        if (poll()) {
            report(4, m_name + " interrupted during volume optimization");
            return kInterrupted;
        }
        // Ownership of the clone moves into the wrapper. Tag tables and attributes come from the
        // input first; registerTagsFromMesh only adds tags not already present, so it leaves those
        // entries as they are.
        zelmesh_mesh_t* output = wrapGeneratedMesh(clone.release(), m_s.context);
        replaceOutput(output);
        copyMeshTagTables(output, m_s.volumeMesh);
        transferEdgeTagsByNodeOrder(output, m_s.volumeMesh);
        transferInputAttributes(output, m_s.volumeMesh);
        registerTagsFromMesh(output);
        completeSubdomainDescriptions(output, m_s.volumeMesh);
        dumpMeshToPly(output, "tetra");
        report(5, "zelmesh_tetra_hpc_mesh: optimized existing volume mesh via hpc-oriented tetra quality path");
        return kOk;
    }

    // Any loaded volume mesh is refused here, so a plain tetra session that was given one fails
    // with kBadCall.
    zelmesh_status_t octreePath()
    {
        if (m_s.volumeMesh && m_s.volumeMesh->mesh) {
            report(3, m_name + " does not accept precomputed volume mesh in strict mode");
            return kBadCall;
        }
        if (!m_s.generator)
            m_s.generator = std::make_unique<BrelmMeshGenerator>();
        if (!m_s.octree)
            m_s.octree = std::make_unique<BrelmOctreeTetrahedralizor>();
        if (m_s.hpc)
            report(4, "zelmesh_tetra_hpc_mesh currently reuses tetra octree path; dedicated HPC remesh is not "
                      "implemented yet");
        if (!m_s.surfaceMesh || !m_s.surfaceMesh->mesh) {
            report(3, m_name + " requires input surface mesh in strict mode");
            return kBadCall;
        }
        if (!m_s.useOctree) {
            report(3, m_name + " strict mode requires octree path");
            return kRefused;
        }
        // The sub-mesh of the outside components, when one is made, is ours to free.
        std::unique_ptr<zelmesh_mesh_t, void (*)(zelmesh_mesh_t*)> selected(
            selectOutsideComponents(m_s.surfaceMesh, m_s.components, m_s.context),
            [](zelmesh_mesh_t* m) { zelmesh_mesh_delete(m); });
        // When no sub-mesh was made, the session's surface mesh is used directly and is not freed.
        zelmesh_mesh_t* input = selected ? selected.get() : m_s.surfaceMesh;

        // With optimisation off, iterations and quality target are zeroed, so the generator is
        // asked for no improvement.
        BrelmMeshParameters p = m_s.parameters;
        if (!m_s.optimisation) {
            p.maxIterations = 0;
            p.qualityTarget = 0.0;
        }
        // The bounding box of the input nodes becomes the solid that the octree fills. An invalid
        // or empty box stops the call here.
        BrelmBoundingBox box;
        box.reset();
        for (const BrelmMeshNode* node : input->mesh->getNodes())
            if (node)
                box.expandToInclude(node->getPosition());
        if (!box.isValid() || box.isEmpty()) {
            report(3, m_name + " invalid surface mesh bounding box");
            return kBadCall;
        }
        BoxSolid solid(box);
        BrelmMeshGenerationResult result = m_s.octree->generateTetrahedralMesh(&solid, p, input->mesh);
        // The result's mesh is moved into a unique_ptr and cleared in the result, so every later
        // early return frees it exactly once.
        std::unique_ptr<BrelmMesh> generated(result.mesh);
        result.mesh = nullptr;
        // The interrupt check comes before the status check, so an interrupted run reports
        // kInterrupted even if generation also failed.
        if (poll()) {
            report(4, m_name + " interrupted after generator call");
            return kInterrupted;
        }
        if (result.status != 0 || !generated) {
            report(3, result.message.empty() ? m_name + " octree generation failed"
                                             : m_name + " failed: " + result.message);
            return kInternalFailure;
        }
        // Extra passes run only for hpc sessions with optimisation on. After them, ownership moves
        // to the output wrapper.
        polishHpc(*generated);
        zelmesh_mesh_t* output = wrapGeneratedMesh(generated.release(), m_s.context);
        replaceOutput(output);
        // Attributes and tag definitions come from the input actually meshed, which may be the
        // reduced sub-mesh. Subdomains are completed from the output itself.
        transferInputAttributes(output, input);
        copyTagDefinitions(output, input);
        registerTagsFromMesh(output);
        completeSubdomainDescriptions(output, output);
        dumpMeshToPly(output, "tetra");
        report(5, m_name + ": generation successful");
        return kOk;
    }

    // The extra quality passes a tetra_hpc session asks for after generation.
    void polishHpc(BrelmMesh& mesh)
    {
        // Nothing runs for plain tetra sessions or with optimisation off. Connectivity is built at
        // most once across the two passes.
        if (!m_s.hpc || !m_s.optimisation)
            return;
        const int level = m_s.optimisationLevel;
        bool connected = false;
        if (m_s.hpcSurfaceOptimisation) {
            BrelmMeshParameters p3 = m_s.parameters;
            p3.maxIterations = std::max(p3.maxIterations, level < 2 ? 8 : 10);
            p3.qualityTarget = std::max(p3.qualityTarget, level < 2 ? 0.4 : 0.45);
            p3.enableRepair = true;
            mesh.buildConnectivity();
            connected = true;
            m_s.generator->optimizeMesh(&mesh, p3);
            report(5, "zelmesh_tetra_hpc: surface_optimisation applied post-generation quality pass");
        }
        // The non-conformal pass needs level 1 or higher, and it also builds edges.
        if (m_s.parameters.allowNonConformal && level >= 1) {
            if (!connected)
                mesh.buildConnectivity();
            mesh.buildEdges();
            BrelmMeshParameters p4 = m_s.parameters;
            // At level 1 with 5 iterations and quality 0.3, p4 runs max(5 + 4, 10) = 10 iterations
            // at 0.4. p5 then runs 3 iterations at max(0.4, 0.45) = 0.45.
            p4.maxIterations = std::max(p4.maxIterations + (level < 2 ? 4 : 6), level < 2 ? 10 : 12);
            p4.qualityTarget = std::max(p4.qualityTarget, level < 2 ? 0.4 : 0.45);
            m_s.generator->optimizeMesh(&mesh, p4);
            BrelmMeshParameters p5 = p4;
            p5.maxIterations = level < 2 ? 3 : 4;
            p5.qualityTarget = std::max(p4.qualityTarget, level < 2 ? 0.45 : 0.5);
            m_s.generator->optimizeMeshQualityAdvanced(&mesh, p5);
            report(5, "zelmesh_tetra_hpc: non_conformal_insertion path applied extra refinement");
        }
    }

    // The session is borrowed, not owned, and must outlive the computation.
    zelmesh_tetra_session_t& m_s;
    std::string m_name;
};

// A null session gives kBadCall. Otherwise a fresh computation runs for each call, through
// barrier, and barrier's status is returned.
zelmesh_status_t computeTetraSession(zelmesh_tetra_session_t* session, const char* name) noexcept
{
    if (!session)
        return kBadCall;
    return barrier([&] { return TetraComputation(*session, name).run(); });
}

} // namespace
} // namespace brelm

using namespace brelm;

// Every entry point defined with this macro runs the same computation. Only the name used in
// messages differs, and the work done depends on the session, not on which entry was called.
#define ZELMESH_TETRA_COMPUTE(NAME, TEXT)                                  \
    extern "C" zelmesh_status_t NAME(zelmesh_tetra_session_t* session) noexcept \
    {                                                                      \
        return computeTetraSession(session, TEXT);                         \
    }
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_compute, kTetraName)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_compute_mesh, kTetraName)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_mesh_boundary, kTetraName)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_insert_volume_vertices, kTetraName)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_optimise_volume_regular, kTetraName)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_optimise_volume_sliver, kTetraName)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_optimise_volume_overconstrained, kTetraName)
ZELMESH_TETRA_COMPUTE(tetra_compute, kTetraName)
ZELMESH_TETRA_COMPUTE(tetra_compute_mesh, kTetraName)
ZELMESH_TETRA_COMPUTE(tetra_mesh_boundary, kTetraName)
ZELMESH_TETRA_COMPUTE(tetra_insert_volume_vertices, kTetraName)
ZELMESH_TETRA_COMPUTE(tetra_optimise_volume_regular, kTetraName)
ZELMESH_TETRA_COMPUTE(tetra_optimise_volume_sliver, kTetraName)
ZELMESH_TETRA_COMPUTE(tetra_optimise_volume_overconstrained, kTetraName)
ZELMESH_TETRA_COMPUTE(zelmesh_tetra_hpc_mesh, kHpcName)
ZELMESH_TETRA_COMPUTE(tetra_hpc_mesh, kHpcName)
#undef ZELMESH_TETRA_COMPUTE
