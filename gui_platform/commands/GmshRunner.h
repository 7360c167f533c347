#pragma once
// Meshes one shape with the gmsh program, run as a child process: the shape goes to gmsh as
// a STEP file in a temporary folder of its own, gmsh writes an MSH 2 ASCII file beside it,
// and the mesh read back becomes a wireframe actor. Nothing is kept between runs: the folder
// is removed and only the actor comes back. GUI thread: a run waits for gmsh (up to 60 s)
// while the window keeps repainting.

#include "ovra_gui_platform_export.h"

#include <cstdint>
#include <string>
#include <vector>

class TopoDS_Shape;
class vtkActor;
template <class T>
class vtkSmartPointer;

struct OvraGmshOptions
{
    // Characteristic lengths handed to gmsh as -clmax and -clmin.
    double clmax = 5.0;
    double clmin = 0.5;
    // A volume mesh (-3) instead of a surface mesh (-2).
    bool volume = false;
};

struct OvraGmshNode
{
    std::int32_t id = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct OvraGmshElement
{
    // The MSH element type: 2 triangle, 3 quadrangle, 4 tetrahedron, 5 hexahedron, 6 prism,
    // 7 pyramid (the only ones kept).
    std::int32_t type = 0;
    std::vector<std::int32_t> nodeIds;
};

class OVRA_GUI_PLATFORM_EXPORT OvraGmshRunner
{
public:
    // "gmsh" beside the running program, else the path in GMSH_EXE, else gmsh on the PATH;
    // each only when it names an existing file. Empty when none does.
    static std::string findGmshExecutable();

    // The mesh of the shape as an actor; null on failure, with the reason in `error` (when
    // given).
    static vtkSmartPointer<vtkActor> run(const TopoDS_Shape& shape, const OvraGmshOptions& options,
                                         std::string* error);

    // Reads the nodes and the kept elements of an MSH 2 ASCII file, in file order. False,
    // with the reason in `error` (when given), when the file cannot be opened, is damaged,
    // or holds no node or no kept element. Lines and points are read and dropped; an
    // element of an unknown type is skipped whole.
    static bool readMsh2(const std::string& path, std::vector<OvraGmshNode>& nodes,
                         std::vector<OvraGmshElement>& elements, std::string* error);

    // The wireframe actor of the lists (the display of the meshing command).
    static vtkSmartPointer<vtkActor> buildVtkActor(const std::vector<OvraGmshNode>& nodes,
                                                   const std::vector<OvraGmshElement>& elements);
};
