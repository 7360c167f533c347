/*
 * Shared builders and readers for the picking tests. The inspector writes the triangle budget
 * straight into the picker singleton and clears it. The OCCT helpers make an axis-aligned box, a
 * closed square face in a horizontal plane, and a stored triangulation. LogLines and
 * CountContaining let a test count the application log lines that mention a given text.
 */
#pragma once
// Shapes and readers shared by the picking tests.

#include "OvraFaceTriangulationPicker.h"

#include "../support/OvraTestSupport.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <sstream>
#include <string>
#include <vector>

struct OvraFaceTriangulationPickerInspector
{
    // The budget is written onto the shared singleton, so it stays in force for later calls in the
    // same process until a test sets it again.
    static void SetBudget(std::size_t triangles) { OvraFaceTriangulationPicker::GetInstance()->m_triangleBudget = triangles; }
    static void Clear() { OvraFaceTriangulationPicker::GetInstance()->Clear(); }
};

namespace picking_test {

inline TopoDS_Shape Box(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// A planar square face in z = height, corner at (x, y).
inline TopoDS_Shape Square(double x, double y, double size, double height = 0.0)
{
    return BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakePolygon(gp_Pnt(x, y, height), gp_Pnt(x + size, y, height),
                                                              gp_Pnt(x + size, y + size, height),
                                                              gp_Pnt(x, y + size, height), Standard_True)
                                       .Wire())
        .Shape();
}

inline void Mesh(const TopoDS_Shape& shape, double deflection = 0.1)
{
    // The mesher does its work in its constructor and the object is then discarded; the
    // triangulation stays stored on the shape's faces. The deflection is absolute (not relative),
    // the angle is 0.5 radians and meshing runs serially.
    BRepMesh_IncrementalMesh mesher(shape, deflection, Standard_False, 0.5, Standard_False);
}

// The lines of the application log written so far in this test's folder.
inline std::vector<std::string> LogLines()
{
    std::vector<std::string> lines;
    // The log file is read whole and split on newlines; a missing trailing newline still yields
    // the last line.
    std::istringstream in(ovra_test::ReadFile("ovraApplog.txt"));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline int CountContaining(const std::vector<std::string>& lines, const std::string& text)
{
    int count = 0;
    // Lines are counted, not occurrences: a line holding the text twice adds one.
    for (const std::string& line : lines)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

} // namespace picking_test
