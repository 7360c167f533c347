/*
 * Computes the Boolean common of two shapes while running the exact operation only where the
 * shapes can meet. TriangleBoxes meshes each shape and lists one box per triangle. RegionSearch
 * inserts both lists into a bounded octree and unites the boxes of every overlapping pair from
 * different shapes into a region. compute grows that region by RegionMargin, clips both shapes to
 * it, runs the common on the pieces and measures volume and area. When config.fallbackFull allows
 * it, compute falls back to the whole shapes. Failures are reported through the result's message
 * rather than thrown.
 */
#include "OvraMeshRoiBoolean.h"

#include "MeshRoiRegion.h"
#include "SolidPointTest.h"

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <Poly_Triangulation.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

OvraMeshRoiResult::OvraMeshRoiResult(OvraMeshRoiResult&& other) noexcept
    : shape(std::move(other.shape)),
      volume(other.volume),
      area(other.area),
      usedFallback(other.usedFallback),
      empty(other.empty),
      message(std::move(other.message))
{
    // Nullify and clear leave the moved-from result with a null shape and an empty message,
    // whatever the members' own moves leave behind.
    other.shape.Nullify();
    other.message.clear();
}

OvraMeshRoiResult& OvraMeshRoiResult::operator=(OvraMeshRoiResult&& other) noexcept
{
    // Without this guard, a self-move would nullify the object's own shape and clear its own
    // message.
    if (this != &other) {
        shape = std::move(other.shape);
        volume = other.volume;
        area = other.area;
        usedFallback = other.usedFallback;
        empty = other.empty;
        message = std::move(other.message);
        other.shape.Nullify();
        other.message.clear();
    }
    return *this;
}

namespace {

// The octree never grows past this many nodes; Insert splits only while eight more nodes still
// fit.
constexpr std::size_t kMaxNodes = 500000;
constexpr int kMaxDepth = 6;
// A leaf holding more than this many triangle boxes from both meshes together is split, depth and
// node limits permitting.
constexpr std::size_t kSplitAbove = 32;
// The brute-force pass runs only when the count of A triangles times the count of B triangles is
// at most this, so 400 by 500 runs and 401 by 500 does not.
constexpr std::size_t kMaxPairwise = 200000;
// A slab thinner than this on any axis is skipped rather than built.
constexpr double kThinnestSlab = 1e-7;

// Children are indices into m_nodes rather than pointers because m_nodes grows during subdivision;
// a value of -1 means no child.
struct Node
{
    Bnd_Box box;
    std::vector<std::int32_t> a;
    std::vector<std::int32_t> b;
    std::int32_t children[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    bool leaf = true;
    int depth = 0;
};

} // namespace

namespace OvraMeshRoi {

std::vector<TriangleBox> TriangleBoxes(const TopoDS_Shape& shape, double deflection)
{
    std::vector<TriangleBox> boxes;
    if (shape.IsNull())
        return boxes;
    try {
        // Constructing the mesher meshes the shape and stores triangulations in its faces; the
        // arguments ask for an absolute deflection, a 0.5 angle and parallel meshing.
        BRepMesh_IncrementalMesh mesher(shape, deflection, Standard_False, 0.5, Standard_True);
    } catch (...) {
        // Go on with whatever triangulation the faces have.
    }
    for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation =
            BRep_Tool::Triangulation(TopoDS::Face(explorer.Current()), location);
        // Faces that are still unmeshed after a failed meshing are skipped.
        if (triangulation.IsNull())
            continue;
        // Node coordinates are local to the face, so they are moved into the global frame only
        // when the location is not the identity.
        const bool moved = !location.IsIdentity();
        const gp_Trsf trsf = location.Transformation();
        // Poly_Triangulation numbers its triangles and nodes from 1.
        for (Standard_Integer t = 1; t <= triangulation->NbTriangles(); ++t) {
            Standard_Integer n[3] = {0, 0, 0};
            triangulation->Triangle(t).Get(n[0], n[1], n[2]);
            TriangleBox entry;
            gp_XYZ sum(0, 0, 0);
            for (int k = 0; k < 3; ++k) {
                gp_Pnt p = triangulation->Node(n[k]);
                if (moved)
                    p.Transform(trsf);
                entry.box.Update(p.X(), p.Y(), p.Z());
                sum += p.XYZ();
            }
            entry.centroid[0] = sum.X() / 3.0;
            entry.centroid[1] = sum.Y() / 3.0;
            entry.centroid[2] = sum.Z() / 3.0;
            boxes.push_back(entry);
        }
    }
    return boxes;
}

} // namespace OvraMeshRoi

namespace {

using OvraMeshRoi::TriangleBox;

// Where the two meshes' triangle boxes overlap, found with a bounded octree.
class RegionSearch
{
public:
    RegionSearch(const std::vector<TriangleBox>& a, const std::vector<TriangleBox>& b, double tol)
        : m_a(a), m_b(b), m_tol(tol)
    {
    }

    Bnd_Box Run(const Bnd_Box& root)
    {
        // Every node is pushed through m_nodes, so the count reserved here is capped at the same
        // limit that splitting keeps.
        m_nodes.reserve(std::min(m_a.size() + m_b.size() + 64, kMaxNodes));
        Node first;
        first.box = root;
        m_nodes.push_back(first);
        for (std::size_t i = 0; i < m_a.size(); ++i)
            Insert(0, static_cast<std::int32_t>(i), true);
        for (std::size_t i = 0; i < m_b.size(); ++i)
            Insert(0, static_cast<std::int32_t>(i), false);

        Bnd_Box region;
        std::vector<std::int32_t> stack{0};
        while (!stack.empty()) {
            const std::int32_t index = stack.back();
            stack.pop_back();
            const Node& node = m_nodes[index];
            // Inner nodes keep the list of every triangle that reached them, so a subtree missing
            // either mesh holds no pair and is pruned here.
            if (node.a.empty() || node.b.empty())
                continue;
            if (node.leaf) {
                // A pair may share several leaves; adding its boxes again does not change the
                // union.
                for (std::int32_t ia : node.a)
                    for (std::int32_t ib : node.b)
                        if (!m_a[ia].box.IsOut(m_b[ib].box)) {
                            region.Add(m_a[ia].box);
                            region.Add(m_b[ib].box);
                        }
                continue;
            }
            for (std::int32_t child : node.children)
                if (child >= 0)
                    stack.push_back(child);
        }

        // The leaf test compares boxes without gaps, while this pass widens each box by tol, so
        // pairs lying within tol of each other still form a region.
        if (region.IsVoid() && !m_a.empty() && m_a.size() * m_b.size() <= kMaxPairwise) {
            for (const TriangleBox& ta : m_a) {
                Bnd_Box boxA = ta.box;
                boxA.SetGap(m_tol);
                for (const TriangleBox& tb : m_b) {
                    Bnd_Box boxB = tb.box;
                    boxB.SetGap(m_tol);
                    if (!boxA.IsOut(boxB)) {
                        region.Add(ta.box);
                        region.Add(tb.box);
                    }
                }
            }
        }
        return region;
    }

private:
    void Insert(std::int32_t index, std::int32_t triangle, bool fromA)
    {
        Bnd_Box box = (fromA ? m_a : m_b)[triangle].box;
        box.SetGap(m_tol);
        // Each node filters by its own box, so a triangle straddling several children is listed in
        // each of them.
        if (box.IsOut(m_nodes[index].box))
            return;
        (fromA ? m_nodes[index].a : m_nodes[index].b).push_back(triangle);
        const Node& node = m_nodes[index];
        // The node reference is not used after Subdivide, which can grow m_nodes.
        if (node.leaf && node.depth < kMaxDepth && m_nodes.size() + 8 <= kMaxNodes
            && node.a.size() + node.b.size() > kSplitAbove) {
            // The split hands every listed triangle, this one included, to the children.
            Subdivide(index);
            return;
        }
        // A triangle reaching a node that has already split is passed on to all eight children,
        // each of which filters it by its own box.
        if (!m_nodes[index].leaf) {
            for (int k = 0; k < 8; ++k)
                Insert(m_nodes[index].children[k], triangle, fromA);
        }
    }

    void Subdivide(std::int32_t index)
    {
        double lo[3];
        double hi[3];
        m_nodes[index].box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
        // Bit 0 of k picks the upper half in x, bit 1 in y and bit 2 in z; k=5 (binary 101) is the
        // upper-x, lower-y, upper-z octant.
        const double mid[3] = {0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2])};
        const int depth = m_nodes[index].depth + 1;
        for (int k = 0; k < 8; ++k) {
            Node child;
            child.box.Update((k & 1) ? mid[0] : lo[0], (k & 2) ? mid[1] : lo[1], (k & 4) ? mid[2] : lo[2],
                             (k & 1) ? hi[0] : mid[0], (k & 2) ? hi[1] : mid[1], (k & 4) ? hi[2] : mid[2]);
            child.depth = depth;
            m_nodes[index].children[k] = static_cast<std::int32_t>(m_nodes.size());
            m_nodes.push_back(std::move(child));
        }
        m_nodes[index].leaf = false;
        // The lists are copied because inserting into the children can grow m_nodes and move the
        // parent node; for the same reason the parent is looked up by index inside the loop.
        const std::vector<std::int32_t> a = m_nodes[index].a;
        const std::vector<std::int32_t> b = m_nodes[index].b;
        for (std::int32_t k = 0; k < 8; ++k) {
            const std::int32_t child = m_nodes[index].children[k];
            for (std::int32_t t : a)
                Insert(child, t, true);
            for (std::int32_t t : b)
                Insert(child, t, false);
        }
    }

    const std::vector<TriangleBox>& m_a;
    const std::vector<TriangleBox>& m_b;
    double m_tol;
    std::vector<Node> m_nodes;
};

} // namespace

namespace OvraMeshRoi {

Bnd_Box FindOverlapRegion(const std::vector<TriangleBox>& a, const std::vector<TriangleBox>& b, double tol,
                          const Bnd_Box& root)
{
    return RegionSearch(a, b, tol).Run(root);
}

double RegionMargin(double diagonal, const OvraMeshRoiBooleanConfig& config, double tol)
{
    // For example, with a diagonal of 10, a ratio of 0.05, no absolute margin and tol 0.001, the
    // margin is max(0.002, 0.5) = 0.5.
    const double margin = config.roiMarginAbs > 0.0 ? config.roiMarginAbs : 2.0 * tol;
    return std::max(margin, diagonal * config.roiMarginRatio);
}

} // namespace OvraMeshRoi

namespace {

// Common or cut with the fuzzy value, leaving the arguments as they are; null when it fails.
TopoDS_Shape RunBoolean(bool common, const TopoDS_Shape& object, const TopoDS_Shape& tool, double fuzzy)
{
    TopTools_ListOfShape arguments;
    TopTools_ListOfShape tools;
    arguments.Append(object);
    tools.Append(tool);
    if (common) {
        BRepAlgoAPI_Common op;
        op.SetArguments(arguments);
        op.SetTools(tools);
        op.SetFuzzyValue(fuzzy);
        // Non-destructive mode leaves the input shapes unmodified by the operation.
        op.SetNonDestructive(Standard_True);
        op.Build();
        return op.IsDone() ? op.Shape() : TopoDS_Shape();
    }
    BRepAlgoAPI_Cut op;
    op.SetArguments(arguments);
    op.SetTools(tools);
    op.SetFuzzyValue(fuzzy);
    op.SetNonDestructive(Standard_True);
    op.Build();
    return op.IsDone() ? op.Shape() : TopoDS_Shape();
}

// Removes everything outside box g (minimum corner first, then maximum) by cutting, on each axis,
// one huge box below g's minimum and one above its maximum.
TopoDS_Shape CutSlabs(const TopoDS_Shape& shape, const double g[6], const Bnd_Box& scene, double tol)
{
    if (shape.IsNull())
        return TopoDS_Shape();
    double s[6];
    scene.Get(s[0], s[1], s[2], s[3], s[4], s[5]);
    double e = 0.0;
    for (int k = 0; k < 3; ++k)
        e = std::max({e, s[k + 3] - s[k], g[k + 3] - g[k]});
    // The padding makes the slabs reach past both the scene and g. For example, with the scene at
    // 0..10 and g at 2..4 on every axis, e=10, p=6+20+1=27 and the slabs span -27..37, so the
    // first x slab is -27..2 and the second is 4..37.
    const double p = (g[3] - g[0]) + (g[4] - g[1]) + (g[5] - g[2]) + 2.0 * e + 1.0;
    const double big[6] = {s[0] - p, s[1] - p, s[2] - p, s[3] + p, s[4] + p, s[5] + p};
    TopoDS_Shape work = shape;
    for (int axis = 0; axis < 3; ++axis) {
        for (int side = 0; side < 2; ++side) {
            double lo[3] = {big[0], big[1], big[2]};
            double hi[3] = {big[3], big[4], big[5]};
            // Side 0 is the slab below g on this axis; side 1 is the slab above it.
            if (side == 0)
                hi[axis] = g[axis];
            else
                lo[axis] = g[axis + 3];
            bool thin = false;
            for (int k = 0; k < 3; ++k)
                thin = thin || std::abs(hi[k] - lo[k]) < kThinnestSlab;
            if (thin)
                continue;
            // min and max keep the two corners ordered for the box maker.
            const TopoDS_Shape slab = BRepPrimAPI_MakeBox(gp_Pnt(std::min(lo[0], hi[0]), std::min(lo[1], hi[1]),
                                                                 std::min(lo[2], hi[2])),
                                                          gp_Pnt(std::max(lo[0], hi[0]), std::max(lo[1], hi[1]),
                                                                 std::max(lo[2], hi[2])))
                                          .Shape();
            // Each cut works on the result of the previous one, and a failed cut ends the chain
            // with a null shape.
            work = RunBoolean(false, work, slab, tol);
            if (work.IsNull())
                return work;
        }
    }
    return work;
}

} // namespace

OvraMeshRoiResult OvraMeshRoiBoolean::compute(const TopoDS_Shape& shapeA, const TopoDS_Shape& shapeB,
                                              const OvraMeshRoiBooleanConfig& config, double tolerance)
{
    OvraMeshRoiResult result;
    if (shapeA.IsNull() || shapeB.IsNull()) {
        result.message = "One or both input shapes are null.";
        return result;
    }
    if (OvraSolidPoint::HasFaceWithoutSurface(shapeA) || OvraSolidPoint::HasFaceWithoutSurface(shapeB)) {
        result.message = "One or both input shapes have a face without a surface.";
        return result;
    }
    try {
        // The deflection and tolerance are floored so that a zero or negative setting still meshes
        // and compares with a usable value.
        const double deflection = std::max(config.meshDeflection, 0.0001);
        const double tol = std::max(tolerance, 1e-7);
        const std::vector<OvraMeshRoi::TriangleBox> trianglesA = OvraMeshRoi::TriangleBoxes(shapeA, deflection);
        const std::vector<OvraMeshRoi::TriangleBox> trianglesB = OvraMeshRoi::TriangleBoxes(shapeB, deflection);
        if (trianglesA.empty() || trianglesB.empty()) {
            result.message = "No mesh data available for one or both shapes.";
            return result;
        }
        Bnd_Box scene;
        BRepBndLib::Add(shapeA, scene, Standard_True);
        BRepBndLib::Add(shapeB, scene, Standard_True);
        // The scene box, widened by more than tol, is the octree root, so every triangle box
        // widened by tol fits inside it.
        scene.SetGap(1.5 * tol);

        Bnd_Box region = OvraMeshRoi::FindOverlapRegion(trianglesA, trianglesB, tol, scene);
        if (region.IsVoid()) {
            // No triangles meet, yet one shape may lie wholly inside the other: their common
            // part is then the inner shape, found in its own box.
            if (OvraSolidPoint::FirstVertexInside(shapeB, shapeA, tol, false))
                BRepBndLib::Add(shapeB, region, Standard_True);
            else if (OvraSolidPoint::FirstVertexInside(shapeA, shapeB, tol, false))
                BRepBndLib::Add(shapeA, region, Standard_True);
            // A void region here means the shapes are apart: empty is set and the message stays
            // empty.
            if (region.IsVoid()) {
                result.empty = true;
                return result;
            }
        }

        double r[6];
        region.Get(r[0], r[1], r[2], r[3], r[4], r[5]);
        const double diagonal = std::sqrt((r[3] - r[0]) * (r[3] - r[0]) + (r[4] - r[1]) * (r[4] - r[1])
                                          + (r[5] - r[2]) * (r[5] - r[2]));
        const double margin = OvraMeshRoi::RegionMargin(diagonal, config, tol);
        // The region grows by the same margin on every side before clipping.
        const double grown[6] = {r[0] - margin, r[1] - margin, r[2] - margin,
                                 r[3] + margin, r[4] + margin, r[5] + margin};

        TopoDS_Shape pieceA;
        TopoDS_Shape pieceB;
        if (config.clipMode == 1) {
            pieceA = CutSlabs(shapeA, grown, scene, tol);
            pieceB = CutSlabs(shapeB, grown, scene, tol);
        } else {
            const TopoDS_Shape clip =
                BRepPrimAPI_MakeBox(gp_Pnt(grown[0], grown[1], grown[2]), gp_Pnt(grown[3], grown[4], grown[5])).Shape();
            pieceA = RunBoolean(true, shapeA, clip, tol);
            pieceB = RunBoolean(true, shapeB, clip, tol);
        }
        // With fallback, the whole shapes replace both pieces even if only one clip failed.
        if (pieceA.IsNull() || pieceB.IsNull()) {
            if (!config.fallbackFull) {
                result.message = "ROI clip failed and fallbackFull is disabled.";
                return result;
            }
            pieceA = shapeA;
            pieceB = shapeB;
            result.usedFallback = true;
        }

        TopoDS_Shape common = RunBoolean(true, pieceA, pieceB, tol);
        if (common.IsNull()) {
            if (!config.fallbackFull) {
                result.message = "BRepAlgoAPI_Common on clipped shapes failed.";
                return result;
            }
            // The common on the whole shapes runs only after the clipped common has failed and
            // fallback is allowed.
            common = RunBoolean(true, shapeA, shapeB, tol);
            if (common.IsNull()) {
                result.message = "BRepAlgoAPI_Common (fallback full) also failed.";
                return result;
            }
            result.usedFallback = true;
        }

        result.shape = common;
        GProp_GProps volume;
        BRepGProp::VolumeProperties(result.shape, volume, Standard_False, Standard_False, Standard_False);
        result.volume = volume.Mass();
        // A common with almost no volume counts as empty, and its shape is dropped.
        if (result.volume < 1e-7) {
            result.empty = true;
            result.shape.Nullify();
            return result;
        }
        GProp_GProps surface;
        BRepGProp::SurfaceProperties(result.shape, surface, Standard_False, Standard_False);
        result.area = surface.Mass();
    } catch (const Standard_Failure& failure) {
        result.message = std::string("OCCT exception: ") + failure.GetMessageString();
    } catch (...) {
        result.message = "Unknown exception in OvraMeshRoiBoolean::compute.";
    }
    return result;
}
