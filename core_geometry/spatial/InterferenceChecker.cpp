/*
 * Finds which solid shapes in a list interfere. The collision family computes scene statistics and
 * passes the shapes, with a chosen configuration, to the collision engine. The interference search
 * builds a box tree over tolerance-widened shape boxes. It walks pairs of tree nodes whose boxes
 * meet and runs a Boolean common on each candidate pair, optionally ruling pairs out first by mesh
 * distance. Each pair of shape indices is reported once, with the lower index first.
 */
#include "InterferenceChecker.h"

#include "OvraCollisionEngine.h"
#include "SolidPointTest.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBndLib.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_set>

// ---- the collision family ---------------------------------------------------------------

OvraSceneStats InterferenceChecker::SceneStatsOf(const std::vector<TopoDS_Shape>& shapes)
{
    // partCount counts every entry, null shapes included, while the scene box and the volumes
    // below come only from non-null shapes.
    OvraSceneStats stats;
    stats.partCount = static_cast<std::int32_t>(shapes.size());
    Bnd_Box scene;
    std::vector<double> volumes;
    for (const TopoDS_Shape& shape : shapes) {
        if (shape.IsNull())
            continue;
        // Standard_True lets the box be taken from existing triangulations where a shape has them.
        BRepBndLib::Add(shape, scene, Standard_True);
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props, Standard_False, Standard_False, Standard_False);
        // The absolute value keeps a reversed solid, whose mass comes out negative, from skewing
        // the maximum and median.
        volumes.push_back(std::abs(props.Mass()));
    }
    if (!scene.IsVoid()) {
        double x0, y0, z0, x1, y1, z1;
        scene.Get(x0, y0, z0, x1, y1, z1);
        stats.sceneDiagonal = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0) + (z1 - z0) * (z1 - z0));
    }
    if (!volumes.empty()) {
        // The maximum is read before sorting. With an even count, the median takes the upper of
        // the two middle values: volumes 1, 2, 5, 9 give index 4/2 = 2, so 5.
        stats.maxPartVolume = *std::max_element(volumes.begin(), volumes.end());
        std::sort(volumes.begin(), volumes.end());
        stats.medianPartVolume = volumes[volumes.size() / 2];
    }
    return stats;
}

std::vector<OvraCollisionResult> InterferenceChecker::FindCollisionsDetailed(const std::vector<TopoDS_Shape>& shapes,
                                                                             const OvraCollisionConfig& config,
                                                                             const CollisionProgress& progress,
                                                                             OvraCollisionMetrics* metrics)
{
    // Fewer than two shapes can form no pair, so neither scene statistics nor an engine are built.
    if (shapes.size() < 2)
        return {};
    OvraCollisionEngine engine(config, SceneStatsOf(shapes));
    return engine.computeFromShapes(shapes, progress, metrics);
}

std::vector<OvraCollisionResult> InterferenceChecker::FindCollisionsAccurate(const std::vector<TopoDS_Shape>& shapes,
                                                                             const CollisionProgress& progress,
                                                                             OvraCollisionMetrics* metrics)
{
    return FindCollisionsDetailed(shapes, OvraCollisionConfig::createAccurateConfig(), progress, metrics);
}

std::vector<OvraCollisionResult> InterferenceChecker::FindCollisionsFast(const std::vector<TopoDS_Shape>& shapes,
                                                                         const CollisionProgress& progress,
                                                                         OvraCollisionMetrics* metrics)
{
    return FindCollisionsDetailed(shapes, OvraCollisionConfig::createFastConfig(), progress, metrics);
}

std::vector<OvraCollisionResult>
InterferenceChecker::FindCollisionsWithOverlapShapes(const std::vector<TopoDS_Shape>& shapes,
                                                     const OvraCollisionConfig& config,
                                                     const CollisionProgress& progress, OvraCollisionMetrics* metrics)
{
    // The caller's config is copied rather than changed. The exact Boolean fine phase is forced
    // together with both overlap requests, whatever the copy held.
    OvraCollisionConfig withShapes = config;
    withShapes.finePhase = FinePhaseType::ExactBoolean;
    withShapes.computeOverlapVolume = true;
    withShapes.computeOverlapShape = true;
    return FindCollisionsDetailed(shapes, withShapes, progress, metrics);
}

// ---- the interference search ------------------------------------------------------------

namespace {

// Node of the search tree. Its box covers the boxes of shapes m_index[begin..end-1]. Its children
// are node indices, with -1 for none, and a leaf has both children at -1.
struct SearchNode
{
    Bnd_Box box;
    std::int32_t left = -1;
    std::int32_t right = -1;
    std::int32_t begin = 0;
    std::int32_t end = 0;
    bool IsLeaf() const { return left < 0 && right < 0; }
    std::int32_t Size() const { return end - begin; }
};

class InterferenceSearch
{
public:
    // The search keeps references to the shapes and the callback and a pointer to the options, so
    // it must run while they live; the public functions build and run it in a single expression.
    // SetGap widens each box by tolerance, so parts closer than that still meet in the walk.
    InterferenceSearch(const std::vector<TopoDS_Shape>& shapes, double tolerance,
                       const InterferenceChecker::MeshOptions* options,
                       const InterferenceChecker::SearchProgress& progress)
        : m_shapes(shapes), m_options(options), m_progress(progress)
    {
        const std::size_t n = shapes.size();
        m_boxes.resize(n);
        m_centres.resize(n);
        m_index.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // A null shape keeps a void box, which IsOut treats as apart from every box, so it
            // drops out of the walk; its centre stays at the zeros from resize.
            if (!shapes[i].IsNull())
                BRepBndLib::Add(shapes[i], m_boxes[i], Standard_True);
            m_boxes[i].SetGap(tolerance);
            m_index[i] = static_cast<std::int32_t>(i);
            if (!m_boxes[i].IsVoid()) {
                const gp_Pnt lo = m_boxes[i].CornerMin();
                const gp_Pnt hi = m_boxes[i].CornerMax();
                m_centres[i] = {0.5 * (lo.X() + hi.X()), 0.5 * (lo.Y() + hi.Y()), 0.5 * (lo.Z() + hi.Z())};
            }
        }
    }

    // Starts from the root paired with itself, prunes node pairs whose boxes miss, and splits one
    // node at a time. Splitting a self pair yields both (left, right) and (right, left) further
    // down. The tested set therefore keys each pair p < q as p in the high 32 bits and q in the
    // low, so each pair is tested once.
    InterferenceChecker::PairList Run()
    {
        InterferenceChecker::PairList found;
        const std::size_t n = m_shapes.size();
        if (n < 2)
            return found;
        Build(0, static_cast<std::int32_t>(n));

        std::unordered_set<std::uint64_t> tested;
        std::size_t running = 0;
        std::vector<std::pair<std::int32_t, std::int32_t>> stack{{0, 0}};
        while (!stack.empty()) {
            const auto [ia, ib] = stack.back();
            stack.pop_back();
            const SearchNode& a = m_nodes[ia];
            const SearchNode& b = m_nodes[ib];
            if (a.box.IsOut(b.box))
                continue;
            if (a.IsLeaf() && b.IsLeaf()) {
                for (std::int32_t i = a.begin; i < a.end; ++i) {
                    // When both leaves are the same node, j starts after i, so no shape meets
                    // itself and no pair inside the leaf is visited twice.
                    const std::int32_t jStart = a.begin == b.begin ? i + 1 : b.begin;
                    for (std::int32_t j = jStart; j < b.end; ++j) {
                        std::size_t p = static_cast<std::size_t>(m_index[i]);
                        std::size_t q = static_cast<std::size_t>(m_index[j]);
                        if (p == q)
                            continue;
                        if (p > q)
                            std::swap(p, q);
                        if (!tested.insert((static_cast<std::uint64_t>(p) << 32) | q).second)
                            continue;
                        if (Interferes(p, q))
                            found.emplace_back(p, q);
                    }
                    running += static_cast<std::size_t>(a.Size()) * static_cast<std::size_t>(b.Size());
                    // When set, a callback answering false stops the search, and the pairs found
                    // so far are returned.
                    if (m_progress && !m_progress(running, n))
                        return found;
                }
                continue;
            }
            // The node holding more shapes is split. On equal sizes, including a node paired with
            // itself, a is split.
            if (a.Size() < b.Size()) {
                if (b.left >= 0)
                    stack.emplace_back(ia, b.left);
                if (b.right >= 0)
                    stack.emplace_back(ia, b.right);
            } else {
                if (a.left >= 0)
                    stack.emplace_back(a.left, ib);
                if (a.right >= 0)
                    stack.emplace_back(a.right, ib);
            }
        }
        return found;
    }

    const std::vector<SearchNode>& Nodes() const { return m_nodes; }

private:
    // Builds the subtree over m_index[begin, end) in preorder and returns its node index, so the
    // root lands at 0, where Run starts. Ranges under five shapes become leaves. Larger ones split
    // at the median centre along the longest box axis: ten shapes split 5 and 5, then each 5
    // splits 2 and 3.
    std::int32_t Build(std::int32_t begin, std::int32_t end)
    {
        const auto index = static_cast<std::int32_t>(m_nodes.size());
        SearchNode node;
        node.begin = begin;
        node.end = end;
        for (std::int32_t k = begin; k < end; ++k)
            node.box.Add(m_boxes[m_index[k]]);
        m_nodes.push_back(node);
        if (end - begin < 5)
            return index;
        // A void box, meaning every shape in the range is null, falls back to splitting along z.
        int axis = 2;
        if (!node.box.IsVoid()) {
            const gp_Pnt lo = node.box.CornerMin();
            const gp_Pnt hi = node.box.CornerMax();
            const double ex = hi.X() - lo.X(), ey = hi.Y() - lo.Y(), ez = hi.Z() - lo.Z();
            axis = (ex > ey && ex > ez) ? 0 : (ey > ez ? 1 : 2);
        }
        const std::int32_t mid = begin + (end - begin) / 2;
        // nth_element places the median centre at mid, with no larger centre before it, without
        // sorting the whole range.
        std::nth_element(m_index.begin() + begin, m_index.begin() + mid, m_index.begin() + end,
                         [&](std::int32_t p, std::int32_t q) { return m_centres[p][axis] < m_centres[q][axis]; });
        const std::int32_t left = Build(begin, mid);
        const std::int32_t right = Build(mid, end);
        // Children are stored through the index because the recursive push_backs may have moved
        // m_nodes, which would leave any earlier reference dangling.
        m_nodes[index].left = left;
        m_nodes[index].right = right;
        return index;
    }

    // Reports interference when the Boolean common of the two shapes holds at least one vertex. A
    // null shape or a Boolean that does not finish counts as no interference.
    bool Interferes(std::size_t p, std::size_t q) const
    {
        const TopoDS_Shape& a = m_shapes[p];
        const TopoDS_Shape& b = m_shapes[q];
        if (a.IsNull() || b.IsNull())
            return false;
        // Both shapes are meshed in parallel at the given deflections. Parts farther apart than
        // twice the linear deflection are dismissed without the Boolean. If the distance
        // computation fails, the Boolean still runs.
        if (m_options && m_options->useMeshFilter) {
            BRepMesh_IncrementalMesh(a, m_options->linearDeflection, Standard_False, m_options->angularDeflection,
                                     Standard_True);
            BRepMesh_IncrementalMesh(b, m_options->linearDeflection, Standard_False, m_options->angularDeflection,
                                     Standard_True);
            BRepExtrema_DistShapeShape extrema(a, b);
            if (extrema.IsDone() && extrema.Value() > 2.0 * m_options->linearDeflection)
                return false;
        }
        // The kernel's Boolean crashes on a face that carries only a triangulation.
        if (OvraSolidPoint::HasFaceWithoutSurface(a) || OvraSolidPoint::HasFaceWithoutSurface(b))
            return false;
        BRepAlgoAPI_Common common(a, b);
        if (!common.IsDone())
            return false;
        return TopExp_Explorer(common.Shape(), TopAbs_VERTEX).More();
    }

    const std::vector<TopoDS_Shape>& m_shapes;
    const InterferenceChecker::MeshOptions* m_options;
    const InterferenceChecker::SearchProgress& m_progress;
    // m_boxes and m_centres stay in shape order, while Build permutes m_index so that each tree
    // node owns a contiguous range of it.
    std::vector<Bnd_Box> m_boxes;
    std::vector<std::array<double, 3>> m_centres;
    std::vector<std::int32_t> m_index;
    std::vector<SearchNode> m_nodes;
};

} // namespace

InterferenceChecker::PairList InterferenceChecker::FindInterferences(const std::vector<TopoDS_Shape>& shapes,
                                                                     double tolerance)
{
    // Without mesh options, every candidate pair whose boxes meet goes straight to the Boolean
    // common.
    return InterferenceSearch(shapes, tolerance, nullptr, SearchProgress()).Run();
}

InterferenceChecker::PairList InterferenceChecker::FindInterferencesWithProgress(
    const std::vector<TopoDS_Shape>& shapes, double tolerance, const SearchProgress& progress)
{
    return InterferenceSearch(shapes, tolerance, nullptr, progress).Run();
}

InterferenceChecker::PairList InterferenceChecker::FindInterferencesMeshFiltered(
    const std::vector<TopoDS_Shape>& shapes, double tolerance, const MeshOptions& options,
    const SearchProgress& progress)
{
    // The mesh distance filter applies only when options.useMeshFilter is set; otherwise this
    // behaves like the search with progress alone.
    return InterferenceSearch(shapes, tolerance, &options, progress).Run();
}
