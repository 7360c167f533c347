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

const char* const kNoShape = QT_TRANSLATE_NOOP("FeatureCommand", "No shape selected for shell.");
const char* const kBadThickness = QT_TRANSLATE_NOOP("FeatureCommand", "Invalid shell thickness.");
const char* const kOcc = QT_TRANSLATE_NOOP("FeatureCommand", "Shell OCC exception for a shape.");
const char* const kUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Shell unknown OCC exception for a shape.");
const char* const kFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Shell failed for a shape.");
const char* const kEmpty = QT_TRANSLATE_NOOP("FeatureCommand", "Shell produced empty shape.");
const char* const kNoLabel = QT_TRANSLATE_NOOP("FeatureCommand", "Shell cannot find shape label.");
const char* const kUpdateOcc =
    QT_TRANSLATE_NOOP("FeatureCommand", "Shell update-to-doc OCC exception for a shape.");
const char* const kUpdateUnknown =
    QT_TRANSLATE_NOOP("FeatureCommand", "Shell update-to-doc unknown exception for a shape.");

const DressingCommand::Texts kTexts{
    kOcc,
    kUnknown,
    {
        QT_TRANSLATE_NOOP("FeatureCommand", "Shell undo OCC exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Shell undo unknown exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Shell redo OCC exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Shell redo unknown exception."),
    },
};

// A shell of a reopened project rebuilds through the same function as a new one.
[[maybe_unused]] const bool kRestoredRebuild = [] {
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc("Shell", &ShellCommand::RebuildFromParams);
    return true;
}();

} // namespace

bool MakeShellOf(const TopoDS_Shape& shape, double thickness, const std::set<int>& openFaces, TopoDS_Shape& result)
{
    result.Nullify();
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    TopTools_ListOfShape closing;
    for (int member : openFaces) {
        if (member >= 0 && member < faces.Extent())
            closing.Append(faces(member + 1));
    }
    BRepOffsetAPI_MakeThickSolid maker;
    maker.MakeThickSolidByJoin(shape, closing, thickness, 0.001, BRepOffset_Skin, Standard_False, Standard_False,
                               GeomAbs_Arc, Standard_False);
    if (!maker.IsDone())
        return false;
    result = maker.Shape();
    return true;
}

ShellCommand::ShellCommand()
    : DressingCommand(kTexts)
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
        Warn(kNoShape);
        return false;
    }
    if (!(std::fabs(m_thickness) >= std::numeric_limits<double>::min())) {
        Warn(kBadThickness);
        return false;
    }
    return true;
}

void ShellCommand::Execute()
{
    SetStatusCode(1);
    if (!CanExecute())
        return;
    const std::set<int> faces(m_faceIndices.begin(), m_faceIndices.end());
    // A kernel failure of the thick-solid operation reaches the frame's own report.
    RunOnInputs([&](const TopoDS_Shape& input) {
        TopoDS_Shape result;
        if (!MakeShellOf(input, m_thickness, faces, result)) {
            Warn(kFailed);
            return;
        }
        if (result.IsNull()) {
            Warn(kEmpty);
            return;
        }
        const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(input);
        if (label.IsNull()) {
            Warn(kNoLabel);
            return;
        }
        try {
            QMap<QString, QVariant> params;
            params.insert(QStringLiteral("thickness"), m_thickness);
            params.insert(QStringLiteral("sourceBrep"), ShapeToBrepText(input));
            RecordFaceLists(input, faces, params);
            Keep(input, label, result, "Shell", params, &ShellCommand::RebuildFromParams);
        } catch (const Standard_Failure& failure) {
            WarnFailure(failure, kUpdateOcc);
        } catch (...) {
            Warn(kUpdateUnknown);
        }
    });
}

bool ShellCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        TopoDS_Shape source;
        if (!SourceShapeForRebuild(params, source))
            return false;
        const double thickness = ParamDouble(params, "thickness", 1.0);
        TopoDS_Shape result;
        if (!MakeShellOf(source, thickness, ResolveRecordedFaceIndices(source, params), result) || result.IsNull())
            return false;
        return WriteBackRebuiltShape(label, result);
    });
}
