/*
 * Builds a filled surface from two or more boundary shapes and records it as a rebuildable
 * feature. ExtractBoundaryWire turns each boundary into a wire, and BuildSurfaceNetworkShape calls
 * AdvancedSurfaceOp with or without per-boundary constraints. The constraints go into the feature
 * record as a QVariantList and are read back from it. Execute checks the input, builds, then adds,
 * names and records the result in one transaction. A static registration makes restored features
 * rebuild through RebuildFromParams, which reads every input label.
 */
#include "SurfaceNetworkCommand.h"

#include "FeatureCommandSupport.h"
#include "FeatureHistoryManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SweepLoftUtilities.h"

#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepTools.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>

using namespace feature_commands;

namespace {

const char* const kNetworkTooFew = QT_TRANSLATE_NOOP("FeatureCommand", "SurfaceNetwork: need at least two boundaries.");
const char* const kNetworkNoWire = QT_TRANSLATE_NOOP("FeatureCommand", "SurfaceNetwork: failed to extract boundary wire.");
const char* const kNetworkBuildFailed = QT_TRANSLATE_NOOP("FeatureCommand", "SurfaceNetwork: build failed.");
// One text covers all three failure slots of RunContained.
const ExecuteFailureTexts kFailures{kNetworkBuildFailed, kNetworkBuildFailed, kNetworkBuildFailed};

[[maybe_unused]] const bool kNetworkRestoredRebuild = [] {
    // The feature comes back from its record after a redo or a reopened project: it rebuilds
    // through the same function.
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc("SurfaceNetwork",
                                                                &SurfaceNetworkCommand::RebuildFromParams);
    return true;
}();

} // namespace

TopoDS_Wire ExtractBoundaryWire(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return TopoDS_Wire();
    // Cases are tried in order: a wire as it is, an edge as a one-edge wire, then a face's outer
    // wire.
    if (shape.ShapeType() == TopAbs_WIRE)
        return TopoDS::Wire(shape);
    if (shape.ShapeType() == TopAbs_EDGE) {
        BRepBuilderAPI_MakeWire single(TopoDS::Edge(shape));
        return single.IsDone() ? single.Wire() : TopoDS_Wire();
    }
    if (shape.ShapeType() == TopAbs_FACE) {
        const TopoDS_Wire outer = BRepTools::OuterWire(TopoDS::Face(shape));
        // A face whose outer wire is null falls through to the general search below.
        if (!outer.IsNull())
            return outer;
    }
    TopExp_Explorer wires(shape, TopAbs_WIRE);
    if (wires.More())
        return TopoDS::Wire(wires.Current());
    // Edges are added in exploration order; a builder that is not done, as for a shape with no
    // edges, gives a null wire.
    BRepBuilderAPI_MakeWire all;
    for (TopExp_Explorer edges(shape, TopAbs_EDGE); edges.More(); edges.Next())
        all.Add(TopoDS::Edge(edges.Current()));
    return all.IsDone() ? all.Wire() : TopoDS_Wire();
}

bool BuildSurfaceNetworkShape(const std::vector<TopoDS_Shape>& boundaries, std::int32_t continuity,
                              const std::vector<SurfaceNetworkBoundaryConstraint>& constraints, TopoDS_Shape& result)
{
    result.Nullify();
    // Fewer than two boundaries fails with the result already nulled.
    if (boundaries.size() < 2)
        return false;
    std::vector<TopoDS_Wire> wires;
    wires.reserve(boundaries.size());
    for (const TopoDS_Shape& boundary : boundaries) {
        const TopoDS_Wire wire = ExtractBoundaryWire(boundary);
        // One boundary without a wire fails the whole build.
        if (wire.IsNull())
            return false;
        wires.push_back(wire);
    }
    // The hint is clamped before the cast, so 5 becomes 2 and -1 becomes 0.
    const auto level = static_cast<SurfaceContinuityLevel>(ClampContinuity(continuity));
    // An empty constraint list picks the unconstrained overload.
    result = constraints.empty() ? AdvancedSurfaceOp::BuildSurfaceNetwork(wires, level)
                                 : AdvancedSurfaceOp::BuildSurfaceNetwork(wires, constraints, level);
    return !result.IsNull();
}

QVariantList NetworkConstraintsToList(const std::vector<SurfaceNetworkBoundaryConstraint>& constraints)
{
    QVariantList list;
    for (const SurfaceNetworkBoundaryConstraint& constraint : constraints) {
        QVariantMap entry;
        entry.insert(QStringLiteral("boundary"), constraint.boundaryIndex);
        // Only 0 and 1 are kept; any other value, such as -1 or 7, is written as 2.
        const int continuity = constraint.continuity == 0 || constraint.continuity == 1 ? constraint.continuity : 2;
        entry.insert(QStringLiteral("continuity"), continuity);
        entry.insert(QStringLiteral("weight"), constraint.weight);
        list.append(entry);
    }
    return list;
}

bool NetworkConstraintsFromList(const QVariantList& list, std::vector<SurfaceNetworkBoundaryConstraint>& constraints)
{
    constraints.clear();
    for (const QVariant& value : list) {
        // One entry that is not a map fails the whole list, leaving the constraints read so far in
        // the output.
        if (!value.canConvert<QVariantMap>())
            return false;
        const QVariantMap entry = value.toMap();
        SurfaceNetworkBoundaryConstraint constraint;
        int boundary = 0;
        // "boundary" wins over "boundaryIndex"; with neither key the index stays 0 and is refused
        // below.
        if (entry.contains(QStringLiteral("boundary")))
            boundary = entry.value(QStringLiteral("boundary")).toInt();
        else if (entry.contains(QStringLiteral("boundaryIndex")))
            boundary = entry.value(QStringLiteral("boundaryIndex")).toInt();
        // Boundary indices count from 1.
        if (boundary < 1)
            return false;
        constraint.boundaryIndex = boundary;
        constraint.continuity = ClampContinuity(entry.value(QStringLiteral("continuity"), 1).toInt());
        // A missing weight reads as 1.0 and a negative one as 0.
        constraint.weight = std::max(0.0, entry.value(QStringLiteral("weight"), 1.0).toDouble());
        constraints.push_back(constraint);
    }
    return true;
}

SurfaceNetworkCommand::SurfaceNetworkCommand() = default;
SurfaceNetworkCommand::~SurfaceNetworkCommand() = default;

void SurfaceNetworkCommand::SetContinuityHint(std::int32_t continuity)
{
    m_continuityHint = ClampContinuity(continuity);
}

bool SurfaceNetworkCommand::CanExecute()
{
    if (m_boundaries.size() < 2) {
        Warn(kNetworkTooFew);
        return false;
    }
    for (const TopoDS_Shape& boundary : m_boundaries) {
        if (ExtractBoundaryWire(boundary).IsNull()) {
            Warn(kNetworkNoWire);
            return false;
        }
    }
    return true;
}

void SurfaceNetworkCommand::Execute()
{
    m_resultShape.Nullify();
    m_resultLabel.Nullify();
    m_nStatus = 1;
    const bool ran = RunContained(
        [&] {
            // The checks run again inside the contained run, so Execute warns on its own even when
            // CanExecute was not called first.
            if (!CanExecute())
                return;
            TopoDS_Shape surface;
            if (!BuildSurfaceNetworkShape(m_boundaries, m_continuityHint, m_constraints, surface)) {
                Warn(kNetworkBuildFailed);
                return;
            }
            const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
            if (!doc.IsNull())
                doc->NewCommand();
            m_resultShape = surface;
            SarnTopGUIManager::GetInstance()->AddShapeToDoc(surface);
            ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
            m_resultLabel = labels->GetShapeLabel(surface);
            if (!m_resultLabel.IsNull()) {
                // The counter advances only when no name was asked for.
                const std::string name =
                    m_resultName.isEmpty() ? DefaultName("SurfaceNetwork_") : m_resultName.toStdString();
                labels->SetShapeName(&surface, name);
                // The result is shown in "surface" display mode.
                labels->SetShapeDisplayMode(surface, "surface");
                std::vector<TDF_Label> inputs;
                for (const TDF_Label& label : LabelsOf(m_boundaries)) {
                    // Boundaries without a label are left out of the inputs, so a rebuild may find
                    // fewer than two labels and refuse.
                    if (!label.IsNull())
                        inputs.push_back(label);
                }
                FeatureParams params;
                params.insert(QStringLiteral("continuityHint"), ClampContinuity(m_continuityHint));
                // The counts are recorded with the rest, but the rebuild here reads only
                // "constraints" and "continuityHint".
                params.insert(QStringLiteral("boundaryCount"), static_cast<int>(m_boundaries.size()));
                params.insert(QStringLiteral("constraintCount"), static_cast<int>(m_constraints.size()));
                params.insert(QStringLiteral("constraints"), NetworkConstraintsToList(m_constraints));
                FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
                history.UpsertFeature("SurfaceNetwork", "SurfaceNetwork", m_resultLabel, inputs);
                history.SetFeatureParameters(m_resultLabel, params);
                history.SetFeatureRebuildFunc(m_resultLabel, &SurfaceNetworkCommand::RebuildFromParams);
            }
            if (!doc.IsNull())
                doc->CommitCommand();
            SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
            SelectShapes({m_resultShape});
            SarnTopGUIManager::GetInstance()->m_Slot_SelectionChanged();
            m_nStatus = 0;
        },
        kFailures);
    // On a failed run the new shape is discarded with its label and record, and the command ends
    // with status 1.
    if (!ran) {
        DiscardFailedNewShape(m_resultShape, m_resultLabel);
        m_resultShape.Nullify();
        m_resultLabel.Nullify();
        m_nStatus = 1;
    }
}

bool SurfaceNetworkCommand::Undo()
{
    return PlainDocumentStep(this, true);
}

bool SurfaceNetworkCommand::Redo()
{
    return PlainDocumentStep(this, false);
}

bool SurfaceNetworkCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        // All input labels are used, not a fixed number, so every recorded boundary takes part.
        const std::vector<TDF_Label> inputs = RebuildInputLabels(label);
        if (inputs.size() < 2)
            return false;
        const std::vector<TopoDS_Shape> boundaries = ShapesOf(inputs);
        for (const TopoDS_Shape& boundary : boundaries) {
            // Any boundary label whose shape is gone refuses the rebuild.
            if (boundary.IsNull())
                return false;
        }
        std::vector<SurfaceNetworkBoundaryConstraint> constraints;
        // A missing "constraints" entry gives an empty list, which rebuilds without constraints.
        if (!NetworkConstraintsFromList(params.value(QStringLiteral("constraints")).toList(), constraints))
            return false;
        // The hint is clamped inside BuildSurfaceNetworkShape, so an out-of-range stored value
        // still builds.
        const std::int32_t continuity = params.value(QStringLiteral("continuityHint"), 1).toInt();
        TopoDS_Shape surface;
        if (!BuildSurfaceNetworkShape(boundaries, continuity, constraints, surface) || label.IsNull())
            return false;
        return StoreRebuiltShape(label, surface);
    });
}
