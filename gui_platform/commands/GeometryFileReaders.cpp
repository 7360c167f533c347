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
#include <TopoDS_TShape.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <cstdint>
#include <limits>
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
//
// The shell itself needs some 1.3 kB of kernel objects per triangle; the builder's own tables
// are kept to some 70 bytes per triangle (indices, not shapes; no normals kept, they are
// worked out again when the face is made), since on a first import every page of memory is
// touched for the first time, and on a virtual host that costs more than the build itself.
class TriangleShellBuilder
{
public:
    explicit TriangleShellBuilder(const Poly_Triangulation& mesh) : m_mesh(mesh) {}

    // The shell, null when no triangle has an area.
    TopoDS_Shape Build()
    {
        KeepTrianglesWithArea();
        // Sides are numbered in 32 bits.
        if (m_kept.empty() || 3 * m_kept.size() > std::numeric_limits<std::uint32_t>::max())
            return TopoDS_Shape();
        MakeVerticesAndEdges();
        return MakeShell();
    }

private:
    // Precision::Confusion(), the kernel's own tolerance for coincident points.
    static constexpr double kTolerance = 1.0e-7;

    void Corners(std::size_t kept, int n[3]) const
    {
        m_mesh.Triangle(m_kept[kept]).Get(n[0], n[1], n[2]);
    }

    // The normal of the triangle by its corners' order; false when the corners span no plane.
    bool Normal(const int n[3], gp_Vec& normal) const
    {
        const gp_Pnt p[3] = {m_mesh.Node(n[0]), m_mesh.Node(n[1]), m_mesh.Node(n[2])};
        double longest = 0.0;
        for (int k = 0; k < 3; ++k) {
            const double length = p[k].Distance(p[(k + 1) % 3]);
            if (length <= kTolerance)
                return false;
            longest = std::max(longest, length);
        }
        normal = gp_Vec(p[0], p[1]).Crossed(gp_Vec(p[0], p[2]));
        return normal.Magnitude() > kTolerance * longest;
    }

    // A repeated corner, or a corner on the line through the other two, spans no plane: such a
    // triangle is left out, as a face cannot be made on it.
    void KeepTrianglesWithArea()
    {
        const int nodes = m_mesh.NbNodes();
        m_kept.reserve(static_cast<std::size_t>(m_mesh.NbTriangles()));
        for (int i = 1; i <= m_mesh.NbTriangles(); ++i) {
            int n[3];
            m_mesh.Triangle(i).Get(n[0], n[1], n[2]);
            if (std::any_of(n, n + 3, [nodes](int node) { return node < 1 || node > nodes; }))
                continue;
            gp_Vec normal;
            if (Normal(n, normal))
                m_kept.push_back(i);
        }
    }

    // Side k of a kept triangle runs from its corner k to corner k + 1. Every side is bucketed
    // on its lower node (a counting sort), each bucket then sorted on the higher node: equal
    // neighbours in a bucket are one edge, a straight line from the lower node to the higher
    // between the two nodes' vertices, each of those made once.
    void MakeVerticesAndEdges()
    {
        const std::size_t sides = 3 * m_kept.size();
        const std::size_t nodes = static_cast<std::size_t>(m_mesh.NbNodes());
        // The side's number beside its higher node in one word, so that a bucket sorts on the
        // higher node and keeps the sides of one edge in their order.
        std::vector<std::uint64_t> bucketed(sides);
        std::vector<std::uint32_t> start(nodes + 2, 0);
        {
            for (std::size_t kept = 0; kept < m_kept.size(); ++kept) {
                int n[3];
                Corners(kept, n);
                for (int k = 0; k < 3; ++k)
                    ++start[static_cast<std::size_t>(std::min(n[k], n[(k + 1) % 3])) + 1];
            }
            for (std::size_t node = 1; node < start.size(); ++node)
                start[node] += start[node - 1];
            std::vector<std::uint32_t> filled(start.begin(), start.end() - 1);
            for (std::size_t kept = 0; kept < m_kept.size(); ++kept) {
                int n[3];
                Corners(kept, n);
                for (int k = 0; k < 3; ++k) {
                    const int low = std::min(n[k], n[(k + 1) % 3]);
                    const int high = std::max(n[k], n[(k + 1) % 3]);
                    bucketed[filled[static_cast<std::size_t>(low)]++] =
                        (static_cast<std::uint64_t>(high) << 32) | static_cast<std::uint64_t>(3 * kept + k);
                }
            }
        }

        std::vector<Handle(TopoDS_TShape)> vertices(nodes + 1);
        const auto vertex = [&](int node, TopAbs_Orientation orientation) {
            Handle(TopoDS_TShape)& made = vertices[static_cast<std::size_t>(node)];
            TopoDS_Vertex shape;
            if (made.IsNull()) {
                m_builder.MakeVertex(shape, m_mesh.Node(node), kTolerance);
                made = shape.TShape();
            } else {
                shape.TShape(made);
            }
            shape.Orientation(orientation);
            return shape;
        };
        m_sideEdge.resize(sides);
        // A closed mesh has one edge for every two sides.
        m_edges.reserve(sides / 2 + 1);
        m_edgeLow.reserve(sides / 2 + 1);
        m_closed = true;
        for (std::size_t node = 0; node <= nodes; ++node) {
            const auto first = bucketed.begin() + static_cast<std::ptrdiff_t>(start[node]);
            const auto last = bucketed.begin() + static_cast<std::ptrdiff_t>(start[node + 1]);
            std::sort(first, last);
            for (auto run = first; run != last;) {
                const int low = static_cast<int>(node);
                const int high = static_cast<int>(*run >> 32);
                auto end = run;
                while (end != last && (*end >> 32) == (*run >> 32))
                    m_sideEdge[static_cast<std::size_t>(*end++ & 0xffffffffu)] = static_cast<std::uint32_t>(m_edges.size());
                // The shell is closed when every edge bounds an even number of faces.
                m_closed = m_closed && (end - run) % 2 == 0;
                run = end;

                const gp_Pnt from = m_mesh.Node(low);
                const gp_Pnt to = m_mesh.Node(high);
                TopoDS_Edge edge;
                m_builder.MakeEdge(edge, new Geom_Line(from, gp_Dir(gp_Vec(from, to))), kTolerance);
                m_builder.Add(edge, vertex(low, TopAbs_FORWARD));
                m_builder.Add(edge, vertex(high, TopAbs_REVERSED));
                m_builder.Range(edge, 0.0, from.Distance(to));
                m_edges.push_back(edge.TShape());
                m_edgeLow.push_back(low);
            }
        }
    }

    // The corners' order gives the normal: each wire runs forward around its face's normal,
    // taking an edge reversed where it runs from the higher node to the lower.
    TopoDS_Shape MakeShell()
    {
        TopoDS_Shell shell;
        m_builder.MakeShell(shell);
        for (std::size_t kept = 0; kept < m_kept.size(); ++kept) {
            int n[3];
            Corners(kept, n);
            TopoDS_Wire wire;
            m_builder.MakeWire(wire);
            for (int k = 0; k < 3; ++k) {
                const std::size_t edge = m_sideEdge[3 * kept + static_cast<std::size_t>(k)];
                TopoDS_Edge oriented;
                oriented.TShape(m_edges[edge]);
                oriented.Orientation(n[k] == m_edgeLow[edge] ? TopAbs_FORWARD : TopAbs_REVERSED);
                m_builder.Add(wire, oriented);
            }
            wire.Closed(Standard_True);
            gp_Vec normal;
            Normal(n, normal);
            TopoDS_Face face;
            m_builder.MakeFace(face, new Geom_Plane(gp_Pln(m_mesh.Node(n[0]), gp_Dir(normal))), kTolerance);
            m_builder.Add(face, wire);
            m_builder.Add(shell, face);
        }
        shell.Closed(m_closed);
        return shell;
    }

    const Poly_Triangulation& m_mesh;
    BRep_Builder m_builder;
    std::vector<int> m_kept;                 // the mesh's triangles with an area
    std::vector<std::uint32_t> m_sideEdge;   // side 3 * kept + k to its edge
    std::vector<Handle(TopoDS_TShape)> m_edges;
    std::vector<int> m_edgeLow;              // each edge's lower node, where it starts
    bool m_closed = true;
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
