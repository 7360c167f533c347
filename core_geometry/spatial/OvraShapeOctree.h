#pragma once
// An octree of whole shapes over their boxes (BRepBndLib::Add, triangulation used where
// present), the process-wide manager that the viewer narrows its picks with, and the switch
// that tells the viewer when the manager is out of step with the document. A shape is stored
// in every leaf its box touches, so queries may return it more than once. Used on the GUI
// thread only.

#include "ovra_core_geometry_export.h"

#include <Bnd_Box.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Lin.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <memory>
#include <vector>

class OVRA_CORE_GEOMETRY_EXPORT OvraShapeOctree
{
public:
    struct Node
    {
        Bnd_Box bounds;
        std::vector<TopoDS_Shape> shapes; // empty in every node that has children
        // The box each held shape had when it was inserted, in the same order.
        std::vector<Bnd_Box> boxes;
        // Child i holds the upper half along x when bit 0 of i is set, along y with bit 1,
        // along z with bit 2; all null in a leaf.
        std::unique_ptr<Node> children[8];
    };

    OvraShapeOctree(const Bnd_Box& rootCell, std::int32_t maxDepth, std::int32_t maxShapesPerNode);
    ~OvraShapeOctree();
    OvraShapeOctree(const OvraShapeOctree&) = delete;
    OvraShapeOctree& operator=(const OvraShapeOctree&) = delete;

    void Insert(const TopoDS_Shape& shape);
    // With the shape's box as BRepBndLib::Add (triangulation used) gives it, already known.
    void Insert(const TopoDS_Shape& shape, const Bnd_Box& box);
    void InsertShapes(const std::vector<TopoDS_Shape>& shapes);

    // Shapes whose box, enlarged by the tolerance, the infinite line crosses.
    std::vector<TopoDS_Shape> GetCandidateShapes(const gp_Lin& line, double tolerance) const;
    // Shapes whose box lies within the radius of the point (not sorted by distance).
    std::vector<TopoDS_Shape> GetNearestShapes(const gp_Pnt& point, double radius) const;
    // Shapes whose box is not outside the given box.
    std::vector<TopoDS_Shape> GetShapesInBox(const Bnd_Box& box) const;
    // Every stored entry, repeats included.
    std::vector<TopoDS_Shape> GetAllShapes() const;
    const Bnd_Box& GetBoundingBox() const;

    const Node& Root() const { return *m_root; }

private:
    void InsertShapeRecursive(Node& node, const TopoDS_Shape& shape, const Bnd_Box& box, std::int32_t depth);
    void GetCandidateShapesRecursive(const Node& node, const gp_Lin& line, double tolerance,
                                     std::vector<TopoDS_Shape>& out) const;
    void QueryNearestNeighborsRecursive(const Node& node, const gp_Pnt& point, double radius,
                                        std::vector<TopoDS_Shape>& out) const;
    void QueryRecursive(const Node& node, const Bnd_Box& box, std::vector<TopoDS_Shape>& out) const;
    static bool IntersectRayBox(const gp_Lin& line, const Bnd_Box& box);

    std::unique_ptr<Node> m_root;
    std::int32_t m_maxDepth;
    std::int32_t m_maxShapesPerNode;
};

class OVRA_CORE_GEOMETRY_EXPORT OvraShapeOctreeManager
{
public:
    static OvraShapeOctreeManager& GetInstance();

    OvraShapeOctreeManager(const OvraShapeOctreeManager&) = delete;
    OvraShapeOctreeManager& operator=(const OvraShapeOctreeManager&) = delete;

    // Held only: the octree answers from the last AddShapes until the next one.
    void AddShape(const TopoDS_Shape& shape);
    // Appends and rebuilds the octree from every held shape.
    void AddShapes(const std::vector<TopoDS_Shape>& shapes);
    // Erases every held entry equal to the shape (same TShape, location and orientation).
    void RemoveShape(const TopoDS_Shape& shape);
    void RemoveShapes(const std::vector<TopoDS_Shape>& shapes);
    void UpdateShape(const TopoDS_Shape& oldShape, const TopoDS_Shape& newShape);
    // Empties the held shapes and drops the octree.
    void ClearShapes();
    // The held shapes, in the order added (not the octree's contents).
    std::vector<TopoDS_Shape> GetAllShapes() const;

    // Empty without an octree.
    std::vector<TopoDS_Shape> GetCandidateShapes(const gp_Lin& line, double tolerance) const;
    std::vector<TopoDS_Shape> GetNearestShapes(const gp_Pnt& point, double radius) const;
    std::vector<TopoDS_Shape> GetShapesInBox(const Bnd_Box& box) const;

    bool IsNeedRebuild() const { return m_bNeedRebuild; }

private:
    OvraShapeOctreeManager();
    ~OvraShapeOctreeManager();

    void RebuildOctreeIfNeeded();

    std::unique_ptr<OvraShapeOctree> m_octree;
    std::vector<TopoDS_Shape> m_shapes;
    bool m_bNeedRebuild = true;
};

class OVRA_CORE_GEOMETRY_EXPORT OvraOctreeUpdateController
{
public:
    // True while forced; otherwise whether the document's shape count differs from the
    // number of shapes the manager holds. Reading does not clear the flag.
    static bool NeedUpdateOctree();
    static void SetForceNeedUpdateOctree(bool need);

private:
    static bool m_bNeedUpdateOctree;
};
