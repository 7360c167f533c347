/*
 * Holds the shapes the viewer picks among in a vector and rebuilds the octree over them only
 * inside AddShapes. The other edits change the vector and mark it stale, so queries keep answering
 * from the last build until the next AddShapes or ClearShapes. The update controller compares the
 * document's shape count with the vector's size.
 */
#include "OvraShapeOctree.h"

#include "ShapeLabelMgr.h"

#include <BRepBndLib.hxx>

#include <algorithm>

bool OvraOctreeUpdateController::m_bNeedUpdateOctree = false;

OvraShapeOctreeManager::OvraShapeOctreeManager() = default;

OvraShapeOctreeManager::~OvraShapeOctreeManager() = default;

OvraShapeOctreeManager& OvraShapeOctreeManager::GetInstance()
{
    // A function-local static, built on the first call and destroyed at program exit.
    static OvraShapeOctreeManager instance;
    return instance;
}

void OvraShapeOctreeManager::AddShape(const TopoDS_Shape& shape)
{
    m_shapes.push_back(shape);
    m_bNeedRebuild = true;
}

void OvraShapeOctreeManager::AddShapes(const std::vector<TopoDS_Shape>& shapes)
{
    m_shapes.insert(m_shapes.end(), shapes.begin(), shapes.end());
    RebuildOctreeIfNeeded();
    // The next AddShapes always rebuilds.
    m_bNeedRebuild = true;
}

void OvraShapeOctreeManager::RemoveShape(const TopoDS_Shape& shape)
{
    m_shapes.erase(std::remove_if(m_shapes.begin(), m_shapes.end(),
                                  [&](const TopoDS_Shape& held) { return held.IsEqual(shape); }),
                   m_shapes.end());
    // Only the flag changes: the octree still holds the removed shape until the next AddShapes
    // rebuilds it.
    m_bNeedRebuild = true;
}

void OvraShapeOctreeManager::RemoveShapes(const std::vector<TopoDS_Shape>& shapes)
{
    for (const TopoDS_Shape& shape : shapes)
        RemoveShape(shape);
}

void OvraShapeOctreeManager::UpdateShape(const TopoDS_Shape& oldShape, const TopoDS_Shape& newShape)
{
    RemoveShape(oldShape);
    AddShape(newShape);
}

void OvraShapeOctreeManager::ClearShapes()
{
    m_shapes.clear();
    // With the octree dropped, every query returns empty until the next AddShapes.
    m_octree.reset();
    m_bNeedRebuild = true;
}

std::vector<TopoDS_Shape> OvraShapeOctreeManager::GetAllShapes() const
{
    return m_shapes;
}

std::vector<TopoDS_Shape> OvraShapeOctreeManager::GetCandidateShapes(const gp_Lin& line, double tolerance) const
{
    if (!m_octree)
        return {};
    return m_octree->GetCandidateShapes(line, tolerance);
}

std::vector<TopoDS_Shape> OvraShapeOctreeManager::GetNearestShapes(const gp_Pnt& point, double radius) const
{
    if (!m_octree)
        return {};
    return m_octree->GetNearestShapes(point, radius);
}

std::vector<TopoDS_Shape> OvraShapeOctreeManager::GetShapesInBox(const Bnd_Box& box) const
{
    if (!m_octree)
        return {};
    return m_octree->GetShapesInBox(box);
}

void OvraShapeOctreeManager::RebuildOctreeIfNeeded()
{
    if (!m_bNeedRebuild && m_octree)
        return;
    // Each box is computed once: it sizes the root cell and goes down with its shape.
    Bnd_Box all;
    // A null shape keeps a default, void box, which adds nothing to the root cell and which the
    // octree then rejects on insertion.
    std::vector<Bnd_Box> boxes(m_shapes.size());
    for (std::size_t i = 0; i < m_shapes.size(); ++i) {
        if (!m_shapes[i].IsNull())
            BRepBndLib::Add(m_shapes[i], boxes[i], Standard_True);
        all.Add(boxes[i]);
    }
    // Depth limit 6 and 128 shapes per leaf. With no shapes the root cell is void, so every query
    // finds nothing.
    m_octree = std::make_unique<OvraShapeOctree>(all, 6, 128);
    for (std::size_t i = 0; i < m_shapes.size(); ++i)
        m_octree->Insert(m_shapes[i], boxes[i]);
    m_bNeedRebuild = false;
}

bool OvraOctreeUpdateController::NeedUpdateOctree()
{
    if (m_bNeedUpdateOctree)
        return true;
    // Only sizes are compared, so a document whose shapes changed but kept their count reports no
    // update unless the flag is forced.
    return ShapeLabelMgr::GetAllShapesPtr().size() != OvraShapeOctreeManager::GetInstance().GetAllShapes().size();
}

void OvraOctreeUpdateController::SetForceNeedUpdateOctree(bool need)
{
    m_bNeedUpdateOctree = need;
}
