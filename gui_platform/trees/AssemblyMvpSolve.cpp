// Solving the constraints: three Gauss-Seidel style passes over the list inside one document
// transaction; each two-shape constraint moves one shape rigidly relative to the other. Either
// every move is committed or none.
#include "AssemblyMvpStore.h"
#include "AssemblyText.h"

#include "AssemblyGeometryHelper.h"
#include "AssemblyMvpJudge.h"
#include "AssemblySolveUiCommand.h"
#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeBuilder.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QHash>

#include <Standard_Failure.hxx>
#include <TDF_LabelSequence.hxx>
#include <TNaming_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

using assembly_text::SetMessage;

// Tolerance for the consistency checks between two held shapes.
constexpr double kSolveTolerance = 1e-4;
// Translations no longer than this are skipped without touching the document and are not recorded
// as moves.
constexpr double kNoMove = 1e-6;
// Each pass can disturb what an earlier constraint in the list set up, so repeated passes let the
// constraints settle. The consistency checks between two held shapes run only in the final pass.
constexpr int kPasses = 3;

struct Point
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

Point Centre(const AssemblyMvpResolvedShape& shape)
{
    return Point{shape.centerX, shape.centerY, shape.centerZ};
}

double Length(double x, double y, double z)
{
    return std::sqrt(x * x + y * y + z * z);
}

// If the box fails, ok is false and the returned point is the origin, which callers must not use.
gp_Pnt BoxCentre(const TopoDS_Shape& shape, bool& ok)
{
    double centre[3] = {0.0, 0.0, 0.0};
    ok = assembly_mvp::BoxCentre(shape, centre);
    return gp_Pnt(centre[0], centre[1], centre[2]);
}

// The face sub-shape labels under a shape label, with the faces they held before a move.
struct FaceLabels
{
    std::vector<std::pair<TDF_Label, TopoDS_Shape>> entries;
    TopTools_IndexedMapOfShape faces;
};

// The shape's face map is built only when some face sub-labels exist. An empty entries list makes
// KeepFaceLabelsInStep return at once.
FaceLabels CollectFaceLabels(const TDF_Label& label, const TopoDS_Shape& shape)
{
    FaceLabels result;
    TDF_LabelSequence subLabels;
    XCAFDoc_ShapeTool::GetSubShapes(label, subLabels);
    for (const TDF_Label& sub : subLabels) {
        const TopoDS_Shape face = XCAFDoc_ShapeTool::GetShape(sub);
        if (!face.IsNull() && face.ShapeType() == TopAbs_FACE)
            result.entries.emplace_back(sub, face);
    }
    if (!result.entries.empty())
        TopExp::MapShapes(shape, TopAbs_FACE, result.faces);
    return result;
}

// A moved shape is a new shape on the old label; the face references (tag pairs of the
// label and a face's sub-shape label) must name its faces, not the faces before the move,
// or the next pass would mate stale faces. Faces correspond by their place in the shape's
// face map, checked against the motion.
void KeepFaceLabelsInStep(const FaceLabels& before, const TopoDS_Shape& after, const gp_Trsf& motion)
{
    if (before.entries.empty())
        return;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(after, TopAbs_FACE, faces);
    for (const auto& entry : before.entries) {
        // Shape map indices start at 1. FindIndex gives 0 for a face not in the map, and such a
        // face is skipped.
        const int index = before.faces.FindIndex(entry.second);
        if (index < 1 || index > faces.Extent())
            continue;
        const TopoDS_Shape& moved = faces(index);
        // An unchanged face means the label already names the right face.
        if (moved.IsSame(entry.second))
            continue;
        bool okBefore = false;
        bool okAfter = false;
        const gp_Pnt expected = BoxCentre(entry.second, okBefore).Transformed(motion);
        const gp_Pnt found = BoxCentre(moved, okAfter);
        // The tolerance is relative to the expected point's distance from the origin. A face
        // centre about 1000 away may be off by about 1e-3.
        if (!okBefore || !okAfter || expected.Distance(found) > 1e-6 * (1.0 + expected.XYZ().Modulus()))
            continue;
        // Records the moved face as the sub-label's new content, so face references resolve to it
        // on the next pass.
        TNaming_Builder builder(entry.first);
        builder.Generated(moved);
    }
}

} // namespace

// ---- movers -------------------------------------------------------------------------------------

bool AssemblyMvpStore::MoveShapeByTranslation(const std::string& name, double dx, double dy, double dz,
                                              std::vector<TopoDS_Shape>& moved, QString* message)
{
    // A negligible move returns success without touching the document or appending to moved.
    if (Length(dx, dy, dz) <= kNoMove)
        return true;
    gp_Trsf translation;
    translation.SetTranslation(gp_Vec(dx, dy, dz));
    return MoveShapeByTransform(name, translation, moved, message);
}

// Face labels are collected before PerformMove because afterwards the label holds the new shape.
// The viewer is then switched from the old shape to the new one, and the result is appended to
// moved. Solve uses that list both to roll back the display and to reselect shapes.
bool AssemblyMvpStore::MoveShapeByTransform(const std::string& name, const gp_Trsf& transform,
                                            std::vector<TopoDS_Shape>& moved, QString* message)
{
    const QString shownName = QString::fromStdString(name);
    AssemblyMvpResolvedShape resolved;
    if (!ResolveShapeByName(name, resolved)) {
        SetMessage(message, tr("Assembly MVP: failed to resolve shape '%1'.").arg(shownName));
        return false;
    }
    bool done = false;
    FaceLabels faceLabels;
    try {
        faceLabels = CollectFaceLabels(resolved.label, resolved.shape);
        done = ShapeBuilder::PerformMove(resolved.label, transform);
    } catch (const Standard_Failure&) {
        done = false;
    }
    if (!done) {
        SetMessage(message, tr("Assembly MVP: failed to move '%1'.").arg(shownName));
        return false;
    }
    const TopoDS_Shape after = ShapeLabelMgr::GetInstance()->GetShapeByLabel(resolved.label);
    if (after.IsNull()) {
        SetMessage(message, tr("Assembly MVP: move produced null shape '%1'.").arg(shownName));
        return false;
    }
    try {
        KeepFaceLabelsInStep(faceLabels, after, transform);
    } catch (const Standard_Failure&) {
        // The references then stay on the faces before the move, as the kernel left them.
    }
    // Only the display object is replaced here; the tree and viewer are refreshed once at the end
    // of Solve.
    SarnTopGUIManager::GetInstance()->UpdateShapeToDocNoUpdateTree(resolved.shape, after);
    moved.push_back(after);
    return true;
}

// The selection is cleared even for an empty list. Names that no longer resolve are dropped
// silently. Used as the undo/redo hook to reselect the shapes a solve moved.
void AssemblyMvpStore::SelectShapesByNames(const QStringList& names)
{
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    selection->ClearSelList();
    if (!names.isEmpty()) {
        std::vector<TopoDS_Shape> shapes;
        for (const QString& name : names) {
            const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByName(name.toStdString());
            if (!shape.IsNull())
                shapes.push_back(shape);
        }
        if (!shapes.empty())
            selection->AddShapesToSelectionList(shapes);
    }
    SarnTopGUIManager::GetInstance()->Update_After_Selection_Changed();
}

// ---- solve --------------------------------------------------------------------------------------

bool AssemblyMvpStore::Solve(QString* message, QStringList* movedNames)
{
    if (m_constraints.empty()) {
        SetMessage(message, tr("Assembly MVP: no constraints to solve."));
        return false;
    }
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull()) {
        SetMessage(message, tr("Assembly MVP: no active document."));
        return false;
    }
    // Held shapes come from enabled Fix records only. Only membership is used below; the stored
    // point is not read.
    QHash<QString, Point> fixed;
    for (const AssemblyMvpConstraint& record : m_constraints) {
        if (record.enabled && record.type == AssemblyMvpFix && !record.shapeA.empty())
            fixed.insert(QString::fromStdString(record.shapeA), Point{record.anchorX, record.anchorY, record.anchorZ});
    }

    // All passes run inside one transaction, which is committed or aborted below.
    doc->NewCommand();
    QString error;
    std::vector<TopoDS_Shape> moved;
    bool failed = false;
    for (int pass = 0; pass < kPasses && !failed; ++pass) {
        const bool lastPass = pass == kPasses - 1;
        for (const AssemblyMvpConstraint& record : m_constraints) {
            if (!record.enabled)
                continue;
            // Each pass translates the held shape back to its anchor. For example, anchor (10,0,0)
            // and centre (12,1,0) give a move of (-2,-1,0).
            if (record.type == AssemblyMvpFix) {
                AssemblyMvpResolvedShape a;
                if (!ResolveShapeByName(record.shapeA, a)) {
                    error = tr("Assembly MVP: Fix target missing '%1'.").arg(QString::fromStdString(record.shapeA));
                    failed = true;
                    break;
                }
                if (!MoveShapeByTranslation(record.shapeA, record.anchorX - a.centerX, record.anchorY - a.centerY,
                                            record.anchorZ - a.centerZ, moved, &error)) {
                    failed = true;
                    break;
                }
                continue;
            }
            AssemblyMvpResolvedShape a;
            AssemblyMvpResolvedShape b;
            if (!ResolveShapeByName(record.shapeA, a) || !ResolveShapeByName(record.shapeB, b)) {
                error = tr("Assembly MVP: failed to resolve constraint shapes.");
                failed = true;
                break;
            }
            const bool aFixed = fixed.contains(QString::fromStdString(record.shapeA));
            const bool bFixed = fixed.contains(QString::fromStdString(record.shapeB));
            // B moves relative to A, unless only B is held.
            const bool moveA = bFixed && !aFixed;
            const AssemblyMvpResolvedShape& reference = moveA ? b : a;
            const AssemblyMvpResolvedShape& mover = moveA ? a : b;
            const std::string& referenceFace = moveA ? record.refGeomB : record.refGeomA;
            const std::string& moverFace = moveA ? record.refGeomA : record.refGeomB;
            const Point cR = Centre(reference);
            const Point cM = Centre(mover);
            const bool bothFaces = !referenceFace.empty() && !moverFace.empty();

            // Neither shape may move, so the record is only checked for consistency, and only in
            // the final pass. Angle and Parallel records between two held shapes are never
            // checked.
            if (aFixed && bFixed) {
                if (!lastPass)
                    continue;
                const double distance = Length(cR.x - cM.x, cR.y - cM.y, cR.z - cM.z);
                if (record.type == AssemblyMvpCoincident && distance > kSolveTolerance) {
                    error = tr("Assembly MVP: coincident constraint is over-constrained.");
                } else if (record.type == AssemblyMvpConcentric &&
                           assembly_mvp::DiffersAcrossAxis(std::array<double, 3>{cR.x, cR.y, cR.z}.data(),
                                                           std::array<double, 3>{cM.x, cM.y, cM.z}.data(),
                                                           record.axisHint, kSolveTolerance)) {
                    error = tr("Assembly MVP: concentric constraint is over-constrained.");
                } else if (record.type == AssemblyMvpDistance && std::abs(distance - record.value) > kSolveTolerance) {
                    error = tr("Assembly MVP: distance constraint is over-constrained.");
                }
                if (!error.isEmpty()) {
                    failed = true;
                    break;
                }
                continue;
            }

            bool ok = true;
            gp_Trsf motion;
            try {
                switch (record.type) {
                // The face-based transform is tried first; otherwise the mover's box centre is
                // translated onto the reference's.
                case AssemblyMvpCoincident:
                    if (bothFaces && AssemblyGeometryHelper::ComputeCoincidentTransform(referenceFace, moverFace, motion))
                        ok = MoveShapeByTransform(mover.name, motion, moved, &error);
                    else
                        ok = MoveShapeByTranslation(mover.name, cR.x - cM.x, cR.y - cM.y, cR.z - cM.z, moved, &error);
                    break;
                case AssemblyMvpConcentric:
                    if (bothFaces && AssemblyGeometryHelper::ComputeConcentricTransform(referenceFace, moverFace, motion))
                        ok = MoveShapeByTransform(mover.name, motion, moved, &error);
                    else if (record.axisHint == 1)
                        ok = MoveShapeByTranslation(mover.name, cR.x - cM.x, 0.0, cR.z - cM.z, moved, &error);
                    else if (record.axisHint == 2)
                        ok = MoveShapeByTranslation(mover.name, cR.x - cM.x, cR.y - cM.y, 0.0, moved, &error);
                    else
                        ok = MoveShapeByTranslation(mover.name, 0.0, cR.y - cM.y, cR.z - cM.z, moved, &error);
                    break;
                // Angle and Parallel have no centre fallback; without planar face references the
                // whole solve is aborted.
                case AssemblyMvpAngle:
                    if (!bothFaces ||
                        !AssemblyGeometryHelper::ComputeAngleTransform(referenceFace, moverFace, record.value, motion)) {
                        error = tr("Assembly MVP: Angle constraint requires planar face references (select faces "
                                   "when adding constraint).");
                        ok = false;
                    } else {
                        ok = MoveShapeByTransform(mover.name, motion, moved, &error);
                    }
                    break;
                case AssemblyMvpParallel:
                    if (!bothFaces || !AssemblyGeometryHelper::ComputeParallelTransform(referenceFace, moverFace, motion)) {
                        error = tr("Assembly MVP: Parallel constraint requires planar face references (select "
                                   "faces when adding constraint).");
                        ok = false;
                    } else {
                        ok = MoveShapeByTransform(mover.name, motion, moved, &error);
                    }
                    break;
                // Handles Distance and any other type. Without face references, the mover's centre
                // is placed at the given distance from the reference's centre along their current
                // direction, or along +X when the centres coincide. Example: reference (0,0,0),
                // mover (3,4,0), value 10 gives direction (0.6,0.8,0), target (6,8,0) and a move
                // of (3,4,0).
                default: {
                    gp_Vec translation;
                    if (bothFaces && AssemblyGeometryHelper::ComputeDistanceTranslation(referenceFace, moverFace,
                                                                                       record.value, translation)) {
                        ok = MoveShapeByTranslation(mover.name, translation.X(), translation.Y(), translation.Z(),
                                                    moved, &error);
                        break;
                    }
                    double dx = cM.x - cR.x;
                    double dy = cM.y - cR.y;
                    double dz = cM.z - cR.z;
                    const double length = Length(dx, dy, dz);
                    if (length <= kNoMove) {
                        dx = 1.0;
                        dy = 0.0;
                        dz = 0.0;
                    } else {
                        dx /= length;
                        dy /= length;
                        dz /= length;
                    }
                    ok = MoveShapeByTranslation(mover.name, cR.x + dx * record.value - cM.x,
                                                cR.y + dy * record.value - cM.y, cR.z + dz * record.value - cM.z, moved,
                                                &error);
                    break;
                }
                }
            } catch (const Standard_Failure& failure) {
                // A kernel exception aborts the solve with the kernel's own message.
                error = QString::fromUtf8(failure.GetMessageString());
                ok = false;
            }
            if (!ok) {
                failed = true;
                break;
            }
        }
    }

    if (failed) {
        // The labels the moves changed, each with the shape the viewer and entities now show.
        std::map<int, std::pair<TDF_Label, TopoDS_Shape>> shown;
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        // Walking backwards keeps the last move of each label, which is the shape the viewer is
        // showing. The lookup runs before the abort, while the labels still hold the moved shapes.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            const TDF_Label label = labels->GetShapeLabel(*it);
            if (!label.IsNull() && !shown.count(label.Tag()))
                shown.emplace(label.Tag(), std::make_pair(label, *it));
        }
        // The abort undoes every move made in all passes.
        doc->AbortCommand();
        // The abort put the old shapes back on the labels; the display follows them.
        for (const auto& entry : shown) {
            const TopoDS_Shape restored = labels->GetShapeByLabel(entry.second.first);
            if (!restored.IsNull())
                SarnTopGUIManager::GetInstance()->UpdateShapeToDocNoUpdateTree(entry.second.second, restored);
        }
        // The tree and viewer refresh only when some display object was swapped back.
        if (!shown.empty())
            SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
        SetMessage(message, error);
        return false;
    }

    // A solve where nothing moved still counts as success.
    if (moved.empty()) {
        // Nothing moved: no empty step is left on the document's undo list.
        doc->AbortCommand();
    } else {
        doc->CommitCommand();
        // A shape moved more than once is named by its last move only: the earlier results
        // are no longer in the document.
        QStringList names;
        std::vector<TopoDS_Shape> current;
        for (const TopoDS_Shape& shape : moved) {
            const std::string name = ShapeLabelMgr::GetInstance()->GetShapeName(&shape);
            const QString text = QString::fromStdString(name);
            // Skips duplicates and unstable names, matching the filter used for selection.
            if (name.empty() || name == "Default_Name" || names.contains(text))
                continue;
            names.append(text);
            // Reselects the shape each label holds now, not the intermediate results recorded in
            // moved.
            current.push_back(ShapeLabelMgr::GetInstance()->GetShapeByName(name));
        }
        if (movedNames)
            *movedNames = names;
        OvraSelectionMgr::GetInstance()->ClearSelList();
        OvraSelectionMgr::GetInstance()->AddShapesToSelectionList(current);
        SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
        SarnTopGUIManager::GetInstance()->Update_After_Selection_Changed();
    }
    // The count includes disabled records and Fix records.
    SetMessage(message, tr("Assembly MVP solved %1 constraints.").arg(m_constraints.size()));
    return true;
}

// ---- the command ----------------------------------------------------------------------------------

void AssemblySolveUiCommand::Execute()
{
    // The status is 0 on success and 1 on failure. m_movedAnything is set only when shapes moved,
    // so undo and redo of a solve that moved nothing do nothing.
    QString local;
    m_movedNames.clear();
    const bool solved = AssemblyMvpStore::Instance().Solve(&local, &m_movedNames);
    m_movedAnything = solved && !m_movedNames.isEmpty();
    SetStatusCode(solved ? 0 : 1);
    if (m_message)
        *m_message = local;
}

// Runs the document's own undo or redo, passing a hook that reselects the moved shapes by name. A
// solve that moved nothing reports success without touching the document.
bool AssemblySolveUiCommand::StepDocument(bool undo)
{
    if (!m_movedAnything) {
        SetStatusCode(0);
        return true;
    }
    const QStringList names = m_movedNames;
    const Hook select = [names] { AssemblyMvpStore::Instance().SelectShapesByNames(names); };
    return undo ? RunDocumentUndo(this, Hook(), select, true) : RunDocumentRedo(this, Hook(), select, true);
}

bool AssemblySolveUiCommand::Undo()
{
    return StepDocument(true);
}

bool AssemblySolveUiCommand::Redo()
{
    return StepDocument(false);
}

// Runs the solve as a command through the command manager rather than calling Solve directly; it
// succeeds when the manager returns 0.
bool AssemblyMvpStore::RunSolveCommand(QString* message)
{
    return OvraCommandManager::GetInstance()->ExecuteCommand(new AssemblySolveUiCommand(message)) == 0;
}

// Returns true with a cleared message when auto-solve is off or no constraint is enabled. On
// failure, the solve's message is prefixed with the operation name, if one is given.
bool AssemblyMvpStore::AutoSolveAfterTransform(const QString& operation, QString* message)
{
    // Fix records count as enabled constraints here too.
    const bool anyEnabled = std::any_of(m_constraints.begin(), m_constraints.end(),
                                        [](const AssemblyMvpConstraint& c) { return c.enabled; });
    if (!IsAutoSolveEnabled() || !anyEnabled) {
        if (message)
            message->clear();
        return true;
    }
    QString local;
    const int status = OvraCommandManager::GetInstance()->ExecuteCommand(new AssemblySolveUiCommand(&local));
    if (status == 0) {
        SetMessage(message, local);
        return true;
    }
    if (!operation.trimmed().isEmpty())
        SetMessage(message, tr("Assembly MVP auto-solve failed after %1: %2").arg(operation, local));
    else
        SetMessage(message, local);
    return false;
}
