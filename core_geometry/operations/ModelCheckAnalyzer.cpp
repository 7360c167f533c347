/*
 * Runs a validity and small-feature check over a list of shapes and returns a report of issues
 * with counts by severity. For each non-null shape, Analyze builds one BRepCheck_Analyzer and
 * passes it through the edge, wire, solid and face checks in that order. Every finding goes
 * through a ShapeIssues recorder that stops at the per-shape cap, so earlier checks win when a
 * shape has many issues. Thresholds come from the options through Limit, and kernel failures in
 * measurements are caught per edge or face so one bad entity does not end the run.
 */
#include "ModelCheckAnalyzer.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// The seventeen issues as they are recorded (texts are part of the report format).
struct IssueKind
{
    // These texts are copied into each recorded issue; every kind below has severity "critical" or
    // "warning".
    const char* code;
    const char* severity;
    const char* category;
    const char* entityType;
    const char* message;
};

const IssueKind kShapeInvalid{"TOPO_SHAPE_INVALID", "critical", "Topology", "shape",
                              "Invalid B-Rep topology detected on shape."};
const IssueKind kEdgeDegenerated{"GEO_EDGE_DEGENERATED", "warning", "Degenerated Edge", "edge",
                                 "Degenerated edge detected."};
const IssueKind kEdgeInvalid{"TOPO_EDGE_INVALID", "critical", "Topology", "edge", "Invalid edge topology."};
const IssueKind kEdgeSameParameter{"GEO_EDGE_SAMEPARAM", "warning", "Edge Parameterization", "edge",
                                   "Edge has SameParameter=false; geometric/parametric mismatch risk."};
const IssueKind kEdgeShort{"GEO_EDGE_SHORT", "warning", "Short Edge", "edge",
                           "Edge length below short-edge threshold."};
const IssueKind kSmallLoop{"FEAT_SMALL_LOOP", "warning", "Small Hole/Loop", "edge",
                           "Small circular edge detected (possible small hole/loop)."};
const IssueKind kOpenBoundary{"TOPO_OPEN_BOUNDARY", "critical", "Open Shell / Missing Face", "shape",
                              "Free boundary edges found; solid may have missing faces."};
const IssueKind kNonManifoldEdge{"TOPO_NON_MANIFOLD_EDGE", "critical", "Non-manifold Topology", "shape",
                                 "Edges shared by more than two faces detected."};
const IssueKind kWireInvalid{"TOPO_WIRE_INVALID", "critical", "Topology", "wire", "Invalid wire topology."};
const IssueKind kWireOpen{"TOPO_WIRE_OPEN", "critical", "Wire Closure", "wire", "Open or invalid wire detected."};
const IssueKind kSolidInvalid{"TOPO_SOLID_INVALID", "critical", "Topology", "solid", "Invalid solid topology."};
const IssueKind kSolidZeroVolume{"GEO_SOLID_ZERO_VOLUME", "critical", "Solid Integrity", "solid",
                                 "Solid has near-zero volume; may indicate missing faces/self-intersections."};
const IssueKind kFaceInvalid{"TOPO_FACE_INVALID", "critical", "Topology", "face", "Invalid face topology."};
const IssueKind kSmallHole{"FEAT_SMALL_HOLE", "warning", "Small Hole", "face",
                           "Small cylindrical hole-like face detected."};
const IssueKind kSmallBlend{"FEAT_SMALL_BLEND", "warning", "Small Fillet/Blend", "face",
                            "Blend-like face radius below threshold."};
const IssueKind kFaceTiny{"GEO_FACE_TINY", "warning", "Tiny Face / Possible Chamfer", "face",
                          "Very small planar/non-planar face detected."};
const IssueKind kSmallChamfer{"FEAT_SMALL_CHAMFER", "warning", "Small Chamfer", "face",
                              "Small planar transition face detected (possible chamfer)."};

// A negative or NaN limit becomes 0, which switches its test off (nothing is below 0).
double Limit(double value)
{
    return value > 0.0 ? value : 0.0;
}

double EdgeLength(const TopoDS_Edge& edge)
{
    BRepAdaptor_Curve curve(edge);
    const double first = curve.FirstParameter();
    const double last = curve.LastParameter();
    // A reversed or empty parameter range counts as length 0, which the short-edge test ignores.
    if (!(first < last))
        return 0.0;
    // 1e-7 is the tolerance of the length integration.
    return GCPnts_AbscissaPoint::Length(curve, first, last, 1e-7);
}

// Records the issues of one shape up to the cap.
class ShapeIssues
{
public:
    ShapeIssues(std::vector<ModelCheckIssue>& issues, int shapeIndex, int cap)
        : m_issues(issues)
        , m_shapeIndex(shapeIndex)
        , m_cap(cap)
    {
    }

    void Record(const IssueKind& kind, int entityIndex, double value = 0.0, double threshold = 0.0)
    {
        // The cap counts this shape's issues only: with cap 3, the fourth and later issues of the
        // shape are dropped without notice.
        if (m_recorded >= m_cap)
            return;
        ++m_recorded;
        // The braces must list values in ModelCheckIssue's member order: shape, entity, severity,
        // code, entity type, category, message, value, threshold.
        m_issues.push_back({m_shapeIndex, entityIndex, kind.severity, kind.code, kind.entityType, kind.category,
                            kind.message, value, threshold});
    }

private:
    std::vector<ModelCheckIssue>& m_issues;
    int m_shapeIndex;
    int m_cap;
    // Issues recorded so far for this shape; never exceeds m_cap.
    int m_recorded = 0;
};

struct Limits
{
    double shortEdge;
    double smallHole;
    double smallBlend;
    double smallChamfer;
    double tinyFace;
};

void CheckEdges(const TopoDS_Shape& shape, const BRepCheck_Analyzer& analyzer, const Limits& limits,
                ShapeIssues& record)
{
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    // Each edge appears once in the map with the list of faces around it; the entity index of an
    // edge issue is the edge's 1-based position in the map.
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    int freeEdges = 0;
    int nonManifoldEdges = 0;
    for (int index = 1; index <= facesOfEdge.Extent(); ++index) {
        const TopoDS_Edge& edge = TopoDS::Edge(facesOfEdge.FindKey(index));
        if (edge.IsNull())
            continue;
        // A degenerated edge, such as one collapsed to a point at a cone apex, gets only its
        // warning and is left out of the free and non-manifold counts.
        if (BRep_Tool::Degenerated(edge)) {
            record.Record(kEdgeDegenerated, index);
            continue;
        }
        if (!analyzer.IsValid(edge))
            record.Record(kEdgeInvalid, index);
        const int faces = facesOfEdge(index).Extent();
        // Fewer than two faces marks a free edge, which includes every edge of a shape with no
        // faces at all; more than two marks a non-manifold edge.
        if (faces < 2)
            ++freeEdges;
        else if (faces > 2)
            ++nonManifoldEdges;
        // A kernel failure in the measurements of one edge ends that edge's checks only.
        try {
            if (!BRep_Tool::SameParameter(edge))
                record.Record(kEdgeSameParameter, index);
            const double length = EdgeLength(edge);
            if (length > 0.0 && length < limits.shortEdge)
                record.Record(kEdgeShort, index, length, limits.shortEdge);
            BRepAdaptor_Curve curve(edge);
            // A circular edge below the small-hole radius is flagged whether it is a full circle
            // or an arc.
            if (curve.GetType() == GeomAbs_Circle) {
                const double radius = curve.Circle().Radius();
                if (radius > 0.0 && radius < limits.smallHole)
                    record.Record(kSmallLoop, index, radius, limits.smallHole);
            }
        } catch (const Standard_Failure&) {
        } catch (const std::exception&) {
        }
    }
    // Both summaries come after every per-edge record, so a shape that reached its cap loses them;
    // the value is the number of edges found.
    if (freeEdges >= 1)
        record.Record(kOpenBoundary, -1, freeEdges, 0.0);
    if (nonManifoldEdges >= 1)
        record.Record(kNonManifoldEdge, -1, nonManifoldEdges, 2.0);
}

void CheckWires(const TopoDS_Shape& shape, const BRepCheck_Analyzer& analyzer, ShapeIssues& record)
{
    int index = 0;
    for (TopExp_Explorer it(shape, TopAbs_WIRE); it.More(); it.Next()) {
        ++index;
        const TopoDS_Wire& wire = TopoDS::Wire(it.Current());
        if (!analyzer.IsValid(wire))
            record.Record(kWireInvalid, index);
        Handle(BRepCheck_Wire) check = new BRepCheck_Wire(wire);
        // Closed without update reads the wire's closure status, and any status other than
        // no-error is stored as the issue's value.
        const BRepCheck_Status status = check->Closed(Standard_False);
        if (status != BRepCheck_NoError)
            record.Record(kWireOpen, index, static_cast<double>(status), 0.0);
    }
}

void CheckSolids(const TopoDS_Shape& shape, const BRepCheck_Analyzer& analyzer, ShapeIssues& record)
{
    int index = 0;
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) {
        ++index;
        if (!analyzer.IsValid(it.Current()))
            record.Record(kSolidInvalid, index);
        GProp_GProps props;
        BRepGProp::VolumeProperties(it.Current(), props, Standard_False, Standard_False, Standard_False);
        const double volume = props.Mass();
        // The absolute value is compared so that a solid whose volume comes out negative is judged
        // by size; 1e-7 is fixed, not an option.
        if (std::abs(volume) <= 1e-7)
            record.Record(kSolidZeroVolume, index, volume, 1e-7);
    }
}

// The radius of a cylinder or sphere, or the smaller radius of a torus; none for others.
double FaceRadius(const BRepAdaptor_Surface& surface)
{
    switch (surface.GetType()) {
    case GeomAbs_Cylinder:
        return surface.Cylinder().Radius();
    case GeomAbs_Sphere:
        return surface.Sphere().Radius();
    case GeomAbs_Torus:
        return std::min(surface.Torus().MinorRadius(), surface.Torus().MajorRadius());
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

void CheckFaceRadius(const TopoDS_Face& face, int index, const Limits& limits, ShapeIssues& record)
{
    BRepAdaptor_Surface surface(face, Standard_True);
    const double radius = FaceRadius(surface);
    // Planes, cones, splines and other surfaces give NaN and leave here, and so does a zero
    // radius.
    if (!std::isfinite(radius) || !(radius > 0.0))
        return;
    int circularEdges = 0;
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        if (!BRep_Tool::Degenerated(edge) && BRepAdaptor_Curve(edge).GetType() == GeomAbs_Circle)
            ++circularEdges;
    }
    // A cylinder bounded by at least two circles reads as a hole; any other cylinder, sphere or
    // torus, or a hole at or above the hole limit, falls to the blend test. Example with hole
    // limit 1 and blend limit 0.5: a cylinder of radius 0.8 with two circular edges is a hole, a
    // sphere of radius 0.8 records nothing, and a sphere of 0.3 is a blend.
    if (surface.GetType() == GeomAbs_Cylinder && circularEdges >= 2 && radius < limits.smallHole)
        record.Record(kSmallHole, index, radius, limits.smallHole);
    else if (radius < limits.smallBlend)
        record.Record(kSmallBlend, index, radius, limits.smallBlend);
}

void CheckChamfer(const TopoDS_Face& face, int index, const Limits& limits, ShapeIssues& record)
{
    if (BRepAdaptor_Surface(face, Standard_True).GetType() != GeomAbs_Plane)
        return;
    int edges = 0;
    double shortest = std::numeric_limits<double>::infinity();
    for (TopExp_Explorer it(face, TopAbs_EDGE); it.More(); it.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(it.Current());
        if (BRep_Tool::Degenerated(edge))
            continue;
        ++edges;
        shortest = std::min(shortest, EdgeLength(edge));
    }
    // A chamfer needs a planar face with at least three non-degenerated edges whose shortest is
    // positive and under the limit; that shortest length is recorded as the value.
    if (edges >= 3 && std::isfinite(shortest) && shortest > 0.0 && shortest < limits.smallChamfer)
        record.Record(kSmallChamfer, index, shortest, limits.smallChamfer);
}

void CheckFaces(const TopoDS_Shape& shape, const BRepCheck_Analyzer& analyzer, const Limits& limits,
                ShapeIssues& record)
{
    int index = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        ++index;
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        if (!analyzer.IsValid(face))
            record.Record(kFaceInvalid, index);
        // A kernel failure while reading the radius skips the radius tests only; the area and
        // chamfer tests still run.
        try {
            CheckFaceRadius(face, index, limits, record);
        } catch (const Standard_Failure&) {
        } catch (const std::exception&) {
        }
        GProp_GProps props;
        BRepGProp::SurfaceProperties(face, props, Standard_False, Standard_False);
        const double area = props.Mass();
        // A zero, negative or NaN area ends this face's checks before the tiny-face and chamfer
        // tests.
        if (!(area > 0.0))
            continue;
        if (area < limits.tinyFace)
            record.Record(kFaceTiny, index, area, limits.tinyFace);
        // Chamfer candidates are faces under three times the tiny-face limit: with limit 1, a face
        // of area 2.5 is not tiny but is still checked.
        if (area < 3.0 * limits.tinyFace) {
            try {
                CheckChamfer(face, index, limits, record);
            } catch (const Standard_Failure&) {
            } catch (const std::exception&) {
            }
        }
    }
}

} // namespace

ModelCheckReport ModelCheckAnalyzer::Analyze(const std::vector<TopoDS_Shape>& shapes, const ModelCheckOptions& options)
{
    ModelCheckReport report;
    report.shapeCount = static_cast<std::int32_t>(shapes.size());
    const Limits limits{Limit(options.shortEdgeLength), Limit(options.smallHoleRadius), Limit(options.smallBlendRadius),
                        Limit(options.smallChamferEdgeLength), Limit(options.tinyFaceArea)};
    // A cap of 0 or less becomes 1, so each checked shape can record at least one issue.
    const int cap = std::max<int>(options.maxIssuesPerShape, 1);

    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const TopoDS_Shape& shape = shapes[i];
        // Null shapes are skipped but keep their place: the shape index is the position in the
        // input, and shapeCount includes them.
        if (shape.IsNull())
            continue;
        ShapeIssues record(report.issues, static_cast<int>(i), cap);
        // Geometric controls are on and the analysis runs without parallelism; this one analyzer
        // serves every later check of the shape.
        const BRepCheck_Analyzer analyzer(shape, Standard_True, Standard_False);
        if (!analyzer.IsValid())
            record.Record(kShapeInvalid, -1);
        CheckEdges(shape, analyzer, limits, record);
        CheckWires(shape, analyzer, record);
        CheckSolids(shape, analyzer, record);
        CheckFaces(shape, analyzer, limits, record);
    }

    report.issueCount = static_cast<std::int32_t>(report.issues.size());
    // infoCount takes any other severity; with the kinds in this file it stays zero.
    for (const ModelCheckIssue& issue : report.issues) {
        if (issue.severity == "critical")
            ++report.criticalCount;
        else if (issue.severity == "warning")
            ++report.warningCount;
        else
            ++report.infoCount;
    }
    report.completed = true;
    return report;
}
