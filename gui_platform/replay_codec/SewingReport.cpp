#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <QDebug>
#include <QMessageLogger>

#include <algorithm>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

namespace {

int countExplored(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    int count = 0;
    for (TopExp_Explorer it(shape, type); it.More(); it.Next())
        ++count;
    return count;
}

int countInvalid(const TopoDS_Shape& shape, TopAbs_ShapeEnum type)
{
    int count = 0;
    for (TopExp_Explorer it(shape, type); it.More(); it.Next()) {
        if (!it.Current().IsNull() && !BRepCheck_Analyzer(it.Current(), Standard_True).IsValid())
            ++count;
    }
    return count;
}

void logEdge(const QString& label, const char* kind, int index, const QVariantMap& description, const QString& faces)
{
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
        TopoDS_Edge bound = edge;
        if (sewing.IsSectionBound(edge))
            bound = sewing.SectionToBoundary(edge);
        for (int index = 1; index <= 4; ++index) {
            const TopoDS_Face face = sewing.WhichFace(bound, index);
            if (face.IsNull())
                break;
            formatFacePayloadDigest(records, texts, face);
        }
    } catch (const Standard_Failure&) {
    } catch (...) {
    }
    texts.removeDuplicates();
    return texts.join(QLatin1Char(','));
}

void logSewingDiagnostics(const QString& label, const BRepBuilderAPI_Sewing& sewing,
                          const std::vector<FaceReplayRecord>& records, QVariantMap* result)
{
    const QVariantMap counts = sewingEdgeCounts(sewing);
    QVariantMap histogram;
    for (const FaceReplayRecord& record : records) {
        if (!record.suspectMode.isEmpty())
            histogram.insert(record.suspectMode, histogram.value(record.suspectMode).toInt() + 1);
    }
    const int freeEdges = counts.value(QStringLiteral("freeEdgeCount")).toInt();
    const int multipleEdges = counts.value(QStringLiteral("multipleEdgeCount")).toInt();
    if (result != nullptr) {
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            result->insert(it.key(), it.value());
        result->insert(QStringLiteral("modeHistogram"), histogram);
    }
    QMessageLogger().debug() << label << "freeEdges=" << freeEdges << "multipleEdges=" << multipleEdges
                             << "contiguousEdges=" << counts.value(QStringLiteral("contiguousEdgeCount")).toInt()
                             << "modeHistogram=" << histogram;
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
    const QVariantMap s = shapeValiditySummary(shape);
    const auto count = [&](const char* key) { return s.value(QLatin1String(key)).toInt(); };
    QMessageLogger().debug() << label << "valid=" << s.value(QStringLiteral("valid")).toBool()
                             << "shapeType=" << count("shapeType") << "solids=" << count("solidCount")
                             << "shells=" << count("shellCount") << "closedShells=" << count("closedShellCount")
                             << "openShells=" << count("openShellCount") << "faces=" << count("faceCount")
                             << "edges=" << count("edgeCount") << "vertices=" << count("vertexCount");
}

} // namespace ReplayCodec
} // namespace Ovra
