#pragma once
// A real part's faces as one welded triangle soup, shared by the Boolean tests and benchmark:
// the B-rep file (or its solid of the given index) tessellated with a relative deflection of
// 0.05, nodes of equal position shared across faces, reversed faces turned, triangles that
// collapse on welding left out.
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

#include <array>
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
inline bool tessellate(const std::string& path, int solid, Soup& out)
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
        BRepMesh_IncrementalMesh mesher(shape, 0.05, Standard_True);
        std::map<std::array<double, 3>, int> index;
        for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
            const TopoDS_Face& face = TopoDS::Face(e.Current());
            TopLoc_Location location;
            const Handle(Poly_Triangulation) t = BRep_Tool::Triangulation(face, location);
            if (t.IsNull())
                continue;
            std::vector<int> ids(t->NbNodes() + 1);
            for (int i = 1; i <= t->NbNodes(); ++i) {
                const gp_Pnt p = t->Node(i).Transformed(location.Transformation());
                const std::array<double, 3> key{p.X(), p.Y(), p.Z()};
                const auto entry = index.emplace(key, static_cast<int>(out.points.size()));
                if (entry.second)
                    out.points.push_back(key);
                ids[i] = entry.first->second;
            }
            const bool reversed = face.Orientation() == TopAbs_REVERSED;
            for (int i = 1; i <= t->NbTriangles(); ++i) {
                int n1 = 0, n2 = 0, n3 = 0;
                t->Triangle(i).Get(n1, n2, n3);
                if (reversed)
                    std::swap(n2, n3);
                if (ids[n1] != ids[n2] && ids[n2] != ids[n3] && ids[n1] != ids[n3])
                    out.triangles.push_back({ids[n1], ids[n2], ids[n3]});
            }
        }
    } catch (const Standard_Failure&) {
        return false;
    }
    return true;
}

} // namespace real_parts
