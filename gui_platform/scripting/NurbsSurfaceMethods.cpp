// The NURBS surface slots of the scripting object: a B-spline face from a grid of control
// points, added as a new shape, and three edits of a face's B-spline surface put back on the
// face's label. Each is one document transaction of its own.

#include "PythonCommandManager.h"

#include "NurbsSurfaceEditor.h"
#include "ReplayCodec.h"
#include "ScriptingDispatch.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>

#include <functional>

namespace {

// The named face, copied with its own surface, and its label. The editor changes only the
// copy, so the face the label held before the transaction stays as it was and the document's
// undo brings back its poles.
bool faceToEdit(PythonCommandManager& manager, const QString& name, TopoDS_Face& face, TDF_Label& label)
{
    if (name.isEmpty())
        return false;
    const TopoDS_Shape shape = manager.getShapeByName(name);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
        return false;
    label = ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
    if (label.IsNull())
        return false;
    try {
        BRepBuilderAPI_Copy copy(shape, Standard_True);
        if (!copy.IsDone() || copy.Shape().IsNull() || copy.Shape().ShapeType() != TopAbs_FACE)
            return false;
        face = TopoDS::Face(copy.Shape());
    } catch (const Standard_Failure&) {
        return false;
    }
    return true;
}

bool editFace(PythonCommandManager& manager, const QString& stepName, const QString& name,
              const std::function<bool(TopoDS_Face&)>& edit)
{
    TopoDS_Face face;
    TDF_Label label;
    if (!faceToEdit(manager, name, face, label))
        return false;
    try {
        if (!edit(face))
            return false;
    } catch (const Standard_Failure&) {
        return false;
    }
    // The shape keeps its label and so its name.
    return ScriptingDispatch::replaceShapeOnLabel(&manager, stepName, label, face, std::string(), "surface");
}

} // namespace

QString PythonCommandManager::createNurbsSurfaceFromControlGrid(QString name, QVariantList controlGrid, int degreeU,
                                                                int degreeV)
{
    if (controlGrid.size() < 2)
        return QString();
    std::vector<std::vector<gp_Pnt>> rows;
    for (const QVariant& rowValue : controlGrid) {
        if (rowValue.metaType().id() == QMetaType::QString || !rowValue.canConvert<QVariantList>())
            return QString();
        const QVariantList row = rowValue.toList();
        if (row.size() < 2)
            return QString();
        std::vector<gp_Pnt> points;
        for (const QVariant& entry : row) {
            gp_Pnt point;
            if (!Ovra::ReplayCodec::variantToPoint(entry, point))
                return QString();
            points.push_back(point);
        }
        rows.push_back(std::move(points));
    }
    TopoDS_Face face;
    try {
        face = NurbsSurfaceEditor::CreateSurfaceFromControlGrid(rows, degreeU, degreeV);
    } catch (const Standard_Failure&) {
        return QString();
    }
    if (face.IsNull())
        return QString();
    return ScriptingDispatch::addReplayShapeToDocument(this, name, face, QStringLiteral("NurbsSurface"),
                                                       QStringLiteral("surface"));
}

bool PythonCommandManager::moveNurbsControlPoint(QString faceName, int uIndex1Based, int vIndex1Based, double dx,
                                                 double dy, double dz)
{
    return editFace(*this, QStringLiteral("moveNurbsControlPoint"), faceName, [&](TopoDS_Face& face) {
        return NurbsSurfaceEditor::MoveControlPoint(face, uIndex1Based, vIndex1Based, gp_Vec(dx, dy, dz));
    });
}

bool PythonCommandManager::pushPullFaceNormal(QString faceName, double distance)
{
    return editFace(*this, QStringLiteral("pushPullFaceNormal"), faceName,
                    [&](TopoDS_Face& face) { return NurbsSurfaceEditor::PushPullFaceAlongNormal(face, distance); });
}

bool PythonCommandManager::reparameterizeNurbsSurface(QString faceName, double uMin, double uMax, double vMin,
                                                      double vMax)
{
    return editFace(*this, QStringLiteral("reparameterizeNurbsSurface"), faceName, [&](TopoDS_Face& face) {
        return NurbsSurfaceEditor::ReparameterizeSurface(face, uMin, uMax, vMin, vMax);
    });
}
