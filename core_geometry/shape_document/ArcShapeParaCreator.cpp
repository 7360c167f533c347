/*
 * Makes, stores and rebuilds a circular arc through three points as a labelled edge with three
 * position children. CreateArc builds the edge before touching the document, then adds the label,
 * names it, writes the type and point children and, in parametric mode, registers a rebuild that
 * uses a fresh creator. RebuildShape and the transforms read the points back and rebuild. When
 * transformed points no longer make an arc, PerformTransform moves the edge as a plain shape
 * instead. PerformClone makes a new arc from the transformed points.
 */
#include "ArcShapeParaCreator.h"

#include "CurveCreatorSupport.h"
#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"

#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>

namespace {

// These child names are how the points are found: the passing point is kept under "End Point" and
// the last point under "Third Point". Renaming them would stop labels stored with these names from
// being read.
const char* const kArcStart = "Start Point";
const char* const kArcThrough = "End Point";
const char* const kArcEnd = "Third Point";

} // namespace

ArcShapeParaCreator::ArcShapeParaCreator() = default;
ArcShapeParaCreator::ArcShapeParaCreator(const ArcShapeParaCreator& other) = default;
ArcShapeParaCreator& ArcShapeParaCreator::operator=(const ArcShapeParaCreator& other) = default;
ArcShapeParaCreator::~ArcShapeParaCreator() = default;

TopoDS_Shape ArcShapeParaCreator::BuildArc(const gp_Pnt& start, const gp_Pnt& through, const gp_Pnt& end)
{
    // The maker is not done for coincident or collinear points.
    GC_MakeArcOfCircle arc(start, through, end);
    if (!arc.IsDone())
        return TopoDS_Shape();
    return ovra_curve::MakeCurveEdge(arc.Value());
}

TDF_Label ArcShapeParaCreator::CreateArc(gp_Pnt start, gp_Pnt through, gp_Pnt end)
{
    // Building first means that invalid points leave the document untouched.
    const TopoDS_Shape edge = BuildArc(start, through, end);
    if (edge.IsNull())
        return TDF_Label();
    TDF_Label label = ovra_curve::AddShapeLabel(edge);
    if (label.IsNull())
        return label;
    ovra_curve::NameFromCounter(label, "Arc");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    SetShapeParameter(label, start, through, end);
    // The rebuild lambda makes its own creator, so it keeps no state of this one.
    if (ParametricFeatureManager::GetInstance().IsEnabled()) {
        ovra_curve::RegisterFeature(label, "Arc", ovra_curve::NamedChildren(label, {kArcStart, kArcThrough, kArcEnd}),
                                    [](TDF_Label& l) { return ArcShapeParaCreator().RebuildShape(l); });
    }
    return label;
}

void ArcShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_curve::WriteTypeChild(label, SHAPE_TYPE_ARC);
    // n is taken after the type child is written, so the points follow the existing children; for
    // example, n = 1 gives positions 2, 3 and 4.
    const int n = label.NbChildren();
    AddParameterChild(label, n + 1, kArcStart, ParameterValueKind::Position);
    AddParameterChild(label, n + 2, kArcThrough, ParameterValueKind::Position);
    AddParameterChild(label, n + 3, kArcEnd, ParameterValueKind::Position);
}

void ArcShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& start, gp_Pnt& through, gp_Pnt& end)
{
    ovra_curve::ReadPointParam(label, kArcStart, start);
    ovra_curve::ReadPointParam(label, kArcThrough, through);
    ovra_curve::ReadPointParam(label, kArcEnd, end);
}

void ArcShapeParaCreator::SetShapeParameter(TDF_Label& label, const gp_Pnt& start, const gp_Pnt& through,
                                            const gp_Pnt& end)
{
    ovra_curve::WritePointParam(label, kArcStart, start);
    ovra_curve::WritePointParam(label, kArcThrough, through);
    ovra_curve::WritePointParam(label, kArcEnd, end);
}

void ArcShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool ArcShapeParaCreator::RebuildShape(TDF_Label& label)
{
    if (!ovra_curve::MayRebuildAs(label, SHAPE_TYPE_ARC))
        return false;
    // Missing children leave their point at the origin; if all three are missing, the coincident
    // points fail BuildArc and the rebuild returns false.
    gp_Pnt start(0, 0, 0);
    gp_Pnt through(0, 0, 0);
    gp_Pnt end(0, 0, 0);
    GetParameter(label, start, through, end);
    const TopoDS_Shape edge = BuildArc(start, through, end);
    if (edge.IsNull())
        return false;
    return ovra_curve::ReplaceShapeInOwnCommand(label, edge);
}

TDF_Label ArcShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt start(0, 0, 0);
    gp_Pnt through(0, 0, 0);
    gp_Pnt end(0, 0, 0);
    GetParameter(label, start, through, end);
    // This creates a separate label, registered only when parametric mode is on.
    return CreateArc(start.Transformed(trsf), through.Transformed(trsf), end.Transformed(trsf));
}

void ArcShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt start(0, 0, 0);
    gp_Pnt through(0, 0, 0);
    gp_Pnt end(0, 0, 0);
    GetParameter(label, start, through, end);
    start.Transform(trsf);
    through.Transform(trsf);
    end.Transform(trsf);
    const TopoDS_Shape edge = BuildArc(start, through, end);
    if (edge.IsNull()) {
        // Stored points that no longer make an arc: move the edge as it stands.
        ovra_curve::TurnIntoPlainShape(label, trsf);
        return;
    }
    // The new points are written inside the same command as the shape replacement, and only after
    // the arc was built.
    ovra_curve::ReplaceShapeInOwnCommand(label, edge,
                                         [&]() { SetShapeParameter(label, start, through, end); });
}

void ArcShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    // Object transforms follow the same path, so their result also survives a rebuild.
    PerformTransform(label, trsf);
}
