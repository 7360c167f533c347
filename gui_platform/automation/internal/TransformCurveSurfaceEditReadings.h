#pragma once
// The parameters of the transform bodies that make a curve from a curve, sew surfaces into one
// healed shape or edit a B-spline face in place, read from an accepted request. Pure: the
// arguments in, the parameters (or the refusal the body answers) out, with no document, so
// that the request fuzz target runs the same reading the bodies run.
//
// A key that is absent takes its default; a value that does not convert reads 0 (false);
// texts are trimmed and blank names dropped from lists.

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace TransformReadings {

// ---- offset, extend and trim of a curve -------------------------------------------------------------

struct CurveEdit
{
    QString operation;     // "OffsetCurve", "ExtendCurve", "TrimCurve"
    QString name;
    QString curve;
    double distance = 0.0; // offset and extend
    bool atEnd = true;     // extend
    double u1 = 0.0;       // trim
    double u2 = 0.0;
};
// False for an action that is not a curve edit. Otherwise true, with the edit read and
// `refusal` the INVALID_ARGUMENT message of a blank name or curve (empty when both are given).
bool readCurveEdit(const QString& action, const QVariantMap& args, CurveEdit& edit, QString& refusal);

// ---- seam healing -----------------------------------------------------------------------------------

struct SeamHealing
{
    QString operation;       // "HealSurfaceSeams", "HealSurfaceSeamsEx", "AutoHealSurfaceWorkflow"
    bool retrying = false;   // the two actions that expose thresholds and retries
    bool workflow = false;   // the thresholds go by their workflow names
    QString name;
    QStringList shapes;
    double tolerance = 1e-6;
    bool strictValidation = false;
    double continuityTolerance = 1e-6;
    double g1Ratio = 0.0;
    double g2Ratio = 0.0;
    bool retryOnFail = false;
    double retryToleranceScale = 5.0;
    int maxRetries = 0;
    bool autoReparameterizeOnFail = false;
    double reparameterizeScale = 1.1;
};
// False for an action that is not a seam healing. Otherwise true, with the values read and
// `refusal` the INVALID_ARGUMENT message of a blank name or fewer than two shape names.
bool readSeamHealing(const QString& action, const QVariantMap& args, SeamHealing& healing, QString& refusal);

// ---- B-spline face edits in place --------------------------------------------------------------------

struct FaceEdit
{
    QString operation;     // "MoveNurbsControlPoint", "PushPullFaceNormal", "ReparameterizeNurbsSurface"
    QString face;
    int uIndex = 0;        // control point indices count from 1
    int vIndex = 0;
    double dx = 0.0, dy = 0.0, dz = 0.0;
    double distance = 0.0;
    double uMin = 0.0, uMax = 1.0, vMin = 0.0, vMax = 1.0;
};
// False for an action that is not a face edit. Otherwise true, with the edit read and
// `refusal` the INVALID_ARGUMENT message of a blank face (empty when given).
bool readFaceEdit(const QString& action, const QVariantMap& args, FaceEdit& edit, QString& refusal);

} // namespace TransformReadings
