/*
 * Builds one blend face between two picked edges and adds it to the document as a recorded,
 * rebuildable feature. The setters store the raw source shapes and a sanitized continuity and
 * influence. CanExecute reduces each source to its first edge, rejects missing, identical or
 * degenerate edges, and then asks AdvancedSurfaceOp to validate the build options. Execute repeats
 * that check, builds the face inside a transaction, registers and names it, and stores continuity,
 * influence and the positions of the support faces among the input labels as feature parameters.
 * RebuildFromParams reads those parameters back against the recorded input labels, and it is also
 * registered for features restored from a saved project.
 */
#include "BlendSurfaceCommand.h"

#include "AdvancedSurfaceOp.h"
#include "FeatureHistoryManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SweepLoftUtilities.h"

#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace feature_commands;

namespace {

const char* const kNoEdge1 = QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface: edge1 is null or has no edges.");
const char* const kNoEdge2 = QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface: edge2 is null or has no edges.");
const char* const kSameEdges = QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface: edge1 and edge2 must be different.");
const char* const kDegenerate = QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface: degenerate edge is not supported.");
const char* const kNeedsFace1 =
    QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface: continuity G1/G2 requires supportFace1.");
const char* const kNeedsFace2 =
    QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface: continuity G1/G2 requires supportFace2.");
const char* const kNotOnFace1 =
    QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface: edge1 has no valid p-curve on supportFace1.");
const char* const kNotOnFace2 =
    QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface: edge2 has no valid p-curve on supportFace2.");
const char* const kBlendNoDocument = QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface: no active document.");
const char* const kBlendFailed = QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface: blend failed.");
const char* const kNotRegistered =
    QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface: failed to register result shape.");
const char* const kBlendOcc = QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface OCC exception.");
const char* const kBlendUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface unknown exception.");
const StepFailureTexts kSteps{
    QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface undo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface undo unknown exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface redo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "BlendSurface redo unknown exception."),
};

// Maps any double into [0, 2]. NaN and both infinities give 1.0, negatives give 0.0, and larger
// values are capped, so 3.5 becomes 2.0 while 0.7 stays 0.7.
double SanitizeInfluence(double influence)
{
    if (!std::isfinite(influence))
        return 1.0;
    if (influence < 0.0)
        return 0.0;
    return std::min(influence, 2.0);
}

// Without a 3D curve, or with ends no more than 1e-7 apart (a full circle too).
bool IsDegenerate(const TopoDS_Edge& edge)
{
    double first = 0.0;
    double last = 0.0;
    const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull())
        return true;
    // Compares the curve's points at the edge's parameter bounds, not the edge's vertices, so the
    // result depends only on the 3D curve and its range.
    return curve->Value(first).Distance(curve->Value(last)) <= 1e-7;
}

// Both boundaries get the same value returned by ClampContinuity, so the two sides of the blend
// always share one continuity level. Each support face is the first face of its source and is null
// when that source is null or holds no face. Influence is sanitized again here, so callers may
// pass raw values.
BlendSurfaceBuildOptions MakeBlendSurfaceBuildOptions(const TopoDS_Edge& edge1, const TopoDS_Edge& edge2,
                                                      std::int32_t continuity, double influence,
                                                      const TopoDS_Shape& face1Source, const TopoDS_Shape& face2Source)
{
    BlendSurfaceBuildOptions options;
    const std::int32_t level = ClampContinuity(continuity);
    options.boundary1.edge = edge1;
    options.boundary1.supportFace = GetFirstFace(face1Source);
    options.boundary1.continuity = level;
    options.boundary2.edge = edge2;
    options.boundary2.supportFace = GetFirstFace(face2Source);
    options.boundary2.continuity = level;
    options.influence = SanitizeInfluence(influence);
    options.reservedFlag = true;
    return options;
}

// The label of the shape, when it has one.
void AppendLabel(const TopoDS_Shape& shape, std::vector<TDF_Label>& labels)
{
    // Null shapes and shapes without a label add nothing, so the vector's length tells the caller
    // whether the shape was found. Execute depends on this to derive the support-face indices.
    if (shape.IsNull())
        return;
    const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    if (!label.IsNull())
        labels.push_back(label);
}

// The support face's source on the input labels, when the map says it has one there.
TopoDS_Shape SupportFaceSource(const QMap<QString, QVariant>& params, const char* hasKey, const char* indexKey,
                               const std::vector<TDF_Label>& inputs)
{
    // A missing flag reads as false and a missing index as -1. An index outside the list, such as
    // 3 when there are only three inputs, gives a null shape, which MakeBlendSurfaceBuildOptions
    // turns into a null support face.
    const bool has = params.value(QString::fromLatin1(hasKey), false).toBool();
    const int index = params.value(QString::fromLatin1(indexKey), -1).toInt();
    if (!has || index < 0 || index >= static_cast<int>(inputs.size()))
        return TopoDS_Shape();
    return ShapeLabelMgr::GetInstance()->GetShapeByLabel(inputs[static_cast<std::size_t>(index)]);
}

// A blend of a reopened project, or of a redone command, rebuilds through the same function.
[[maybe_unused]] const bool kBlendRestoredRebuild = [] {
    // The lambda runs during static initialization of this file; the bool exists only to hold the
    // side effect of that call.
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc("BlendSurface", &BlendSurfaceCommand::RebuildFromParams);
    return true;
}();

} // namespace

// Explorer order decides which edge is first, so for a face or a solid the edge depends on the
// shape's internal ordering, not on any geometric choice.
TopoDS_Edge GetFirstEdge(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return TopoDS_Edge();
    if (shape.ShapeType() == TopAbs_EDGE)
        return TopoDS::Edge(shape);
    TopExp_Explorer it(shape, TopAbs_EDGE);
    return it.More() ? TopoDS::Edge(it.Current()) : TopoDS_Edge();
}

TopoDS_Face GetFirstFace(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return TopoDS_Face();
    if (shape.ShapeType() == TopAbs_FACE)
        return TopoDS::Face(shape);
    TopExp_Explorer it(shape, TopAbs_FACE);
    return it.More() ? TopoDS::Face(it.Current()) : TopoDS_Face();
}

BlendSurfaceCommand::BlendSurfaceCommand() = default;
BlendSurfaceCommand::~BlendSurfaceCommand() = default;

void BlendSurfaceCommand::SetContinuity(std::int32_t continuity)
{
    m_continuity = ClampContinuity(continuity);
}

void BlendSurfaceCommand::SetInfluence(double influence)
{
    m_influence = SanitizeInfluence(influence);
}

// The checks run from cheapest to costliest and stop at the first failure, giving exactly one
// warning. The validator runs only after the local edge checks pass, and any result other than the
// four handled codes is accepted.
bool BlendSurfaceCommand::CanExecute()
{
    const TopoDS_Edge edge1 = GetFirstEdge(m_edge1Source);
    const TopoDS_Edge edge2 = GetFirstEdge(m_edge2Source);
    if (edge1.IsNull()) {
        Warn(kNoEdge1);
        return false;
    }
    if (edge2.IsNull()) {
        Warn(kNoEdge2);
        return false;
    }
    // IsSame compares the underlying TShape and location and ignores orientation, so the same edge
    // picked with opposite orientations is still refused.
    if (edge1.IsSame(edge2)) {
        Warn(kSameEdges);
        return false;
    }
    if (IsDegenerate(edge1) || IsDegenerate(edge2)) {
        Warn(kDegenerate);
        return false;
    }
    const BlendSurfaceBuildOptions options =
        MakeBlendSurfaceBuildOptions(edge1, edge2, m_continuity, m_influence, m_face1Source, m_face2Source);
    switch (AdvancedSurfaceOp::ValidateBlendSurfaceInput(options)) {
    case BlendInputMissingSupportFace1:
        Warn(kNeedsFace1);
        return false;
    case BlendInputMissingSupportFace2:
        Warn(kNeedsFace2);
        return false;
    case BlendInputEdge1NotOnSupportFace1:
        Warn(kNotOnFace1);
        return false;
    case BlendInputEdge2NotOnSupportFace2:
        Warn(kNotOnFace2);
        return false;
    default:
        return true;
    }
}

void BlendSurfaceCommand::Execute()
{
    // The status stays 1 on every early return and becomes 0 only at the end. Clearing the result
    // and the records first means a failed run never exposes a result left over from an earlier
    // run.
    m_nStatus = 1;
    m_resultShape.Nullify();
    m_resultLabel.Nullify();
    m_records.Clear();
    if (!CanExecute())
        return;
    // This is checked after CanExecute, so edge and face warnings are reported before the document
    // warning.
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull()) {
        Warn(kBlendNoDocument);
        return;
    }
    const bool made = RunInTransaction(
        [&](const Handle(TDocStd_Document)&) {
            // The options CanExecute built were local to it, so they are built again here from the
            // same members.
            const BlendSurfaceBuildOptions options =
                MakeBlendSurfaceBuildOptions(GetFirstEdge(m_edge1Source), GetFirstEdge(m_edge2Source), m_continuity,
                                             m_influence, m_face1Source, m_face2Source);
            const TopoDS_Face face = AdvancedSurfaceOp::BuildBlendSurface(options);
            if (face.IsNull()) {
                Warn(kBlendFailed);
                return false;
            }
            // The inputs are looked up before the face joins the document.
            std::vector<TDF_Label> inputs;
            AppendLabel(m_edge1Source, inputs);
            AppendLabel(m_edge2Source, inputs);
            // The indices record where each support face's label sits in inputs. With both edges
            // labelled, face1 sits at 2 and face2 at 3. If face1 has no label, face2 lands at 2
            // and face1Index is -1. SupportFaceSource reads these positions back.
            const std::size_t beforeFaces = inputs.size();
            AppendLabel(m_face1Source, inputs);
            const bool hasFace1 = inputs.size() > beforeFaces;
            const int face1Index = hasFace1 ? static_cast<int>(inputs.size()) - 1 : -1;
            const std::size_t beforeFace2 = inputs.size();
            AppendLabel(m_face2Source, inputs);
            const bool hasFace2 = inputs.size() > beforeFace2;
            const int face2Index = hasFace2 ? static_cast<int>(inputs.size()) - 1 : -1;

            // The face is stored before it is added, so if registration fails the cleanup after
            // the transaction still knows which shape to take off the display.
            m_resultShape = face;
            SarnTopGUIManager::GetInstance()->AddShapeToDoc(face);
            m_resultLabel = ShapeLabelMgr::GetInstance()->GetShapeLabel(face);
            if (m_resultLabel.IsNull()) {
                Warn(kNotRegistered);
                return false;
            }
            ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
            labels->SetShapeName(&face, DefaultName("BlendSurface_"));
            labels->SetShapeDisplayMode(face, "surface");

            FeatureParams params;
            // The values are stored already sanitized, so a rebuild reads exactly what this build
            // used.
            params.insert(QStringLiteral("continuity"), ClampContinuity(m_continuity));
            params.insert(QStringLiteral("influence"), SanitizeInfluence(m_influence));
            params.insert(QStringLiteral("hasSupportFace1"), hasFace1);
            params.insert(QStringLiteral("hasSupportFace2"), hasFace2);
            params.insert(QStringLiteral("supportFace1InputIndex"), face1Index);
            params.insert(QStringLiteral("supportFace2InputIndex"), face2Index);
            m_records.Add("BlendSurface", "BlendSurface", m_resultLabel, inputs, params,
                          &BlendSurfaceCommand::RebuildFromParams);
            return true;
        },
        kBlendOcc, kBlendUnknown);
    if (!made) {
        // The aborted transaction took the face's label away; its display and records go too.
        DiscardFailedNewShape(m_resultShape, m_resultLabel);
        // Forget is the same call Undo uses to withdraw the records; Clear then empties them, so a
        // later Redo has nothing to record again.
        m_records.Forget();
        m_records.Clear();
        m_resultShape.Nullify();
        m_resultLabel.Nullify();
        return;
    }
    // Selection and refresh happen only after the transaction has succeeded.
    SelectShapes({m_resultShape});
    RefreshWithSelection();
    m_nStatus = 0;
}

bool BlendSurfaceCommand::Undo()
{
    // true steps the document back. The records are withdrawn only when that step succeeds, so a
    // failed undo leaves them in place.
    if (!NewResultDocumentStep(this, m_resultLabel, true, kSteps))
        return false;
    m_records.Forget();
    return true;
}

bool BlendSurfaceCommand::Redo()
{
    // false steps the document forward. Only on success are the records added to the history
    // again.
    if (!NewResultDocumentStep(this, m_resultLabel, false, kSteps))
        return false;
    m_records.RecordAgain();
    return true;
}

// This is static, so the history can call it without a command object; all state comes from the
// label's recorded inputs and the map. The first two inputs are taken as the edges, in the order
// Execute appended them. The edge checks repeat CanExecute's but give no warnings. The defaults, 0
// for continuity and 1.0 for influence, match the member defaults.
bool BlendSurfaceCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        const std::vector<TDF_Label> inputs = RebuildInputLabels(label);
        if (inputs.size() < 2)
            return false;
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        const TopoDS_Edge edge1 = GetFirstEdge(labels->GetShapeByLabel(inputs[0]));
        const TopoDS_Edge edge2 = GetFirstEdge(labels->GetShapeByLabel(inputs[1]));
        if (edge1.IsNull() || edge2.IsNull() || edge1.IsSame(edge2) || IsDegenerate(edge1) || IsDegenerate(edge2))
            return false;
        const std::int32_t continuity = ClampContinuity(params.value(QStringLiteral("continuity"), 0).toInt());
        const double influence = SanitizeInfluence(ParamDouble(params, "influence", 1.0));
        const TopoDS_Shape face1 = SupportFaceSource(params, "hasSupportFace1", "supportFace1InputIndex", inputs);
        const TopoDS_Shape face2 = SupportFaceSource(params, "hasSupportFace2", "supportFace2InputIndex", inputs);
        const TopoDS_Face face = AdvancedSurfaceOp::BuildBlendSurface(
            MakeBlendSurfaceBuildOptions(edge1, edge2, continuity, influence, face1, face2));
        if (face.IsNull())
            return false;
        return StoreRebuiltShape(label, face);
    });
}
