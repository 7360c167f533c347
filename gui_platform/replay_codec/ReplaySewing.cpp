#include "FaceFallback.h"
#include "ReplayCodec.h"
#include "ReplayCodecSupport.h"

#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <ShapeFix_Shape.hxx>
#include <ShapeFix_Solid.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include <QDebug>

#include <algorithm>

namespace Ovra {
namespace ReplayCodec {

using namespace detail;

void healSewnShape(TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return;
    try {
        // The healers leave the orientation of a solid's shells alone: promotion has oriented
        // them by the sign of the enclosed volume, and the healers' own orientation asks the
        // kernel's classifier of the infinite point, which loops without end on a face whose
        // trim came from a damaged payload.
        Handle(ShapeFix_Shape) fixer = new ShapeFix_Shape(shape);
        fixer->FixSolidTool()->FixShellOrientationMode() = 0;
        fixer->Perform();
        if (!fixer->Shape().IsNull())
            shape = fixer->Shape();
        if (shape.ShapeType() == TopAbs_SOLID) {
            Handle(ShapeFix_Solid) solidFixer = new ShapeFix_Solid(TopoDS::Solid(shape));
            solidFixer->FixShellOrientationMode() = 0;
            solidFixer->Perform();
            if (!solidFixer->Solid().IsNull())
                shape = solidFixer->Solid();
        }
        BRepLib::SameParameter(shape, 1e-6, Standard_True);
    } catch (const Standard_Failure&) {
    } catch (...) {
    }
}

bool sewReplayFacesIntoSolid(const ReplaySewingContext& context, double tolerance, TopoDS_Shape& out)
{
    BRepBuilderAPI_Sewing sewing(tolerance, Standard_True, Standard_True, Standard_True, Standard_True);
    for (const TopoDS_Shape& face : context.faces)
        sewing.Add(face);
    sewing.Perform();
    TopoDS_Shape shape = sewing.SewedShape();
    if (shape.IsNull())
        return false;
    BRepLib::SameParameter(shape, std::max(1e-7, tolerance), Standard_True);
    healSewnShape(shape);
    logSewingDiagnostics(QStringLiteral("buildSolidFromReplay: sewing"), sewing, context.records, context.result);
    logShapeValiditySummary(QStringLiteral("buildSolidFromReplay: sewn"), shape);
    tryPromoteToSolid(shape, shape);
    healSewnShape(shape);
    logShapeValiditySummary(QStringLiteral("buildSolidFromReplay: promoted"), shape);
    if (shape.IsNull() || !hasSolid(shape))
        return false;
    // The kernel calls a face valid once its edges carry a tolerance as wide as the gap between
    // them and the surface, so a payload whose surface was moved away from its own trim still
    // closes into the old solid. The sewing tolerance is the widest gap the caller accepts;
    // a solid that needs more to hold together is not the payload's solid. Merging two ends
    // within the sewing tolerance may widen a vertex past it, hence the factor of two; the
    // rebuilt faces carry the replay tolerance themselves.
    const double needed =
        std::max(BRep_Tool::MaxTolerance(shape, TopAbs_EDGE), BRep_Tool::MaxTolerance(shape, TopAbs_VERTEX));
    if (needed > 2.0 * std::max(tolerance, kReplayTolerance)) {
        qDebug() << "buildSolidFromReplay: the sewn solid needs tolerance" << needed << "above the sewing tolerance"
                 << tolerance;
        return false;
    }
    if (context.strictValidation && !BRepCheck_Analyzer(shape, Standard_True).IsValid())
        return false;
    out = shape;
    return true;
}

bool _buildReplayShapeFromFacePayloads(const QVariantList& faces, double tolerance, TopoDS_Shape& out)
{
    out.Nullify();
    if (faces.isEmpty())
        return false;
    ReplayEdgeCache cache;
    BRepBuilderAPI_Sewing sewing(tolerance, Standard_True, Standard_True, Standard_True, Standard_True);
    for (const QVariant& entry : faces) {
        const QVariantMap face = entry.toMap();
        TopoDS_Face rebuilt;
        if (!rebuildFaceWithFallback(face, rebuilt, &cache)) {
            logFacePayloadDiagnostics(QStringLiteral("_buildReplayShapeFromFacePayloads: face"), face);
            return false;
        }
        sewing.Add(rebuilt);
    }
    try {
        sewing.Perform();
        const TopoDS_Shape sewn = sewing.SewedShape();
        if (!sewn.IsNull())
            tryPromoteToSolid(sewn, out);
        // A solid the kernel rejects (a face turned into it, a trim on the mirror image) has a
        // volume and a shape type like any other; handed on, it would be taken for the part.
        // Each solid is checked on its own: what else the sewing left beside it is handed on
        // as it is.
        for (TopExp_Explorer solids(out, TopAbs_SOLID); solids.More(); solids.Next()) {
            if (!BRepCheck_Analyzer(solids.Current(), Standard_True).IsValid()) {
                qDebug() << "_buildReplayShapeFromFacePayloads: a rebuilt solid is not valid";
                out.Nullify();
                break;
            }
        }
    } catch (const Standard_Failure&) {
        out.Nullify();
    } catch (...) {
        out.Nullify();
    }
    return !out.IsNull();
}

} // namespace ReplayCodec
} // namespace Ovra
