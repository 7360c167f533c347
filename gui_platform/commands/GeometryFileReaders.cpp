#include "GeometryFileReaders.h"

#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <gp_Pln.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <Message_ProgressRange.hxx>
#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_HSequenceOfTransient.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace ovra_import {

namespace {

bool HasContent(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    TopoDS_Iterator children(shape);
    return children.More();
}

// One shell of planar triangles over the mesh's nodes: every node used becomes one vertex and
// every node pair one edge, each made once and shared by the faces that meet there, so the
// shell is connected and closed wherever the mesh is, without a sewing pass (which compares
// every free edge with every other and grows with the square of the triangle count). The
// sides are numbered into edges by bucketing them on their lower node, so the whole build is
// linear in the size of the mesh.
class TriangleShellBuilder
{
public:
    explicit TriangleShellBuilder(const Poly_Triangulation& mesh) : m_mesh(mesh) {}

    // The shell, null when no triangle has an area.
    TopoDS_Shape Build()
    {
        KeepTrianglesWithArea();
        if (m_corners.empty())
            return TopoDS_Shape();
        NumberEdges();
        MakeEdges();
        return MakeShell();
    }

private:
    // Precision::Confusion(), the kernel's own tolerance for coincident points.
    static constexpr double kTolerance = 1.0e-7;

    // A repeated corner, or a corner on the line through the other two, spans no plane: such a
    // triangle is left out, as a face cannot be made on it.
    void KeepTrianglesWithArea()
    {
        const int nodes = m_mesh.NbNodes();
        m_corners.reserve(3 * static_cast<std::size_t>(m_mesh.NbTriangles()));
        m_normals.reserve(static_cast<std::size_t>(m_mesh.NbTriangles()));
        for (int i = 1; i <= m_mesh.NbTriangles(); ++i) {
            int n[3];
            m_mesh.Triangle(i).Get(n[0], n[1], n[2]);
            if (std::any_of(n, n + 3, [nodes](int node) { return node < 1 || node > nodes; }))
                continue;
            const gp_Pnt p[3] = {m_mesh.Node(n[0]), m_mesh.Node(n[1]), m_mesh.Node(n[2])};
            double longest = 0.0;
            bool repeated = false;
            for (int k = 0; k < 3; ++k) {
                const double length = p[k].Distance(p[(k + 1) % 3]);
                repeated = repeated || length <= kTolerance;
                longest = std::max(longest, length);
            }
            if (repeated)
                continue;
            const gp_Vec normal = gp_Vec(p[0], p[1]).Crossed(gp_Vec(p[0], p[2]));
            if (normal.Magnitude() <= kTolerance * longest)
                continue;
            m_corners.insert(m_corners.end(), n, n + 3);
            m_normals.push_back(gp_Dir(normal));
        }
    }

    // Side k of a kept triangle runs from its corner k to corner k + 1.
    std::pair<int, int> Side(std::size_t side) const
    {
        const std::size_t first = side - side % 3;
        return {m_corners[side], m_corners[first + (side + 1) % 3]};
    }

    void NumberEdges()
    {
        const std::size_t sides = m_corners.size();
        const std::size_t nodes = static_cast<std::size_t>(m_mesh.NbNodes());
        // The sides bucketed on their lower node (a counting sort), each bucket then sorted on
        // the higher node: equal neighbours in a bucket are one edge.
        std::vector<std::size_t> start(nodes + 2, 0);
        for (std::size_t side = 0; side < sides; ++side) {
            const auto [from, to] = Side(side);
            ++start[static_cast<std::size_t>(std::min(from, to)) + 1];
        }
        for (std::size_t node = 1; node < start.size(); ++node)
            start[node] += start[node - 1];
        std::vector<std::pair<int, std::size_t>> bucketed(sides);
        std::vector<std::size_t> filled(start.begin(), start.end() - 1);
        for (std::size_t side = 0; side < sides; ++side) {
            const auto [from, to] = Side(side);
            bucketed[filled[static_cast<std::size_t>(std::min(from, to))]++] = {std::max(from, to), side};
        }
        m_sideEdge.resize(sides);
        for (std::size_t node = 0; node <= nodes; ++node) {
            const auto first = bucketed.begin() + static_cast<std::ptrdiff_t>(start[node]);
            const auto last = bucketed.begin() + static_cast<std::ptrdiff_t>(start[node + 1]);
            std::sort(first, last);
            for (auto it = first; it != last; ++it) {
                if (it == first || it->first != (it - 1)->first) {
                    m_edgeEnds.emplace_back(static_cast<int>(node), it->first);
                    m_edgeUses.push_back(0);
                }
                m_sideEdge[it->second] = static_cast<int>(m_edgeEnds.size() - 1);
                ++m_edgeUses.back();
            }
        }
    }

    // Each edge a straight line from its lower node to its higher, between the two nodes'
    // vertices, each of those made once.
    void MakeEdges()
    {
        std::vector<TopoDS_Vertex> vertices(static_cast<std::size_t>(m_mesh.NbNodes()) + 1);
        const auto vertex = [&](int node) -> const TopoDS_Vertex& {
            TopoDS_Vertex& made = vertices[static_cast<std::size_t>(node)];
            if (made.IsNull())
                m_builder.MakeVertex(made, m_mesh.Node(node), kTolerance);
            return made;
        };
        m_edges.resize(m_edgeEnds.size());
        for (std::size_t i = 0; i < m_edgeEnds.size(); ++i) {
            const auto [low, high] = m_edgeEnds[i];
            const gp_Pnt start = m_mesh.Node(low);
            const gp_Pnt end = m_mesh.Node(high);
            TopoDS_Edge& edge = m_edges[i];
            m_builder.MakeEdge(edge, new Geom_Line(start, gp_Dir(gp_Vec(start, end))), kTolerance);
            TopoDS_Shape first = vertex(low);
            first.Orientation(TopAbs_FORWARD);
            m_builder.Add(edge, first);
            TopoDS_Shape last = vertex(high);
            last.Orientation(TopAbs_REVERSED);
            m_builder.Add(edge, last);
            m_builder.Range(edge, 0.0, start.Distance(end));
        }
    }

    // The corners' order gives the normal: each wire runs forward around its face's normal,
    // taking an edge reversed where it runs from the higher node to the lower. The shell is
    // closed when every edge bounds an even number of faces.
    TopoDS_Shape MakeShell()
    {
        TopoDS_Shell shell;
        m_builder.MakeShell(shell);
        for (std::size_t triangle = 0; triangle < m_normals.size(); ++triangle) {
            TopoDS_Wire wire;
            m_builder.MakeWire(wire);
            for (std::size_t side = 3 * triangle; side < 3 * triangle + 3; ++side) {
                const int edge = m_sideEdge[side];
                TopoDS_Shape oriented = m_edges[static_cast<std::size_t>(edge)];
                if (Side(side).first != m_edgeEnds[static_cast<std::size_t>(edge)].first)
                    oriented.Orientation(TopAbs_REVERSED);
                m_builder.Add(wire, oriented);
            }
            wire.Closed(Standard_True);
            TopoDS_Face face;
            m_builder.MakeFace(face, new Geom_Plane(gp_Pln(m_mesh.Node(m_corners[3 * triangle]), m_normals[triangle])),
                               kTolerance);
            m_builder.Add(face, wire);
            m_builder.Add(shell, face);
        }
        shell.Closed(std::all_of(m_edgeUses.begin(), m_edgeUses.end(), [](int uses) { return uses % 2 == 0; }));
        return shell;
    }

    const Poly_Triangulation& m_mesh;
    BRep_Builder m_builder;
    std::vector<int> m_corners;
    std::vector<gp_Dir> m_normals;
    std::vector<int> m_sideEdge;
    std::vector<std::pair<int, int>> m_edgeEnds;
    std::vector<int> m_edgeUses;
    std::vector<TopoDS_Edge> m_edges;
};

} // namespace

std::vector<TopoDS_Shape> ReadIgesShapes(const QString& path)
{
    std::vector<TopoDS_Shape> shapes;
    try {
        OCC_CATCH_SIGNALS
        IGESControl_Reader reader;
        if (reader.ReadFile(path.toUtf8().constData()) != IFSelect_RetDone)
            return shapes;
        const Handle(TColStd_HSequenceOfTransient) roots = reader.GiveList();
        if (roots.IsNull() || roots->IsEmpty())
            return shapes;
        reader.TransferList(roots);
        for (int i = 1; i <= reader.NbShapes(); ++i) {
            const TopoDS_Shape shape = reader.Shape(i);
            if (!shape.IsNull())
                shapes.push_back(shape);
        }
    } catch (const Standard_Failure&) {
        shapes.clear();
    }
    return shapes;
}

TopoDS_Shape ReadStlShape(const QString& path)
{
    TopoDS_Shape shape;
    try {
        OCC_CATCH_SIGNALS
        // The reader merges nodes of equal coordinates, so triangles that share a corner in
        // the file share its node here.
        const Handle(Poly_Triangulation) mesh =
            RWStl::ReadFile(path.toUtf8().constData(), Message_ProgressRange());
        if (mesh.IsNull() || mesh->NbTriangles() == 0)
            return TopoDS_Shape();
        shape = TriangleShellBuilder(*mesh).Build();
    } catch (const Standard_Failure&) {
        return TopoDS_Shape();
    }
    return HasContent(shape) ? shape : TopoDS_Shape();
}

} // namespace ovra_import
