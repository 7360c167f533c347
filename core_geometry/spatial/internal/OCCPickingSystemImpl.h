#pragma once
// The picking system's implementation: the shapes with their boxes, the level and the
// tolerance, and the four hit tests.

#include "OvraPickTypes.h"

#include <Bnd_Box.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>

#include <cstdint>
#include <unordered_map>
#include <vector>

class OCCPickingSystemImpl
{
public:
    OCCPickingSystemImpl() = default;

    void SetPickingLevel(PickingLevel level) { m_pickingLevel = level; }
    void SetPickingTolerance(double tolerance) { m_tolerance = tolerance; }
    void SetShapes(const std::vector<TopoDS_Shape>& shapes);
    std::vector<PickResult> PickShapes(const gp_Lin& line);

    PickingLevel GetPickingLevel() const { return m_pickingLevel; }
    double GetPickingTolerance() const { return m_tolerance; }

private:
    friend struct OCCPickingSystemInspector;

    PickResult PickVertex(std::uint64_t index, const TopoDS_Vertex& vertex, const gp_Lin& line) const;
    PickResult PickEdge(std::uint64_t index, const TopoDS_Edge& edge, const gp_Lin& line) const;
    PickResult PickFace(std::uint64_t index, const TopoDS_Face& face, const gp_Lin& line) const;
    PickResult PickSolid(std::uint64_t index, const TopoDS_Shape& shape, const gp_Lin& line) const;

    std::vector<TopoDS_Shape> m_shapes;
    std::unordered_map<std::uint64_t, Bnd_Box> m_shapeBoxes;
    PickingLevel m_pickingLevel = static_cast<PickingLevel>(4);
    // Nothing counts as near before the caller sets a tolerance.
    double m_tolerance = 0.0;
};
