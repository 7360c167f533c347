// A surface through an ordered list of closed boundaries: a side surface with two caps,
// sewn, or one filled face per boundary when no side surface can be made.

#include "AdvancedSurfaceOp.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_Wire.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GeomFill.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include <exception>
#include <set>
#include <sstream>

namespace {

// A fresh sewing tool with a 1e-6 tolerance and non-manifold mode off. Each builder below makes
// its own, so faces added for one result never end up in another.
Handle(BRepBuilderAPI_Sewing) NetworkSewing()
{
    return new BRepBuilderAPI_Sewing(1e-6, Standard_True, Standard_True, Standard_True, Standard_False);
}

// The wire as text, for telling apart two wires that are copies of each other.
std::string WireText(const TopoDS_Wire& wire)
{
    // The wire is written in format version 3 with triangulation but without normals. Two copies
    // built separately are different shapes to IsSame, yet they can give equal text when their
    // structure and geometry match.
    std::ostringstream text;
    BRepTools::Write(wire, text, Standard_True, Standard_False, TopTools_FormatVersion_VERSION_3);
    return text.str();
}

// Every pair is compared once, i before j, so the work grows with the square of the count. Null
// wires are passed over here and rejected later by IsValidClosedWire.
bool HasDuplicateBoundaries(const std::vector<TopoDS_Wire>& boundaries)
{
    for (std::size_t i = 0; i < boundaries.size(); ++i) {
        if (boundaries[i].IsNull())
            continue;
        std::string text;
        bool textMade = false;
        for (std::size_t j = i + 1; j < boundaries.size(); ++j) {
            if (boundaries[j].IsNull())
                continue;
            if (boundaries[i].IsSame(boundaries[j]))
                return true;
            // Wire i is written out at most once, and only when some later non-null wire reaches
            // the text comparison. An empty text is never taken as a match.
            if (!textMade) {
                text = WireText(boundaries[i]);
                textMade = true;
            }
            if (!text.empty() && text == WireText(boundaries[j]))
                return true;
        }
    }
    return false;
}

// A boundary must be non-null, have at least one edge, pass the analyzer with geometric checks,
// and be reported closed by the wire check. Any failure makes the whole network null.
bool IsValidClosedWire(const TopoDS_Wire& wire)
{
    if (wire.IsNull())
        return false;
    TopExp_Explorer edges(wire, TopAbs_EDGE);
    if (!edges.More())
        return false;
    if (!BRepCheck_Analyzer(wire, Standard_True).IsValid())
        return false;
    Handle(BRepCheck_Wire) check = new BRepCheck_Wire(wire);
    return check->Closed(Standard_False) == BRepCheck_NoError;
}

// Constraint indices are 1-based, and each boundary may be constrained at most once. With 3
// boundaries, an index of 0 or 4, or two constraints both on 2, fails. No constraints at all
// passes.
bool ValidateBoundaryConstraints(const std::vector<TopoDS_Wire>& boundaries,
                                 const std::vector<SurfaceNetworkBoundaryConstraint>& constraints)
{
    std::set<int> seen;
    for (const SurfaceNetworkBoundaryConstraint& constraint : constraints) {
        if (constraint.boundaryIndex < 1 || constraint.boundaryIndex > static_cast<int>(boundaries.size()))
            return false;
        if (!seen.insert(constraint.boundaryIndex).second)
            return false;
    }
    return true;
}

// Takes the continuity of the constraint naming this 1-based boundary, cast to the level enum, or
// the hint when none names it. Validation has already ruled out a second match.
SurfaceContinuityLevel LevelOf(int boundary, const std::vector<SurfaceNetworkBoundaryConstraint>& constraints,
                               SurfaceContinuityLevel hint)
{
    for (const SurfaceNetworkBoundaryConstraint& constraint : constraints) {
        if (constraint.boundaryIndex == boundary)
            return static_cast<SurfaceContinuityLevel>(constraint.continuity);
    }
    return hint;
}

// Edges come in connection order along the wire, so edge i of one boundary can be paired with edge
// i of the other.
std::vector<TopoDS_Edge> OrderedEdges(const TopoDS_Wire& wire)
{
    std::vector<TopoDS_Edge> edges;
    for (BRepTools_WireExplorer it(wire); it.More(); it.Next()) {
        if (!it.Current().IsNull())
            edges.push_back(it.Current());
    }
    return edges;
}

// An edge's curve with its two end points, used to decide which way two curves are paired.
struct TrimmedCurve
{
    Handle(Geom_Curve) curve;
    gp_Pnt start;
    gp_Pnt end;
};

// The edge's stored curve over the edge's range, whatever the edge's orientation.
bool EdgeTrimmedCurve(const TopoDS_Edge& edge, TrimmedCurve& out)
{
    if (edge.IsNull())
        return false;
    double first = 0.0;
    double last = 0.0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
    if (curve.IsNull())
        return false;
    // The stored curve's own parameter range is kept, so start and end are the curve's points at
    // first and last, not the edge's ends as oriented in the wire.
    out.curve = new Geom_TrimmedCurve(curve, first, last, Standard_True, Standard_True);
    out.start = out.curve->Value(first);
    out.end = out.curve->Value(last);
    return true;
}

// Ruled patches between corresponding edges of two wires, sewn.
TopoDS_Shape BuildRuledPatches(const TopoDS_Wire& a, const TopoDS_Wire& b)
{
    // Both wires need the same non-zero edge count. A mismatch fails the whole ruled build rather
    // than pairing edges unevenly.
    const std::vector<TopoDS_Edge> edgesA = OrderedEdges(a);
    const std::vector<TopoDS_Edge> edgesB = OrderedEdges(b);
    if (edgesA.empty() || edgesA.size() != edgesB.size())
        return TopoDS_Shape();
    Handle(BRepBuilderAPI_Sewing) sewing = NetworkSewing();
    std::vector<TopoDS_Face> faces;
    for (std::size_t i = 0; i < edgesA.size(); ++i) {
        TrimmedCurve curveA;
        TrimmedCurve curveB;
        if (!EdgeTrimmedCurve(edgesA[i], curveA) || !EdgeTrimmedCurve(edgesB[i], curveB))
            return TopoDS_Shape();
        // Each patch joins start to start.
        if (curveA.start.Distance(curveB.start) + curveA.end.Distance(curveB.end) >
            curveA.start.Distance(curveB.end) + curveA.end.Distance(curveB.start) + 1e-7)
            curveB.curve = curveB.curve->Reversed();
        // The second curve is turned round when crossed pairing is shorter by more than 1e-7. For
        // A from (0,0,0) to (1,0,0) and B from (1,0,1) to (0,0,1), straight pairing sums about
        // 2.83 and crossed pairing 2, so B is reversed before the ruled surface is made.
        Handle(Geom_Surface) surface = GeomFill::Surface(curveA.curve, curveB.curve);
        if (surface.IsNull())
            return TopoDS_Shape();
        // The face covers the surface's whole parameter range with a 1e-7 tolerance. One failed
        // patch abandons every patch built so far.
        BRepBuilderAPI_MakeFace face(surface, 1e-7);
        if (!face.IsDone() || face.Face().IsNull())
            return TopoDS_Shape();
        faces.push_back(face.Face());
        sewing->Add(face.Face());
    }
    // The faces are also kept in a list, so that if sewing returns nothing they are still handed
    // back unsewn in a compound.
    sewing->Perform();
    if (!sewing->SewedShape().IsNull())
        return sewing->SewedShape();
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const TopoDS_Face& face : faces)
        builder.Add(compound, face);
    return compound;
}

TopoDS_Shape BuildNetworkLoft(const std::vector<TopoDS_Wire>& boundaries)
{
    // Two boundaries get ruled patches edge by edge. Anything thrown there becomes a null shape,
    // which sends the caller on to filled faces.
    if (boundaries.size() == 2) {
        try {
            return BuildRuledPatches(boundaries.front(), boundaries.back());
        } catch (const Standard_Failure&) {
        } catch (const std::exception&) {
        } catch (...) {
        }
        return TopoDS_Shape();
    }
    // Three or more boundaries go through the general loft as an open surface without guides. The
    // compatibility check is switched on only from four boundaries up.
    AdvancedLoftOptions options;
    options.makeSolid = false;
    options.ruled = false;
    options.checkCompatibility = boundaries.size() > 3;
    options.tolerance = 1e-6;
    options.smoothing = true;
    options.continuity = 1;
    options.maxDegree = 8;
    options.parametrization = 1;
    options.guideMode = 0;
    // The loft takes generic shapes, so the wires are copied into a shape list.
    const std::vector<TopoDS_Shape> profiles(boundaries.begin(), boundaries.end());
    return AdvancedSurfaceOp::BuildAdvancedLoft(profiles, {}, options);
}

// Null shapes are left out. An empty input gives an empty compound, which is not a null shape.
TopoDS_Shape CompoundOf(const std::vector<TopoDS_Shape>& shapes)
{
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const TopoDS_Shape& shape : shapes) {
        if (!shape.IsNull())
            builder.Add(compound, shape);
    }
    return compound;
}

// Side surface and both caps, sewn; null when there is no side surface.
TopoDS_Shape SideAndCaps(const std::vector<TopoDS_Wire>& boundaries,
                         const std::vector<SurfaceNetworkBoundaryConstraint>& constraints, SurfaceContinuityLevel hint)
{
    // Caps use the constraints of boundary 1 and of the last boundary only, so constraints on
    // middle boundaries play no part here. A cap that cannot be filled is left out, so the result
    // may stay open at that end.
    Handle(BRepBuilderAPI_Sewing) sewing = NetworkSewing();
    const TopoDS_Shape side = BuildNetworkLoft(boundaries);
    if (side.IsNull())
        return TopoDS_Shape();
    sewing->Add(side);
    const int last = static_cast<int>(boundaries.size());
    const TopoDS_Face firstCap = AdvancedSurfaceOp::FillHole(boundaries.front(), LevelOf(1, constraints, hint));
    if (!firstCap.IsNull())
        sewing->Add(firstCap);
    const TopoDS_Face lastCap = AdvancedSurfaceOp::FillHole(boundaries.back(), LevelOf(last, constraints, hint));
    if (!lastCap.IsNull())
        sewing->Add(lastCap);
    // Exceptions thrown while filling the caps are not caught here. They reach the try in
    // BuildSurfaceNetwork, which then falls back to filled faces.
    sewing->Perform();
    if (!sewing->SewedShape().IsNull())
        return sewing->SewedShape();
    return CompoundOf({side, firstCap, lastCap});
}

// One filled face per boundary, sewn; a single face comes back as it is.
TopoDS_Shape FilledFaces(const std::vector<TopoDS_Wire>& boundaries,
                         const std::vector<SurfaceNetworkBoundaryConstraint>& constraints, SurfaceContinuityLevel hint)
{
    // Boundary k is filled with the level given for boundary k + 1. When filling fails, a face is
    // built straight from the wire, letting the builder choose a surface that need not be a plane.
    // A boundary that defeats both is dropped.
    Handle(BRepBuilderAPI_Sewing) sewing = NetworkSewing();
    std::vector<TopoDS_Shape> faces;
    for (std::size_t k = 0; k < boundaries.size(); ++k) {
        const TopoDS_Wire& boundary = boundaries[k];
        if (boundary.IsNull())
            continue;
        TopoDS_Face face = AdvancedSurfaceOp::FillHole(boundary, LevelOf(static_cast<int>(k + 1), constraints, hint));
        if (face.IsNull()) {
            BRepBuilderAPI_MakeFace plain(boundary, Standard_False);
            if (plain.IsDone())
                face = plain.Face();
        }
        if (face.IsNull())
            continue;
        faces.push_back(face);
        sewing->Add(face);
    }
    // Nothing filled gives null, and a lone face is returned without sewing.
    if (faces.empty())
        return TopoDS_Shape();
    if (faces.size() == 1)
        return faces.front();
    sewing->Perform();
    if (!sewing->SewedShape().IsNull())
        return sewing->SewedShape();
    return CompoundOf(faces);
}

} // namespace

// Returns a null shape for fewer than two boundaries, for duplicates, for any boundary that is
// null, open or invalid, and for bad constraint indices. Only then is the side-and-caps build
// tried.
TopoDS_Shape AdvancedSurfaceOp::BuildSurfaceNetwork(const std::vector<TopoDS_Wire>& boundaries,
                                                    const std::vector<SurfaceNetworkBoundaryConstraint>& constraints,
                                                    SurfaceContinuityLevel continuityHint)
{
    if (boundaries.size() < 2 || HasDuplicateBoundaries(boundaries))
        return TopoDS_Shape();
    for (const TopoDS_Wire& boundary : boundaries) {
        if (!IsValidClosedWire(boundary))
            return TopoDS_Shape();
    }
    if (!ValidateBoundaryConstraints(boundaries, constraints))
        return TopoDS_Shape();

    TopoDS_Shape network;
    // Any exception from the side-and-caps build leaves the result null and leads to filled faces.
    // That fallback itself runs outside the try.
    try {
        network = SideAndCaps(boundaries, constraints, continuityHint);
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    if (!network.IsNull())
        return network;
    return FilledFaces(boundaries, constraints, continuityHint);
}

TopoDS_Shape AdvancedSurfaceOp::BuildSurfaceNetwork(const std::vector<TopoDS_Wire>& boundaries,
                                                    SurfaceContinuityLevel continuityHint)
{
    // With no constraints, every boundary takes the hint.
    return BuildSurfaceNetwork(boundaries, std::vector<SurfaceNetworkBoundaryConstraint>(), continuityHint);
}
