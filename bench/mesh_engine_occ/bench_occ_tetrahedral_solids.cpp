// Tetrahedra of real parts (OpenCASCADE's sample solids), ours beside the gmsh program
// (`gmsh FILE -3 -clmax SIZE`), one after the other in one run. Both meshes are read back
// and measured by the same code: tetrahedra, smallest dihedral angle, volume error against
// the solid's exact volume. gmsh's size is stepped until its count comes within a factor
// of 1.5 of ours. Times are whole wall times: ours from the loaded shape to the mesh, gmsh's
// from the program's start to its exit (reading the file included).
// Usage: mesh_occ_tetra_bench [file size] ...   (default: the sample solids below)
#include "BrelmOCCMeshGenerator.h"
#include "BrelmOCCShapeIO.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Point = std::array<double, 3>;
using Tet = std::array<std::size_t, 4>;

// Results of one mesher run. ok stays false when meshing or reading back fails, and then only
// seconds is filled in. minDihedral starts at 180 degrees so the first real angle replaces it.
struct Figures {
    bool ok = false;
    double seconds = 0.0;
    std::size_t tets = 0;
    double minDihedral = 180.0;
    double volume = 0.0;
};

Point sub(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Point cross(const Point& a, const Point& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Both meshers are judged by this one code path, from points and tetrahedra given as indices into
// p; every index must be below p.size(). The volume sums absolute signed volumes, so node order
// inside a tetrahedron does not matter.
void measure(const std::vector<Point>& p, const std::vector<Tet>& tets, Figures& f)
{
    f.tets = tets.size();
    f.volume = 0.0;
    f.minDihedral = 180.0;
    const int faces[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    for (const Tet& t : tets) {
        // The signed volume is the triple product over 6; the corner tetrahedron
        // (0,0,0),(1,0,0),(0,1,0),(0,0,1) gives 1/6.
        const double v = dot(sub(p[t[1]], p[t[0]]), cross(sub(p[t[2]], p[t[0]]), sub(p[t[3]], p[t[0]]))) / 6.0;
        f.volume += std::fabs(v);
        Point n[4];
        for (int k = 0; k < 4; ++k) {
            const Point& a = p[t[static_cast<size_t>(faces[k][0])]];
            Point c = cross(sub(p[t[static_cast<size_t>(faces[k][1])]], a), sub(p[t[static_cast<size_t>(faces[k][2])]], a));
            // Row k of faces is the face opposite vertex k. A normal pointing toward that vertex
            // is flipped, so all four normals point outward.
            if (dot(c, sub(a, p[t[static_cast<size_t>(k)]])) < 0.0)
                c = {-c[0], -c[1], -c[2]};
            const double l = std::sqrt(dot(c, c));
            // A face of zero area gets a zero normal, whose products are 0 and yield 90 degrees,
            // so it never pulls the minimum below 90.
            n[k] = l > 0.0 ? Point{c[0] / l, c[1] / l, c[2] / l} : Point{0, 0, 0};
        }
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) {
                // The dihedral angle is 180 degrees minus the angle between outward normals, hence
                // the negated dot. For a regular tetrahedron the dot is -1/3, which gives
                // acos(1/3), about 70.5 degrees. The clamp keeps rounding from pushing the value
                // outside [-1, 1].
                const double c = std::max(-1.0, std::min(1.0, -dot(n[i], n[j])));
                f.minDihedral = std::min(f.minDihedral, std::acos(c) * 180.0 / M_PI);
            }
    }
}

// Both meshers print progress; the figures are measured with their output silenced.
class Quiet {
public:
    // Flushing first sends already buffered text to the real terminal. Descriptors 1 and 2 are
    // then saved and pointed at /dev/null until the destructor flushes again and restores them, so
    // the silence lasts exactly as long as the object's scope.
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
    ~Quiet()
    {
        std::fflush(stdout);
        std::fflush(stderr);
        dup2(m_out, 1);
        dup2(m_err, 2);
        close(m_out);
        close(m_err);
    }

private:
    int m_out, m_err;
};

// Times only the generator call, from the loaded shape to the mesh, and deletes the result's mesh
// on every path. Node ids are mapped to dense positions so measure can index points directly;
// non-tetrahedral elements are skipped.
Figures ours(const TopoDS_Shape& shape, double size, std::string& message)
{
    Figures f;
    BrelmOCCMeshGenerator generator;
    BrelmMeshGenerationResult result;
    const Clock::time_point start = Clock::now();
    {
        Quiet quiet;
        result = generator.generateTetrahedralMesh(shape, size);
    }
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    message = result.message;
    // Deleting a null mesh does nothing, so one delete covers both failure causes. seconds is
    // already set, so the failure line can still report it.
    if (result.status != 0 || !result.mesh) {
        delete result.mesh;
        return f;
    }
    std::vector<Point> points;
    std::unordered_map<int, std::size_t> index;
    for (const BrelmMeshNode* n : result.mesh->getNodes()) {
        index[n->getId()] = points.size();
        points.push_back({n->getPosition().getX(), n->getPosition().getY(), n->getPosition().getZ()});
    }
    std::vector<Tet> tets;
    for (const BrelmMeshElement* e : result.mesh->getElements())
        if (e && e->getType() == TETRAHEDRON) {
            const std::vector<int>& ids = e->getNodeIds();
            tets.push_back({index[ids[0]], index[ids[1]], index[ids[2]], index[ids[3]]});
        }
    delete result.mesh;
    measure(points, tets, f);
    f.ok = true;
    return f;
}

// Runs gmsh through the shell and writes an msh2 file under /tmp named with this process id. It
// then parses the nodes and the type-4 elements, which are 4-node tetrahedra in msh2. A nonzero
// exit code, or a mesh with no tetrahedra, leaves ok false.
Figures gmsh(const std::string& file, double clmax)
{
    Figures f;
    const std::string out = "/tmp/mesh_occ_tetra_bench_" + std::to_string(getpid()) + ".msh";
    std::ostringstream command;
    command << "gmsh " << file << " -3 -clmax " << clmax << " -format msh2 -o " << out << " > /dev/null 2>&1";
    const Clock::time_point start = Clock::now();
    const int code = std::system(command.str().c_str());
    f.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (code != 0)
        return f;
    std::ifstream mesh(out);
    std::string line;
    std::vector<Point> points;
    std::vector<long> ids;
    std::vector<Tet> tets;
    std::vector<std::array<long, 4>> raw;
    while (std::getline(mesh, line)) {
        if (line == "$Nodes") {
            std::size_t n = 0;
            mesh >> n;
            for (std::size_t i = 0; i < n; ++i) {
                long id;
                Point p;
                mesh >> id >> p[0] >> p[1] >> p[2];
                // gmsh node ids may be sparse. ids maps each id to its position in points, with -1
                // for ids never seen.
                if (static_cast<std::size_t>(id) >= ids.size())
                    ids.resize(static_cast<std::size_t>(id) + 1, -1);
                ids[static_cast<std::size_t>(id)] = static_cast<long>(points.size());
                points.push_back(p);
            }
        } else if (line == "$Elements") {
            std::size_t n = 0;
            mesh >> n;
            // Consumes the rest of the count line left by >>, so the next getline returns the
            // first element line and not an empty string.
            std::getline(mesh, line);
            for (std::size_t i = 0; i < n; ++i) {
                std::getline(mesh, line);
                std::istringstream fields(line);
                long id, type, tags;
                fields >> id >> type >> tags;
                if (type != 4)
                    continue;
                // The tags are skipped by reading them into id, which is no longer needed; the
                // four node ids follow.
                for (long k = 0; k < tags; ++k)
                    fields >> id;
                std::array<long, 4> v;
                fields >> v[0] >> v[1] >> v[2] >> v[3];
                raw.push_back(v);
            }
        }
    }
    std::remove(out.c_str());
    for (const auto& v : raw)
        tets.push_back({static_cast<std::size_t>(ids[static_cast<std::size_t>(v[0])]),
                        static_cast<std::size_t>(ids[static_cast<std::size_t>(v[1])]),
                        static_cast<std::size_t>(ids[static_cast<std::size_t>(v[2])]),
                        static_cast<std::size_t>(ids[static_cast<std::size_t>(v[3])])});
    if (tets.empty())
        return f;
    measure(points, tets, f);
    f.ok = true;
    return f;
}

} // namespace

// Arguments come in file/size pairs. An unpaired last argument is ignored, and a non-numeric size
// reads as 0 through atof.
int main(int argc, char** argv)
{
    std::vector<std::pair<std::string, double>> cases;
    for (int i = 1; i + 1 < argc; i += 2)
        cases.emplace_back(argv[i], std::atof(argv[i + 1]));
    if (cases.empty()) {
        const std::string d = "/usr/share/opencascade/data/";
        cases = {{d + "step/screw.step", 1.0},       {d + "step/linkrods.step", 0.1},
                 {d + "occ/CrankArm.brep", 8.0},     {d + "occ/Pump_Nut.brep", 4.0},
                 {d + "occ/Motor-c.brep", 8.0},      {d + "occ/Axis_of_bearing.brep", 4.0}};
    }
    std::printf("%-20s %-5s %8s %9s %8s %10s %9s\n", "solid", "who", "size", "tets", "time s", "min dihed", "vol err%");
    for (const auto& [file, size] : cases) {
        // With no '/' in the path, find_last_of gives npos, and npos + 1 wraps to 0, so the whole
        // path becomes the name.
        const std::string name = file.substr(file.find_last_of('/') + 1);
        TopoDS_Shape shape;
        std::string error;
        {
            Quiet quiet;
            // A failed load nullifies the shape, so the IsNull check below covers both a failed
            // read and a null shape.
            if (!brelmocc::loadShapeFromFile(file, shape, &error))
                shape.Nullify();
        }
        if (shape.IsNull()) {
            std::printf("%-20s cannot be read: %s\n", name.c_str(), error.c_str());
            continue;
        }
        GProp_GProps props;
        BRepGProp::VolumeProperties(shape, props);
        // Volume properties use unit density, so Mass is the exact volume. The error column is 100
        // * (mesh - exact) / exact; for example, 99.5 against 100 prints -0.500.
        const double exact = props.Mass();
        std::string message;
        const Figures o = ours(shape, size, message);
        if (!o.ok) {
            std::printf("%-20s %-5s %8.3g failed after %.2f s: %s\n", name.c_str(), "ours", size, o.seconds, message.c_str());
            continue;
        }
        std::printf("%-20s %-5s %8.3g %9zu %8.2f %10.2f %9.3f\n", name.c_str(), "ours", size, o.tets, o.seconds,
                    o.minDihedral, 100.0 * (o.volume - exact) / exact);
        // gmsh starts at our size and is tried at most four times. The tet count goes roughly with
        // 1/size^3, so size is multiplied by the cube root of the count ratio. If gmsh gives 8
        // times our count, cbrt(8) = 2, so clmax doubles, aiming at about an eighth of the tets.
        double clmax = size;
        Figures g;
        for (int step = 0; step < 4; ++step) {
            g = gmsh(file, clmax);
            if (!g.ok)
                break;
            const double ratio = static_cast<double>(g.tets) / static_cast<double>(o.tets);
            if (ratio > 1.0 / 1.5 && ratio < 1.5)
                break;
            clmax *= std::cbrt(ratio);
        }
        if (!g.ok) {
            std::printf("%-20s %-5s %8.3g failed\n", name.c_str(), "gmsh", clmax);
            continue;
        }
        // The last column is our time over gmsh's, so a value above 1 means ours was slower.
        std::printf("%-20s %-5s %8.3g %9zu %8.2f %10.2f %9.3f   time ours/gmsh %.2f\n", name.c_str(), "gmsh", clmax,
                    g.tets, g.seconds, g.minDihedral, 100.0 * (g.volume - exact) / exact, o.seconds / g.seconds);
    }
    return 0;
}
