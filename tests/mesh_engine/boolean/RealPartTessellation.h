#pragma once
// A real part's faces as one welded triangle soup, shared by the Boolean tests and benchmark:
// the B-rep file (or its solid of the given index) tessellated with a relative deflection (0.05
// unless given), nodes shared across faces, reversed faces turned, triangles that collapse on
// welding left out.
//
// Faces mesh their shared edges with the same nodes, but each face evaluates them on its own
// surface, so the two copies of a node can lie some 1e-14 apart (many faces of CrankArm.brep
// and Motor-c.brep). By default nodes closer than 1e-10 of the part's diagonal are taken as
// one, the first copy's position kept; a weld factor of 0 shares only nodes of equal position.
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace real_parts {

struct Soup {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<int, 3>> triangles;
};

// False when the file cannot be read or has no solid of that index.
inline bool tessellate(const std::string& path, int solid, Soup& out, double weldFactor = 1e-10,
                       double deflection = 0.05)
{
    try {
        TopoDS_Shape shape;
        if (path.size() > 5 && path.compare(path.size() - 5, 5, ".step") == 0) {
            STEPControl_Reader reader;
            if (reader.ReadFile(path.c_str()) != IFSelect_RetDone)
                return false;
            reader.TransferRoots();
            shape = reader.OneShape();
        } else {
            BRep_Builder builder;
            if (!BRepTools::Read(shape, path.c_str(), builder))
                return false;
        }
        if (solid >= 0) {
            TopExp_Explorer e(shape, TopAbs_SOLID);
            for (int i = 0; i < solid && e.More(); ++i)
                e.Next();
            if (!e.More())
                return false;
            shape = e.Current();
        }
        BRepMesh_IncrementalMesh mesher(shape, deflection, Standard_True);
        struct FaceMesh {
            std::vector<std::array<double, 3>> nodes; // 1-based as the triangulation's
            std::vector<std::array<int, 3>> triangles;
        };
        std::vector<FaceMesh> faces;
        std::array<double, 3> lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
        for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
            const TopoDS_Face& face = TopoDS::Face(e.Current());
            TopLoc_Location location;
            const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face, location);
            if (t.IsNull())
                continue;
            FaceMesh f;
            f.nodes.resize(t->NbNodes() + 1);
            for (int i = 1; i <= t->NbNodes(); ++i) {
                const gp_Pnt p = t->Node(i).Transformed(location.Transformation());
                f.nodes[i] = {p.X(), p.Y(), p.Z()};
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], f.nodes[i][k]);
                    hi[k] = std::max(hi[k], f.nodes[i][k]);
                }
            }
            const bool reversed = face.Orientation() == TopAbs_REVERSED;
            for (int i = 1; i <= t->NbTriangles(); ++i) {
                int n1 = 0, n2 = 0, n3 = 0;
                t->Triangle(i).Get(n1, n2, n3);
                if (reversed)
                    std::swap(n2, n3);
                f.triangles.push_back({n1, n2, n3});
            }
            faces.push_back(std::move(f));
        }
        const double diagonal =
            std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                      (hi[2] - lo[2]) * (hi[2] - lo[2]));
        const double tolerance = weldFactor * diagonal;
        // Nodes by position, and (when welding within a tolerance) by grid cell of that size,
        // so that a node is compared with those of the 27 cells around it only.
        std::map<std::array<double, 3>, int> index;
        std::map<std::array<long long, 3>, std::vector<int>> cells;
        auto cellOf = [tolerance](const std::array<double, 3>& p) {
            return std::array<long long, 3>{static_cast<long long>(std::floor(p[0] / tolerance)),
                                            static_cast<long long>(std::floor(p[1] / tolerance)),
                                            static_cast<long long>(std::floor(p[2] / tolerance))};
        };
        auto idOf = [&](const std::array<double, 3>& p) {
            const auto exact = index.find(p);
            if (exact != index.end())
                return exact->second;
            if (tolerance > 0.0) {
                const std::array<long long, 3> c = cellOf(p);
                for (long long dx = -1; dx <= 1; ++dx)
                    for (long long dy = -1; dy <= 1; ++dy)
                        for (long long dz = -1; dz <= 1; ++dz) {
                            const auto cell = cells.find({c[0] + dx, c[1] + dy, c[2] + dz});
                            if (cell == cells.end())
                                continue;
                            for (int id : cell->second) {
                                const auto& q = out.points[static_cast<std::size_t>(id)];
                                if (std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]) <= tolerance)
                                    return id;
                            }
                        }
            }
            const int id = static_cast<int>(out.points.size());
            out.points.push_back(p);
            index.emplace(p, id);
            if (tolerance > 0.0)
                cells[cellOf(p)].push_back(id);
            return id;
        };
        for (const FaceMesh& f : faces) {
            std::vector<int> ids(f.nodes.size());
            for (std::size_t i = 1; i < f.nodes.size(); ++i)
                ids[i] = idOf(f.nodes[i]);
            for (const auto& t : f.triangles) {
                const int a = ids[t[0]], b = ids[t[1]], c = ids[t[2]];
                if (a != b && b != c && a != c)
                    out.triangles.push_back({a, b, c});
            }
        }
    } catch (const Standard_Failure&) {
        return false;
    }
    return true;
}

// Puts in up to `count` caps as tessellations leave them: a triangle, spread over the list,
// is split at the midpoint of one side, and the split is closed by the flat triangle of that
// side and the midpoint, whose sides the neighbour and the two halves match. The surface
// stays closed and bounds the same solid (the midpoint lies on the side up to rounding).
// Returns how many were put in.
inline int insertCaps(Soup& soup, int count)
{
    if (count <= 0 || soup.triangles.empty())
        return 0;
    std::map<std::pair<int, int>, std::size_t> byDirectedSide;
    for (std::size_t t = 0; t < soup.triangles.size(); ++t)
        for (int k = 0; k < 3; ++k)
            byDirectedSide[{soup.triangles[t][k], soup.triangles[t][(k + 1) % 3]}] = t;
    const std::size_t n = soup.triangles.size();
    std::vector<char> touched(n, 0);
    const std::size_t stride = std::max<std::size_t>(1, n / static_cast<std::size_t>(count));
    int inserted = 0;
    for (std::size_t t = stride / 2; t < n && inserted < count; t += stride) {
        const int a = soup.triangles[t][0], b = soup.triangles[t][1], c = soup.triangles[t][2];
        const auto across = byDirectedSide.find({b, a});
        if (touched[t] || across == byDirectedSide.end() || touched[across->second])
            continue;
        touched[t] = touched[across->second] = 1;
        const std::array<double, 3>& pa = soup.points[static_cast<std::size_t>(a)];
        const std::array<double, 3>& pb = soup.points[static_cast<std::size_t>(b)];
        const int m = static_cast<int>(soup.points.size());
        soup.points.push_back({0.5 * (pa[0] + pb[0]), 0.5 * (pa[1] + pb[1]), 0.5 * (pa[2] + pb[2])});
        soup.triangles[t] = {a, m, c};
        soup.triangles.push_back({m, b, c});
        soup.triangles.push_back({a, b, m});
        ++inserted;
    }
    return inserted;
}

} // namespace real_parts
