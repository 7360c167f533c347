// The surface-quality analyses of named shapes and faces, as maps of plain values, and their
// false-colour display in the geometry viewer. The analyses change nothing; the display slots
// change only how the viewer paints one shape.

#include "PythonCommandManager.h"

#include "BlendSurfaceCommand.h"
#include "OvraShapeManager.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ScriptingDispatch.h"
#include "SurfaceQualityAnalyzer.h"

#include <gp_Vec.hxx>

namespace {

// Rejects a vector whose squared length is below ScriptingDispatch::kMinSquaredLength and
// otherwise normalises it into out, so (0, 0, 2) becomes (0, 0, 1); on false, out keeps whatever
// the caller put in it.
bool unitDirection(double x, double y, double z, gp_Dir& out)
{
    const gp_Vec v(x, y, z);
    // Comparing squared lengths spares a square root, and gp_Dir is never built from a vector
    // below that length.
    if (v.SquareMagnitude() < ScriptingDispatch::kMinSquaredLength)
        return false;
    out = gp_Dir(v);
    return true;
}

// Every report starts with ok false and the given name under "shape" or "face", so each early
// return already reads as a failure and still names its input.
QVariantMap startReport(const char* nameKey, const QString& name)
{
    return QVariantMap{{QStringLiteral("ok"), false}, {QLatin1String(nameKey), name}};
}

// The early failures: the report keeps its three keys.
QVariantMap failed(QVariantMap report, const char* error)
{
    report.insert(QStringLiteral("error"), QLatin1String(error));
    return report;
}

// Turns each record into one map through toMap and keeps the vector's order; an empty vector gives
// an empty list.
template <typename Record, typename ToMap>
QVariantList recordList(const std::vector<Record>& records, ToMap toMap)
{
    QVariantList list;
    // Reserving the count up front means the appends never regrow the list.
    list.reserve(static_cast<qsizetype>(records.size()));
    for (const Record& record : records)
        list.append(toMap(record));
    return list;
}

// The curvature and zebra maps both yield a SurfaceQualityReport and share this step; the
// analyzer's ok replaces the false that startReport put under the same key.
void addSurfaceQuality(QVariantMap& report, const SurfaceQualityReport& quality)
{
    report.insert(QStringLiteral("ok"), quality.ok);
    report.insert(QStringLiteral("maxAbsGaussian"), quality.maxAbsGaussian);
    report.insert(QStringLiteral("maxAbsMean"), quality.maxAbsMean);
    report.insert(QStringLiteral("avgAbsGaussian"), quality.avgAbsGaussian);
    report.insert(QStringLiteral("avgAbsMean"), quality.avgAbsMean);
    // Each sample keeps its (u, v) position beside its values, so a script can place the curvature
    // and zebra readings on the face.
    report.insert(QStringLiteral("samples"), recordList(quality.samples, [](const SurfaceQualitySample& s) {
                      return QVariantMap{{QStringLiteral("u"), s.u},
                                         {QStringLiteral("v"), s.v},
                                         {QStringLiteral("gaussianCurvature"), s.gaussianCurvature},
                                         {QStringLiteral("meanCurvature"), s.meanCurvature},
                                         {QStringLiteral("zebraValue"), s.zebraValue}};
                  }));
}

// The geometry viewer's shape manager, with the viewer; null without a window's viewer.
OvraShapeManager* coloringTarget(SarnBasicViewer*& viewer)
{
    // The shape manager is asked for only when a viewer exists, so a non-null result also means
    // viewer is set.
    viewer = SarnTopGUIManager::GetInstance()->GetGeometryViewer();
    return viewer == nullptr ? nullptr : viewer->GetShapeManager();
}

} // namespace

QVariantMap PythonCommandManager::analyzeDraft(QString shapeName, double dirX, double dirY, double dirZ,
                                               double angleTol, int uSamples, int vSamples, int maxHotspots)
{
    // Every check runs in order (empty name, unknown shape, unusable pull direction), and each
    // returns its own error text before any analysis runs.
    QVariantMap report = startReport("shape", shapeName);
    if (shapeName.isEmpty())
        return failed(report, "shape name is empty");
    const TopoDS_Shape shape = getShapeByName(shapeName);
    if (shape.IsNull())
        return failed(report, "shape not found");
    gp_Dir pull;
    if (!unitDirection(dirX, dirY, dirZ, pull))
        return failed(report, "invalid pull direction");
    // angleTol and the sample and hotspot counts pass to the analyzer unchecked.
    const DraftAnalysisReport draft =
        SurfaceQualityAnalyzer::AnalyzeDraft(shape, pull, angleTol, uSamples, vSamples, maxHotspots);
    // From here on, ok is the analyzer's own verdict, so a failed analysis reports ok false with
    // no error key, unlike the early returns; pass is reported as its own field.
    report.insert(QStringLiteral("ok"), draft.ok);
    report.insert(QStringLiteral("pass"), draft.pass);
    report.insert(QStringLiteral("angleToleranceDeg"), draft.angleToleranceDeg);
    report.insert(QStringLiteral("minDraftDeg"), draft.minDraftDeg);
    report.insert(QStringLiteral("maxDraftDeg"), draft.maxDraftDeg);
    report.insert(QStringLiteral("avgDraftDeg"), draft.avgDraftDeg);
    // The counts are stored as int, so the map holds plain integers for the script.
    report.insert(QStringLiteral("sampleCount"), int(draft.sampleCount));
    report.insert(QStringLiteral("failCount"), int(draft.failCount));
    // Each hotspot becomes one map whose keys repeat the record's fields, with faceIndex stored as
    // int.
    report.insert(QStringLiteral("hotspots"), recordList(draft.hotspots, [](const DraftHotspot& h) {
                      return QVariantMap{{QStringLiteral("faceIndex"), int(h.faceIndex)},
                                         {QStringLiteral("u"), h.u},
                                         {QStringLiteral("v"), h.v},
                                         {QStringLiteral("draftAngleDeg"), h.draftAngleDeg},
                                         {QStringLiteral("normalDotPull"), h.normalDotPull}};
                  }));
    return report;
}

QVariantMap PythonCommandManager::analyzeEnvironmentReflection(QString shapeName, double viewDirX, double viewDirY,
                                                               double viewDirZ, int uSamples, int vSamples,
                                                               double checkerboardGridSize)
{
    // The same three guards as analyzeDraft, with the view direction in place of the pull
    // direction.
    QVariantMap report = startReport("shape", shapeName);
    if (shapeName.isEmpty())
        return failed(report, "shape name is empty");
    const TopoDS_Shape shape = getShapeByName(shapeName);
    if (shape.IsNull())
        return failed(report, "shape not found");
    gp_Dir view;
    if (!unitDirection(viewDirX, viewDirY, viewDirZ, view))
        return failed(report, "invalid view direction");
    // checkerboardGridSize and the sample counts pass to the analyzer as given.
    const EnvironmentReflectionReport reflection =
        SurfaceQualityAnalyzer::AnalyzeEnvironmentReflection(shape, view, uSamples, vSamples, checkerboardGridSize);
    report.insert(QStringLiteral("ok"), reflection.ok);
    report.insert(QStringLiteral("faceCount"), int(reflection.faceCount));
    report.insert(QStringLiteral("sampleCount"), int(reflection.sampleCount));
    // The reflection direction is split into three numbers, because the map holds plain values
    // only; each sample carries both its (u, v) parameters and its x, y, z point.
    report.insert(QStringLiteral("samples"), recordList(reflection.samples, [](const EnvironmentReflectionSample& s) {
                      return QVariantMap{{QStringLiteral("u"), s.u},
                                         {QStringLiteral("v"), s.v},
                                         {QStringLiteral("x"), s.x},
                                         {QStringLiteral("y"), s.y},
                                         {QStringLiteral("z"), s.z},
                                         {QStringLiteral("reflectionValue"), s.reflectionValue},
                                         {QStringLiteral("reflectionDirX"), s.reflectionDirX},
                                         {QStringLiteral("reflectionDirY"), s.reflectionDirY},
                                         {QStringLiteral("reflectionDirZ"), s.reflectionDirZ}};
                  }));
    return report;
}

QVariantMap PythonCommandManager::analyzeFaceCurvatureMap(QString faceName, int uSamples, int vSamples)
{
    // The report names a face rather than a shape; the name is looked up like any shape, and
    // GetFirstFace supplies the one face that is analysed.
    QVariantMap report = startReport("face", faceName);
    if (faceName.isEmpty())
        return failed(report, "face name is empty");
    const TopoDS_Face face = GetFirstFace(getShapeByName(faceName));
    // Only the face is tested for null; the shape found by the name is not checked on its own.
    if (face.IsNull())
        return failed(report, "face not found");
    // Curvature needs no direction, so the analysis runs as soon as the face is found.
    addSurfaceQuality(report, SurfaceQualityAnalyzer::AnalyzeCurvatureMap(face, uSamples, vSamples));
    return report;
}

QVariantMap PythonCommandManager::analyzeFaceZebraMap(QString faceName, double viewDirX, double viewDirY,
                                                      double viewDirZ, int uSamples, int vSamples,
                                                      double stripeFrequency)
{
    QVariantMap report = startReport("face", faceName);
    if (faceName.isEmpty())
        return failed(report, "face name is empty");
    const TopoDS_Face face = GetFirstFace(getShapeByName(faceName));
    if (face.IsNull())
        return failed(report, "face not found");
    // The direction is checked after the face, so a missing face takes precedence over a bad
    // direction in the error text.
    gp_Dir view;
    if (!unitDirection(viewDirX, viewDirY, viewDirZ, view))
        return failed(report, "invalid view direction");
    // stripeFrequency and the sample counts go to the analyzer unchecked.
    addSurfaceQuality(report,
                      SurfaceQualityAnalyzer::AnalyzeZebraMap(face, view, uSamples, vSamples, stripeFrequency));
    return report;
}

QVariantMap PythonCommandManager::analyzeMinRadius(QString shapeName, int sampleDensity, int maxHotspots)
{
    // Min radius and thickness use only the two name guards, since neither needs a direction.
    QVariantMap report = startReport("shape", shapeName);
    if (shapeName.isEmpty())
        return failed(report, "shape name is empty");
    const TopoDS_Shape shape = getShapeByName(shapeName);
    if (shape.IsNull())
        return failed(report, "shape not found");
    // sampleDensity and maxHotspots pass through as given.
    const MinRadiusAnalysisReport radius = SurfaceQualityAnalyzer::AnalyzeMinRadius(shape, sampleDensity, maxHotspots);
    report.insert(QStringLiteral("ok"), radius.ok);
    report.insert(QStringLiteral("faceCount"), int(radius.faceCount));
    report.insert(QStringLiteral("sampleCount"), int(radius.sampleCount));
    report.insert(QStringLiteral("minRadius"), radius.minRadius);
    report.insert(QStringLiteral("maxRadius"), radius.maxRadius);
    report.insert(QStringLiteral("avgRadius"), radius.avgRadius);
    // Hotspots carry both their parameters (u, v) and their point x, y, z, so a script can mark
    // them in space.
    report.insert(QStringLiteral("hotspots"), recordList(radius.hotspots, [](const MinRadiusHotspot& h) {
                      return QVariantMap{{QStringLiteral("faceIndex"), int(h.faceIndex)},
                                         {QStringLiteral("u"), h.u},
                                         {QStringLiteral("v"), h.v},
                                         {QStringLiteral("x"), h.x},
                                         {QStringLiteral("y"), h.y},
                                         {QStringLiteral("z"), h.z},
                                         {QStringLiteral("radius"), h.radius}};
                  }));
    return report;
}

QVariantMap PythonCommandManager::analyzeThickness(QString shapeName, int sampleDensity, int maxHotspots)
{
    QVariantMap report = startReport("shape", shapeName);
    if (shapeName.isEmpty())
        return failed(report, "shape name is empty");
    const TopoDS_Shape shape = getShapeByName(shapeName);
    if (shape.IsNull())
        return failed(report, "shape not found");
    // The same inputs as analyzeMinRadius, reported under thickness keys.
    const ThicknessAnalysisReport thickness =
        SurfaceQualityAnalyzer::AnalyzeThickness(shape, sampleDensity, maxHotspots);
    report.insert(QStringLiteral("ok"), thickness.ok);
    report.insert(QStringLiteral("faceCount"), int(thickness.faceCount));
    report.insert(QStringLiteral("sampleCount"), int(thickness.sampleCount));
    report.insert(QStringLiteral("minThickness"), thickness.minThickness);
    report.insert(QStringLiteral("maxThickness"), thickness.maxThickness);
    report.insert(QStringLiteral("avgThickness"), thickness.avgThickness);
    report.insert(QStringLiteral("hotspots"), recordList(thickness.hotspots, [](const ThicknessHotspot& h) {
                      return QVariantMap{{QStringLiteral("faceIndex"), int(h.faceIndex)},
                                         {QStringLiteral("u"), h.u},
                                         {QStringLiteral("v"), h.v},
                                         {QStringLiteral("x"), h.x},
                                         {QStringLiteral("y"), h.y},
                                         {QStringLiteral("z"), h.z},
                                         {QStringLiteral("thickness"), h.thickness}};
                  }));
    return report;
}

// Each refusal returns false without touching the viewer: an empty name, an unknown shape, no
// geometry viewer, an unknown analysis type, or no grids.
bool PythonCommandManager::applyAnalysisColoring(QString shapeName, QString analysisType, double dirX, double dirY,
                                                 double dirZ, int uSamples, int vSamples)
{
    if (shapeName.isEmpty())
        return false;
    const TopoDS_Shape shape = getShapeByName(shapeName);
    if (shape.IsNull())
        return false;
    SarnBasicViewer* viewer = nullptr;
    OvraShapeManager* shapes = coloringTarget(viewer);
    if (shapes == nullptr)
        return false;
    std::vector<AnalysisColoringGrid> grids;
    // The type is matched exactly, so "Draft" or "THICKNESS" returns false.
    if (analysisType == QLatin1String("draft")) {
        gp_Dir pull(0.0, 0.0, 1.0);
        unitDirection(dirX, dirY, dirZ, pull); // a zero direction keeps +Z
        // The direction matters only for draft; when the vector is too short, unitDirection leaves
        // the +Z set above in pull.
        grids = SurfaceQualityAnalyzer::SampleDraftForColoring(shape, pull, uSamples, vSamples);
    } else if (analysisType == QLatin1String("thickness")) {
        // Thickness is sampled with uSamples alone.
        grids = SurfaceQualityAnalyzer::SampleThicknessForColoring(shape, uSamples);
    } else {
        return false;
    }
    // Empty grids leave the shape painted as it was.
    if (grids.empty())
        return false;
    // The analysis type goes with the grids as a std::string tag.
    shapes->ApplyAnalysisColoring(shape, analysisType.toStdString(), grids);
    // The view is rendered again only after the colours have changed.
    viewer->ForceRender();
    return true;
}

// The same guards as applyAnalysisColoring, without the type; true means the manager was asked to
// clear and the view was redrawn.
bool PythonCommandManager::clearAnalysisColoring(QString shapeName)
{
    if (shapeName.isEmpty())
        return false;
    const TopoDS_Shape shape = getShapeByName(shapeName);
    if (shape.IsNull())
        return false;
    SarnBasicViewer* viewer = nullptr;
    OvraShapeManager* shapes = coloringTarget(viewer);
    if (shapes == nullptr)
        return false;
    shapes->ClearAnalysisColoring(shape);
    viewer->ForceRender();
    return true;
}
