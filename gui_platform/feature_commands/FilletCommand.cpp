/*
 * Runs the fillet through the shared dressing command. Execute builds one BRepFilletAPI_MakeFillet
 * per input, records the default radius, the input as BREP text and the edge specs with their
 * signatures, and hands the result to Keep together with the rebuild function. RebuildFromParams
 * repeats the build on the source taken from those parameters, resolving edges by signature
 * through ParseFilletEdgeSpecs. Both paths choose each edge's radius in AddFilletEdges, and a
 * static initializer registers the rebuild under "Fillet".
 */
#include "FilletCommand.h"

#include "FeatureCommandSupport.h"
#include "FeatureDressingReferences.h"
#include "FeatureHistoryManager.h"
#include "ShapeLabelMgr.h"
#include "SourceShapeText.h"

#include <BRepFilletAPI_MakeFillet.hxx>
#include <ChFi3d_FilletShape.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

using namespace feature_commands;

namespace {

// QT_TRANSLATE_NOOP only marks these texts for the "FeatureCommand" translation context; they are
// translated where they are shown.
const char* const kFilletInvalid = QT_TRANSLATE_NOOP("FeatureCommand", "Invalid fillet parameters.");
const char* const kFilletNoEdges = QT_TRANSLATE_NOOP("FeatureCommand", "Fillet has no valid edges to apply.");
const char* const kFilletFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Fillet failed on a shape.");
const char* const kFilletEmpty = QT_TRANSLATE_NOOP("FeatureCommand", "Fillet produced empty shape.");
const char* const kFilletNoLabel = QT_TRANSLATE_NOOP("FeatureCommand", "Cannot find shape label for fillet.");
const char* const kFilletOcc = QT_TRANSLATE_NOOP("FeatureCommand", "Fillet OCC exception for a shape.");
const char* const kFilletUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Fillet unknown OCC exception for a shape.");

// Handed to DressingCommand: the two exception texts for a failing shape, then the undo and redo
// exception texts.
const DressingCommand::Texts kTexts{
    kFilletOcc,
    kFilletUnknown,
    {
        QT_TRANSLATE_NOOP("FeatureCommand", "Fillet undo OCC exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Fillet undo unknown exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Fillet redo OCC exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Fillet redo unknown exception."),
    },
};

bool IsValid(const FilletEdgeSpec& given)
{
    // For example, radius 0, start 2, end 0 is invalid, because neither a constant radius nor a
    // complete variable pair is given.
    return given.edgeIndex >= 0 && (given.radius > 0.0 || (given.radiusStart > 0.0 && given.radiusEnd > 0.0));
}

// One entry per edge given, in list order, invalid ones too; the signature of the edge
// when the index lies in the source's edge map.
QVariantList RecordEdgeSpecs(const std::vector<FilletEdgeSpec>& specs, const TopoDS_Shape& source)
{
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(source, TopAbs_EDGE, edges);
    QVariantList list;
    for (const FilletEdgeSpec& given : specs) {
        QVariantMap entry;
        entry.insert(QStringLiteral("edgeIndex"), given.edgeIndex);
        entry.insert(QStringLiteral("radius"), given.radius);
        entry.insert(QStringLiteral("radiusStart"), given.radiusStart);
        entry.insert(QStringLiteral("radiusEnd"), given.radiusEnd);
        // The shape map counts from 1, so index 5 reads edges(6). An out-of-range index keeps its
        // radii in the entry but gets no signature keys.
        if (given.edgeIndex >= 0 && given.edgeIndex < edges.Extent()) {
            QVariantMap signature;
            if (FeatureDressingRefs::CaptureEdgeSignature(TopoDS::Edge(edges(given.edgeIndex + 1)), signature)) {
                // The signature keys are merged flat into the same entry as edgeIndex and the
                // radii, not nested under a key of their own.
                for (auto it = signature.constBegin(); it != signature.constEnd(); ++it)
                    entry.insert(it.key(), it.value());
            }
        }
        list.append(entry);
    }
    return list;
}

// A fillet of a reopened project rebuilds through the same function as a new one.
[[maybe_unused]] const bool kFilletRestoredRebuild = [] {
    // The lambda runs once during static initialization, so no other code has to call it for the
    // registration to happen.
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc("Fillet", &FilletCommand::RebuildFromParams);
    return true;
}();

} // namespace

bool AddFilletEdges(BRepFilletAPI_MakeFillet& builder, const TopoDS_Shape& shape, double radius,
                    const std::unordered_map<int, FilletEdgeSpec>& specs)
{
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(shape, TopAbs_EDGE, edges);
    bool added = false;
    // Walks every edge of the shape, not only the specs, so a positive default radius rounds all
    // edges and the specs override it edge by edge. For example, with default 1 and spec {radius
    // 2} on edge 3, edge 3 gets 2 and all others get 1; with default 0 and the same spec, only
    // edge 3 is rounded.
    for (int i = 0; i < edges.Extent(); ++i) {
        const TopoDS_Edge& edge = TopoDS::Edge(edges(i + 1));
        const auto found = specs.find(i);
        if (found != specs.end() && found->second.radiusStart > 0.0 && found->second.radiusEnd > 0.0) {
            builder.Add(found->second.radiusStart, found->second.radiusEnd, edge);
            added = true;
        } else if (found != specs.end() && found->second.radius > 0.0) {
            builder.Add(found->second.radius, edge);
            added = true;
        } else if (radius > 0.0) {
            builder.Add(radius, edge);
            added = true;
        }
    }
    return added;
}

std::unordered_map<int, FilletEdgeSpec> ParseFilletEdgeSpecs(const QVariantList& list, const TopoDS_Shape& source)
{
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(source, TopAbs_EDGE, edges);
    std::unordered_map<int, FilletEdgeSpec> specs;
    for (const QVariant& value : list) {
        const QVariantMap entry = value.toMap();
        FilletEdgeSpec given;
        // The index comes from matching the entry against this source's edge map, not from reading
        // the entry. Entries that do not match come back negative and are dropped below.
        given.edgeIndex = FeatureDressingRefs::MatchEdgeReference(edges, entry);
        // -1 marks a missing key, which follows the "not given" convention of FilletEdgeSpec.
        given.radius = ParamDouble(entry, "radius", -1.0);
        given.radiusStart = ParamDouble(entry, "radiusStart", -1.0);
        given.radiusEnd = ParamDouble(entry, "radiusEnd", -1.0);
        if (given.edgeIndex >= 0)
            specs[given.edgeIndex] = given;
    }
    return specs;
}

FilletCommand::FilletCommand()
    : DressingCommand(kTexts)
{
}
FilletCommand::~FilletCommand() = default;

void FilletCommand::SetRadius(double radius)
{
    m_radius = radius;
}

void FilletCommand::SetEdgeSpecs(const std::vector<FilletEdgeSpec>& specs)
{
    m_edgeSpecs = specs;
}

bool FilletCommand::CanExecute()
{
    // TakeInputs must succeed before any radius is considered. When this returns false, Execute
    // warns kFilletInvalid and stops.
    if (!TakeInputs())
        return false;
    if (m_radius > 0.0)
        return true;
    for (const FilletEdgeSpec& given : m_edgeSpecs) {
        if (IsValid(given))
            return true;
    }
    return false;
}

void FilletCommand::Execute()
{
    // Status 1 is set before any check, so every early return below leaves it in place.
    SetStatusCode(1);
    if (!CanExecute()) {
        Warn(kFilletInvalid);
        return;
    }
    // Each input is filleted on its own. A failing branch returns from this lambda only.
    RunOnInputs([&](const TopoDS_Shape& input) {
        // ChFi3d_Rational asks for rational fillet surfaces, and RebuildFromParams uses the same
        // value.
        BRepFilletAPI_MakeFillet builder(input, ChFi3d_Rational);
        std::unordered_map<int, FilletEdgeSpec> specs;
        // Duplicate indices keep the last spec, and negative indices are dropped. An invalid spec
        // with an index still enters the map, but its non-positive radii make AddFilletEdges fall
        // back to the default radius for that edge.
        for (const FilletEdgeSpec& given : m_edgeSpecs) {
            if (given.edgeIndex >= 0)
                specs[given.edgeIndex] = given;
        }
        if (!AddFilletEdges(builder, input, m_radius, specs)) {
            Warn(kFilletNoEdges);
            return;
        }
        builder.Build();
        if (!builder.IsDone()) {
            Warn(kFilletFailed);
            return;
        }
        const TopoDS_Shape result = builder.Shape();
        if (result.IsNull()) {
            Warn(kFilletEmpty);
            return;
        }
        // The label is looked up on the input, because Keep puts the result on the input's own
        // label.
        const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(input);
        if (label.IsNull()) {
            Warn(kFilletNoLabel);
            return;
        }

        QMap<QString, QVariant> params;
        // Recorded as given, even when it is 0 or negative. The rebuild's fallback of 1.0 applies
        // only when this key is absent.
        params.insert(QStringLiteral("radius"), m_radius);
        params.insert(QStringLiteral("sourceBrep"), ShapeToBrepText(input));
        // The signatures are taken on the same input whose BREP text is stored, so they describe
        // the edges of the shape the rebuild starts from.
        params.insert(QStringLiteral("edgeRadiusSpecs"), RecordEdgeSpecs(m_edgeSpecs, input));
        Keep(input, label, result, "Fillet", params, &FilletCommand::RebuildFromParams);
    });
}

bool FilletCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        TopoDS_Shape source;
        if (!SourceShapeForRebuild(params, source))
            return false;
        // A recorded 0 stays 0, which leaves edges without a spec unrounded.
        const double radius = ParamDouble(params, "radius", 1.0);
        BRepFilletAPI_MakeFillet builder(source, ChFi3d_Rational);
        const auto specs = ParseFilletEdgeSpecs(params.value(QStringLiteral("edgeRadiusSpecs")).toList(), source);
        if (!AddFilletEdges(builder, source, radius, specs))
            return false;
        builder.Build();
        // Both failures return false, and the label then keeps whatever shape it had.
        if (!builder.IsDone() || builder.Shape().IsNull())
            return false;
        return WriteBackRebuiltShape(label, builder.Shape());
    });
}
