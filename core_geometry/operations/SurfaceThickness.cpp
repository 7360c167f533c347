// Wall thickness by casting rays from just off each sample point into the material, and its
// colouring grid.

#include "SurfaceQualityAnalyzer.h"
#include "SurfaceSampling.h"

#include <BRepBndLib.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepIntCurveSurface_Inter.hxx>
#include <Bnd_Box.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Line.hxx>
#include <gp_Lin.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using ovra_ops::FaceSampler;
using ovra_ops::RunningRange;

namespace {

// What one thickness run keeps for all its points: the shape's classifier and intersector
// (each loaded once), the ray length and the offset off the surface.
class ThicknessProbe
{
public:
    // False when the shape's bounding box is void.
    bool Load(const TopoDS_Shape& shape)
    {
        // The box may draw on the shape's triangulation; a void box means nothing to measure, and
        // the caller then gives up before any sampling.
        Bnd_Box box;
        BRepBndLib::Add(shape, box, Standard_True);
        if (box.IsVoid())
            return false;
        const double diagonal = std::sqrt(box.SquareExtent());
        // The ray is twice the box diagonal so a ray starting anywhere in the box reaches past its
        // far side; small shapes still get at least 1.0. For example, a diagonal of 50 gives a ray
        // of 100 and an offset of max(5e-8, 1e-6) = 1e-6.
        m_rayLength = std::max(2.0 * diagonal, 1.0);
        m_offset = std::max(diagonal * 1e-9, 1e-6);
        // Both are loaded once here, so each sample point only performs a query against them.
        m_classifier.Load(shape);
        m_intersector.Load(shape, 1e-7);
        return true;
    }

    // The wall thickness at the point along the outward normal; none when no ray finds the
    // other side.
    std::optional<double> At(const gp_Pnt& point, const gp_Dir& normal)
    {
        // One point just outside and one just inside the surface along the normal; whichever lies
        // in material decides which way the ray goes.
        const gp_Pnt outer = point.Translated(gp_Vec(normal) * m_offset);
        const gp_Pnt inner = point.Translated(gp_Vec(normal) * -m_offset);
        const bool outerInside = Inside(outer);
        const bool innerInside = Inside(inner);
        double distance = std::numeric_limits<double>::infinity();
        // Both sides count as material, so both rays must find a far wall, and the nearer wall is
        // kept.
        if (outerInside && innerInside) {
            const double up = Ray(outer, normal);
            const double down = Ray(inner, normal.Reversed());
            if (!std::isfinite(up) || !std::isfinite(down))
                return std::nullopt;
            distance = std::min(up, down);
        } else if (outerInside) {
            distance = Ray(outer, normal);
        } else if (innerInside) {
            // The usual case: the inner point is in material and the ray goes against the outward
            // normal.
            distance = Ray(inner, normal.Reversed());
        } else {
            return std::nullopt;
        }
        if (!std::isfinite(distance))
            return std::nullopt;
        // The ray started one offset away from the surface, so that offset is added back. For
        // example, a hit at w = 3.0 with an offset of 1e-6 gives 3.000001.
        return distance + m_offset;
    }

private:
    bool Inside(const gp_Pnt& point)
    {
        // Points classified ON within 1e-7 also count as material.
        m_classifier.Perform(point, 1e-7);
        const TopAbs_State state = m_classifier.State();
        return state == TopAbs_IN || state == TopAbs_ON;
    }

    // Nearest hit beyond the offset and within the ray length; infinite when there is none.
    double Ray(const gp_Pnt& origin, const gp_Dir& direction)
    {
        double nearest = std::numeric_limits<double>::infinity();
        // Before Load, both values are 0, so every ray reports no hit.
        if (!(m_offset < m_rayLength))
            return nearest;
        const GeomAdaptor_Curve line(new Geom_Line(gp_Lin(origin, direction)));
        // The line's direction is a unit vector, so W is the distance from the origin. Hits within
        // one offset of the origin are skipped, so a wall that close to the start is not taken as
        // the far wall.
        for (m_intersector.Init(line); m_intersector.More(); m_intersector.Next()) {
            const double w = m_intersector.W();
            if (w > m_offset && w < m_rayLength)
                nearest = std::min(nearest, w);
        }
        return nearest;
    }

    BRepClass3d_SolidClassifier m_classifier;
    BRepIntCurveSurface_Inter m_intersector;
    double m_rayLength = 0.0;
    double m_offset = 0.0;
};

} // namespace

ThicknessAnalysisReport SurfaceQualityAnalyzer::AnalyzeThickness(const TopoDS_Shape& shape, int sampleDensity,
                                                                 int maxHotspots)
{
    ThicknessAnalysisReport report;
    // A density of 1 would make GridValue divide by n - 1 = 0. The report is returned as it was
    // made, with ok left unset.
    if (shape.IsNull() || sampleDensity < 2)
        return report;
    ThicknessProbe probe;
    if (!probe.Load(shape))
        return report;
    RunningRange thicknesses;
    // faceCount counts faces walked, including faces where no point gave a thickness.
    report.faceCount = ovra_ops::ForEachGridPoint(
        shape, sampleDensity, sampleDensity, [&](FaceSampler& sampler, int faceIndex, double u, double v) {
            const std::optional<gp_Dir> normal = sampler.Normal(u, v);
            if (!normal)
                return;
            const gp_Pnt p = sampler.Point(u, v);
            const std::optional<double> thickness = probe.At(p, *normal);
            if (!thickness)
                return;
            thicknesses.Add(*thickness);
            // Every measured point is kept here, and trimmed to the thinnest ones after the walk.
            report.hotspots.push_back({faceIndex, u, v, p.X(), p.Y(), p.Z(), *thickness});
        });
    // sampleCount counts only points that gave a thickness. When none did, the report still
    // carries faceCount and sampleCount, but ok is not set.
    report.sampleCount = thicknesses.count;
    if (thicknesses.count == 0)
        return report;
    report.minThickness = thicknesses.min;
    report.maxThickness = thicknesses.max;
    report.avgThickness = thicknesses.Mean();
    // Keeps the maxHotspots thinnest points; a cap of zero or less keeps none.
    ovra_ops::KeepSmallest(report.hotspots, &ThicknessHotspot::thickness, maxHotspots);
    report.ok = true;
    return report;
}

std::vector<AnalysisColoringGrid> SurfaceQualityAnalyzer::SampleThicknessForColoring(const TopoDS_Shape& shape,
                                                                                     int sampleDensity)
{
    if (shape.IsNull() || sampleDensity < 2)
        return {};
    ThicknessProbe probe;
    // One probe serves every face of the grid walk; points without a thickness keep 0 in their
    // grid.
    if (!probe.Load(shape))
        return {};
    return ovra_ops::SampleColoringGrids(shape, sampleDensity, sampleDensity,
                                         [&probe](FaceSampler& sampler, double u, double v) -> std::optional<double> {
                                             const std::optional<gp_Dir> normal = sampler.Normal(u, v);
                                             if (!normal)
                                                 return std::nullopt;
                                             return probe.At(sampler.Point(u, v), *normal);
                                         });
}
