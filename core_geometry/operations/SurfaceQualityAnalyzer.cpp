// Curvature and zebra maps, draft, reflection, minimum radius, adjacency continuity and the
// draft colouring grid.

#include "SurfaceQualityAnalyzer.h"
#include "SurfaceSampling.h"

#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <cmath>

using ovra_ops::FaceSampler;
using ovra_ops::kRadToDeg;
using ovra_ops::RunningRange;

namespace {

// Shared by the curvature and zebra maps. A null face, or fewer than two samples along either
// direction, gives a report with ok false and no samples. The face is explored as a shape, so only
// its own parameter box is sampled.
SurfaceQualityReport SampleCurvatures(const TopoDS_Face& face, int uSamples, int vSamples, bool zebra,
                                      const gp_Dir& viewDir, double stripeFrequency)
{
    SurfaceQualityReport report;
    if (face.IsNull() || uSamples < 2 || vSamples < 2)
        return report;
    report.samples.reserve(static_cast<std::size_t>(uSamples) * static_cast<std::size_t>(vSamples));
    double sumGaussian = 0.0;
    double sumMean = 0.0;
    // Points where curvature is undefined are skipped entirely and do not enter the averages. The
    // face index is ignored because there is only one face.
    ovra_ops::ForEachGridPoint(face, uSamples, vSamples, [&](FaceSampler& sampler, int, double u, double v) {
        const std::optional<FaceSampler::Curvatures> k = sampler.CurvaturesAt(u, v);
        if (!k)
            return;
        double zebraValue = 0.0;
        // An undefined normal keeps the sample, with a zebra value of 0. With N . viewDir = 0.5
        // and a frequency of 10, sin(5) is about -0.959, which gives (-0.959 + 1) / 2, about 0.02.
        if (zebra) {
            if (const std::optional<gp_Dir> normal = sampler.Normal(u, v))
                zebraValue = (std::sin(normal->Dot(viewDir) * stripeFrequency) + 1.0) * 0.5;
        }
        report.maxAbsGaussian = std::max(report.maxAbsGaussian, std::abs(k->gaussian));
        report.maxAbsMean = std::max(report.maxAbsMean, std::abs(k->mean));
        sumGaussian += std::abs(k->gaussian);
        sumMean += std::abs(k->mean);
        report.samples.push_back({u, v, k->gaussian, k->mean, zebraValue});
    });
    // Averages are taken over the kept samples only, and ok is set only when at least one sample
    // was kept.
    if (!report.samples.empty()) {
        const double count = static_cast<double>(report.samples.size());
        report.avgAbsGaussian = sumGaussian / count;
        report.avgAbsMean = sumMean / count;
        report.ok = true;
    }
    return report;
}

// Draft angle of a normal against the pull direction: 0 for a wall along the pull, 90 for a
// face square to it, whichever way it faces. d receives the clamped dot product.
double DraftAngle(const gp_Dir& normal, const gp_Dir& pull, double& d)
{
    // Clamping keeps rounding just past 1 from reaching asin. For a dot product of 0.5 or -0.5 the
    // angle is asin(0.5), which is 30 degrees.
    d = std::max(-1.0, std::min(1.0, normal.Dot(pull)));
    return std::asin(std::abs(d)) * kRadToDeg;
}

} // namespace

SurfaceQualityReport SurfaceQualityAnalyzer::AnalyzeCurvatureMap(const TopoDS_Face& face, int uSamples, int vSamples)
{
    // Zebra is off, so every zebraValue stays 0.
    return SampleCurvatures(face, uSamples, vSamples, false, gp_Dir(0, 0, 1), 1.0);
}

SurfaceQualityReport SurfaceQualityAnalyzer::AnalyzeZebraMap(const TopoDS_Face& face, const gp_Dir& viewDir,
                                                             int uSamples, int vSamples, double stripeFrequency)
{
    return SampleCurvatures(face, uSamples, vSamples, true, viewDir, stripeFrequency);
}

DraftAnalysisReport SurfaceQualityAnalyzer::AnalyzeDraft(const TopoDS_Shape& shape, const gp_Dir& pullDir,
                                                         double toleranceDeg, int uSamples, int vSamples,
                                                         int maxHotspots)
{
    DraftAnalysisReport report;
    // A negative tolerance becomes 0, and since no angle is below 0, a tolerance of 0 never fails
    // a sample. The clamped value is reported even when the input is rejected.
    report.angleToleranceDeg = std::max(toleranceDeg, 0.0);
    if (shape.IsNull() || uSamples < 2 || vSamples < 2)
        return report;
    // A negative cap means no hotspots, while failCount still counts every failing sample.
    // Hotspots are the first failures in visiting order, not the worst ones.
    const std::size_t cap = static_cast<std::size_t>(std::max(maxHotspots, 0));
    RunningRange angles;
    ovra_ops::ForEachGridPoint(shape, uSamples, vSamples, [&](FaceSampler& sampler, int faceIndex, double u, double v) {
        const std::optional<gp_Dir> normal = sampler.Normal(u, v);
        if (!normal)
            return;
        double d = 0.0;
        const double angle = DraftAngle(*normal, pullDir, d);
        angles.Add(angle);
        // A sample fails only when the tolerance exceeds its angle by more than 1e-9, so an angle
        // equal to the tolerance passes. With a tolerance of 1 degree, 0.5 fails and 1 passes.
        if (report.angleToleranceDeg > angle + 1e-9) {
            ++report.failCount;
            if (report.hotspots.size() < cap)
                report.hotspots.push_back({faceIndex, u, v, angle, d});
        }
    });
    // sampleCount is filled in even when no normal was defined, and ok and pass then stay false.
    report.sampleCount = angles.count;
    if (angles.count == 0)
        return report;
    report.minDraftDeg = angles.min;
    report.maxDraftDeg = angles.max;
    report.avgDraftDeg = angles.Mean();
    report.ok = true;
    report.pass = report.failCount == 0;
    return report;
}

EnvironmentReflectionReport SurfaceQualityAnalyzer::AnalyzeEnvironmentReflection(const TopoDS_Shape& shape,
                                                                                 const gp_Dir& viewDir, int uSamples,
                                                                                 int vSamples,
                                                                                 double checkerboardGridSize)
{
    EnvironmentReflectionReport report;
    // The negated comparison also rejects a NaN cell size.
    if (shape.IsNull() || uSamples < 2 || vSamples < 2 || !(checkerboardGridSize > 1e-12))
        return report;
    // faceCount is the number of faces explored, including faces skipped for an empty parameter
    // range.
    report.faceCount =
        ovra_ops::ForEachGridPoint(shape, uSamples, vSamples, [&](FaceSampler& sampler, int, double u, double v) {
            const std::optional<gp_Dir> normal = sampler.Normal(u, v);
            if (!normal)
                return;
            // R = 2 (N . V) N - V is the view direction mirrored about the normal.
            gp_Vec reflected = gp_Vec(*normal) * (2.0 * normal->Dot(viewDir)) - gp_Vec(viewDir);
            if (reflected.Magnitude() < 1e-12)
                return;
            reflected.Normalize();
            // theta lies in (-pi, pi] and phi in [0, pi]. The cell indices along each are summed,
            // and the parity of the sum picks the colour.
            const double theta = std::atan2(reflected.Y(), reflected.X());
            const double phi = std::acos(std::max(-1.0, std::min(1.0, reflected.Z())));
            // Under % a negative odd sum gives -1, which is still not 0, so the colouring keeps
            // alternating across theta = 0. With a cell of 0.5, theta -0.3 and phi 1.2 give -1 + 2
            // = 1, which is odd, so the value is 0.
            const long long parity = static_cast<long long>(std::floor(theta / checkerboardGridSize)) +
                                     static_cast<long long>(std::floor(phi / checkerboardGridSize));
            const gp_Pnt p = sampler.Point(u, v);
            report.samples.push_back({u, v, p.X(), p.Y(), p.Z(), parity % 2 == 0 ? 1.0 : 0.0, reflected.X(),
                                      reflected.Y(), reflected.Z()});
            ++report.sampleCount;
        });
    report.ok = report.sampleCount > 0;
    return report;
}

MinRadiusAnalysisReport SurfaceQualityAnalyzer::AnalyzeMinRadius(const TopoDS_Shape& shape, int sampleDensity,
                                                                 int maxHotspots)
{
    MinRadiusAnalysisReport report;
    if (shape.IsNull() || sampleDensity < 2)
        return report;
    RunningRange radii;
    // The density is used along both u and v.
    report.faceCount = ovra_ops::ForEachGridPoint(
        shape, sampleDensity, sampleDensity, [&](FaceSampler& sampler, int faceIndex, double u, double v) {
            const std::optional<FaceSampler::Curvatures> k = sampler.CurvaturesAt(u, v);
            if (!k)
                return;
            // The principal curvature larger in size sets the radius: curvatures 0.2 and -0.05
            // give 1 / 0.2 = 5. Points flat in both directions, up to 1e-12, are skipped and not
            // counted.
            const double curvature = std::max(std::abs(k->max), std::abs(k->min));
            if (curvature <= 1e-12)
                return;
            const double radius = 1.0 / curvature;
            radii.Add(radius);
            const gp_Pnt p = sampler.Point(u, v);
            // Every counted point is stored first. The list is cut to the smallest radii only
            // after the statistics are taken.
            report.hotspots.push_back({faceIndex, u, v, p.X(), p.Y(), p.Z(), radius});
        });
    report.sampleCount = radii.count;
    if (radii.count == 0)
        return report;
    report.minRadius = radii.min;
    report.maxRadius = radii.max;
    report.avgRadius = radii.Mean();
    ovra_ops::KeepSmallest(report.hotspots, &MinRadiusHotspot::radius, maxHotspots);
    report.ok = true;
    return report;
}

std::vector<SurfaceContinuityMetrics> SurfaceQualityAnalyzer::EvaluateAdjacencyContinuity(const TopoDS_Shape& shape,
                                                                                          double tolerance)
{
    std::vector<SurfaceContinuityMetrics> records;
    if (shape.IsNull())
        return records;
    TopTools_IndexedDataMapOfShapeListOfShape facesOfEdge;
    // Maps each edge to the faces that contain it, in a 1-based map. Edges on only one face are
    // skipped, and for an edge on more than two faces only the first two are compared.
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, facesOfEdge);
    for (int i = 1; i <= facesOfEdge.Extent(); ++i) {
        const TopTools_ListOfShape& faces = facesOfEdge(i);
        if (faces.Extent() < 2)
            continue;
        auto second = faces.cbegin();
        ++second;
        records.push_back(
            AdvancedSurfaceOp::EvaluateFaceContinuity(TopoDS::Face(faces.First()), TopoDS::Face(*second), tolerance));
    }
    return records;
}

std::vector<AnalysisColoringGrid> SurfaceQualityAnalyzer::SampleDraftForColoring(const TopoDS_Shape& shape,
                                                                                 const gp_Dir& pullDir, int uSamples,
                                                                                 int vSamples)
{
    if (shape.IsNull() || uSamples < 2 || vSamples < 2)
        return {};
    // The angle is the same one AnalyzeDraft uses, without a tolerance. Points with no defined
    // normal stay 0 in the grid.
    return ovra_ops::SampleColoringGrids(shape, uSamples, vSamples,
                                         [&pullDir](FaceSampler& sampler, double u, double v) -> std::optional<double> {
                                             const std::optional<gp_Dir> normal = sampler.Normal(u, v);
                                             if (!normal)
                                                 return std::nullopt;
                                             double d = 0.0;
                                             return DraftAngle(*normal, pullDir, d);
                                         });
}
