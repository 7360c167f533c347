#pragma once
// The analysis actions ("geometry.analyze."): the fixed texts of each action and the reading of
// its arguments into what its scripting method takes, as a pure step shared by the handler, the
// fuzz target and the argument tests. Defaults apply only to absent keys: a caller that passes
// "u_samples" 0 passes 0 on.

#include <QString>
#include <QVariantMap>

namespace TirvelAnalysis {

enum class Kind
{
    FaceContinuity,
    CurvatureMap,
    ZebraMap,
    Draft,
    MinRadius,
    Thickness,
    EnvironmentReflection,
    AdjacencyContinuity,
    ApplyColoring,
    ClearColoring,
};

// One action: its name, the "analysis_type" its result carries and its messages.
struct Row
{
    Kind kind;
    const char* action;
    const char* analysisType;
    const char* requiredMessage;
    const char* failureMessage;
    const char* successMessage;
};

// The row of the exact action name, or null.
const Row* findRow(const QString& action);

struct Parameters
{
    const Row* row = nullptr;
    // The names the row requires ("face_a" and "face_b"; "face"; "shape", with "analysis_type"
    // for the colouring).
    QString faceA;
    QString faceB;
    QString face;
    QString shape;
    QString analysisType;
    double tolerance = 1e-6;
    // The pull direction of draft and colouring, or the view direction of zebra and reflection.
    double dirX = 0.0;
    double dirY = 0.0;
    double dirZ = 1.0;
    int uSamples = 24;
    int vSamples = 24;
    double stripeFrequency = 18.0;
    double angleToleranceDeg = 3.0;
    int sampleDensity = 24;
    int maxHotspots = 64;
    double checkerboardGridSize = 0.5;
};

// Reads the action's arguments: the "INVALID_ARGUMENT" message when a required name is blank,
// else empty with `parameters` filled. An action no row serves leaves `parameters.row` null and
// answers empty.
QString read(const QString& action, const QVariantMap& args, Parameters& parameters);

} // namespace TirvelAnalysis
