// Rectangle picking of the rubber band: whole shapes by their bounding box, faces and edges
// by a fixed number of samples, vertices by their point.

#include "ViewerPicking.h"

#include "ViewerScreenSpace.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

namespace {

// A rectangle in display pixels whose four bounds are all inclusive.
struct Rect
{
    int xmin;
    int ymin;
    int xmax;
    int ymax;

    // Truncated to whole pixels, bounds inclusive.
    bool Contains(const std::array<double, 2>& d) const
    {
        // The cast truncates toward zero, so x = -0.7 becomes 0 and counts as inside when xmin is
        // 0.
        const int x = static_cast<int>(d[0]);
        const int y = static_cast<int>(d[1]);
        return xmin <= x && x <= xmax && ymin <= y && y <= ymax;
    }
};

std::array<double, 2> Project(vtkRenderer* renderer, const gp_Pnt& p)
{
    const double xyz[3] = {p.X(), p.Y(), p.Z()};
    return WorldToDisplayXY(renderer, xyz);
}

// Bits: 1 left of xmin, 2 right of xmax, 4 below ymin, 8 above ymax. For example, (-5, 20) against
// a 0..10 square gives 1 | 8 = 9.
int OutCode(double x, double y, int xmin, int ymin, int xmax, int ymax)
{
    int code = 0;
    if (x < xmin)
        code |= 1;
    else if (x > xmax)
        code |= 2;
    if (y < ymin)
        code |= 4;
    else if (y > ymax)
        code |= 8;
    return code;
}

} // namespace

bool SegmentIntersectsRectangle(const double a[2], const double b[2], int xmin, int ymin, int xmax, int ymax)
{
    double x0 = a[0], y0 = a[1], x1 = b[0], y1 = b[1];
    int code0 = OutCode(x0, y0, xmin, ymin, xmax, ymax);
    int code1 = OutCode(x1, y1, xmin, ymin, xmax, ymax);
    // Each pass moves one end onto a rectangle side, so four passes per end settle it.
    for (int pass = 0; pass < 16; ++pass) {
        // Both ends are inside, so the segment meets the rectangle.
        if ((code0 | code1) == 0)
            return true;
        // A shared outside bit puts both ends beyond the same side, so the segment cannot reach
        // the rectangle.
        if ((code0 & code1) != 0)
            return false;
        // At least one end is outside here, and that end is the one moved onto a rectangle side.
        const int out = code0 != 0 ? code0 : code1;
        double x = 0.0;
        double y = 0.0;
        // Reaching this branch means the other end is not above ymax (a shared bit would have
        // returned above), so y1 != y0 and the division is defined; the same reasoning covers the
        // other three sides.
        if (out & 8) {
            x = x0 + (x1 - x0) * (ymax - y0) / (y1 - y0);
            y = ymax;
        } else if (out & 4) {
            x = x0 + (x1 - x0) * (ymin - y0) / (y1 - y0);
            y = ymin;
        } else if (out & 2) {
            y = y0 + (y1 - y0) * (xmax - x0) / (x1 - x0);
            x = xmax;
        } else {
            y = y0 + (y1 - y0) * (xmin - x0) / (x1 - x0);
            x = xmin;
        }
        if (out == code0) {
            x0 = x;
            y0 = y;
            code0 = OutCode(x0, y0, xmin, ymin, xmax, ymax);
        } else {
            x1 = x;
            y1 = y;
            code1 = OutCode(x1, y1, xmin, ymin, xmax, ymax);
        }
    }
    // The segment counts as missing the rectangle if it has not settled after 16 passes.
    return false;
}

void TestBoxInRectangle(vtkRenderer* renderer, const Bnd_Box& box, PickResult& record, int xmin, int ymin, int xmax,
    int ymax)
{
    if (box.IsVoid())
        return;
    double lo[3];
    double hi[3];
    box.Get(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    // Corners 0 to 3 go round the z = lo face and corners 4 to 7 go round the z = hi face in the
    // same order; kEdges joins them into the 12 box edges.
    const gp_Pnt corners[8] = {gp_Pnt(lo[0], lo[1], lo[2]), gp_Pnt(hi[0], lo[1], lo[2]), gp_Pnt(hi[0], hi[1], lo[2]),
        gp_Pnt(lo[0], hi[1], lo[2]), gp_Pnt(lo[0], lo[1], hi[2]), gp_Pnt(hi[0], lo[1], hi[2]),
        gp_Pnt(hi[0], hi[1], hi[2]), gp_Pnt(lo[0], hi[1], hi[2])};
    std::array<double, 2> d[8];
    for (int i = 0; i < 8; ++i)
        d[i] = Project(renderer, corners[i]);
    static const int kEdges[12][2] = {
        {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    bool crossing = false;
    for (const auto& edge : kEdges) {
        if (SegmentIntersectsRectangle(d[edge[0]].data(), d[edge[1]].data(), xmin, ymin, xmax, ymax)) {
            crossing = true;
            break;
        }
    }
    const Rect rect{xmin, ymin, xmax, ymax};
    bool inside = true;
    // `inside` holds only when all eight projected corners fall in the rectangle.
    for (const auto& p : d)
        inside = inside && rect.Contains(p);
    // `reserved` carries the mode. Mode 1 (window) needs every corner inside, while other modes
    // accept any crossed edge. A rectangle lying wholly within the projected box, touching none of
    // its edges, sets neither flag and is not a hit.
    const bool hit = record.reserved == 1 ? inside : (crossing || inside);
    if (!hit)
        return;
    record.isPicked = true;
    // A box hit reports the box centre as its point.
    record.point = gp_Pnt((lo[0] + hi[0]) * 0.5, (lo[1] + hi[1]) * 0.5, (lo[2] + hi[2]) * 0.5);
}

void TestFaceInRectangle(vtkRenderer* renderer, const TopoDS_Shape& face, PickResult& record, int xmin, int ymin,
    int xmax, int ymax)
{
    const Rect rect{xmin, ymin, xmax, ymax};
    try {
        // Passing Standard_True restricts the surface to the face, so the parameter range below
        // belongs to the face rather than the whole underlying surface.
        BRepAdaptor_Surface surface(TopoDS::Face(face), Standard_True);
        const double u0 = surface.FirstUParameter(), u1 = surface.LastUParameter();
        const double v0 = surface.FirstVParameter(), v1 = surface.LastVParameter();
        // A 6 by 6 grid takes 36 samples, both ends included; the first sample inside the
        // rectangle wins. A face none of whose samples lands inside is not hit, even if its
        // outline crosses the rectangle. For example, u from 0 to 10 gives samples 0, 2, 4, 6, 8
        // and 10.
        for (int i = 0; i <= 5; ++i) {
            for (int j = 0; j <= 5; ++j) {
                const double u = u0 + i * (u1 - u0) / 5.0;
                const double v = v0 + j * (v1 - v0) / 5.0;
                const gp_Pnt p = surface.Value(u, v);
                if (rect.Contains(Project(renderer, p))) {
                    record.isPicked = true;
                    record.point = p;
                    record.u = u;
                    record.v = v;
                    return;
                }
            }
        }
    } catch (const Standard_Failure&) {
        // A face without usable surface is not hit.
    }
}

void TestEdgeInRectangle(vtkRenderer* renderer, const TopoDS_Shape& edge, PickResult& record, int xmin, int ymin,
    int xmax, int ymax)
{
    const Rect rect{xmin, ymin, xmax, ymax};
    try {
        BRepAdaptor_Curve curve(TopoDS::Edge(edge));
        const double first = curve.FirstParameter(), last = curve.LastParameter();
        // There are 11 samples, both ends included; for example, parameters 0 to 5 give 0, 0.5,
        // and so on up to 5. The first one that projects inside is reported.
        for (int k = 0; k <= 10; ++k) {
            const double t = first + k * (last - first) / 10.0;
            const gp_Pnt p = curve.Value(t);
            if (rect.Contains(Project(renderer, p))) {
                record.isPicked = true;
                record.point = p;
                record.parameter = t;
                return;
            }
        }
    } catch (const Standard_Failure&) {
        // An edge without curve (degenerated) is not hit.
    }
}

void TestVertexInRectangle(vtkRenderer* renderer, const TopoDS_Shape& vertex, PickResult& record, int xmin, int ymin,
    int xmax, int ymax)
{
    const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(vertex));
    if (Rect{xmin, ymin, xmax, ymax}.Contains(Project(renderer, p))) {
        record.isPicked = true;
        record.point = p;
    }
}

void TestShapeInRectangle(vtkRenderer* renderer, const TopoDS_Shape& shape, PickResult& record, int xmin, int ymin,
    int xmax, int ymax)
{
    // Faces, edges and vertices are tested by their own geometry; every other type (solids,
    // shells, wires, compounds) is tested by its bounding box.
    switch (shape.ShapeType()) {
    case TopAbs_FACE:
        TestFaceInRectangle(renderer, shape, record, xmin, ymin, xmax, ymax);
        break;
    case TopAbs_EDGE:
        TestEdgeInRectangle(renderer, shape, record, xmin, ymin, xmax, ymax);
        break;
    case TopAbs_VERTEX:
        TestVertexInRectangle(renderer, shape, record, xmin, ymin, xmax, ymax);
        break;
    default: {
        Bnd_Box box;
        try {
            BRepBndLib::Add(shape, box, Standard_True);
        } catch (const Standard_Failure&) {
            // A void box makes TestBoxInRectangle return at once, so the shape is not hit.
            box.SetVoid();
        }
        TestBoxInRectangle(renderer, box, record, xmin, ymin, xmax, ymax);
        break;
    }
    }
    // subShape is set to the tested shape whether or not it was hit.
    record.subShape = shape;
}

std::vector<PickResult> PickShapeInRectangle(vtkRenderer* renderer, const TopoDS_Shape& shape, std::size_t index,
    int xmin, int ymin, int xmax, int ymax, int mode, int level)
{
    std::vector<PickResult> hits;
    // Every record carries the owner shape, its index and the mode in `reserved`, which
    // TestBoxInRectangle reads back; the face, edge and vertex tests ignore the mode.
    auto record = [&](PickingLevel kind, const TopoDS_Shape& sub) {
        PickResult r;
        r.shapeIndex = index;
        r.pickedLevel = kind;
        r.subShape = sub;
        r.ownerShape = shape;
        r.reserved = mode;
        return r;
    };
    auto keep = [&hits](PickResult& r) {
        if (r.isPicked)
            hits.push_back(std::move(r));
    };
    // A level outside 0 to 4 matches none of the blocks and returns no hits.
    if (level == 3 || level == 4) {
        PickResult r = record(PickingLevel::Solid, shape);
        TestShapeInRectangle(renderer, shape, r, xmin, ymin, xmax, ymax);
        keep(r);
    }
    if (level == 2 || level == 4) {
        for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
            PickResult r = record(PickingLevel::Face, it.Current());
            TestFaceInRectangle(renderer, it.Current(), r, xmin, ymin, xmax, ymax);
            keep(r);
        }
    }
    if (level == 1 || level == 4) {
        // The explorer visits each occurrence of an edge, so an edge shared by two faces can give
        // two records; vertices behave the same way.
        for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) {
            PickResult r = record(PickingLevel::Edge, it.Current());
            TestEdgeInRectangle(renderer, it.Current(), r, xmin, ymin, xmax, ymax);
            keep(r);
        }
    }
    if (level == 0 || level == 4) {
        for (TopExp_Explorer it(shape, TopAbs_VERTEX); it.More(); it.Next()) {
            PickResult r = record(PickingLevel::Vertex, it.Current());
            TestVertexInRectangle(renderer, it.Current(), r, xmin, ymin, xmax, ymax);
            keep(r);
        }
    }
    return hits;
}

int PickShapesInRectangle(vtkRenderer* renderer, const std::vector<TopoDS_Shape>& shapes, int x1, int y1, int x2,
    int y2, std::vector<PickResultsOutput>& results, int mode, int level)
{
    if (!renderer)
        return 1;
    // The index i counts positions in the visible list, not in `shapes`, so hits refer to the
    // filtered order.
    const std::vector<TopoDS_Shape> visible = OvraPickerFilter().Filter(shapes);
    // The corners are normalised so that a drag in any direction works; for example, (50, 10) and
    // (20, 40) give x 20..50 and y 10..40.
    const int xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    const int ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    // With no renderer the function has already returned 1, so `results` is cleared only when a
    // renderer exists.
    results.clear();
    for (std::size_t i = 0; i < visible.size(); ++i) {
        for (PickResult& hit : PickShapeInRectangle(renderer, visible[i], i, xmin, ymin, xmax, ymax, mode, level)) {
            PickResultsOutput record;
            static_cast<PickResult&>(record) = std::move(hit);
            record.shape = visible[i];
            results.push_back(std::move(record));
        }
    }
    return 0;
}
