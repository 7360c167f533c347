/*
 * Drafts faces of each input shape with the OCCT draft-angle algorithm and records the result as a
 * rebuildable "Draft" feature. PickDraftFaces and ResolveDraftFaceIndices choose the faces by
 * zero-based index into the shape's face map, and DraftShapeFaces runs the kernel. DraftCommand
 * drives both through DressingCommand's per-input transaction. Execute and RebuildFromParams share
 * DraftShapeFaces; RebuildFromParams reads the angle, neutral point, pull direction, source shape
 * and face lists back from the stored parameters.
 */
#include "DraftCommand.h"

#include "FeatureCommandSupport.h"
#include "FeatureFaceLists.h"
#include "FeatureHistoryManager.h"
#include "ShapeLabelMgr.h"
#include "SourceShapeText.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Dir.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <limits>

using namespace feature_commands;

namespace {

const char* const kDraftNoShape = QT_TRANSLATE_NOOP("FeatureCommand", "No shape selected for draft.");
const char* const kDraftInvalid = QT_TRANSLATE_NOOP("FeatureCommand", "Invalid draft parameters.");
const char* const kDraftFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Draft failed for a shape.");
const char* const kDraftNoLabel = QT_TRANSLATE_NOOP("FeatureCommand", "Draft cannot find shape label.");
const char* const kDraftOcc = QT_TRANSLATE_NOOP("FeatureCommand", "Draft OCC exception for a shape.");
const char* const kDraftUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Draft unknown exception for a shape.");

const DressingCommand::Texts kDraftTexts{
    kDraftOcc,
    kDraftUnknown,
    {
        QT_TRANSLATE_NOOP("FeatureCommand", "Draft undo OCC exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Draft undo unknown exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Draft redo OCC exception."),
        QT_TRANSLATE_NOOP("FeatureCommand", "Draft redo unknown exception."),
    },
};

// This is the smallest positive normal double. With the negated >= tests below, a zero angle, a
// denormal angle and NaN are all refused.
constexpr double kTiny = std::numeric_limits<double>::min();

// A draft of a reopened project rebuilds through the same function as a new one.
[[maybe_unused]] const bool kDraftRestoredRebuild = [] {
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc("Draft", &DraftCommand::RebuildFromParams);
    return true;
}();

} // namespace

std::set<int> PickDraftFaces(const TopoDS_Shape& shape, const gp_Vec& pull)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    std::set<int> picked;
    // Indices are zero-based while the map is one-based, hence faces(i + 1); DraftShapeFaces uses
    // the same convention.
    for (int i = 0; i < faces.Extent(); ++i) {
        BRepAdaptor_Surface surface(TopoDS::Face(faces(i + 1)), Standard_True);
        // A face that is not planar is always picked.
        if (surface.GetType() != GeomAbs_Plane) {
            picked.insert(i);
            continue;
        }
        const gp_Dir normal = surface.Plane().Axis().Direction();
        // For a unit pull, the dot product is the cosine between normal and pull, and fabs makes
        // the face orientation irrelevant. For a box pulled along Z, top and bottom give 1 and are
        // skipped, while the four sides give 0 and are picked.
        if (std::fabs(normal.XYZ().Dot(pull.XYZ())) <= 0.999)
            picked.insert(i);
    }
    return picked;
}

bool DraftShapeFaces(const TopoDS_Shape& shape, double angle, const gp_Pnt& neutral, const gp_Vec& pull,
                     const std::set<int>& faces, TopoDS_Shape& result)
{
    result.Nullify();
    if (shape.IsNull() || !(std::fabs(angle) >= kTiny) || IsZeroVector(pull.X(), pull.Y(), pull.Z()))
        return false;
    // gp_Dir normalises the pull, so the kernel gets a unit direction whatever length was given.
    const gp_Dir direction(pull);
    const gp_Pln neutralPlane(neutral, direction);
    BRepOffsetAPI_DraftAngle maker(shape);
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, TopAbs_FACE, map);
    bool added = false;
    for (int i = 0; i < map.Extent(); ++i) {
        // An empty set drafts every face. An index beyond the face count matches nothing, so a set
        // made only of such indices ends in false.
        if (!faces.empty() && faces.count(i) == 0)
            continue;
        maker.Add(TopoDS::Face(map(i + 1)), direction, angle, neutralPlane, Standard_True);
        added = true;
    }
    if (!added)
        return false;
    maker.Build();
    if (!maker.IsDone())
        return false;
    result = maker.Shape();
    return !result.IsNull();
}

std::set<int> ResolveDraftFaceIndices(const TopoDS_Shape& source, const QMap<QString, QVariant>& params,
                                      const gp_Vec& pull)
{
    // The recorded faces are matched on the source. Only when none resolve is the automatic choice
    // made, using the same pull as the draft.
    std::set<int> faces = ResolveRecordedFaceIndices(source, params);
    if (faces.empty())
        faces = PickDraftFaces(source, pull);
    return faces;
}

DraftCommand::DraftCommand()
    : DressingCommand(kDraftTexts)
{
}
DraftCommand::~DraftCommand() = default;

void DraftCommand::SetDraftParameters(double angleRad, double neutralX, double neutralY, double neutralZ, double pullX,
                                      double pullY, double pullZ)
{
    m_angle = angleRad;
    m_neutral.SetCoord(neutralX, neutralY, neutralZ);
    m_pull.SetCoord(pullX, pullY, pullZ);
}

void DraftCommand::SetFaceIndices(const std::vector<std::int32_t>& indices)
{
    m_faceIndices = indices;
}

bool DraftCommand::CanExecute()
{
    if (!TakeInputs()) {
        Warn(kDraftNoShape);
        return false;
    }
    // These are the same refusal tests as in DraftShapeFaces, checked up front so no input is
    // treated with parameters that would be rejected.
    if (!(std::fabs(m_angle) >= kTiny) || IsZeroVector(m_pull.X(), m_pull.Y(), m_pull.Z())) {
        Warn(kDraftInvalid);
        return false;
    }
    return true;
}

void DraftCommand::Execute()
{
    SetStatusCode(1);
    if (!CanExecute())
        return;
    RunOnInputs([&](const TopoDS_Shape& input) {
        std::set<int> faces;
        // Negative indices are dropped, and the same named indices apply to every input. An input
        // whose set ends up empty gets its own automatic pick.
        for (std::int32_t index : m_faceIndices) {
            if (index >= 0)
                faces.insert(index);
        }
        if (faces.empty())
            faces = PickDraftFaces(input, m_pull);
        TopoDS_Shape result;
        if (!DraftShapeFaces(input, m_angle, m_neutral, m_pull, faces, result)) {
            Warn(kDraftFailed);
            // Returning from the lambda leaves this shape unchanged, and the next input is
            // treated.
            return;
        }
        const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(input);
        if (label.IsNull()) {
            Warn(kDraftNoLabel);
            return;
        }

        QMap<QString, QVariant> params;
        params.insert(QStringLiteral("angleRad"), m_angle);
        params.insert(QStringLiteral("neutralX"), m_neutral.X());
        params.insert(QStringLiteral("neutralY"), m_neutral.Y());
        params.insert(QStringLiteral("neutralZ"), m_neutral.Z());
        params.insert(QStringLiteral("pullDirX"), m_pull.X());
        params.insert(QStringLiteral("pullDirY"), m_pull.Y());
        params.insert(QStringLiteral("pullDirZ"), m_pull.Z());
        // The undrafted input is stored as text so that a rebuild has it to start from.
        params.insert(QStringLiteral("sourceBrep"), ShapeToBrepText(input));
        // The faces actually used, automatic ones included, are recorded so that a rebuild drafts
        // the same faces.
        RecordFaceLists(input, faces, params);
        Keep(input, label, result, "Draft", params, &DraftCommand::RebuildFromParams);
    });
}

bool DraftCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        TopoDS_Shape source;
        if (!SourceShapeForRebuild(params, source))
            return false;
        // A missing angle reads as 0, which DraftShapeFaces refuses, so the rebuild returns false.
        const double angle = ParamDouble(params, "angleRad", 0.0);
        const gp_Pnt neutral(ParamDouble(params, "neutralX", 0.0), ParamDouble(params, "neutralY", 0.0),
                             ParamDouble(params, "neutralZ", 0.0));
        // A zero stored direction makes the kernel refuse here, before the document is touched.
        const gp_Vec pull(gp_Dir(ParamDouble(params, "pullDirX", 0.0), ParamDouble(params, "pullDirY", 0.0),
                                 ParamDouble(params, "pullDirZ", 1.0)));
        TopoDS_Shape result;
        if (!DraftShapeFaces(source, angle, neutral, pull, ResolveDraftFaceIndices(source, params, pull), result))
            return false;
        return WriteBackRebuiltShape(label, result);
    });
}
