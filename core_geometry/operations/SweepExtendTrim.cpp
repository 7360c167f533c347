// Two-rail sweep, surface extension, trimming, curve projection and surface intersection.

#include "AdvancedSurfaceOp.h"
#include "AdvancedSurfaceShared.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepFeat_SplitShape.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepOffsetAPI_NormalProjection.hxx>
#include <BRepProj_Projection.hxx>
#include <BRep_Tool.hxx>
#include <GeomLib.hxx>
#include <Geom_BoundedSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>

#include <algorithm>
#include <exception>

namespace {

// A section as a face where one can be made on its wire, else its wire; null when it gives
// no wire.
TopoDS_Shape AsSectionFace(const TopoDS_Shape& section)
{
    if (section.IsNull())
        return TopoDS_Shape();
    const TopoDS_Wire wire = ovra_ops::MakeWireFromShape(section);
    if (wire.IsNull())
        return TopoDS_Shape();
    if (section.ShapeType() == TopAbs_FACE)
        return section;
    BRepBuilderAPI_MakeFace face(wire, Standard_False);
    if (face.IsDone())
        return face.Face();
    return wire;
}

// A wire itself, or the one-edge wire of an edge; null otherwise.
TopoDS_Wire AsCurveWire(const TopoDS_Shape& curve)
{
    if (curve.IsNull())
        return TopoDS_Wire();
    if (curve.ShapeType() == TopAbs_WIRE)
        return TopoDS::Wire(curve);
    if (curve.ShapeType() == TopAbs_EDGE) {
        BRepBuilderAPI_MakeWire wire(TopoDS::Edge(curve));
        if (wire.IsDone())
            return wire.Wire();
    }
    return TopoDS_Wire();
}

// Normal projection of the wire onto the face; null when it is not done or gives nothing.
// Kernel exceptions reach the caller.
TopoDS_Shape NormalProjection(const TopoDS_Wire& wire, const TopoDS_Face& face)
{
    BRepOffsetAPI_NormalProjection projection(face);
    projection.Add(wire);
    projection.Compute3d(Standard_True);
    projection.Build();
    if (!projection.IsDone())
        return TopoDS_Shape();
    return projection.Shape();
}

// A face made with no underlying surface is well-formed topology, but the kernel's extension,
// split, projections and section all read the surface without looking whether there is one,
// and fault on it.
bool HasSurface(const TopoDS_Face& face)
{
    TopLoc_Location location;
    return !BRep_Tool::Surface(face, location).IsNull();
}

bool EveryFaceHasSurface(const TopoDS_Shape& shape)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        if (!HasSurface(TopoDS::Face(it.Current())))
            return false;
    }
    return true;
}

// With contact on border the pipe scales each section within its own plane, which it makes
// from the profile wire with the same plane-only face maker and then reads without checking
// that one was found: a profile that spans no plane (one straight edge, collinear edges, a
// non-planar wire) ends the process there instead of failing.
bool SpansAPlane(const TopoDS_Wire& profile)
{
    try {
        return BRepBuilderAPI_MakeFace(profile, Standard_True).IsDone();
    } catch (const Standard_Failure&) {
        return false;
    }
}

// The swept shell closed into a solid, unless a section is an open wire.
TopoDS_Shape CloseSweptShell(BRepOffsetAPI_MakePipeShell& pipe, const TopoDS_Shape& swept,
                             const std::vector<TopoDS_Shape>& sections)
{
    if (swept.ShapeType() != TopAbs_SHELL)
        return swept;
    for (const TopoDS_Shape& section : sections) {
        const TopoDS_Shape asFace = AsSectionFace(section);
        if (!asFace.IsNull() && asFace.ShapeType() == TopAbs_WIRE && !asFace.Closed())
            return swept;
    }
    if (pipe.MakeSolid())
        return pipe.Shape();
    return swept;
}

} // namespace

TopoDS_Shape AdvancedSurfaceOp::BuildSweep2(const TopoDS_Shape& rail1, const TopoDS_Shape& rail2,
                                            const std::vector<TopoDS_Shape>& sections, std::int32_t continuity)
{
    if (sections.empty())
        return TopoDS_Shape();
    const TopoDS_Wire spine = ovra_ops::MakeWireFromShape(rail1);
    const TopoDS_Wire auxiliary = ovra_ops::MakeWireFromShape(rail2);
    if (spine.IsNull() || auxiliary.IsNull())
        return TopoDS_Shape();
    std::vector<TopoDS_Shape> profiles;
    for (const TopoDS_Shape& section : sections) {
        const TopoDS_Wire wire = ovra_ops::MakeWireFromShape(AsSectionFace(section));
        if (!wire.IsNull())
            profiles.push_back(wire);
    }

    AdvancedLoftOptions options;
    options.makeSolid = false;
    options.ruled = false;
    options.checkCompatibility = true;
    options.tolerance = 1e-6;
    options.smoothing = true;
    options.continuity = continuity < 0 ? 1 : std::min<std::int32_t>(continuity, 2);
    options.maxDegree = 8;
    options.parametrization = 1;
    options.guideMode = 1;
    const std::vector<TopoDS_Shape> rails = {rail1, rail2};
    if (profiles.size() >= 2) {
        const TopoDS_Shape loft = BuildAdvancedLoft(profiles, rails, options);
        if (!loft.IsNull())
            return loft;
    }

    // Refused before the pipe: with two or more profiles the loft above has already failed, and
    // the pipe's fallback would only repeat it.
    if (!std::all_of(profiles.begin(), profiles.end(),
                     [](const TopoDS_Shape& profile) { return SpansAPlane(TopoDS::Wire(profile)); }))
        return TopoDS_Shape();

    try {
        BRepOffsetAPI_MakePipeShell pipe(spine);
        pipe.SetMode(auxiliary, Standard_True, BRepFill_ContactOnBorder);
        for (const TopoDS_Shape& profile : profiles)
            pipe.Add(profile, Standard_False, Standard_True);
        if (!pipe.IsReady())
            return TopoDS_Shape();
        pipe.Build();
        if (pipe.IsDone()) {
            const TopoDS_Shape swept = pipe.Shape();
            if (swept.IsNull())
                return TopoDS_Shape();
            return CloseSweptShell(pipe, swept, sections);
        }
        if (profiles.size() < 2)
            return TopoDS_Shape();
        return BuildAdvancedLoft(profiles, rails, options);
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    } catch (...) {
    }
    return TopoDS_Shape();
}

TopoDS_Shape AdvancedSurfaceOp::ExtendSurface(const TopoDS_Face& face, double distance, std::int32_t edgeIndex,
                                              std::int32_t continuity)
{
    if (face.IsNull() || !(distance > 0.0) || !HasSurface(face))
        return TopoDS_Shape();
    BRepAdaptor_Surface adaptor(face, Standard_True);
    Handle(Geom_BoundedSurface) surface = new Geom_RectangularTrimmedSurface(
        BRep_Tool::Surface(face), adaptor.FirstUParameter(), adaptor.LastUParameter(), adaptor.FirstVParameter(),
        adaptor.LastVParameter(), Standard_True, Standard_True);

    // 1 U min, 2 U max, 3 V min, 4 V max; anything else U max.
    const bool inU = edgeIndex != 3 && edgeIndex != 4;
    const bool after = edgeIndex != 1 && edgeIndex != 3;
    // The kernel's orders run to 3 (curvature) and it leaves the surface as it was for any
    // other value, so curvature continuity asks for 3.
    const int order = continuity <= 0 ? 0 : (continuity == 1 ? 2 : 3);
    try {
        GeomLib::ExtendSurfByLength(surface, distance, order, inU, after);
    } catch (const Standard_Failure&) {
        return TopoDS_Shape();
    }
    double u1, u2, v1, v2;
    surface->Bounds(u1, u2, v1, v2);
    BRepBuilderAPI_MakeFace extended(surface, u1, u2, v1, v2, 1e-7);
    if (!extended.IsDone())
        return TopoDS_Shape();
    return extended.Face();
}

TopoDS_Shape AdvancedSurfaceOp::TrimSurface(const TopoDS_Face& face, const TopoDS_Shape& curves, bool projectCurve)
{
    if (face.IsNull() || curves.IsNull() || !HasSurface(face))
        return TopoDS_Shape();
    TopoDS_Shape cutters = curves;
    if (projectCurve) {
        const TopoDS_Wire wire = AsCurveWire(curves);
        if (wire.IsNull())
            return TopoDS_Shape();
        cutters = NormalProjection(wire, face);
        if (cutters.IsNull())
            return TopoDS_Shape();
    }
    try {
        BRepFeat_SplitShape split(face);
        for (TopExp_Explorer it(cutters, TopAbs_EDGE); it.More(); it.Next())
            split.Add(TopoDS::Edge(it.Current()), face);
        split.Build();
        if (!split.IsDone())
            return TopoDS_Shape();
        return split.Shape();
    } catch (const Standard_Failure&) {
        return TopoDS_Shape();
    }
}

TopoDS_Shape AdvancedSurfaceOp::ProjectCurveToSurface(const TopoDS_Shape& curve, const TopoDS_Shape& target,
                                                      const gp_Dir* direction)
{
    const TopoDS_Wire wire = AsCurveWire(curve);
    if (wire.IsNull() || target.IsNull())
        return TopoDS_Shape();
    TopoDS_Face face;
    if (target.ShapeType() == TopAbs_FACE) {
        face = TopoDS::Face(target);
    } else {
        TopExp_Explorer it(target, TopAbs_FACE);
        if (!it.More())
            return TopoDS_Shape();
        face = TopoDS::Face(it.Current());
    }
    if (!HasSurface(face))
        return TopoDS_Shape();
    if (direction && direction->XYZ().SquareModulus() > 1e-24) {
        BRepProj_Projection projection(wire, face, *direction);
        if (!projection.IsDone())
            return TopoDS_Shape();
        return projection.Shape();
    }
    return NormalProjection(wire, face);
}

TopoDS_Shape AdvancedSurfaceOp::IntersectSurfaces(const TopoDS_Shape& shapeA, const TopoDS_Shape& shapeB)
{
    if (shapeA.IsNull() || shapeB.IsNull() || !EveryFaceHasSurface(shapeA) || !EveryFaceHasSurface(shapeB))
        return TopoDS_Shape();
    try {
        BRepAlgoAPI_Section section(shapeA, shapeB, Standard_True);
        if (!section.IsDone())
            return TopoDS_Shape();
        return section.Shape();
    } catch (const Standard_Failure&) {
        return TopoDS_Shape();
    }
}
