#include "FilletCommand.h"

#include "FeatureCommandSupport.h"
#include "FeatureDressingReferences.h"
#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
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

const char* const kInvalid = QT_TRANSLATE_NOOP("FeatureCommand", "Invalid fillet parameters.");
const char* const kNoEdges = QT_TRANSLATE_NOOP("FeatureCommand", "Fillet has no valid edges to apply.");
const char* const kFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Fillet failed on a shape.");
const char* const kEmpty = QT_TRANSLATE_NOOP("FeatureCommand", "Fillet produced empty shape.");
const char* const kNoLabel = QT_TRANSLATE_NOOP("FeatureCommand", "Cannot find shape label for fillet.");
const char* const kOcc = QT_TRANSLATE_NOOP("FeatureCommand", "Fillet OCC exception for a shape.");
const char* const kUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Fillet unknown OCC exception for a shape.");

const StepFailureTexts kStepTexts{
    QT_TRANSLATE_NOOP("FeatureCommand", "Fillet undo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Fillet undo unknown exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Fillet redo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Fillet redo unknown exception."),
};

bool IsValid(const FilletEdgeSpec& spec)
{
    return spec.edgeIndex >= 0 && (spec.radius > 0.0 || (spec.radiusStart > 0.0 && spec.radiusEnd > 0.0));
}

// One entry per specification, in list order, invalid ones too; the signature of the edge
// when the index lies in the source's edge map.
QVariantList RecordEdgeSpecs(const std::vector<FilletEdgeSpec>& specs, const TopoDS_Shape& source)
{
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(source, TopAbs_EDGE, edges);
    QVariantList list;
    for (const FilletEdgeSpec& spec : specs) {
        QVariantMap entry;
        entry.insert(QStringLiteral("edgeIndex"), spec.edgeIndex);
        entry.insert(QStringLiteral("radius"), spec.radius);
        entry.insert(QStringLiteral("radiusStart"), spec.radiusStart);
        entry.insert(QStringLiteral("radiusEnd"), spec.radiusEnd);
        if (spec.edgeIndex >= 0 && spec.edgeIndex < edges.Extent()) {
            QVariantMap signature;
            if (FeatureDressingRefs::CaptureEdgeSignature(TopoDS::Edge(edges(spec.edgeIndex + 1)), signature)) {
                for (auto it = signature.constBegin(); it != signature.constEnd(); ++it)
                    entry.insert(it.key(), it.value());
            }
        }
        list.append(entry);
    }
    return list;
}

// A fillet of a reopened project rebuilds through the same function as a new one.
[[maybe_unused]] const bool kRestoredRebuild = [] {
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
        FilletEdgeSpec spec;
        spec.edgeIndex = FeatureDressingRefs::MatchEdgeReference(edges, entry);
        spec.radius = ParamDouble(entry, "radius", -1.0);
        spec.radiusStart = ParamDouble(entry, "radiusStart", -1.0);
        spec.radiusEnd = ParamDouble(entry, "radiusEnd", -1.0);
        if (spec.edgeIndex >= 0)
            specs[spec.edgeIndex] = spec;
    }
    return specs;
}

FilletCommand::FilletCommand() = default;
FilletCommand::~FilletCommand() = default;

void FilletCommand::SetShapes(const std::vector<TopoDS_Shape>& shapes)
{
    m_inputShapes = shapes;
}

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
    if (m_inputShapes.empty())
        m_inputShapes = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (m_inputShapes.empty())
        return false;
    if (m_radius > 0.0)
        return true;
    for (const FilletEdgeSpec& spec : m_edgeSpecs) {
        if (IsValid(spec))
            return true;
    }
    return false;
}

void FilletCommand::Execute()
{
    SetStatusCode(1);
    if (!CanExecute()) {
        Warn(kInvalid);
        return;
    }
    m_outputShapes.clear();
    m_resultLabels.clear();
    m_records.Clear();
    RunInTransaction(
        [&](const Handle(TDocStd_Document)&) {
            for (const TopoDS_Shape& input : m_inputShapes) {
                try {
                    BRepFilletAPI_MakeFillet builder(input, ChFi3d_Rational);
                    std::unordered_map<int, FilletEdgeSpec> specs;
                    for (const FilletEdgeSpec& spec : m_edgeSpecs) {
                        if (spec.edgeIndex >= 0)
                            specs[spec.edgeIndex] = spec;
                    }
                    if (!AddFilletEdges(builder, input, m_radius, specs)) {
                        Warn(kNoEdges);
                        continue;
                    }
                    builder.Build();
                    if (!builder.IsDone()) {
                        Warn(kFailed);
                        continue;
                    }
                    const TopoDS_Shape result = builder.Shape();
                    if (result.IsNull()) {
                        Warn(kEmpty);
                        continue;
                    }
                    const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(input);
                    if (label.IsNull()) {
                        Warn(kNoLabel);
                        continue;
                    }
                    SarnTopGUIManager::GetInstance()->UpdateShapeToDoc(input, result);
                    m_outputShapes.push_back(result);
                    m_resultLabels.push_back(label);

                    QMap<QString, QVariant> params;
                    params.insert(QStringLiteral("radius"), m_radius);
                    params.insert(QStringLiteral("sourceBrep"), ShapeToBrepText(input));
                    params.insert(QStringLiteral("edgeRadiusSpecs"), RecordEdgeSpecs(m_edgeSpecs, input));
                    m_records.Add("Fillet", "Fillet", label, {label}, params, &FilletCommand::RebuildFromParams);
                } catch (const Standard_Failure& failure) {
                    WarnFailure(failure, kOcc);
                } catch (...) {
                    Warn(kUnknown);
                }
            }
            return !m_outputShapes.empty();
        },
        kOcc, kUnknown);
    if (!m_outputShapes.empty()) {
        SelectShapes(m_outputShapes);
        SetStatusCode(0);
    }
    RefreshWithSelection();
}

bool FilletCommand::Undo()
{
    if (!InPlaceDocumentStep(this, m_resultLabels, true, kStepTexts))
        return false;
    m_records.Forget();
    return true;
}

bool FilletCommand::Redo()
{
    if (!InPlaceDocumentStep(this, m_resultLabels, false, kStepTexts))
        return false;
    m_records.RecordAgain();
    return true;
}

bool FilletCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        TopoDS_Shape source;
        if (!SourceShapeForRebuild(params, source))
            return false;
        const double radius = ParamDouble(params, "radius", 1.0);
        BRepFilletAPI_MakeFillet builder(source, ChFi3d_Rational);
        const auto specs = ParseFilletEdgeSpecs(params.value(QStringLiteral("edgeRadiusSpecs")).toList(), source);
        if (!AddFilletEdges(builder, source, radius, specs))
            return false;
        builder.Build();
        if (!builder.IsDone() || builder.Shape().IsNull())
            return false;
        return WriteBackRebuiltShape(label, builder.Shape());
    });
}
