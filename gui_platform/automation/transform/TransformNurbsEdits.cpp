// The transform bodies of the B-spline face edits. The face keeps its name and label: the
// scripting method rebuilds the surface in place, inside its own document transaction, and
// answers whether it did.
#include "TransformCurveSurfaceEditReadings.h"
#include "TransformFrame.h"

#include "PythonCommandManager.h"

namespace {

// One body serves all three edits. readFaceEdit derives the operation text from the action, and
// the branches below dispatch on that text.
QVariantMap editFace(TransformCall& call)
{
    TransformReadings::FaceEdit edit;
    QString refusal;
    TransformReadings::readFaceEdit(call.action(), call.args(), edit, refusal);
    if (!refusal.isEmpty())
        return call.failure(QStringLiteral("INVALID_ARGUMENT"), refusal);

    QVariantMap data{{QStringLiteral("face"), edit.face}};
    bool edited = false;
    // Each branch echoes into the data only the values its own scripting call used.
    if (edit.operation == QLatin1String("MoveNurbsControlPoint")) {
        edited = call.cad().moveNurbsControlPoint(edit.face, edit.uIndex, edit.vIndex, edit.dx, edit.dy, edit.dz);
        data.insert(QStringLiteral("u_index"), edit.uIndex);
        data.insert(QStringLiteral("v_index"), edit.vIndex);
        data.insert(QStringLiteral("dx"), edit.dx);
        data.insert(QStringLiteral("dy"), edit.dy);
        data.insert(QStringLiteral("dz"), edit.dz);
    } else if (edit.operation == QLatin1String("PushPullFaceNormal")) {
        edited = call.cad().pushPullFaceNormal(edit.face, edit.distance);
        data.insert(QStringLiteral("distance"), edit.distance);
    } else {
        edited = call.cad().reparameterizeNurbsSurface(edit.face, edit.uMin, edit.uMax, edit.vMin, edit.vMax);
        data.insert(QStringLiteral("u_min"), edit.uMin);
        data.insert(QStringLiteral("u_max"), edit.uMax);
        data.insert(QStringLiteral("v_min"), edit.vMin);
        data.insert(QStringLiteral("v_max"), edit.vMax);
    }
    // A false answer reports only the operation name. None of the echoed values reach the caller.
    if (!edited)
        return call.failure(QStringLiteral("SCRIPT_EXECUTION_FAILED"), edit.operation + QStringLiteral(" failed."));
    // Set only after a successful edit: the face keeps its name, so no new shape name is reported.
    data.insert(QStringLiteral("changed_in_place"), true);
    return call.success(edit.operation + QStringLiteral(" completed."), data);
}

} // namespace

// All three action names map to the same body, which tells them apart by the operation text that
// readFaceEdit sets.
const TransformBodyTable& transformNurbsEditBodies()
{
    static const TransformBodyTable table{
        {"geometry.transform.move_nurbs_control_point", &editFace},
        {"geometry.transform.push_pull_face_normal", &editFace},
        {"geometry.transform.reparameterize_nurbs_surface", &editFace},
    };
    return table;
}
