/*
 * Compares a candidate shape with a source shape. Validity and the metrics of both shapes are
 * gathered first, then each enabled check sets its matched flag and appends a failure code. A
 * disabled check leaves its flag at the report's default. The shapes are equivalent only when both
 * are valid and all four flags hold.
 */
#include "ShapeEquivalenceAnalyzer.h"

#include <BRepBndLib.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include <algorithm>
#include <cmath>

namespace {

// Counts explorer visits, so a shared sub-shape is counted once for each parent that reaches it.
// For example, a box gives 24 edges and 48 vertices.
int Occurrences(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    int count = 0;
    for (TopExp_Explorer it(shape, kind); it.More(); it.Next())
        ++count;
    return count;
}

ShapeEquivalenceMetrics MetricsOf(const TopoDS_Shape& shape)
{
    ShapeEquivalenceMetrics metrics;
    if (shape.IsNull())
        return metrics;
    GProp_GProps volume;
    // Closed and open shells both count, and shared faces are not skipped. The sign of the mass
    // depends on face orientation, hence the absolute value.
    BRepGProp::VolumeProperties(shape, volume, Standard_False, Standard_False, Standard_False);
    metrics.volume = std::abs(volume.Mass());
    GProp_GProps area;
    BRepGProp::SurfaceProperties(shape, area, Standard_False, Standard_False);
    metrics.area = area.Mass();
    Bnd_Box box;
    // Uses any triangulation stored on the shape. An empty box leaves the bounds at the metrics'
    // defaults.
    BRepBndLib::Add(shape, box, Standard_True);
    if (!box.IsVoid())
        box.Get(metrics.xmin, metrics.ymin, metrics.zmin, metrics.xmax, metrics.ymax, metrics.zmax);
    metrics.topology.solids = Occurrences(shape, TopAbs_SOLID);
    metrics.topology.shells = Occurrences(shape, TopAbs_SHELL);
    metrics.topology.faces = Occurrences(shape, TopAbs_FACE);
    metrics.topology.wires = Occurrences(shape, TopAbs_WIRE);
    metrics.topology.edges = Occurrences(shape, TopAbs_EDGE);
    metrics.topology.vertices = Occurrences(shape, TopAbs_VERTEX);
    return metrics;
}

bool IsValidShape(const TopoDS_Shape& shape)
{
    // Runs the analyzer with geometric checks on and without running in parallel.
    return !shape.IsNull() && BRepCheck_Analyzer(shape, Standard_True, Standard_False).IsValid();
}

// Divides by the larger magnitude, but never by less than floor, so values near zero do not
// inflate the error. For example, 0 against 1e-8 with a floor of 1e-6 gives 0.01. Zero is returned
// only when every magnitude, floor included, is zero.
double RelativeError(double a, double b, double floor)
{
    const double scale = std::max({std::abs(a), std::abs(b), floor});
    return scale > 0.0 ? std::abs(a - b) / scale : 0.0;
}

bool SameTopology(const ShapeTopologyCounts& a, const ShapeTopologyCounts& b)
{
    return a.solids == b.solids && a.shells == b.shells && a.faces == b.faces && a.wires == b.wires &&
           a.edges == b.edges && a.vertices == b.vertices;
}

} // namespace

ShapeEquivalenceReport ShapeEquivalenceAnalyzer::Compare(const TopoDS_Shape& source, const TopoDS_Shape& candidate,
                                                         const ShapeEquivalenceOptions& options)
{
    ShapeEquivalenceReport report;
    report.sourceValid = IsValidShape(source);
    report.candidateValid = IsValidShape(candidate);
    report.source = MetricsOf(source);
    report.candidate = MetricsOf(candidate);
    if (!report.sourceValid)
        report.failedChecks.push_back("source_invalid");
    if (!report.candidateValid)
        report.failedChecks.push_back("candidate_invalid");

    const ShapeEquivalenceMetrics& s = report.source;
    const ShapeEquivalenceMetrics& c = report.candidate;
    if (options.compareVolume) {
        report.volumeRelativeError = RelativeError(s.volume, c.volume, options.absoluteTolerance);
        // An error equal to the tolerance still counts as a match.
        report.volumeMatched = options.relativeTolerance >= report.volumeRelativeError;
        if (!report.volumeMatched)
            report.failedChecks.push_back("volume_mismatch");
    }
    if (options.compareArea) {
        report.areaRelativeError = RelativeError(s.area, c.area, options.absoluteTolerance);
        report.areaMatched = options.relativeTolerance >= report.areaRelativeError;
        if (!report.areaMatched)
            report.failedChecks.push_back("area_mismatch");
    }
    if (options.compareBoundingBox) {
        const double sourceBox[] = {s.xmin, s.ymin, s.zmin, s.xmax, s.ymax, s.zmax};
        const double candidateBox[] = {c.xmin, c.ymin, c.zmin, c.xmax, c.ymax, c.zmax};
        // Starting at 1 keeps the relative allowance at least relativeTolerance for boxes near the
        // origin. For example, with a source box from 0 to 100, a candidate box from 0 to 100.5
        // and relative tolerance 1e-3, the scale is 100.5. The tolerance is then about 0.1005, and
        // the delta of 0.5 fails.
        double scale = 1.0;
        for (int i = 0; i < 6; ++i) {
            report.maxBoundingBoxDelta = std::max(report.maxBoundingBoxDelta, std::abs(sourceBox[i] - candidateBox[i]));
            scale = std::max({scale, std::abs(sourceBox[i]), std::abs(candidateBox[i])});
        }
        const double tolerance = scale * options.relativeTolerance + options.absoluteTolerance;
        report.boundingBoxMatched = tolerance >= report.maxBoundingBoxDelta;
        if (!report.boundingBoxMatched)
            report.failedChecks.push_back("bbox_mismatch");
    }
    if (options.compareTopology) {
        report.topologyMatched = SameTopology(s.topology, c.topology);
        if (!report.topologyMatched)
            report.failedChecks.push_back("topology_mismatch");
    }
    report.equivalent = report.sourceValid && report.candidateValid && report.volumeMatched && report.areaMatched &&
                        report.boundingBoxMatched && report.topologyMatched;
    return report;
}
