/*
 * Makes transformed copies of target shapes: straight-line arrays, rotational arrays, copies along
 * a curve, and copies on a grid over a face. Each Execute either uses parameters set beforehand or
 * asks for them through dialogs, opens one document command, copies every target, and then commits
 * it; the curve and fill commands abort the command when no copy was made. Every copy goes through
 * PatternCommandBase::CopyTarget, which clones the source label, records the resulting shape and
 * label, names and styles the copy, registers a history feature and shows it. Step later undoes or
 * redoes the document steps and removes or re-adds exactly the recorded copies.
 */
#include "PatternCommands.h"

#include "CommandMessages.h"
#include "FeatureHistoryManager.h"
#include "MoveInput.h"
#include "SarnNameIndexMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeBuilder.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeParaCreatorTool.h"
#include "rotateInputDlg.h"

#include <QCoreApplication>
#include <QDialog>
#include <QInputDialog>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepLib_FindSurface.hxx>
#include <GCPnts_UniformAbscissa.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>

#include <cmath>

using ovra_commands::Output;

namespace {

const char* const kPatternContext = "PatternCommands";

// Translates a message in the PatternCommands context, so all texts in this file share one
// translation group.
QString TrPattern(const char* text)
{
    return QCoreApplication::translate(kPatternContext, text);
}

// May return a null document; callers check for that before committing or aborting.
Handle(TDocStd_Document) OpenCommand()
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (!doc.IsNull())
        doc->NewCommand();
    return doc;
}

// The source's stored name; empty for a label that has none, so that the copies are not named
// after the placeholder the name reader gives such a label.
std::string SourceName(const TopoDS_Shape& shape)
{
    // A shape with no label gets an empty name, which the circular and curve commands then handle
    // in their own naming.
    const TDF_Label label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    if (label.IsNull())
        return std::string();
    return ShapeParaCreatorTool::GetAsciiName(label, std::string());
}

// A direction across the path: the normal of the path's plane, else any perpendicular of the
// tangent.
gp_Dir PathNormal(const TopoDS_Edge& edge, const gp_Dir& tangent)
{
    try {
        // Asks only for a plane through the edge, because the third argument is true; when none is
        // found, or the search throws, the code falls back to a perpendicular of the tangent
        // below.
        BRepLib_FindSurface finder(edge, -1.0, Standard_True);
        if (finder.Found()) {
            const Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(finder.Surface());
            if (!plane.IsNull())
                return plane->Axis().Direction();
        }
    } catch (const Standard_Failure&) {
    }
    // Crosses the tangent with Z, or with X when the tangent is parallel to Z. Example: tangent
    // (0,0,1) × Z is zero, so (0,0,1) × (1,0,0) = (0,1,0) is used.
    const gp_Vec t(tangent);
    gp_Vec across = t.Crossed(gp_Vec(0.0, 0.0, 1.0));
    if (across.Magnitude() < 1e-9)
        across = t.Crossed(gp_Vec(1.0, 0.0, 0.0));
    return gp_Dir(across);
}

// The rigid motion taking the first sample and its tangent onto another sample and its
// tangent: the smallest turn about the first sample, then the translation.
gp_Trsf AlongTangent(const gp_Pnt& first, const gp_Vec& firstTangent, const gp_Pnt& point, const gp_Vec& tangent,
                     const gp_Dir& pathNormal)
{
    // Stays the identity when either tangent is nearly zero.
    gp_Trsf rotation;
    if (firstTangent.Magnitude() > 1e-12 && tangent.Magnitude() > 1e-12) {
        const gp_Dir from(firstTangent);
        const gp_Dir to(tangent);
        const double angle = from.Angle(to);
        const gp_Vec axis = gp_Vec(from).Crossed(gp_Vec(to));
        // Parallel tangents have a zero cross product: at an angle near 0 no turn is needed, but
        // opposite tangents (angle near π, above 1) get a half turn about the path normal.
        // Example: (1,0,0) to (-1,0,0).
        if (axis.Magnitude() > 1e-12)
            rotation.SetRotation(gp_Ax1(first, gp_Dir(axis)), angle);
        else if (angle > 1.0)
            rotation.SetRotation(gp_Ax1(first, pathNormal), M_PI);
    }
    gp_Trsf translation;
    translation.SetTranslation(first, point);
    // Composed as translation × rotation, so the turn about the first sample is applied first and
    // the result is then moved onto the new point.
    return translation.Multiplied(rotation);
}

} // namespace

// ---- shared -----------------------------------------------------------------------------------

bool PatternCommandBase::CopyTarget(TDF_Label& source, const gp_Trsf& trsf, const CopyStyle& style)
{
    // A failed clone returns false and records nothing, so Step never touches it.
    const TDF_Label copy = ShapeBuilder::PerformClone(source, trsf);
    if (copy.IsNull())
        return false;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TopoDS_Shape shape = labels->GetShapeByLabel(copy);
    // Recorded here so that Step can later remove or re-add exactly these copies.
    m_resultShapes.push_back(shape);
    m_resultLabels.push_back(copy);
    // An empty name keeps whatever name the clone received.
    if (!style.name.empty())
        labels->SetShapeName(&shape, style.name);
    if (style.surface)
        labels->SetShapeDisplayMode(shape, "surface");
    // Recorded before it is shown, so that the display records no plain feature in its place.
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    // When onlyWithoutFeature is set, a copy that already has a feature gets no second one; the
    // parameter map is passed only when it is not empty.
    if (!style.onlyWithoutFeature || !history.GetFeatureByLabel(copy)) {
        if (style.parameters.isEmpty())
            history.AddFeature(style.featureType, style.featureName, copy, {source});
        else
            history.AddFeature(style.featureType, style.featureName, copy, {source}, style.parameters, {});
    }
    SarnTopGUIManager::GetInstance()->AddShapeToDoc(copy);
    return true;
}

// The GUI is changed only when the document steps succeed: on undo the recorded shapes are
// removed, on redo the recorded labels are added back. A Standard_Failure is reported and counts
// as failure, and the tree is refreshed in every case. With failWithoutSteps false, the call
// reports success even when nothing was undone or redone.
bool PatternCommandBase::Step(bool undo, bool failWithoutSteps)
{
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    bool done = false;
    try {
        if (!doc.IsNull()) {
            if (undo) {
                done = UndoDocumentSteps(doc);
                if (done) {
                    for (const TopoDS_Shape& shape : m_resultShapes)
                        gui->RemoveShapeFromDoc(shape, false);
                }
            } else {
                done = RedoDocumentSteps(doc);
                if (done) {
                    for (const TDF_Label& label : m_resultLabels)
                        gui->AddShapeToDoc(label);
                }
            }
        }
    } catch (const Standard_Failure& failure) {
        Output(2, ovra_commands::FailureText(failure));
        done = false;
    }
    gui->UpdateGeometryTreeAndViewer();
    return failWithoutSteps ? done : true;
}

// ---- linear array -----------------------------------------------------------------------------

void ArrayObjectCommand::SetArrayParameters(std::int32_t count, double dx, double dy, double dz)
{
    // Setting the flag makes Execute skip its dialogs; the values are not checked here but by
    // CanExecute.
    m_count = count;
    m_dx = dx;
    m_dy = dy;
    m_dz = dz;
    m_parametersGiven = true;
}

void ArrayObjectCommand::Execute()
{
    // Status starts at 1; 4 means a dialog was cancelled, 3 means CanExecute refused, and 0 means
    // the copying ran.
    m_nStatus = 1;
    if (!m_parametersGiven) {
        bool accepted = false;
        // Asks for a count between 1 and 1000, starting at 1.
        const int count = QInputDialog::getInt(nullptr, TrPattern("Array"), TrPattern("Number of copies:"), 1, 1, 1000, 1, &accepted);
        if (!accepted) {
            m_nStatus = 4;
            return;
        }
        m_count = count;
        MoveInput dialog;
        if (dialog.exec() != QDialog::Accepted) {
            m_nStatus = 4;
            return;
        }
        dialog.GetMoveData(m_dx, m_dy, m_dz);
    }
    if (!CanExecute()) {
        m_nStatus = 3;
        return;
    }
    // Cleared so that Step acts only on the copies made by this run.
    m_resultShapes.clear();
    m_resultLabels.clear();
    const Handle(TDocStd_Document) doc = OpenCommand();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const TopoDS_Shape& target : m_targetShapes) {
        TDF_Label source = labels->GetShapeLabel(target);
        if (source.IsNull())
            continue;
        // Copy i is offset by i steps, so the source stays in place. Example: count 3 and step
        // (10,0,0) place copies at x offsets 10, 20 and 30.
        for (std::int32_t i = 1; i <= m_count; ++i) {
            gp_Trsf trsf;
            trsf.SetTranslation(gp_Vec(i * m_dx, i * m_dy, i * m_dz));
            CopyTarget(source, trsf, {std::string(), false, "Array", "Array", true, {}});
        }
    }
    // Committed and marked status 0 even when some or all clones failed.
    if (!doc.IsNull())
        doc->CommitCommand();
    m_nStatus = 0;
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
}

// ---- circular array ---------------------------------------------------------------------------

void CircularArrayObjectCommand::SetArrayParameters(std::int32_t count, const gp_Ax1& axis, double angle)
{
    m_count = count;
    m_axis = axis;
    m_angle = angle;
    m_parametersGiven = true;
}

void CircularArrayObjectCommand::Execute()
{
    m_nStatus = 1;
    // Cleared before the dialogs, so a cancelled run also leaves no earlier results for Step to
    // act on.
    m_resultShapes.clear();
    m_resultLabels.clear();
    if (!m_parametersGiven) {
        bool accepted = false;
        // The count is limited to 1 to 360 here.
        const int count =
            QInputDialog::getInt(nullptr, TrPattern("Circular Array"), TrPattern("Number of copies:"), 1, 1, 360, 1, &accepted);
        if (!accepted) {
            m_nStatus = 4;
            return;
        }
        m_count = count;
        rotateInputDlg dialog;
        if (dialog.exec() != QDialog::Accepted) {
            m_nStatus = 4;
            return;
        }
        m_axis = dialog.GetRotateAxis();
        m_angle = dialog.GetAngle();
    }
    if (!CanExecute()) {
        m_nStatus = 3;
        return;
    }
    const Handle(TDocStd_Document) doc = OpenCommand();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const TopoDS_Shape& target : m_targetShapes) {
        TDF_Label source = labels->GetShapeLabel(target);
        if (source.IsNull())
            continue;
        const std::string name = SourceName(target);
        for (std::int32_t i = 1; i <= m_count; ++i) {
            gp_Trsf trsf;
            // Copy i turns by i times the angle about the axis. Example: count 3 gives turns of
            // angle, 2·angle and 3·angle.
            trsf.SetRotation(m_axis, i * m_angle);
            // Copies are named source_arr1, source_arr2 and so on; a source without a stored name
            // gives _arr1, _arr2.
            const std::string copyName = name + "_arr" + std::to_string(i);
            CopyTarget(source, trsf, {copyName, true, "CircularArray", copyName, true, {}});
        }
    }
    if (!doc.IsNull())
        doc->CommitCommand();
    m_nStatus = 0;
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
}

// ---- curve-driven array -----------------------------------------------------------------------

bool CurveDrivenArrayCommand::CanExecute()
{
    if (m_targetShapes.empty() || m_path.IsNull() || m_count < 1)
        return false;
    // Only an edge or a wire can serve as the path.
    return m_path.ShapeType() == TopAbs_EDGE || m_path.ShapeType() == TopAbs_WIRE;
}

void CurveDrivenArrayCommand::Execute()
{
    m_nStatus = 1;
    if (!CanExecute())
        return;
    TopoDS_Edge edge;
    if (m_path.ShapeType() == TopAbs_EDGE) {
        edge = TopoDS::Edge(m_path);
    } else {
        // For a wire, only the first edge found is used as the path; an empty wire returns with
        // status 1.
        TopExp_Explorer explorer(m_path, TopAbs_EDGE);
        if (!explorer.More())
            return;
        edge = TopoDS::Edge(explorer.Current());
    }
    std::vector<double> parameters;
    try {
        const BRepAdaptor_Curve curve(edge);
        // Asks for count + 1 points spaced evenly by arc length, including both ends. Example:
        // count 4 gives 5 samples; the first is the reference and copies go to samples 2 to 5.
        GCPnts_UniformAbscissa sampler(curve, static_cast<int>(m_count) + 1, -1.0);
        if (sampler.IsDone()) {
            for (int k = 1; k <= sampler.NbPoints(); ++k)
                parameters.push_back(sampler.Parameter(k));
        }
    } catch (const Standard_Failure&) {
        parameters.clear();
    }
    // Fewer than two samples leaves no place to copy to, so the command stops with status 1 before
    // opening a command.
    if (parameters.size() < 2) {
        Output(2, TrPattern("Failed to sample curve for array."));
        return;
    }
    m_resultShapes.clear();
    m_resultLabels.clear();
    const Handle(TDocStd_Document) doc = OpenCommand();
    // A new adapter is built here because the sampler's adapter existed only inside the try block.
    const BRepAdaptor_Curve curve(edge);
    gp_Pnt first;
    gp_Vec firstTangent;
    curve.D1(parameters.front(), first, firstTangent);
    // The path normal is needed only for aligned copies with a nonzero first tangent; otherwise Z
    // is passed and the rotation either goes unused or stays the identity.
    const gp_Dir normal = m_alignToTangent && firstTangent.Magnitude() > 1e-12 ? PathNormal(edge, gp_Dir(firstTangent))
                                                                               : gp_Dir(0.0, 0.0, 1.0);
    const QVariantMap recorded{{QStringLiteral("count"), static_cast<int>(m_count)},
                               {QStringLiteral("alignToTangent"), m_alignToTangent}};
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (const TopoDS_Shape& target : m_targetShapes) {
        TDF_Label source = labels->GetShapeLabel(target);
        if (source.IsNull())
            continue;
        const std::string name = SourceName(target);
        for (std::size_t k = 1; k < parameters.size(); ++k) {
            gp_Pnt point;
            gp_Vec tangent;
            curve.D1(parameters[k], point, tangent);
            gp_Trsf trsf;
            if (m_alignToTangent)
                trsf = AlongTangent(first, firstTangent, point, tangent, normal);
            else
                trsf.SetTranslation(first, point);
            // Named sources give name_cda1, name_cda2 and so on; unnamed sources take a name from
            // the global index for each copy.
            const std::string copyName = name.empty()
                                             ? "CurveDrivenArray_" + std::to_string(SarnNameIndexMgr::GetGlobeIndex())
                                             : name + "_cda" + std::to_string(k);
            CopyTarget(source, trsf, {copyName, true, "CurveDrivenArray", copyName, false, recorded});
        }
    }
    // Aborts when no copy was made, so the document keeps no empty step; status 0 is set only when
    // there are copies.
    if (!doc.IsNull()) {
        if (m_resultShapes.empty())
            doc->AbortCommand();
        else
            doc->CommitCommand();
    }
    if (!m_resultShapes.empty())
        m_nStatus = 0;
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
}

// ---- fill pattern -----------------------------------------------------------------------------

bool FillPatternCommand::CanExecute()
{
    // Both spacings must be positive, or the grid loops below would never advance.
    return !m_targetShapes.empty() && !m_face.IsNull() && m_face.ShapeType() == TopAbs_FACE && m_spacingX > 0.0 &&
           m_spacingY > 0.0;
}

void FillPatternCommand::Execute()
{
    m_nStatus = 1;
    if (!CanExecute())
        return;
    const TopoDS_Face face = TopoDS::Face(m_face);
    // With restriction on, the parameter range is the face's own bounds rather than the whole
    // underlying surface.
    const BRepAdaptor_Surface surface(face, Standard_True);
    const double uMin = surface.FirstUParameter();
    const double uMax = surface.LastUParameter();
    const double vMin = surface.FirstVParameter();
    const double vMax = surface.LastVParameter();
    // Spacing is measured in surface parameters, not distances; a non-finite count or more than
    // 1e6 steps in either direction stops the command with status 1 before any command is opened.
    const double uSteps = (uMax - uMin) / m_spacingX;
    const double vSteps = (vMax - vMin) / m_spacingY;
    if (!std::isfinite(uSteps) || !std::isfinite(vSteps) || uSteps > 1e6 || vSteps > 1e6)
        return;
    m_resultShapes.clear();
    m_resultLabels.clear();
    const Handle(TDocStd_Document) doc = OpenCommand();
    // Each copy is moved from this corner point to its own grid point; a copy at (uMin, vMin) gets
    // the identity and lands on the source.
    const gp_Pnt reference = surface.Value(uMin, vMin);
    // The loops run up to nU and nV inclusive, and the range check drops points past the end.
    // Example: u from 0 to 10 with spacing 3 gives uSteps 3.33, nU 4, and u = 0, 3, 6, 9, 12,
    // where 12 is dropped.
    const int nU = static_cast<int>(uSteps) + 1;
    const int nV = static_cast<int>(vSteps) + 1;
    const QVariantMap recorded{{QStringLiteral("spacingX"), m_spacingX},
                               {QStringLiteral("spacingY"), m_spacingY},
                               {QStringLiteral("patternType"), static_cast<int>(m_patternType)}};
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    // Source labels are looked up once; targets without a label stay null and are skipped inside
    // the loop.
    std::vector<TDF_Label> sources;
    for (const TopoDS_Shape& target : m_targetShapes)
        sources.push_back(labels->GetShapeLabel(target));
    for (int i = 0; i <= nU; ++i) {
        for (int j = 0; j <= nV; ++j) {
            const double u = uMin + i * m_spacingX;
            double v = vMin + j * m_spacingY;
            // Pattern type 1 shifts every odd column by half a v spacing, which can push its last
            // point past vMax so that it is dropped.
            if (m_patternType == 1 && i % 2 == 1)
                v += 0.5 * m_spacingY;
            if (u > uMax || v > vMax)
                continue;
            // Only points strictly inside the face's trimmed domain are kept, so points on the
            // boundary, in holes or outside the trim get no copy.
            const BRepClass_FaceClassifier classifier(face, gp_Pnt2d(u, v), 1e-6, Standard_False, 0.1);
            if (classifier.State() != TopAbs_IN)
                continue;
            gp_Trsf trsf;
            trsf.SetTranslation(reference, surface.Value(u, v));
            for (TDF_Label& source : sources) {
                if (!source.IsNull())
                    CopyTarget(source, trsf, {std::string(), false, "FillPattern", "FillPattern", false, recorded});
            }
        }
    }
    // As with the curve array, an empty result aborts the command and leaves status at 1.
    if (!doc.IsNull()) {
        if (m_resultShapes.empty())
            doc->AbortCommand();
        else
            doc->CommitCommand();
    }
    if (!m_resultShapes.empty())
        m_nStatus = 0;
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
}
