/*
 * Stores whole shapes in an octree whose leaves split into eight equal octants once full, while
 * shallower than the depth limit. It answers line, radius and box queries by pruning cells first
 * and then testing each held shape's box. Insertion carries the shape's box down into every child
 * cell that box is not outside. The queries instead recompute each leaf shape's box with BoxOf.
 * Leaves hold shapes; inner nodes hold only their eight children.
 */
#include "OvraShapeOctree.h"

#include <BRepBndLib.hxx>

#include <cmath>
#include <limits>

namespace {

// A null shape yields a void box, which every cell treats as out, so it is never stored.
Bnd_Box BoxOf(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    if (!shape.IsNull())
        BRepBndLib::Add(shape, box, Standard_True);
    return box;
}

// Sums the squared per-axis gaps from the point to the box, counting 0 on an axis where the point
// lies between the box's sides. For the box 0..10 on each axis and the point (12, 3, -1) this
// gives 2² + 0 + 1² = 5; a point inside gives 0.
double SquaredDistance(const gp_Pnt& p, const Bnd_Box& box)
{
    const gp_Pnt lo = box.CornerMin();
    const gp_Pnt hi = box.CornerMax();
    const double c[3] = {p.X(), p.Y(), p.Z()};
    const double mins[3] = {lo.X(), lo.Y(), lo.Z()};
    const double maxs[3] = {hi.X(), hi.Y(), hi.Z()};
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        if (c[k] < mins[k])
            sum += (mins[k] - c[k]) * (mins[k] - c[k]);
        else if (c[k] > maxs[k])
            sum += (c[k] - maxs[k]) * (c[k] - maxs[k]);
    }
    return sum;
}

} // namespace

OvraShapeOctree::OvraShapeOctree(const Bnd_Box& rootCell, std::int32_t maxDepth, std::int32_t maxShapesPerNode)
    : m_root(std::make_unique<Node>()), m_maxDepth(maxDepth), m_maxShapesPerNode(maxShapesPerNode)
{
    m_root->bounds = rootCell;
}

OvraShapeOctree::~OvraShapeOctree() = default;

void OvraShapeOctree::Insert(const TopoDS_Shape& shape)
{
    Insert(shape, BoxOf(shape));
}

void OvraShapeOctree::Insert(const TopoDS_Shape& shape, const Bnd_Box& box)
{
    InsertShapeRecursive(*m_root, shape, box, 0);
}

void OvraShapeOctree::InsertShapes(const std::vector<TopoDS_Shape>& shapes)
{
    for (const TopoDS_Shape& shape : shapes)
        Insert(shape);
}

// The box travels with the shape, so that it is computed once per insertion rather than at
// every node the shape passes (and again whenever a split sends the held shapes down).
void OvraShapeOctree::InsertShapeRecursive(Node& node, const TopoDS_Shape& shape, const Bnd_Box& box,
                                           std::int32_t depth)
{
    if (node.bounds.IsOut(box)) // a void box is always out
        return;
    if (node.children[0]) {
        for (auto& child : node.children)
            InsertShapeRecursive(*child, shape, box, depth + 1);
        return;
    }
    // A leaf takes the shape while it holds fewer than the limit, or at any size once the depth
    // limit is reached. With a limit of 128, the 129th shape reaching a shallower leaf splits it.
    if (depth >= m_maxDepth || static_cast<std::int32_t>(node.shapes.size()) < m_maxShapesPerNode) {
        node.shapes.push_back(shape);
        node.boxes.push_back(box);
        return;
    }
    const gp_Pnt lo = node.bounds.CornerMin();
    const gp_Pnt hi = node.bounds.CornerMax();
    const gp_Pnt centre((lo.X() + hi.X()) / 2, (lo.Y() + hi.Y()) / 2, (lo.Z() + hi.Z()) / 2);
    for (int i = 0; i < 8; ++i) {
        auto child = std::make_unique<Node>();
        // Each octant spans one half of the parent on every axis: with bounds 0..10 and centre 5,
        // child 5 (bits 0 and 2) spans x 5..10, y 0..5, z 5..10.
        child->bounds.Update((i & 1) ? centre.X() : lo.X(), (i & 2) ? centre.Y() : lo.Y(), (i & 4) ? centre.Z() : lo.Z(),
                             (i & 1) ? hi.X() : centre.X(), (i & 2) ? hi.Y() : centre.Y(), (i & 4) ? hi.Z() : centre.Z());
        node.children[i] = std::move(child);
    }
    // The held shapes go down again through this node (now inner), so they land two levels
    // below it; the new shape follows them.
    std::vector<TopoDS_Shape> held;
    std::vector<Bnd_Box> heldBoxes;
    held.swap(node.shapes);
    heldBoxes.swap(node.boxes);
    for (std::size_t i = 0; i < held.size(); ++i)
        InsertShapeRecursive(node, held[i], heldBoxes[i], depth + 1);
    InsertShapeRecursive(node, shape, box, depth + 1);
}

bool OvraShapeOctree::IntersectRayBox(const gp_Lin& line, const Bnd_Box& box)
{
    if (box.IsVoid())
        return false;
    const gp_Pnt lo = box.CornerMin();
    const gp_Pnt hi = box.CornerMax();
    const gp_Pnt o = line.Location();
    const gp_Dir d = line.Direction();
    const double origin[3] = {o.X(), o.Y(), o.Z()};
    const double dir[3] = {d.X(), d.Y(), d.Z()};
    const double mins[3] = {lo.X(), lo.Y(), lo.Z()};
    const double maxs[3] = {hi.X(), hi.Y(), hi.Z()};
    // Infinite start and end make this a test on the whole line, in both directions from its
    // location, not on a half-line.
    double tmin = -std::numeric_limits<double>::infinity();
    double tmax = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 3; ++k) {
        // A direction component too small to divide by means the line runs parallel to that slab,
        // so it meets the box only if its location lies between the slab's sides.
        if (std::abs(dir[k]) < std::numeric_limits<double>::epsilon()) {
            if (origin[k] < mins[k] || origin[k] > maxs[k])
                return false;
            continue;
        }
        double t1 = (mins[k] - origin[k]) / dir[k];
        double t2 = (maxs[k] - origin[k]) / dir[k];
        // The swap orders entry and exit when the component is negative; the running interval is
        // the intersection over all three slabs.
        if (t1 > t2)
            std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin >= tmax)
            return false;
    }
    return true;
}

void OvraShapeOctree::GetCandidateShapesRecursive(const Node& node, const gp_Lin& line, double tolerance,
                                                  std::vector<TopoDS_Shape>& out) const
{
    if (!IntersectRayBox(line, node.bounds))
        return;
    if (node.children[0]) {
        for (const auto& child : node.children)
            GetCandidateShapesRecursive(*child, line, tolerance, out);
        return;
    }
    for (const TopoDS_Shape& shape : node.shapes) {
        // The box is computed again here rather than read from the stored boxes, then enlarged by
        // the tolerance on every side before the line test.
        Bnd_Box box = BoxOf(shape);
        box.Enlarge(tolerance);
        if (IntersectRayBox(line, box))
            out.push_back(shape);
    }
}

void OvraShapeOctree::QueryNearestNeighborsRecursive(const Node& node, const gp_Pnt& point, double radius,
                                                     std::vector<TopoDS_Shape>& out) const
{
    // Distances are compared squared, avoiding a square root; a cell whose nearest point lies
    // beyond the radius is skipped with its whole subtree.
    if (node.bounds.IsVoid() || SquaredDistance(point, node.bounds) > radius * radius)
        return;
    if (node.children[0]) {
        for (const auto& child : node.children)
            QueryNearestNeighborsRecursive(*child, point, radius, out);
        return;
    }
    for (const TopoDS_Shape& shape : node.shapes) {
        const Bnd_Box box = BoxOf(shape);
        if (!box.IsVoid() && SquaredDistance(point, box) <= radius * radius)
            out.push_back(shape);
    }
}

void OvraShapeOctree::QueryRecursive(const Node& node, const Bnd_Box& box, std::vector<TopoDS_Shape>& out) const
{
    if (node.bounds.IsOut(box))
        return;
    if (node.children[0]) {
        for (const auto& child : node.children)
            QueryRecursive(*child, box, out);
        return;
    }
    // A shape stored in several leaves that the query box reaches is appended once per leaf.
    for (const TopoDS_Shape& shape : node.shapes)
        if (!BoxOf(shape).IsOut(box))
            out.push_back(shape);
}

std::vector<TopoDS_Shape> OvraShapeOctree::GetCandidateShapes(const gp_Lin& line, double tolerance) const
{
    std::vector<TopoDS_Shape> out;
    GetCandidateShapesRecursive(*m_root, line, tolerance, out);
    return out;
}

std::vector<TopoDS_Shape> OvraShapeOctree::GetNearestShapes(const gp_Pnt& point, double radius) const
{
    std::vector<TopoDS_Shape> out;
    QueryNearestNeighborsRecursive(*m_root, point, radius, out);
    return out;
}

std::vector<TopoDS_Shape> OvraShapeOctree::GetShapesInBox(const Bnd_Box& box) const
{
    std::vector<TopoDS_Shape> out;
    QueryRecursive(*m_root, box, out);
    return out;
}

std::vector<TopoDS_Shape> OvraShapeOctree::GetAllShapes() const
{
    return GetShapesInBox(m_root->bounds);
}

const Bnd_Box& OvraShapeOctree::GetBoundingBox() const
{
    return m_root->bounds;
}
