// The key rows of the B-spline face edits (control point move, push-pull along the normal,
// re-parameterisation) and their reading.
#include "TransformArgumentRows.h"
#include "TransformCurveSurfaceEditReadings.h"

using namespace TirvelArgumentCheck;

// Every row requires "face". The remaining keys are typed as integers or numbers only, with no
// range of their own.
Table TransformArgumentRows::nurbsEdits()
{
    // The indices count control points from 1; an index outside the surface's poles is the
    // scripting method's refusal, not the check's.
    return {
        {kPrefix + QStringLiteral("move_nurbs_control_point"),
         {string("face"), integer("u_index"), integer("v_index"), number("dx"), number("dy"), number("dz")}},
        {kPrefix + QStringLiteral("push_pull_face_normal"), {string("face"), number("distance")}},
        {kPrefix + QStringLiteral("reparameterize_nurbs_surface"),
         {string("face"), number("u_min"), number("u_max"), number("v_min"), number("v_max")}},
    };
}

// Returns false for any other action, leaving edit and refusal untouched. For a known action every
// field is read regardless of which edit it is, so keys the edit does not use just take their
// defaults.
bool TransformReadings::readFaceEdit(const QString& action, const QVariantMap& args, FaceEdit& edit,
                                     QString& refusal)
{
    using TransformArgumentRows::kPrefix;
    if (action == kPrefix + QStringLiteral("move_nurbs_control_point"))
        edit.operation = QStringLiteral("MoveNurbsControlPoint");
    else if (action == kPrefix + QStringLiteral("push_pull_face_normal"))
        edit.operation = QStringLiteral("PushPullFaceNormal");
    else if (action == kPrefix + QStringLiteral("reparameterize_nurbs_surface"))
        edit.operation = QStringLiteral("ReparameterizeNurbsSurface");
    else
        return false;
    refusal.clear();
    edit.face = readString(args.value(QStringLiteral("face")));
    edit.uIndex = readInteger(args.value(QStringLiteral("u_index")));
    edit.vIndex = readInteger(args.value(QStringLiteral("v_index")));
    // Absent offsets count as 0. For example, dx=5 alone moves the control point 5 along x and
    // nothing along y or z.
    edit.dx = numberOr(args, QStringLiteral("dx"), 0.0);
    edit.dy = numberOr(args, QStringLiteral("dy"), 0.0);
    edit.dz = numberOr(args, QStringLiteral("dz"), 0.0);
    edit.distance = numberOr(args, QStringLiteral("distance"), 0.0);
    edit.uMin = numberOr(args, QStringLiteral("u_min"), 0.0);
    // The parameter range defaults to 0..1 in each direction. For example, only u_max=10 gives u
    // over 0..10 and v over 0..1.
    edit.uMax = numberOr(args, QStringLiteral("u_max"), 1.0);
    edit.vMin = numberOr(args, QStringLiteral("v_min"), 0.0);
    edit.vMax = numberOr(args, QStringLiteral("v_max"), 1.0);
    // The face is the only value the reading itself refuses on.
    if (edit.face.isEmpty())
        refusal = edit.operation + QStringLiteral(" requires face.");
    return true;
}

// An empty answer means either an accepted edit or an action outside the three.
QString TransformArgumentRows::nurbsEditsReading(const QString& action, const QVariantMap& args)
{
    TransformReadings::FaceEdit edit;
    QString refusal;
    TransformReadings::readFaceEdit(action, args, edit, refusal);
    return refusal;
}
