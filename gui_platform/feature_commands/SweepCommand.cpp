/*
 * Sweeps one section along one path, optionally scaling it linearly along the path and twisting
 * the result, and records a rebuildable "Sweep" feature. BuildSweepShape uses a pipe shell with a
 * scale law or a plain pipe, then turns the result for a twist. Both Execute and RebuildFromParams
 * go through it, so a rebuild makes the same kind of shape from the inputs' current geometry.
 * Execute builds inside one document transaction and keeps the recorded feature in m_records.
 * After each successful document step, Undo forgets that feature and Redo records it again.
 */
#include "SweepCommand.h"

#include "FeatureHistoryManager.h"
#include "NewShapeResult.h"
#include "RestoredFeatureRebuild.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SweepLoftUtilities.h"

#include "OvraSelectionMgr.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <Law_Linear.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <BRep_Tool.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <cmath>

using namespace feature_commands;

namespace {

const char* const kPathNoWire = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep path must be an edge or wire.");
const char* const kSweepSectionSolid = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep section cannot be solid/shell.");
const char* const kSectionNoProfile = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep section must be a wire or face.");
const char* const kNeedsTwo =
    QT_TRANSLATE_NOOP("FeatureCommand", "Sweep needs a section and a path (select at least two shapes).");
const char* const kSweepNoDocument = QT_TRANSLATE_NOOP("FeatureCommand", "No active document for sweep.");
const char* const kSweepBuildFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep failed to build.");
const char* const kSweepRegisterFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Failed to register sweep shape.");
const char* const kSweepOcc = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep OCC exception.");
const char* const kSweepUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep unknown exception.");

const StepFailureTexts kSweepStepTexts = {
    QT_TRANSLATE_NOOP("FeatureCommand", "Sweep undo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Sweep undo unknown exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Sweep redo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Sweep redo unknown exception."),
};

// Radians per degree (π/180), so a 90° twist becomes about 1.5708 radians.
const double kDegree = 0.017453292519943295;

// The linear scale law along the path: the pipe shell scales the section's wire, so a face
// gives its outer wire and the swept tube is closed into a solid.
TopoDS_Shape ScaledSweep(const TopoDS_Wire& path, const TopoDS_Shape& profile, double start, double end)
{
    BRepOffsetAPI_MakePipeShell shell(path);
    TopoDS_Shape used = profile;
    if (used.ShapeType() == TopAbs_FACE)
        used = ExtractSectionWire(used);
    if (used.IsNull())
        return TopoDS_Shape();
    Handle(Law_Linear) law = new Law_Linear();
    // The factor runs linearly over the law's parameter from 0 to 1. With start 1 and end 2, the
    // section halfway along is scaled by 1.5.
    law->Set(0.0, start, 1.0, end);
    shell.SetLaw(used, law, false, true);
    shell.Build();
    if (!shell.IsDone())
        return TopoDS_Shape();
    if (used.ShapeType() == TopAbs_WIRE)
        shell.MakeSolid();
    return shell.Shape();
}

TopoDS_Shape PlainSweep(const TopoDS_Wire& path, const TopoDS_Shape& profile)
{
    BRepOffsetAPI_MakePipe pipe(path, profile);
    pipe.Build();
    return pipe.IsDone() ? pipe.Shape() : TopoDS_Shape();
}

// The result turned by the angle about the chord of the path; unchanged for a closed path or
// when the kernel does not finish.
TopoDS_Shape Twisted(const TopoDS_Shape& result, const TopoDS_Wire& path, double degrees)
{
    TopoDS_Vertex first;
    TopoDS_Vertex last;
    TopExp::Vertices(path, first, last);
    if (first.IsNull() || last.IsNull())
        return result;
    const gp_Pnt p1 = BRep_Tool::Pnt(first);
    const gp_Pnt p2 = BRep_Tool::Pnt(last);
    const gp_Vec chord(p1, p2);
    // Coinciding ends, as on a closed path, give a chord shorter than 1e-7; comparing squared
    // lengths avoids a square root. Such a result is returned unturned, since no axis direction
    // can be taken from a zero-length chord.
    if (chord.SquareMagnitude() <= 1e-7 * 1e-7)
        return result;
    gp_Trsf rotation;
    rotation.SetRotation(gp_Ax1(p1, gp_Dir(chord)), degrees * kDegree);
    // The copy flag gives the turned shape its own geometry rather than only a new location. If
    // the transform does not finish, the untwisted sweep is returned, so a non-null sweep stays
    // non-null.
    BRepBuilderAPI_Transform turn(result, rotation, true);
    return turn.IsDone() ? turn.Shape() : result;
}

// A sweep of a reopened project rebuilds from its section and path labels.
[[maybe_unused]] const bool kSweepRestoredRebuild = [] {
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc("Sweep",
                                                                RestoredInputRebuild(2, &SweepCommand::RebuildFromParams));
    return true;
}();

} // namespace

TopoDS_Shape BuildSweepShape(const TopoDS_Shape& pathWire, const TopoDS_Shape& profile, double twistAngleDeg,
                             bool scaleLawEnabled, double scaleStart, double scaleEnd)
{
    // The path must already be a wire: callers turn edges and faces into one with
    // ExtractSectionWire first. An edge passed here gives null.
    if (pathWire.IsNull() || pathWire.ShapeType() != TopAbs_WIRE || profile.IsNull())
        return TopoDS_Shape();
    const TopoDS_Wire path = TopoDS::Wire(pathWire);
    TopoDS_Shape result =
        scaleLawEnabled ? ScaledSweep(path, profile, scaleStart, scaleEnd) : PlainSweep(path, profile);
    if (!result.IsNull() && std::fabs(twistAngleDeg) > 1e-10)
        result = Twisted(result, path, twistAngleDeg);
    return result;
}

SweepCommand::SweepCommand() = default;
SweepCommand::~SweepCommand() = default;

// The factors are stored as given, with no range check; the sweep uses them only when enabled is
// true.
void SweepCommand::SetScaleLaw(double start, double end, bool enabled)
{
    m_scaleStart = start;
    m_scaleEnd = end;
    m_scaleLawEnabled = enabled;
}

bool SweepCommand::CanExecute()
{
    // When either shape is missing, both are replaced by the first two selected shapes, the first
    // as section and the second as path. This happens only when at least two shapes are selected;
    // a single selected shape changes nothing, and the warning below follows.
    if (m_section.IsNull() || m_path.IsNull()) {
        const std::vector<TopoDS_Shape> selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
        if (selected.size() >= 2) {
            m_section = selected[0];
            m_path = selected[1];
        }
    }
    if (m_section.IsNull() || m_path.IsNull()) {
        Warn(kNeedsTwo);
        return false;
    }
    // Any shape that yields a wire is accepted as a path. A face sweeps along its outer wire, and
    // a chain of edges along the wire they form.
    if (ExtractSectionWire(m_path).IsNull()) {
        Warn(kPathNoWire);
        return false;
    }
    // This check must come before the profile check: MakeSweepProfile would find one of a solid's
    // wires and so accept the solid as a profile.
    if (HasSolidOrShell(m_section)) {
        Warn(kSweepSectionSolid);
        return false;
    }
    if (MakeSweepProfile(m_section).IsNull()) {
        Warn(kSectionNoProfile);
        return false;
    }
    return true;
}

void SweepCommand::Execute()
{
    m_resultLabel = TDF_Label();
    m_records.Clear();
    m_nStatus = 1;
    if (!CanExecute())
        return;
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull()) {
        Warn(kSweepNoDocument);
        return;
    }
    TopoDS_Shape result;
    const bool made = RunInTransaction(
        [&](const Handle(TDocStd_Document)&) {
            const TopoDS_Shape path = ExtractSectionWire(m_path);
            const TopoDS_Shape profile = MakeSweepProfile(m_section);
            result = BuildSweepShape(path, profile, m_twistAngleDeg, m_scaleLawEnabled, m_scaleStart, m_scaleEnd);
            if (result.IsNull()) {
                Warn(kSweepBuildFailed);
                return false;
            }
            m_resultLabel = AddNamedSurfaceResult(result, "Sweep");
            if (m_resultLabel.IsNull()) {
                Warn(kSweepRegisterFailed);
                return false;
            }
            // Section first, then path, because the rebuild reads input 0 as the section and input
            // 1 as the path. An input not in the document gets no label, and the rebuild answers
            // false with fewer than two.
            const std::vector<TDF_Label> inputs = PresentLabels({m_section, m_path});
            FeatureParams params;
            params.insert(QStringLiteral("twistAngleDeg"), m_twistAngleDeg);
            params.insert(QStringLiteral("scaleLawEnabled"), m_scaleLawEnabled);
            params.insert(QStringLiteral("scaleStart"), m_scaleStart);
            params.insert(QStringLiteral("scaleEnd"), m_scaleEnd);
            m_records.Add("Sweep", "Sweep", m_resultLabel, inputs, params, &SweepCommand::RebuildFromParams);
            return true;
        },
        kSweepOcc, kSweepUnknown);
    if (!made) {
        if (!m_resultLabel.IsNull())
            DiscardFailedNewShape(result, m_resultLabel);
        // The records made inside the failed transaction are forgotten, as Undo does, and then
        // cleared, as at the start of Execute.
        m_records.Forget();
        m_records.Clear();
        m_resultLabel = TDF_Label();
        return;
    }
    PresentNewResult(result);
    m_nStatus = 0;
}

bool SweepCommand::Undo()
{
    if (!NewResultDocumentStep(this, m_resultLabel, true, kSweepStepTexts))
        return false;
    // The feature is forgotten only after the document step succeeded. A failed step returns false
    // with m_records left alone.
    m_records.Forget();
    return true;
}

bool SweepCommand::Redo()
{
    if (!NewResultDocumentStep(this, m_resultLabel, false, kSweepStepTexts))
        return false;
    m_records.RecordAgain();
    return true;
}

bool SweepCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        const std::vector<TDF_Label> inputs = RebuildInputLabels(label);
        if (inputs.size() < 2)
            return false;
        const std::vector<TopoDS_Shape> shapes = ShapesOf({inputs[0], inputs[1]});
        const TopoDS_Shape& section = shapes[0];
        const TopoDS_Shape& path = shapes[1];
        // The section's current shape is checked again, and a solid or shell ends the rebuild with
        // false.
        if (section.IsNull() || path.IsNull() || HasSolidOrShell(section))
            return false;
        // Missing parameters fall back to no twist and a disabled law with factors 1.0. A feature
        // saved without them therefore rebuilds as a plain, unturned pipe.
        const double twist = ParamDouble(params, "twistAngleDeg", 0.0);
        const bool scaled = params.value(QStringLiteral("scaleLawEnabled"), false).toBool();
        const double start = ParamDouble(params, "scaleStart", 1.0);
        const double end = ParamDouble(params, "scaleEnd", 1.0);
        const TopoDS_Shape wire = ExtractSectionWire(path);
        const TopoDS_Shape profile = MakeSweepProfile(section);
        if (wire.IsNull() || profile.IsNull())
            return false;
        const TopoDS_Shape shape = BuildSweepShape(wire, profile, twist, scaled, start, end);
        if (shape.IsNull())
            return false;
        return StoreRebuiltShape(label, shape);
    });
}
