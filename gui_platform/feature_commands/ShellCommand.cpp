/*
 * Hollows each input into a thick-walled solid, open at the chosen faces, and stores the result on
 * the input's own label. Execute runs MakeShellOf on every input through the frame of its base
 * class. With each kept result it records the thickness, the input as BREP text and the opened
 * faces, so the feature can be run again. At static initialization the same RebuildFromParams is
 * registered for shells of reopened projects; it rebuilds from the recorded source rather than
 * from the shape now on the label.
 */
#include "ShellCommand.h"

#include "FeatureCommandSupport.h"
#include "FeatureFaceLists.h"
#include "FeatureHistoryManager.h"
#include "ShapeLabelMgr.h"
#include "SourceShapeText.h"

#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

#include <cmath>
#include <limits>

using namespace feature_commands;

namespace {

const char* const kShellNoShape = QT_TRANSLATE_NOOP("FeatureCommand", "No shape selected for shell.");
const char* const kShellBadThickness = QT_TRANSLATE_NOOP("FeatureCommand", "Invalid shell thickness.");
const char* const kShellOcc = QT_TRANSLATE_NOOP("FeatureCommand", "Shell OCC exception for a shape.");
const char* const kShellUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Shell unknown OCC exception for a shape.");
const char* const kShellFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Shell failed for a shape.");
const char* const kShellEmpty = QT_TRANSLATE_NOOP("FeatureCommand", "Shell produced empty shape.");
const char* const kShellNoLabel = QT_TRANSLATE_NOOP("FeatureCommand", "Shell cannot find shape label.");
const char* const kShellUpdateOcc =
    QT_TRANSLATE_NOOP("FeatureCommand", "Shell update-to-doc OCC exception for a shape.");
const char* const kShellUpdateUnknown =
    QT_TRANSLATE_NOOP("FeatureCommand", "Shell update-to-doc unknown exception for a shape.");

const DressingCommand::Texts kShellTexts{
    kShellOcc,
    kShellUnknown,
    {
        QT_TRANSLATE_NOOP("FeatureCommand", "Shell undo OCC exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Shell undo unknown exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Shell redo OCC exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Shell redo unknown exception."),
    },
};

// A shell of a reopened project rebuilds through the same function as a new one.
[[maybe_unused]] const bool kShellRestoredRebuild = [] {
    // Runs once while this file's statics are initialized, before any command exists.
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc("Shell", &ShellCommand::RebuildFromParams);
    return true;
}();

} // namespace

bool MakeShellOf(const TopoDS_Shape& shape, double thickness, const std::set<int>& openFaces, TopoDS_Shape& result)
{
    // Nullified first so that a false answer leaves no stale result.
    result.Nullify();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopTools_ListOfShape closing;
    for (int member : openFaces) {
        // Set members are 0-based and the face map is 1-based, hence the +1. With six faces, {0,
        // 5} opens faces(1) and faces(6), while 6 or -1 opens nothing.
        if (member >= 0 && member < faces.Extent())
            closing.Append(faces(member + 1));
    }
    BRepOffsetAPI_MakeThickSolid maker;
    // Uses skin mode with tolerance 0.001 and arc joins between the offset faces; intersection,
    // self-intersection and removal of internal edges are off.
    maker.MakeThickSolidByJoin(shape, closing, thickness, 0.001, BRepOffset_Skin, Standard_False, Standard_False,
                               GeomAbs_Arc, Standard_False);
    if (!maker.IsDone())
        return false;
    result = maker.Shape();
    return true;
}

ShellCommand::ShellCommand()
    : DressingCommand(kShellTexts)
{
}
ShellCommand::~ShellCommand() = default;

void ShellCommand::SetThickness(double thickness)
{
    m_thickness = thickness;
}

void ShellCommand::SetFaceIndices(const std::vector<std::int32_t>& indices)
{
    m_faceIndices = indices;
}

bool ShellCommand::CanExecute()
{
    if (!TakeInputs()) {
        Warn(kShellNoShape);
        return false;
    }
    // Only the size is checked, so either sign passes: -2.0 is accepted, while 0.0, subnormal
    // values and NaN are refused.
    if (!(std::fabs(m_thickness) >= std::numeric_limits<double>::min())) {
        Warn(kShellBadThickness);
        return false;
    }
    return true;
}

void ShellCommand::Execute()
{
    SetStatusCode(1);
    if (!CanExecute())
        return;
    // The set drops repeated indices, and the same set serves every input.
    const std::set<int> faces(m_faceIndices.begin(), m_faceIndices.end());
    // A kernel failure of the thick-solid operation reaches the frame's own report.
    RunOnInputs([&](const TopoDS_Shape& input) {
        TopoDS_Shape result;
        // A failure warns and skips this input only; the remaining inputs still run.
        if (!MakeShellOf(input, m_thickness, faces, result)) {
            Warn(kShellFailed);
            return;
        }
        if (result.IsNull()) {
            Warn(kShellEmpty);
            return;
        }
        const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(input);
        if (label.IsNull()) {
            Warn(kShellNoLabel);
            return;
        }
        // Recording has its own catch, so a failure there is reported with the update-to-doc texts
        // rather than the frame's.
        try {
            QMap<QString, QVariant> params;
            params.insert(QStringLiteral("thickness"), m_thickness);
            // The untouched input is stored so that a rebuild starts from the shape as it was
            // before hollowing.
            params.insert(QStringLiteral("sourceBrep"), ShapeToBrepText(input));
            RecordFaceLists(input, faces, params);
            Keep(input, label, result, "Shell", params, &ShellCommand::RebuildFromParams);
        } catch (const Standard_Failure& failure) {
            WarnFailure(failure, kShellUpdateOcc);
        } catch (...) {
            Warn(kShellUpdateUnknown);
        }
    });
}

bool ShellCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        TopoDS_Shape source;
        if (!SourceShapeForRebuild(params, source))
            return false;
        // A record without a thickness rebuilds with 1.0.
        const double thickness = ParamDouble(params, "thickness", 1.0);
        TopoDS_Shape result;
        // The recorded face lists are resolved against the stored source, not against the shape
        // now on the label.
        if (!MakeShellOf(source, thickness, ResolveRecordedFaceIndices(source, params), result) || result.IsNull())
            return false;
        return WriteBackRebuiltShape(label, result);
    });
}
