/*
 * Describes a performed sewing and a rebuilt shape as diagnostic maps and debug lines, changing
 * neither. sewingEdgeCounts and describeEdge build the maps; logSewingDiagnostics joins the counts
 * with a histogram of the records' suspect modes, and for the first few free and multiple edges
 * asks describeSewingFreeEdge which faces the sewing holds for the edge, and writes their payload
 * digests through formatFacePayloadDigest. shapeValiditySummary runs the full kernel check on the
 * whole shape and on each shell, face and edge. logShapeValiditySummary leaves out the costly
 * edge-intersection pass and returns at once when debug output is off.
 */
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Edge.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Wire.hxx>

#include <QDebug>
#include <QLoggingCategory>
#include <QMessageLogger>

#include <algorithm>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

namespace {

// The explorer visits every occurrence, so a sub-shape shared by two parents counts twice. For
// example, an edge between two faces of a shell adds 2 to the edge count. A null shape gives 0.
int countExplored(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    int count = 0;
    if (shape.IsNull())
        return count;
    for (TopExp_Explorer it(shape, type); it.More(); it.Next())
        ++count;
    return count;
}

// Each occurrence gets its own full check, geometry included. An invalid edge shared by two faces
// therefore adds 2 to the count.
int countInvalid(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    int count = 0;
    for (TopExp_Explorer it(shape, type); it.More(); it.Next()) {
        if (!it.Current().IsNull() && !BRepCheck_Analyzer(it.Current(), Standard_True).IsValid())
            ++count;
    }
    return count;
}

// An empty list also gives true, so an edge or wire without statuses passes.
bool onlyNoError(const BRepCheck_ListOfStatus& statuses)
{
    for (const BRepCheck_Status status : statuses) {
        if (status != BRepCheck_NoError)
            return false;
    }
    return true;
}

// Each edge of the face against the face (curve on surface, same-parameter and range flags,
// both curves of a seam) and each wire's closure and orientation in the face's (u, v) plane.
bool edgesAndWiresFitFace(const TopoDS_Face& face)
{
    // The indexed map keeps each edge once, even a seam that the face holds twice. Its indices run
    // from 1 to Extent().
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(face, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        const Handle(BRepCheck_Edge) check = new BRepCheck_Edge(TopoDS::Edge(edges(i)));
        // InContext fills the status of the edge against this face. StatusOnShape is read only
        // once IsStatusOnShape confirms that such a status exists.
        check->InContext(face);
        if (!onlyNoError(check->Status()) || !check->IsStatusOnShape(face) || !onlyNoError(check->StatusOnShape(face)))
            return false;
    }
    for (TopoDS_Iterator it(face); it.More(); it.Next()) {
        if (it.Value().ShapeType() != TopAbs_WIRE)
            continue;
        // The wire's own status covers only the wire alone. Closure in (u, v) and orientation are
        // asked of the face separately, and each must report no error.
        const Handle(BRepCheck_Wire) check = new BRepCheck_Wire(TopoDS::Wire(it.Value()));
        if (!onlyNoError(check->Status()) || check->Closed2d(face) != BRepCheck_NoError ||
            check->Orientation(face) != BRepCheck_NoError)
            return false;
    }
    return true;
}

// The kernel's check less its intersection of a face's edges with one another (a wire crossing
// itself or another wire of the face). That pass intersects every pair of p-curves and ran for
// minutes on the trim of a damaged payload; a debug line is not worth it. The topology and every
// edge and wire against its face are still checked.
bool isValidWithoutEdgeIntersections(const TopoDS_Shape& shape)
{
    try {
        // Standard_False turns off the analyzer's geometric checks, the intersection pass among
        // them. edgesAndWiresFitFace then puts back the per-edge and per-wire checks against each
        // face.
        if (!BRepCheck_Analyzer(shape, Standard_False).IsValid())
            return false;
        TopTools_IndexedMapOfShape faces;
        TopExp::MapShapes(shape, TopAbs_FACE, faces);
        for (int i = 1; i <= faces.Extent(); ++i) {
            if (!edgesAndWiresFitFace(TopoDS::Face(faces(i))))
                return false;
        }
        return true;
    } catch (const Standard_Failure&) {
        // Only kernel failures are turned into false; any other exception reaches the caller.
        return false;
    }
}

void logEdge(const QString& label, const char* kind, int index, const QVariantMap& description, const QString& faces)
{
    // kind carries the opening bracket, so a line reads like: label freeEdge[ 2 ] length= … faces=
    // ….
    QMessageLogger().debug() << label << kind << index << "]"
                             << "length=" << description.value(QStringLiteral("length")).toDouble()
                             << "vertices=" << description.value(QStringLiteral("vertexCount")).toInt()
                             << "degenerated=" << description.value(QStringLiteral("degenerated")).toBool()
                             << "faces=" << faces;
}

} // namespace

QVariantMap sewingEdgeCounts(const BRepBuilderAPI_Sewing& sewing)
{
    QVariantMap counts;
    counts.insert(QStringLiteral("freeEdgeCount"), sewing.NbFreeEdges());
    counts.insert(QStringLiteral("multipleEdgeCount"), sewing.NbMultipleEdges());
    counts.insert(QStringLiteral("contiguousEdgeCount"), sewing.NbContigousEdges());
    return counts;
}

QVariantMap describeEdge(const TopoDS_Edge& edge)
{
    QVariantMap description;
    description.insert(QStringLiteral("isNull"), edge.IsNull());
    if (edge.IsNull())
        return description;
    description.insert(QStringLiteral("degenerated"), BRep_Tool::Degenerated(edge));
    GProp_GProps props;
    // Both flags are off, so shared sub-shapes are not skipped and no triangulation is used. The
    // length comes from the edge's curve.
    BRepGProp::LinearProperties(edge, props, Standard_False, Standard_False);
    description.insert(QStringLiteral("length"), props.Mass());
    description.insert(QStringLiteral("vertexCount"), countExplored(edge, TopAbs_VERTEX));
    return description;
}

QString describeSewingFreeEdge(const BRepBuilderAPI_Sewing& sewing, const TopoDS_Edge& edge,
                               const std::vector<FaceReplayRecord>& records)
{
    QStringList texts;
    try {
        // A section edge made by the sewing is mapped back to the boundary edge it came from.
        // WhichFace can then find the faces that hold it.
        TopoDS_Edge bound = edge;
        if (sewing.IsSectionBound(edge))
            bound = sewing.SectionToBoundary(edge);
        // Asks for at most four faces and stops at the first null one. Each face found appends its
        // digest lines to texts.
        for (int index = 1; index <= 4; ++index) {
            const TopoDS_Face face = sewing.WhichFace(bound, index);
            if (face.IsNull())
                break;
            formatFacePayloadDigest(records, texts, face);
        }
    } catch (const Standard_Failure&) {
    } catch (...) {
    }
    // Several faces with the same digest lines, or one face found twice, show up only once in the
    // comma-joined text.
    texts.removeDuplicates();
    return texts.join(QLatin1Char(','));
}

void logSewingDiagnostics(const QString& label, const BRepBuilderAPI_Sewing& sewing,
                          const std::vector<FaceReplayRecord>& records, QVariantMap* result)
{
    const QVariantMap counts = sewingEdgeCounts(sewing);
    QVariantMap histogram;
    // Records with an empty suspect mode are skipped. For example, modes A, A, B give the
    // histogram {A: 2, B: 1}.
    for (const FaceReplayRecord& record : records) {
        if (!record.suspectMode.isEmpty())
            histogram.insert(record.suspectMode, histogram.value(record.suspectMode).toInt() + 1);
    }
    const int freeEdges = counts.value(QStringLiteral("freeEdgeCount")).toInt();
    const int multipleEdges = counts.value(QStringLiteral("multipleEdgeCount")).toInt();
    // Keys already in the result with the same names are overwritten; all other keys are kept.
    if (result != nullptr) {
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            result->insert(it.key(), it.value());
        result->insert(QStringLiteral("modeHistogram"), histogram);
    }
    QMessageLogger().debug() << label << "freeEdges=" << freeEdges << "multipleEdges=" << multipleEdges
                             << "contiguousEdges=" << counts.value(QStringLiteral("contiguousEdgeCount")).toInt()
                             << "modeHistogram=" << histogram;
    // The sewing numbers its edges from 1. Only the first three free edges and the first three
    // multiple edges are logged, whatever the total.
    for (int i = 1; i <= std::min(freeEdges, 3); ++i) {
        const TopoDS_Edge edge = sewing.FreeEdge(i);
        logEdge(label, "freeEdge[", i, describeEdge(edge), describeSewingFreeEdge(sewing, edge, records));
    }
    for (int i = 1; i <= std::min(multipleEdges, 3); ++i) {
        const TopoDS_Edge edge = sewing.MultipleEdge(i);
        logEdge(label, "multipleEdge[", i, describeEdge(edge), describeSewingFreeEdge(sewing, edge, records));
    }
}

QVariantMap shapeValiditySummary(const TopoDS_Shape& shape)
{
    QVariantMap summary;
    summary.insert(QStringLiteral("isNull"), shape.IsNull());
    if (shape.IsNull())
        return summary;
    int closedShells = 0;
    int openShells = 0;
    int invalidShells = 0;
    // A null shell is skipped and so is not counted as either closed or open. Each shell that is
    // not null is counted as either closed or open, and may also count as invalid.
    for (TopExp_Explorer it(shape, TopAbs_SHELL); it.More(); it.Next()) {
        if (it.Current().IsNull())
            continue;
        if (BRep_Tool::IsClosed(it.Current()))
            ++closedShells;
        else
            ++openShells;
        if (!BRepCheck_Analyzer(it.Current(), Standard_True).IsValid())
            ++invalidShells;
    }
    // Both counts explore occurrences, so shared faces or edges that fail are counted once per
    // parent.
    const int invalidFaces = countInvalid(shape, TopAbs_FACE);
    const int invalidEdges = countInvalid(shape, TopAbs_EDGE);
    const BRepCheck_Analyzer analyzer(shape, Standard_True, Standard_False);
    summary.insert(QStringLiteral("valid"), analyzer.IsValid());
    // The check may hold no result of the shape itself; the key is then left out.
    try {
        const Handle(BRepCheck_Result) own = analyzer.Result(shape);
        if (!own.IsNull())
            summary.insert(QStringLiteral("statusSummary"), summarizeCheckStatuses(own->Status()));
    } catch (const Standard_Failure&) {
    }
    // shapeType holds the TopAbs_ShapeEnum value as a plain int.
    summary.insert(QStringLiteral("shapeType"), static_cast<int>(shape.ShapeType()));
    summary.insert(QStringLiteral("solidCount"), countExplored(shape, TopAbs_SOLID));
    summary.insert(QStringLiteral("shellCount"), countExplored(shape, TopAbs_SHELL));
    summary.insert(QStringLiteral("closedShellCount"), closedShells);
    summary.insert(QStringLiteral("openShellCount"), openShells);
    summary.insert(QStringLiteral("invalidShellCount"), invalidShells);
    summary.insert(QStringLiteral("invalidFaceCount"), invalidFaces);
    summary.insert(QStringLiteral("invalidEdgeCount"), invalidEdges);
    summary.insert(QStringLiteral("faceCount"), countExplored(shape, TopAbs_FACE));
    summary.insert(QStringLiteral("edgeCount"), countExplored(shape, TopAbs_EDGE));
    summary.insert(QStringLiteral("vertexCount"), countExplored(shape, TopAbs_VERTEX));
    return summary;
}

void logShapeValiditySummary(const QString& label, const TopoDS_Shape& shape)
{
    // Nothing to compute for a line nobody sees.
    if (!QLoggingCategory::defaultCategory()->isDebugEnabled())
        return;
    const bool null = shape.IsNull();
    // A null shape reads as not valid, and no check is run on it.
    const bool valid = !null && isValidWithoutEdgeIntersections(shape);
    // A null shape logs shapeType 0.
    const int shapeType = null ? 0 : static_cast<int>(shape.ShapeType());
    int closedShells = 0;
    int openShells = 0;
    // The !null test in the loop condition keeps the explorer from walking a null shape.
    // countExplored guards against null on its own.
    for (TopExp_Explorer it(shape, TopAbs_SHELL); !null && it.More(); it.Next()) {
        if (BRep_Tool::IsClosed(it.Current()))
            ++closedShells;
        else
            ++openShells;
    }
    QMessageLogger().debug() << label << "valid=" << valid << "shapeType=" << shapeType
                             << "solids=" << countExplored(shape, TopAbs_SOLID)
                             << "shells=" << countExplored(shape, TopAbs_SHELL) << "closedShells=" << closedShells
                             << "openShells=" << openShells << "faces=" << countExplored(shape, TopAbs_FACE)
                             << "edges=" << countExplored(shape, TopAbs_EDGE)
                             << "vertices=" << countExplored(shape, TopAbs_VERTEX);
}

} // namespace ReplayCodec
} // namespace Ovra
