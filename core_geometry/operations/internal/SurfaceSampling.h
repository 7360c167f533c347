#pragma once
// Grid sampling of faces shared by the surface-quality analyses: the faces of a shape with
// their running numbers and parameter ranges, and local properties with the face's location
// and orientation applied.

#include "SurfaceQualityAnalyzer.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepLProp_SLProps.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace ovra_ops {

constexpr double kRadToDeg = 57.29577951308232;

struct FaceRange
{
    double uMin = 0.0;
    double uMax = 0.0;
    double vMin = 0.0;
    double vMax = 0.0;
};

// Visits every face of the shape in explorer order with its 1-based running number; faces
// whose parameter range is empty in u or v are passed with no range. Returns the number of
// faces visited.
int ForEachFace(const TopoDS_Shape& shape,
                const std::function<void(const TopoDS_Face& face, int faceIndex, const std::optional<FaceRange>& range)>&
                    visit);

// Grid parameter i of n (both ends included).
inline double GridValue(double low, double high, int i, int n)
{
    return low + (high - low) * i / (n - 1);
}

class FaceSampler
{
public:
    explicit FaceSampler(const TopoDS_Face& face);

    gp_Pnt Point(double u, double v) const;
    // The outward unit normal; none where it is undefined.
    std::optional<gp_Dir> Normal(double u, double v);

    struct Curvatures
    {
        double gaussian;
        double mean;
        double max;
        double min;
    };
    // Curvatures (the mean one signed along the outward normal); none where undefined.
    std::optional<Curvatures> CurvaturesAt(double u, double v);

private:
    BRepAdaptor_Surface m_surface;
    bool m_reversed;
    // One evaluator per derivative order, moved from point to point.
    BRepLProp_SLProps m_firstOrder;
    BRepLProp_SLProps m_secondOrder;
};

// Walks the uCount x vCount grid of every face that has a parameter range (u outer, v
// inner) with the face's sampler and running number; returns the number of faces visited.
int ForEachGridPoint(const TopoDS_Shape& shape, int uCount, int vCount,
                     const std::function<void(FaceSampler& sampler, int faceIndex, double u, double v)>& visit);

// Count, ends and sum of a series of measures; the first value sets both ends.
struct RunningRange
{
    int count = 0;
    double min = 0.0;
    double max = 0.0;
    double sum = 0.0;

    void Add(double value)
    {
        min = count == 0 ? value : std::min(min, value);
        max = count == 0 ? value : std::max(max, value);
        sum += value;
        ++count;
    }
    double Mean() const { return count > 0 ? sum / count : 0.0; }
};

// Orders the hotspots by the measure, smallest first, and keeps at most cap of them.
template <typename Hotspot>
void KeepSmallest(std::vector<Hotspot>& hotspots, double Hotspot::*measure, int cap)
{
    std::sort(hotspots.begin(), hotspots.end(),
              [measure](const Hotspot& a, const Hotspot& b) { return a.*measure < b.*measure; });
    if (hotspots.size() > static_cast<std::size_t>(std::max(cap, 0)))
        hotspots.resize(static_cast<std::size_t>(std::max(cap, 0)));
}

// Per-face grids of uCount x vCount values for false colours; value gives a grid point's
// value or none (the point then keeps 0). A face gets a grid when at least one value was
// found.
std::vector<AnalysisColoringGrid>
SampleColoringGrids(const TopoDS_Shape& shape, int uCount, int vCount,
                    const std::function<std::optional<double>(FaceSampler& sampler, double u, double v)>& value);

} // namespace ovra_ops
