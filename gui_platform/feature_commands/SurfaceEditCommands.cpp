/*
 * Three surface edits are built here: a curve projected onto a surface, a face extended and a face
 * trimmed. Each Execute packs its settings into FeatureParams and a compute lambda into an Edit.
 * RunEdit then runs that lambda contained, adds the result inside one document transaction and
 * records it as a feature. The record carries the parameters and the class's static
 * RebuildFromParams, which registration at static initialization also ties to the type name. A
 * rebuild reads the shapes now on the input labels through InputShapes, repeats the
 * AdvancedSurfaceOp call under GuardedRebuild and stores the shape with StoreRebuiltShape.
 */
#include "SurfaceEditCommands.h"

#include "AdvancedSurfaceOp.h"
#include "BlendSurfaceCommand.h"
#include "FeatureHistoryManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SweepLoftUtilities.h"

#include <TDocStd_Document.hxx>
#include <TopoDS_Face.hxx>


using namespace feature_commands;

namespace {

const char* const kProjectNoCurve = QT_TRANSLATE_NOOP("FeatureCommand", "ProjectCurveToSurface: curve is null.");
const char* const kProjectNoSurface = QT_TRANSLATE_NOOP("FeatureCommand", "ProjectCurveToSurface: surface is null.");
const char* const kProjectFailed = QT_TRANSLATE_NOOP("FeatureCommand", "ProjectCurveToSurface: projection failed.");
const char* const kExtendNoFace = QT_TRANSLATE_NOOP("FeatureCommand", "ExtendSurface: face is null.");
const char* const kExtendDistance = QT_TRANSLATE_NOOP("FeatureCommand", "ExtendSurface: distance must be positive.");
const char* const kExtendNoFaceFound = QT_TRANSLATE_NOOP("FeatureCommand", "ExtendSurface: no face found.");
const char* const kExtendFailed = QT_TRANSLATE_NOOP("FeatureCommand", "ExtendSurface: extension failed.");
const char* const kTrimNoFace = QT_TRANSLATE_NOOP("FeatureCommand", "TrimSurface: face is null.");
const char* const kTrimNoCurve = QT_TRANSLATE_NOOP("FeatureCommand", "TrimSurface: trimming curve is null.");
const char* const kTrimNoFaceFound = QT_TRANSLATE_NOOP("FeatureCommand", "TrimSurface: no face found.");
const char* const kTrimFailed = QT_TRANSLATE_NOOP("FeatureCommand", "TrimSurface: trim failed.");

std::int32_t KnownEdgeIndex(std::int32_t edgeIndex)
{
    // Any index outside 1..4 becomes 2, so 0 or 7 both give 2.
    return edgeIndex >= 1 && edgeIndex <= 4 ? edgeIndex : 2;
}

// The shapes now on the feature's first input labels; false when there are fewer labels than
// asked.
bool InputShapes(const TDF_Label& label, std::size_t count, std::vector<TopoDS_Shape>& shapes)
{
    const std::vector<TDF_Label> inputs = RebuildInputLabels(label);
    // Only the first count labels are used, so labels beyond that are ignored.
    if (inputs.size() < count)
        return false;
    // The count is cast so it can offset the iterator; the result keeps label order, so shapes[0]
    // is the first input.
    shapes = ShapesOf(std::vector<TDF_Label>(inputs.begin(), inputs.begin() + static_cast<long>(count)));
    return true;
}

// Edits of a reopened project, and of a redone command, rebuild through the same functions.
[[maybe_unused]] const bool kSurfaceEditRestoredRebuild = [] {
    // The lambda runs once while this unit's statics are initialized; the bool only gives it a
    // place to run.
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    history.SetRestoredRebuildFunc("ProjectCurveToSurface", &ProjectCurveToSurfaceCommand::RebuildFromParams);
    history.SetRestoredRebuildFunc("ExtendSurface", &ExtendSurfaceCommand::RebuildFromParams);
    history.SetRestoredRebuildFunc("TrimSurface", &TrimSurfaceCommand::RebuildFromParams);
    return true;
}();

} // namespace

// ---- the shared frame -------------------------------------------------------------------------

SurfaceEditCommand::SurfaceEditCommand() = default;
SurfaceEditCommand::~SurfaceEditCommand() = default;

void SurfaceEditCommand::RunEdit(const Edit& edit)
{
    // Reset first, so a run that stops early leaves a null result, a null label and status 1.
    m_resultShape.Nullify();
    m_resultLabel.Nullify();
    m_nStatus = 1;
    const bool ran = RunContained(
        [&] {
            TopoDS_Shape result;
            // A false return means compute already warned; nothing has been added and no
            // transaction is open.
            if (!edit.compute(result))
                return;
            if (result.IsNull()) {
                // A compute that succeeds with a null shape gets the edit's own failure text.
                Warn(edit.failed);
                return;
            }
            // Looked up before the result joins the document.
            std::vector<TDF_Label> inputs;
            for (const TDF_Label& label : LabelsOf(edit.inputs)) {
                // Inputs without a label are dropped, which shifts later ones forward. If a curve
                // had no label, the surface becomes input 0 and a rebuild asking for two inputs
                // returns false.
                if (!label.IsNull())
                    inputs.push_back(label);
            }
            const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
            // Without a document there is no transaction, but the shape is still added and
            // recorded.
            if (!doc.IsNull())
                doc->NewCommand();
            m_resultShape = result;
            SarnTopGUIManager::GetInstance()->AddShapeToDoc(result);
            // The label can only be found once AddShapeToDoc has placed the shape in the document.
            m_resultLabel = ShapeLabelMgr::GetInstance()->GetShapeLabel(result);
            // Recorded inside the transaction, so that the undo takes the record away with the
            // shape.
            if (!m_resultLabel.IsNull()) {
                FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
                history.UpsertFeature(edit.type, edit.type, m_resultLabel, inputs);
                history.SetFeatureParameters(m_resultLabel, edit.params);
                history.SetFeatureRebuildFunc(m_resultLabel, edit.rebuild);
            }
            if (!doc.IsNull())
                doc->CommitCommand();
            // The refresh and the selection come after the commit, so they are outside the
            // transaction.
            SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
            SelectShapes({result});
            SarnTopGUIManager::GetInstance()->m_Slot_SelectionChanged();
            // Status 0 is reached only at the end of a full run.
            m_nStatus = 0;
        },
        {edit.failed, edit.failed, edit.failed});
    // When RunContained reports that the run did not complete, partial work is undone and the
    // command ends as failed.
    if (!ran) {
        // The aborted transaction took the result's label away; its display and record go too.
        DiscardFailedNewShape(m_resultShape, m_resultLabel);
        m_resultShape.Nullify();
        m_resultLabel.Nullify();
        m_nStatus = 1;
    }
}

bool SurfaceEditCommand::Undo()
{
    // Undo and Redo differ only in the flag passed to PlainDocumentStep: true for undo, false for
    // redo.
    return PlainDocumentStep(this, true);
}

bool SurfaceEditCommand::Redo()
{
    return PlainDocumentStep(this, false);
}

// ---- project ----------------------------------------------------------------------------------

ProjectCurveToSurfaceCommand::ProjectCurveToSurfaceCommand() = default;
ProjectCurveToSurfaceCommand::~ProjectCurveToSurfaceCommand() = default;

void ProjectCurveToSurfaceCommand::SetDirection(const gp_Dir* direction)
{
    // A squared length at or below 1e-24 (length up to 1e-12) only clears the flag. The stored
    // components stay, so GetDirection still returns the last direction or the default (1,0,0).
    if (!direction || direction->XYZ().SquareModulus() <= 1e-24) {
        m_hasDirection = false;
        return;
    }
    m_dirX = direction->X();
    m_dirY = direction->Y();
    m_dirZ = direction->Z();
    m_hasDirection = true;
}

gp_Dir ProjectCurveToSurfaceCommand::GetDirection() const
{
    return gp_Dir(m_dirX, m_dirY, m_dirZ);
}

bool ProjectCurveToSurfaceCommand::CanExecute()
{
    if (m_curve.IsNull()) {
        Warn(kProjectNoCurve);
        return false;
    }
    if (m_surface.IsNull()) {
        Warn(kProjectNoSurface);
        return false;
    }
    return true;
}

void ProjectCurveToSurfaceCommand::Execute()
{
    FeatureParams params;
    // The flag is always stored, but the components only when it is set, so the record never holds
    // a direction that is not in use.
    params.insert(QStringLiteral("hasDirection"), m_hasDirection);
    if (m_hasDirection) {
        params.insert(QStringLiteral("dirX"), m_dirX);
        params.insert(QStringLiteral("dirY"), m_dirY);
        params.insert(QStringLiteral("dirZ"), m_dirZ);
    }
    RunEdit({"ProjectCurveToSurface", kProjectFailed,
             [&](TopoDS_Shape& result) {
                 const gp_Dir direction = GetDirection();
                 result = AdvancedSurfaceOp::ProjectCurveToSurface(m_curve, m_surface,
                                                                   m_hasDirection ? &direction : nullptr);
                 // Returns true even for a null shape, so RunEdit gives the failure warning.
                 return true;
             },
             {m_curve, m_surface}, params, &ProjectCurveToSurfaceCommand::RebuildFromParams});
}

bool ProjectCurveToSurfaceCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        std::vector<TopoDS_Shape> shapes;
        // Both the curve and the surface input must still hold shapes.
        if (!InputShapes(label, 2, shapes) || shapes[0].IsNull() || shapes[1].IsNull())
            return false;
        gp_Dir direction;
        const bool hasDirection = params.value(QStringLiteral("hasDirection"), false).toBool();
        if (hasDirection) {
            // Missing components read as (0,0,1).
            const gp_XYZ vector(ParamDouble(params, "dirX", 0.0), ParamDouble(params, "dirY", 0.0),
                                ParamDouble(params, "dirZ", 1.0));
            // Written as a negated comparison, so a NaN length refuses as well as a zero one.
            if (!(vector.SquareModulus() > 1e-24))
                return false;
            direction = gp_Dir(vector);
        }
        const TopoDS_Shape result =
            AdvancedSurfaceOp::ProjectCurveToSurface(shapes[0], shapes[1], hasDirection ? &direction : nullptr);
        if (result.IsNull())
            return false;
        return StoreRebuiltShape(label, result);
    });
}

// ---- extend -----------------------------------------------------------------------------------

ExtendSurfaceCommand::ExtendSurfaceCommand() = default;
ExtendSurfaceCommand::~ExtendSurfaceCommand() = default;

void ExtendSurfaceCommand::SetEdgeIndex(std::int32_t edgeIndex)
{
    m_edgeIndex = KnownEdgeIndex(edgeIndex);
}

void ExtendSurfaceCommand::SetContinuity(std::int32_t continuity)
{
    m_continuity = ClampContinuity(continuity);
}

bool ExtendSurfaceCommand::CanExecute()
{
    if (m_face.IsNull()) {
        Warn(kExtendNoFace);
        return false;
    }
    // Rejects zero, negative and NaN distances.
    if (!(m_distance > 0.0)) {
        Warn(kExtendDistance);
        return false;
    }
    return true;
}

void ExtendSurfaceCommand::Execute()
{
    FeatureParams params;
    params.insert(QStringLiteral("distance"), m_distance);
    // The stored index and continuity are the normalized ones, the same ranges the rebuild applies
    // again when it reads them.
    params.insert(QStringLiteral("edgeIndex"), KnownEdgeIndex(m_edgeIndex));
    params.insert(QStringLiteral("continuity"), ClampContinuity(m_continuity));
    RunEdit({"ExtendSurface", kExtendFailed,
             [&](TopoDS_Shape& result) {
                 // A shape that is not itself a face gives its first face.
                 const TopoDS_Face face = GetFirstFace(m_face);
                 if (face.IsNull()) {
                     Warn(kExtendNoFaceFound);
                     // Returning false after its own warning stops RunEdit from warning a second
                     // time.
                     return false;
                 }
                 result = AdvancedSurfaceOp::ExtendSurface(face, m_distance, m_edgeIndex, m_continuity);
                 return true;
             },
             {m_face}, params, &ExtendSurfaceCommand::RebuildFromParams});
}

bool ExtendSurfaceCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        std::vector<TopoDS_Shape> shapes;
        if (!InputShapes(label, 1, shapes))
            return false;
        const TopoDS_Face face = GetFirstFace(shapes[0]);
        if (face.IsNull())
            return false;
        // A missing distance rebuilds with 1.0, a missing edge index with 2 and a missing
        // continuity with 1.
        const double distance = ParamDouble(params, "distance", 1.0);
        const std::int32_t edgeIndex = KnownEdgeIndex(params.value(QStringLiteral("edgeIndex"), 2).toInt());
        const std::int32_t continuity = ClampContinuity(params.value(QStringLiteral("continuity"), 1).toInt());
        const TopoDS_Shape result = AdvancedSurfaceOp::ExtendSurface(face, distance, edgeIndex, continuity);
        if (result.IsNull())
            return false;
        return StoreRebuiltShape(label, result);
    });
}

// ---- trim -------------------------------------------------------------------------------------

TrimSurfaceCommand::TrimSurfaceCommand() = default;
TrimSurfaceCommand::~TrimSurfaceCommand() = default;

bool TrimSurfaceCommand::CanExecute()
{
    if (m_face.IsNull()) {
        Warn(kTrimNoFace);
        return false;
    }
    if (m_curve.IsNull()) {
        Warn(kTrimNoCurve);
        return false;
    }
    return true;
}

void TrimSurfaceCommand::Execute()
{
    FeatureParams params;
    // The only parameter is the projection flag; the face and the curve come back from the input
    // labels.
    params.insert(QStringLiteral("projectCurve"), m_projectCurve);
    RunEdit({"TrimSurface", kTrimFailed,
             [&](TopoDS_Shape& result) {
                 const TopoDS_Face face = GetFirstFace(m_face);
                 if (face.IsNull()) {
                     Warn(kTrimNoFaceFound);
                     return false;
                 }
                 result = AdvancedSurfaceOp::TrimSurface(face, m_curve, m_projectCurve);
                 return true;
             },
             {m_face, m_curve}, params, &TrimSurfaceCommand::RebuildFromParams});
}

bool TrimSurfaceCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        std::vector<TopoDS_Shape> shapes;
        if (!InputShapes(label, 2, shapes))
            return false;
        const TopoDS_Face face = GetFirstFace(shapes[0]);
        // The face comes from input 0 and the curve from input 1; either being null refuses.
        if (face.IsNull() || shapes[1].IsNull())
            return false;
        // A missing flag rebuilds without projecting the curve.
        const bool project = params.value(QStringLiteral("projectCurve"), false).toBool();
        const TopoDS_Shape result = AdvancedSurfaceOp::TrimSurface(face, shapes[1], project);
        if (result.IsNull())
            return false;
        return StoreRebuiltShape(label, result);
    });
}
