#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <ShapeFix_Solid.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

namespace {

// A solid of every given shell: one shell gives its solid; several are sorted by the healer
// into outer boundaries and their voids (a compound of solids when they lie apart).
TopoDS_Shape solidOfShells(const std::vector<TopoDS_Shell>& shells)
{
    BRepBuilderAPI_MakeSolid maker;
    for (const TopoDS_Shell& shell : shells)
        maker.Add(shell);
    if (!maker.IsDone() || maker.Solid().IsNull())
        return TopoDS_Shape();
    if (shells.size() == 1)
        return maker.Solid();
    Handle(ShapeFix_Solid) fixer = new ShapeFix_Solid(maker.Solid());
    fixer->Perform();
    const TopoDS_Shape fixed = fixer->Shape();
    return fixed.IsNull() ? TopoDS_Shape(maker.Solid()) : fixed;
}

} // namespace

bool orientClosedSolid(TopoDS_Shape& target, TopoDS_Shape& candidate)
{
    if (candidate.IsNull())
        return false;
    TopoDS_Shape shape = candidate;
    candidate.Nullify();
    if (shape.ShapeType() == TopAbs_SOLID) {
        // Outward is where the enclosed volume counts positive. The kernel's classifier would
        // say the same for a sound shell, but it can loop without end on a face whose trim
        // came from a damaged payload; the volume integral always returns.
        TopoDS_Solid solid = TopoDS::Solid(shape);
        GProp_GProps props;
        BRepGProp::VolumeProperties(solid, props);
        if (props.Mass() < 0.0)
            solid.Reverse();
        shape = solid;
    }
    if (!hasSolid(shape))
        return false;
    target = shape;
    return true;
}

bool tryPromoteToSolid(const TopoDS_Shape& input, TopoDS_Shape& out)
{
    const TopoDS_Shape source = input;
    out = source;
    if (source.IsNull())
        return false;
    std::vector<TopoDS_Shell> shells;
    if (source.ShapeType() == TopAbs_FACE) {
        // A face is closed when, alone in a shell, it leaves no free edge (a full sphere); the
        // kernel's closed flag of a face is never set by the builders.
        BRep_Builder builder;
        TopoDS_Shell shell;
        builder.MakeShell(shell);
        builder.Add(shell, source);
        if (BRep_Tool::IsClosed(shell)) {
            shell.Closed(Standard_True);
            shells.push_back(shell);
        }
    } else {
        // Only closed shells bound a volume; an open one stays as it is.
        for (TopExp_Explorer it(source, TopAbs_SHELL); it.More(); it.Next()) {
            if (BRep_Tool::IsClosed(it.Current()))
                shells.push_back(TopoDS::Shell(it.Current()));
        }
    }
    if (shells.empty())
        return true;
    TopoDS_Shape candidate = solidOfShells(shells);
    if (candidate.IsNull())
        return true;
    if (candidate.ShapeType() == TopAbs_SOLID) {
        TopoDS_Shape oriented;
        if (orientClosedSolid(oriented, candidate))
            out = oriented;
        return true;
    }
    // Several solids: each is oriented on its own.
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (TopExp_Explorer it(candidate, TopAbs_SOLID); it.More(); it.Next()) {
        TopoDS_Shape one = it.Current();
        TopoDS_Shape oriented;
        if (orientClosedSolid(oriented, one))
            builder.Add(compound, oriented);
    }
    if (hasSolid(compound))
        out = compound;
    return true;
}

bool hasShell(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    if (shape.ShapeType() == TopAbs_SHELL)
        return true;
    return TopExp_Explorer(shape, TopAbs_SHELL).More();
}

bool hasSolid(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    if (shape.ShapeType() == TopAbs_SOLID)
        return true;
    return TopExp_Explorer(shape, TopAbs_SOLID).More();
}

bool shapeSurfaceCentroid(const TopoDS_Shape& shape, gp_Pnt& centre)
{
    if (shape.IsNull())
        return false;
    GProp_GProps props;
    BRepGProp::SurfaceProperties(shape, props, Standard_False, Standard_False);
    centre = props.CentreOfMass();
    return true;
}

} // namespace ReplayCodec
} // namespace Ovra
