// Meshing OpenCASCADE solids, ours beside the usual peers, one thread each:
//  - surface road: BrelmOCCMeshGenerator::generateSurfaceMesh against BRepMesh_IncrementalMesh
//    on boxes, cylinders, spheres, cones, tori and a box with a hole, both held to the same
//    chordal deflection; our element size is tuned per shape so that both triangle counts
//    stay within a factor of two. The shape's triangulations are cleaned before every repeat.
//  - tetrahedral road: generateTetrahedralMesh against the gmsh program (HXT and Delaunay) on
//    the same solid written as STEP; gmsh's 3D-stage wall time comes from its log and its
//    tetrahedra are counted in its output file.
// Usage: mesh_occ_bench [repeats]
#include "BrelmOCCMeshGenerator.h"
#include "BrelmOCCShapeIO.h"

#include "BrelmMesh.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed seconds from a to b.
double seconds(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// Both meshers print progress; the figures are measured with their output silenced.
class Quiet {
public:
    // Flushes both streams first so text already buffered reaches the terminal, then saves the
    // real stdout and stderr with dup and points both at /dev/null for the object's lifetime.
    Quiet()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        m_out = dup(1);
        m_err = dup(2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    // Flushes what the silenced code printed so it is discarded rather than appearing after the
    // restore, then puts the saved descriptors back and closes the copies.
    ~Quiet()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        std::cout.flush();
        dup2(m_out, 1);
        dup2(m_err, 2);
        close(m_out);
        close(m_err);
    }

private:
    int m_out, m_err;
};

struct Shape {
    const char* name;
    TopoDS_Shape shape;
};

// The last shape cuts a cylinder of radius 2.5 from the 10 x 10 x 10 box; starting at z = -1 with
// height 12 it passes through the whole box, leaving a through hole.
std::vector<Shape> shapes()
{
    TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2.5, 12.0).Shape();
    return {
        {"box 10", BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape()},
        {"box 20x5x8", BRepPrimAPI_MakeBox(20.0, 5.0, 8.0).Shape()},
        {"cylinder r3 h8", BRepPrimAPI_MakeCylinder(3.0, 8.0).Shape()},
        {"sphere r4", BRepPrimAPI_MakeSphere(4.0).Shape()},
        {"cone r3-1 h6", BRepPrimAPI_MakeCone(3.0, 1.0, 6.0).Shape()},
        {"torus R5 r1.5", BRepPrimAPI_MakeTorus(5.0, 1.5).Shape()},
        {"box with hole", BRepAlgoAPI_Cut(box, tool).Shape()},
    };
}

// Sums the triangles of every face's stored triangulation; faces without one add nothing, so the
// count reflects the shape's latest meshing.
int occTriangles(const TopoDS_Shape& shape)
{
    int count = 0;
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(TopoDS::Face(faces.Current()), location);
        if (!t.IsNull())
            count += t->NbTriangles();
    }
    return count;
}

// Minimum, target and maximum size are all equal, so size alone steers the triangle count while
// the chordal error holds the deflection; one thread, to match BRepMesh's sequential run.
BrelmMeshParameters surfaceParameters(double size, double deflection)
{
    BrelmMeshParameters p;
    p.useSurfaceConstraints = true;
    p.useChordalError = true;
    p.chordalError = deflection;
    p.elementSize = p.minElementSize = size;
    p.maxElementSize = size;
    p.enableParallel = false;
    p.numThreads = 1;
    return p;
}

// Triangles of one run of ours; -1 on failure.
int ourTriangles(const TopoDS_Shape& shape, const BrelmMeshParameters& p)
{
    BrelmOCCMeshGenerator generator;
    BrelmMeshGenerationResult r;
    {
        Quiet quiet;
        r = generator.generateSurfaceMesh(shape, p);
    }
    // The result's mesh is deleted after counting; -1 when there is none or the status is not 0.
    const int count = r.mesh != nullptr && r.status == 0 ? r.mesh->getElementCount() : -1;
    delete r.mesh;
    return count;
}

void surfaceHalf(int repeats)
{
    const double deflection = 0.01;
    std::printf("Surface road: deflection %.3f, one thread, %d repeats (BRepTools::Clean before each)\n", deflection,
                repeats);
    std::printf("%-16s %8s %10s %12s %8s %10s %12s %7s\n", "shape", "h", "ours tri", "ours tri/s", "", "BRepMesh",
                "BRepMesh tri/s", "ratio");
    double oursTotalTriangles = 0, oursTotalSeconds = 0, occTotalTriangles = 0, occTotalSeconds = 0;
    for (const Shape& s : shapes()) {
        // Clean drops the triangulations stored on the faces, so BRepMesh meshes from scratch
        // instead of keeping them.
        BRepTools::Clean(s.shape);
        // Deflection 0.01 as an absolute distance, angular deflection 0.5, not run in parallel.
        BRepMesh_IncrementalMesh(s.shape, deflection, Standard_False, 0.5, Standard_False);
        const int occCount = occTriangles(s.shape);
        // Our size so that the triangle counts stay within a factor of two.
        double h = 1.0;
        int ours = ourTriangles(s.shape, surfaceParameters(h, deflection));
        // The triangle count goes roughly as 1/h^2, so h is scaled by the square root of ours over
        // BRepMesh's, for at most six steps until within 1.5x. Example: 4000 against 1000 doubles
        // h, aiming near 1000.
        for (int step = 0; step < 6 && ours > 0 && (ours > 1.5 * occCount || ours < occCount / 1.5); ++step) {
            h *= std::sqrt(static_cast<double>(ours) / occCount);
            ours = ourTriangles(s.shape, surfaceParameters(h, deflection));
        }
        // A failed run ends the tuning with a count of -1, and the shape is skipped.
        if (ours <= 0) {
            std::printf("%-16s our surface road failed\n", s.name);
            continue;
        }
        const BrelmMeshParameters p = surfaceParameters(h, deflection);
        double oursSeconds = 0, occSeconds = 0;
        int oursCount = 0, occCountRun = 0;
        for (int r = 0; r < repeats; ++r) {
            // The two sides take turns, so that a change of the machine's load falls on both.
            BRepTools::Clean(s.shape);
            const Clock::time_point a = Clock::now();
            BRepMesh_IncrementalMesh(s.shape, deflection, Standard_False, 0.5, Standard_False);
            const Clock::time_point b = Clock::now();
            occSeconds += seconds(a, b);
            occCountRun = occTriangles(s.shape);
            BRepTools::Clean(s.shape);
            BrelmOCCMeshGenerator generator;
            BrelmMeshGenerationResult result;
            const Clock::time_point c = Clock::now();
            {
                Quiet quiet;
                result = generator.generateSurfaceMesh(s.shape, p);
            }
            const Clock::time_point d = Clock::now();
            oursSeconds += seconds(c, d);
            oursCount = result.mesh != nullptr ? result.mesh->getElementCount() : 0;
            delete result.mesh;
        }
        // Triangles per second over all repeats, taking the last repeat's count for each.
        const double oursRate = oursCount * repeats / oursSeconds;
        const double occRate = occCountRun * repeats / occSeconds;
        // Counts more than a factor of two apart are flagged: the rates are less comparable.
        const bool apart = oursCount > 2 * occCountRun || occCountRun > 2 * oursCount;
        // Totals weight each shape by its triangles, so "all shapes" is total triangles over total
        // seconds, not a mean of ratios.
        oursTotalTriangles += oursCount * repeats;
        oursTotalSeconds += oursSeconds;
        occTotalTriangles += occCountRun * repeats;
        occTotalSeconds += occSeconds;
        std::printf("%-16s %8.4f %10d %12.0f %8s %10d %14.0f %7.3f%s\n", s.name, h, oursCount, oursRate, "",
                    occCountRun, occRate, oursRate / occRate, apart ? "  (counts over 2x apart)" : "");
    }
    const double oursRate = oursTotalTriangles / oursTotalSeconds;
    const double occRate = occTotalTriangles / occTotalSeconds;
    std::printf("%-16s %8s %10.0f %12.0f %8s %10.0f %14.0f %7.3f\n\n", "all shapes", "", oursTotalTriangles, oursRate,
                "", occTotalTriangles, occRate, oursRate / occRate);
}

// Wall seconds of gmsh's 3D stage and its tetrahedra; false when gmsh did not finish.
bool runGmsh(const std::string& step, const std::string& algo, double clmax, double& wall, long& tets)
{
    // The process id in the names keeps two runs at once from sharing files.
    const std::string out = "/tmp/mesh_occ_bench_" + std::to_string(getpid()) + "_" + algo + ".msh";
    const std::string log = out + ".log";
    std::ostringstream command;
    // -3 runs the full 3D meshing, -nt 1 one thread, -clmax sets the largest element size, msh2
    // the text format parsed below; all console output goes to the log.
    command << "gmsh " << step << " -3 -nt 1 -algo " << algo << " -clmax " << clmax << " -format msh2 -o " << out
            << " > " << log << " 2>&1";
    if (std::system(command.str().c_str()) != 0)
        return false;
    wall = -1.0;
    std::ifstream logFile(log);
    std::string line;
    while (std::getline(logFile, line)) {
        // The marker's 22 characters are skipped and atof reads the number after them; the last
        // such line wins, and wall stays -1 if none is found.
        const std::size_t at = line.find("Done meshing 3D (Wall ");
        if (at != std::string::npos)
            wall = std::atof(line.c_str() + at + 22);
    }
    tets = 0;
    std::ifstream mesh(out);
    bool inElements = false;
    while (std::getline(mesh, line)) {
        // The line after $Elements holds the element count and is skipped; each later line starts
        // with an element's id and type.
        if (line == "$Elements") {
            inElements = true;
            std::getline(mesh, line); // count
            continue;
        }
        if (line == "$EndElements")
            break;
        if (inElements) {
            std::istringstream fields(line);
            long id = 0, type = 0;
            fields >> id >> type;
            // Type 4 is gmsh's linear tetrahedron, so boundary triangles and other elements are
            // not counted.
            tets += type == 4;
        }
    }
    std::remove(out.c_str());
    std::remove(log.c_str());
    // Success needs both a logged time and at least one tetrahedron.
    return wall > 0.0 && tets > 0;
}

void tetrahedralHalf(int repeats)
{
    TopoDS_Shape box = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    TopoDS_Shape tool = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(5, 5, -1), gp_Dir(0, 0, 1)), 2.5, 12.0).Shape();
    // The same solid as the "box with hole" surface case.
    const TopoDS_Shape solid = BRepAlgoAPI_Cut(box, tool).Shape();
    const double h = 0.5;
    std::printf("Tetrahedral road: 10 x 10 x 10 box with a round hole (r 2.5), size %.2f, one thread\n", h);

    double oursSeconds = 0;
    long oursTets = 0;
    for (int r = 0; r < repeats; ++r) {
        BrelmOCCMeshGenerator generator;
        BrelmMeshGenerationResult result;
        const Clock::time_point a = Clock::now();
        {
            Quiet quiet;
            result = generator.generateTetrahedralMesh(solid, h);
        }
        oursSeconds += seconds(a, Clock::now());
        oursTets = result.mesh != nullptr ? result.mesh->getElementCountByType(TETRAHEDRON) : 0;
        // The first failed repeat ends the whole tetrahedral half, gmsh included.
        if (result.status != 0 || oursTets == 0) {
            std::printf("ours failed: %s\n", result.message.c_str());
            delete result.mesh;
            return;
        }
        delete result.mesh;
    }
    // Ours is timed over the whole generateTetrahedralMesh call, while gmsh's figure is only its
    // logged 3D stage.
    const double oursRate = oursTets * repeats / oursSeconds;
    std::printf("%-22s %10ld tets %10.3f s %12.0f tets/s\n", "ours", oursTets, oursSeconds / repeats, oursRate);

    // command -v through the shell tells whether gmsh can be found on PATH.
    if (std::system("command -v gmsh > /dev/null 2>&1") != 0) {
        std::printf("gmsh is not on the path: the peer half is skipped\n");
        return;
    }
    const std::string step = "/tmp/mesh_occ_bench_" + std::to_string(getpid()) + ".step";
    {
        Quiet quiet;
        // gmsh meshes the same solid from this STEP file; if it cannot be written the peer half
        // ends without a message.
        if (!brelmocc::writeShapeToSTEP(solid, step, nullptr))
            return;
    }
    for (const char* algo : {"hxt", "del3d"}) {
        double wallSum = 0;
        long tets = 0;
        bool ok = true;
        // Stops at the first repeat that does not finish; tets keeps the count of the last run.
        for (int r = 0; r < repeats && ok; ++r) {
            double wall = 0;
            ok = runGmsh(step, algo, h, wall, tets);
            wallSum += wall;
        }
        if (!ok) {
            std::printf("gmsh %-17s did not finish\n", algo);
            continue;
        }
        // Rate uses the last run's tetrahedra for every repeat.
        const double rate = tets * repeats / wallSum;
        std::printf("gmsh %-17s %10ld tets %10.3f s %12.0f tets/s   ours/gmsh %.3f\n", algo, tets, wallSum / repeats,
                    rate, oursRate / rate);
    }
    std::remove(step.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    // Repeats come from the first argument, at least 1, default 3; a non-numeric argument reads as
    // 0 and becomes 1.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    surfaceHalf(repeats);
    tetrahedralHalf(repeats);
    return 0;
}
