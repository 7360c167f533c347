/*
 * Bevels each input shape that TakeInputs supplies and records how to do it again. For every
 * input, Execute fills a chamfer builder through AddChamferEdges, builds it, and passes the result
 * to Keep together with the distance, the input as BRep text, the raw edge indices and a signature
 * for each named edge. RebuildFromParams reads that record back, finds the edges again by
 * signature and falls back to the raw indices, then writes the new shape onto the label. The
 * static registration makes a reopened project use that same rebuild.
 */
#include "ChamferCommand.h"

#include "FeatureCommandSupport.h"
#include "FeatureDressingReferences.h"
#include "FeatureHistoryManager.h"
#include "ShapeLabelMgr.h"
#include "SourceShapeText.h"

#include <BRepFilletAPI_MakeChamfer.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

using namespace feature_commands;

namespace {

const char* const kChamferInvalid = QT_TRANSLATE_NOOP("FeatureCommand", "Invalid chamfer parameters.");
const char* const kNoEdges = QT_TRANSLATE_NOOP("FeatureCommand", "Chamfer has no valid edges to apply.");
const char* const kChamferFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Chamfer failed on a shape.");
const char* const kChamferEmpty = QT_TRANSLATE_NOOP("FeatureCommand", "Chamfer produced empty shape.");
const char* const kChamferNoLabel = QT_TRANSLATE_NOOP("FeatureCommand", "Cannot find shape label for chamfer.");
const char* const kChamferOcc = QT_TRANSLATE_NOOP("FeatureCommand", "Chamfer OCC exception for a shape.");
const char* const kChamferUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Chamfer unknown OCC exception for a shape.");

// The texts are given to DressingCommand in this order: an OCC exception on a shape, an unknown
// exception on a shape, then the undo and redo failure texts.
const DressingCommand::Texts kChamferTexts{
    kChamferOcc,
    kChamferUnknown,
    {
        QT_TRANSLATE_NOOP("FeatureCommand", "Chamfer undo OCC exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Chamfer undo unknown exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Chamfer redo OCC exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Chamfer redo unknown exception."),
    },
};

// A chamfer of a reopened project rebuilds through the same function as a new one.
[[maybe_unused]] const bool kChamferRestoredRebuild = [] {
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc("Chamfer", &ChamferCommand::RebuildFromParams);
    return true;
}();

} // namespace

bool AddChamferEdges(BRepFilletAPI_MakeChamfer& builder, const TopoDS_Shape& shape, double distance,
                     const std::set<int>& indices)
{
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    bool added = false;
    // Edge numbers are zero-based, but the edge-to-face map counts from 1, so index i reads entry
    // i+1. For example, the set {0, 2} picks entries 1 and 3.
    for (int i = 0; i < edgeFaces.Extent(); ++i) {
        if (!indices.empty() && indices.count(i) == 0)
            continue;
        const TopTools_ListOfShape& faces = edgeFaces(i + 1);
        // Edges with no face in the map are skipped, because the builder needs a reference face
        // for each edge.
        if (faces.IsEmpty())
            continue;
        // The same distance is used on both sides, measured from the edge's first face.
        builder.Add(distance, distance, TopoDS::Edge(edgeFaces.FindKey(i + 1)), TopoDS::Face(faces.First()));
        added = true;
    }
    return added;
}

ChamferCommand::ChamferCommand()
    : DressingCommand(kChamferTexts)
{
}
ChamferCommand::~ChamferCommand() = default;

void ChamferCommand::SetDistance(double distance)
{
    m_distance = distance;
}

void ChamferCommand::SetEdgeIndices(const std::vector<std::int32_t>& indices)
{
    m_edgeIndices = indices;
}

bool ChamferCommand::CanExecute()
{
    return TakeInputs() && m_distance > 0.0;
}

void ChamferCommand::Execute()
{
    // Starts as failed, and every early return below leaves the status at 1.
    SetStatusCode(1);
    if (!CanExecute()) {
        Warn(kChamferInvalid);
        return;
    }
    // A set drops duplicate indices, so an edge named twice is added once.
    const std::set<int> indices(m_edgeIndices.begin(), m_edgeIndices.end());
    // Each return inside this lambda leaves only the current input's work and warns about it.
    RunOnInputs([&](const TopoDS_Shape& input) {
        BRepFilletAPI_MakeChamfer builder(input);
        if (!AddChamferEdges(builder, input, m_distance, indices)) {
            Warn(kNoEdges);
            return;
        }
        builder.Build();
        if (!builder.IsDone()) {
            Warn(kChamferFailed);
            return;
        }
        const TopoDS_Shape result = builder.Shape();
        if (result.IsNull()) {
            Warn(kChamferEmpty);
            return;
        }
        // Keep needs the input's label, because the result replaces the input on that label.
        const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(input);
        if (label.IsNull()) {
            Warn(kChamferNoLabel);
            return;
        }

        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(input, TopAbs_EDGE, edges);
        QVariantList indexList;
        QVariantList refs;
        // indexList keeps every index as given, even out of range ones, while refs gets only
        // in-range edges whose signature was captured. With 12 edges and the indices {3, 20},
        // indexList is [3, 20] and refs holds at most one entry.
        for (std::int32_t index : m_edgeIndices) {
            indexList.append(index);
            if (index < 0 || index >= edges.Extent())
                continue;
            QVariantMap ref;
            ref.insert(QStringLiteral("edgeIndex"), index);
            if (FeatureDressingRefs::CaptureEdgeSignature(TopoDS::Edge(edges(index + 1)), ref))
                refs.append(ref);
        }
        QMap<QString, QVariant> params;
        params.insert(QStringLiteral("distance"), m_distance);
        params.insert(QStringLiteral("sourceBrep"), ShapeToBrepText(input));
        params.insert(QStringLiteral("edgeIndices"), indexList);
        params.insert(QStringLiteral("edgeRefs"), refs);
        Keep(input, label, result, "Chamfer", params, &ChamferCommand::RebuildFromParams);
    });
}

// When nothing was named, both lists are empty, so the rebuild falls through to an empty set, and
// AddChamferEdges then bevels every edge again.
bool ChamferCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        TopoDS_Shape source;
        if (!SourceShapeForRebuild(params, source))
            return false;
        // A record with no distance rebuilds with a distance of 1.0.
        const double distance = ParamDouble(params, "distance", 1.0);
        BRepFilletAPI_MakeChamfer builder(source);
        TopTools_IndexedMapOfShape edges;
        TopExp::MapShapes(source, TopAbs_EDGE, edges);
        std::set<int> indices;
        for (const QVariant& ref : params.value(QStringLiteral("edgeRefs")).toList()) {
            // A negative result means the signature matched no edge of the source, and that
            // reference is dropped.
            const int index = FeatureDressingRefs::MatchEdgeReference(edges, ref.toMap());
            if (index >= 0)
                indices.insert(index);
        }
        // The raw indices are used only when no signature matched at all; a single match is enough
        // to ignore them.
        if (indices.empty()) {
            for (const QVariant& index : params.value(QStringLiteral("edgeIndices")).toList())
                indices.insert(index.toInt());
        }
        if (!AddChamferEdges(builder, source, distance, indices))
            return false;
        builder.Build();
        // A failed build or a null shape returns false before anything is written back.
        if (!builder.IsDone() || builder.Shape().IsNull())
            return false;
        return WriteBackRebuiltShape(label, builder.Shape());
    });
}
