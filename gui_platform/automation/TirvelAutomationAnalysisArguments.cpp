// The key table of the analysis actions and the reading of their arguments.
#include "TirvelAutomationService.h"

#include "TirvelAnalysisParameters.h"
#include "TirvelParameterReaders.h"

using namespace TirvelArgumentCheck;

namespace {

// Sample counts beyond these only make an analysis slow; hotspot lists beyond theirs only long.
constexpr double kMaxSamples = 1000;
// The sample and hotspot limits are doubles because they feed between(), which bounds the integer
// rules below.
constexpr double kMaxHotspots = 100000;

// This rule checks u_samples, v_samples and sample_density, so all three share the range 0 to
// kMaxSamples (1000).
KeyRule samples(const char* key)
{
    return integer(QLatin1String(key)).between(0, kMaxSamples);
}

// Only max_hotspots uses this rule, in the draft, min_radius and thickness entries.
KeyRule hotspots()
{
    return integer(QStringLiteral("max_hotspots")).between(0, kMaxHotspots);
}

// Builds one number rule per key, in the order the keys are given, with no range on any of them:
// directions, tolerances and frequencies are accepted at any value.
std::vector<KeyRule> numbers(std::initializer_list<const char*> keys)
{
    std::vector<KeyRule> rules;
    for (const char* key : keys)
        rules.push_back(number(QLatin1String(key)));
    return rules;
}

// Takes keys by value and appends more after them, so in each joined entry the plain numbers come
// before the name and sample rules.
std::vector<KeyRule> joined(std::vector<KeyRule> keys, std::initializer_list<KeyRule> more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

using AnalysisKind = TirvelAnalysis::Kind;
using AnalysisRow = TirvelAnalysis::Row;

// Each row gives the kind, the action name, the analysis type, and then the texts for a missing
// name, a failure and a success. findRow walks the rows in this order and returns the first match,
// so action names must stay unique.
const AnalysisRow kAnalysisRows[] = {
    {AnalysisKind::FaceContinuity, "geometry.analyze.face_continuity", "face_continuity",
     "Face continuity analysis requires face_a and face_b.", "Face continuity analysis failed.",
     "Face continuity analysis completed."},
    {AnalysisKind::CurvatureMap, "geometry.analyze.curvature_map", "curvature_map", "Curvature map analysis requires face.",
     "Curvature map analysis failed.", "Curvature map analysis completed."},
    {AnalysisKind::ZebraMap, "geometry.analyze.zebra_map", "zebra_map", "Zebra map analysis requires face.",
     "Zebra map analysis failed.", "Zebra map analysis completed."},
    {AnalysisKind::Draft, "geometry.analyze.draft", "draft", "Draft analysis requires shape.", "Draft analysis failed.",
     "Draft analysis completed."},
    {AnalysisKind::MinRadius, "geometry.analyze.min_radius", "min_radius", "Minimum-radius analysis requires shape.",
     "Minimum-radius analysis failed.", "Minimum-radius analysis completed."},
    {AnalysisKind::Thickness, "geometry.analyze.thickness", "thickness", "Thickness analysis requires shape.",
     "Thickness analysis failed.", "Thickness analysis completed."},
    {AnalysisKind::EnvironmentReflection, "geometry.analyze.environment_reflection", "environment_reflection",
     "Environment-reflection analysis requires shape.", "Environment-reflection analysis failed.",
     "Environment-reflection analysis completed."},
    {AnalysisKind::AdjacencyContinuity, "geometry.analyze.shape_adjacency_continuity", "shape_adjacency_continuity",
     "Shape adjacency continuity analysis requires shape.", "", "Shape adjacency continuity analysis completed."},
    {AnalysisKind::ApplyColoring, "geometry.analyze.apply_coloring", "", "Analysis coloring requires shape and analysis_type.",
     "Apply analysis coloring failed.", "Analysis coloring applied."},
    {AnalysisKind::ClearColoring, "geometry.analyze.clear_coloring", "", "Clear analysis coloring requires shape.",
     "Clear analysis coloring failed.", "Analysis coloring cleared."},
};

// The direction keys of the row ("dir_" or "view_dir_"), +Z when absent.
void readDirection(const QVariantMap& args, const char* x, const char* y, const char* z,
                   TirvelAnalysis::Parameters& parameters)
{
    // Each component falls back on its own, so a call with only dir_x set to 1 reads the direction
    // (1, 0, 1), not (1, 0, 0).
    parameters.dirX = numberOr(args, x, 0.0);
    parameters.dirY = numberOr(args, y, 0.0);
    parameters.dirZ = numberOr(args, z, 1.0);
}

// u and v take the same fallback: 24 for the curvature, zebra, reflection and colouring rows, and
// 12 for draft.
void readSamples(const QVariantMap& args, int fallback, TirvelAnalysis::Parameters& parameters)
{
    parameters.uSamples = integerOr(args, "u_samples", fallback);
    parameters.vSamples = integerOr(args, "v_samples", fallback);
}

} // namespace

// Makes a linear, case-sensitive comparison against each action name. The pointer it returns
// points into the static table, so it stays valid for the life of the program; an unknown name
// gives nullptr.
const AnalysisRow* TirvelAnalysis::findRow(const QString& action)
{
    for (const AnalysisRow& row : kAnalysisRows) {
        if (action == QLatin1String(row.action))
            return &row;
    }
    return nullptr;
}

QString TirvelAnalysis::read(const QString& action, const QVariantMap& args, Parameters& parameters)
{
    // Resetting first keeps fields from an earlier use of the same Parameters out of this call,
    // and leaves row null when the action is unknown.
    parameters = Parameters();
    parameters.row = findRow(action);
    // An unknown action returns an empty refusal, the same as an accepted call; callers must test
    // parameters.row to tell the two apart, as runAnalyze does.
    if (!parameters.row)
        return QString();
    const AnalysisRow& row = *parameters.row;
    const QString required = QLatin1String(row.requiredMessage);

    // The names first: a blank one refuses before any number is read.
    switch (row.kind) {
    case AnalysisKind::FaceContinuity:
        parameters.faceA = readString(args, "face_a");
        parameters.faceB = readString(args, "face_b");
        if (parameters.faceA.isEmpty() || parameters.faceB.isEmpty())
            return required;
        break;
    case AnalysisKind::CurvatureMap:
    case AnalysisKind::ZebraMap:
        parameters.face = readString(args, "face");
        if (parameters.face.isEmpty())
            return required;
        break;
    case AnalysisKind::ApplyColoring:
        parameters.shape = readString(args, "shape");
        parameters.analysisType = readString(args, "analysis_type");
        if (parameters.shape.isEmpty() || parameters.analysisType.isEmpty())
            return required;
        break;
    // The default branch covers draft, min_radius, thickness, environment_reflection,
    // shape_adjacency_continuity and clear_coloring, which all need only a shape.
    default:
        parameters.shape = readString(args, "shape");
        if (parameters.shape.isEmpty())
            return required;
        break;
    }

    // This switch names every kind, so each row gets its own defaults; ClearColoring reads nothing
    // beyond its shape.
    switch (row.kind) {
    case AnalysisKind::FaceContinuity:
    case AnalysisKind::AdjacencyContinuity:
        // Both continuity kinds share the default tolerance of 1e-6.
        parameters.tolerance = numberOr(args, "tolerance", 1e-6);
        break;
    case AnalysisKind::CurvatureMap:
        readSamples(args, 24, parameters);
        break;
    case AnalysisKind::ZebraMap:
        // Zebra and environment reflection read the view_dir_ keys, while draft and apply_coloring
        // read dir_. The key names in analyzeArgumentTable must match these.
        readDirection(args, "view_dir_x", "view_dir_y", "view_dir_z", parameters);
        readSamples(args, 24, parameters);
        parameters.stripeFrequency = numberOr(args, "stripe_frequency", 18.0);
        break;
    case AnalysisKind::Draft:
        readDirection(args, "dir_x", "dir_y", "dir_z", parameters);
        parameters.angleToleranceDeg = numberOr(args, "angle_tolerance_deg", 3.0);
        readSamples(args, 12, parameters);
        // The draft hotspot default is 64, while min_radius and thickness default to 32.
        parameters.maxHotspots = integerOr(args, "max_hotspots", 64);
        break;
    case AnalysisKind::MinRadius:
    case AnalysisKind::Thickness:
        // sample_density is read as an integer with a default of 24, and the table checks it with
        // the same 0 to 1000 rule as the u and v counts.
        parameters.sampleDensity = integerOr(args, "sample_density", 24);
        parameters.maxHotspots = integerOr(args, "max_hotspots", 32);
        break;
    case AnalysisKind::EnvironmentReflection:
        readDirection(args, "view_dir_x", "view_dir_y", "view_dir_z", parameters);
        readSamples(args, 24, parameters);
        parameters.checkerboardGridSize = numberOr(args, "checkerboard_grid_size", 0.5);
        break;
    case AnalysisKind::ApplyColoring:
        readDirection(args, "dir_x", "dir_y", "dir_z", parameters);
        readSamples(args, 24, parameters);
        break;
    case AnalysisKind::ClearColoring:
        break;
    }
    // An empty string means the call is accepted; the bounds on counts are declared in
    // analyzeArgumentTable, not here.
    return QString();
}

// Maps each analysis action to the rules for its keys. The keys listed must be the ones read reads
// for that row, for example view_dir_x to view_dir_z for zebra_map.
const Table& TirvelAutomationService::analyzeArgumentTable()
{
    // This is a function-local static, so the table is built once on the first call and C++ makes
    // that initialisation thread-safe.
    static const Table table = {
        {QStringLiteral("geometry.analyze.face_continuity"),
         {string(QStringLiteral("face_a")), string(QStringLiteral("face_b")), number(QStringLiteral("tolerance"))}},
        {QStringLiteral("geometry.analyze.curvature_map"),
         {string(QStringLiteral("face")), samples("u_samples"), samples("v_samples")}},
        {QStringLiteral("geometry.analyze.zebra_map"),
         joined(numbers({"view_dir_x", "view_dir_y", "view_dir_z", "stripe_frequency"}),
                {string(QStringLiteral("face")), samples("u_samples"), samples("v_samples")})},
        {QStringLiteral("geometry.analyze.draft"),
         joined(numbers({"dir_x", "dir_y", "dir_z", "angle_tolerance_deg"}),
                {string(QStringLiteral("shape")), samples("u_samples"), samples("v_samples"), hotspots()})},
        {QStringLiteral("geometry.analyze.min_radius"),
         {string(QStringLiteral("shape")), samples("sample_density"), hotspots()}},
        {QStringLiteral("geometry.analyze.thickness"),
         {string(QStringLiteral("shape")), samples("sample_density"), hotspots()}},
        {QStringLiteral("geometry.analyze.environment_reflection"),
         joined(numbers({"view_dir_x", "view_dir_y", "view_dir_z", "checkerboard_grid_size"}),
                {string(QStringLiteral("shape")), samples("u_samples"), samples("v_samples")})},
        {QStringLiteral("geometry.analyze.shape_adjacency_continuity"),
         {string(QStringLiteral("shape")), number(QStringLiteral("tolerance"))}},
        {QStringLiteral("geometry.analyze.apply_coloring"),
         joined(numbers({"dir_x", "dir_y", "dir_z"}), {string(QStringLiteral("shape")),
                                                       string(QStringLiteral("analysis_type")), samples("u_samples"),
                                                       samples("v_samples")})},
        {QStringLiteral("geometry.analyze.clear_coloring"), {string(QStringLiteral("shape"))}},
    };
    return table;
}

// Runs the full read into a throwaway Parameters only to get its refusal text; an unknown action
// gives an empty string here too.
QString TirvelParameterReaders::analysis(const QString& action, const QVariantMap& args)
{
    TirvelAnalysis::Parameters parameters;
    return TirvelAnalysis::read(action, args, parameters);
}
