/*
 * Walks the faces of a shape in explorer order with 1-based indices, and lays a regular grid over
 * the parameter box of each face that has a usable one. Points, outward normals and curvatures are
 * evaluated through one FaceSampler per face, built once and reused for all of that face's grid
 * points. ForEachGridPoint and SampleColoringGrids both rest on ForEachFace. The sampler's
 * evaluators keep the last parameters set, so sampling changes its state.
 */
#include "SurfaceSampling.h"

#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <limits>

namespace ovra_ops {

int ForEachFace(const TopoDS_Shape& shape,
                const std::function<void(const TopoDS_Face& face, int faceIndex, const std::optional<FaceRange>& range)>&
                    visit)
{
    int faceIndex = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        // Counting happens before the range test, so a face skipped for a flat or empty box still
        // uses up an index and is included in the returned count.
        ++faceIndex;
        const TopoDS_Face& face = TopoDS::Face(it.Current());
        FaceRange range;
        BRepTools::UVBounds(face, range.uMin, range.uMax, range.vMin, range.vMax);
        // Only a box with positive width in both u and v is passed on, and a NaN bound also fails
        // the test.
        if (range.uMin < range.uMax && range.vMin < range.vMax)
            visit(face, faceIndex, range);
        else
            visit(face, faceIndex, std::nullopt);
    }
    return faceIndex;
}

int ForEachGridPoint(const TopoDS_Shape& shape, int uCount, int vCount,
                     const std::function<void(FaceSampler& sampler, int faceIndex, double u, double v)>& visit)
{
    return ForEachFace(shape, [&](const TopoDS_Face& face, int faceIndex, const std::optional<FaceRange>& range) {
        if (!range)
            return;
        FaceSampler sampler(face);
        // A count of zero or less visits no point.
        for (int i = 0; i < uCount; ++i) {
            const double u = GridValue(range->uMin, range->uMax, i, uCount);
            for (int j = 0; j < vCount; ++j)
                visit(sampler, faceIndex, u, GridValue(range->vMin, range->vMax, j, vCount));
        }
    });
}

// The two evaluators are built from m_surface, so it must be declared before them. The orientation
// is read once, and a reversed face has its normal flipped on every call.
FaceSampler::FaceSampler(const TopoDS_Face& face)
    : m_surface(face, Standard_True)
    , m_reversed(face.Orientation() == TopAbs_REVERSED)
    , m_firstOrder(m_surface, 1, 1e-6)
    , m_secondOrder(m_surface, 2, 1e-6)
{
}

gp_Pnt FaceSampler::Point(double u, double v) const
{
    return m_surface.Value(u, v);
}

std::optional<gp_Dir> FaceSampler::Normal(double u, double v)
{
    // Setting parameters changes the evaluator's state, which is why this method and CurvaturesAt
    // are not const.
    m_firstOrder.SetParameters(u, v);
    if (!m_firstOrder.IsNormalDefined())
        return std::nullopt;
    return m_reversed ? m_firstOrder.Normal().Reversed() : m_firstOrder.Normal();
}

std::optional<FaceSampler::Curvatures> FaceSampler::CurvaturesAt(double u, double v)
{
    m_secondOrder.SetParameters(u, v);
    if (!m_secondOrder.IsCurvatureDefined())
        return std::nullopt;
    const double mean = m_secondOrder.MeanCurvature();
    // Turning the normal round flips the mean curvature but not the Gaussian, which is the product
    // of two principal curvatures that both change sign. The principal curvatures are returned as
    // evaluated.
    return Curvatures{m_secondOrder.GaussianCurvature(), m_reversed ? -mean : mean, m_secondOrder.MaxCurvature(),
                      m_secondOrder.MinCurvature()};
}

std::vector<AnalysisColoringGrid>
SampleColoringGrids(const TopoDS_Shape& shape, int uCount, int vCount,
                    const std::function<std::optional<double>(FaceSampler& sampler, double u, double v)>& value)
{
    std::vector<AnalysisColoringGrid> grids;
    ForEachFace(shape, [&](const TopoDS_Face& face, int faceIndex, const std::optional<FaceRange>& range) {
        if (!range)
            return;
        AnalysisColoringGrid grid;
        grid.faceIndex = faceIndex;
        grid.uMin = range->uMin;
        grid.uMax = range->uMax;
        grid.vMin = range->vMin;
        grid.vMax = range->vMax;
        grid.uCount = uCount;
        grid.vCount = vCount;
        // Points whose value is undefined stay 0 in the values.
        grid.values.assign(static_cast<std::size_t>(uCount) * static_cast<std::size_t>(vCount), 0.0);
        grid.minValue = std::numeric_limits<double>::max();
        grid.maxValue = -std::numeric_limits<double>::max();
        FaceSampler sampler(face);
        for (int i = 0; i < uCount; ++i) {
            const double u = GridValue(range->uMin, range->uMax, i, uCount);
            for (int j = 0; j < vCount; ++j) {
                const std::optional<double> found = value(sampler, u, GridValue(range->vMin, range->vMax, j, vCount));
                if (!found)
                    continue;
                // The layout is u-major: with vCount 4, point i = 2, j = 1 lands at 2 * 4 + 1 = 9.
                grid.values[static_cast<std::size_t>(i) * vCount + j] = *found;
                grid.minValue = std::min(grid.minValue, *found);
                grid.maxValue = std::max(grid.maxValue, *found);
            }
        }
        // The limits start crossed, so a grid with no defined value, or with a count of zero,
        // keeps max below min and is dropped.
        if (grid.maxValue >= grid.minValue)
            grids.push_back(std::move(grid));
    });
    return grids;
}

} // namespace ovra_ops
