/*
 * Builds a straight edge between two stored points and keeps it in step with them. CreateLine
 * makes the edge first, then adds a labelled shape and writes the type child and the two position
 * children. When parametric features are enabled, it registers a rebuild callback. RebuildShape
 * and PerformTransform read the points back, build a new edge and hand it to
 * ReplaceShapeInOwnCommand. Every path builds through BuildLine, so points closer than
 * kLineMinLength never yield an edge.
 */
#include "LineShapeParaCreator.h"

#include "CurveCreatorSupport.h"
#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"

#include <GC_MakeSegment.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_Integer.hxx>

namespace {

constexpr double kLineMinLength = 1e-6;
const char* const kLineStart = "Start Point";
const char* const kLineEnd = "End Point";

} // namespace

LineShapeParaCreator::LineShapeParaCreator() = default;
LineShapeParaCreator::LineShapeParaCreator(const LineShapeParaCreator& other) = default;
LineShapeParaCreator& LineShapeParaCreator::operator=(const LineShapeParaCreator& other) = default;
LineShapeParaCreator::~LineShapeParaCreator() = default;

TopoDS_Shape LineShapeParaCreator::BuildLine(const gp_Pnt& start, const gp_Pnt& end)
{
    // e.g. (0, 0, 0) and (0, 0, 5e-7) are 5e-7 apart, so a null shape returns without calling
    // GC_MakeSegment.
    if (start.Distance(end) < kLineMinLength)
        return TopoDS_Shape();
    GC_MakeSegment segment(start, end);
    if (!segment.IsDone())
        return TopoDS_Shape();
    return ovra_curve::MakeCurveEdge(segment.Value());
}

TDF_Label LineShapeParaCreator::CreateLine(const gp_Pnt& start, const gp_Pnt& end)
{
    const TopoDS_Shape edge = BuildLine(start, end);
    // Checked before AddShapeLabel, so a degenerate line adds nothing to the document.
    if (edge.IsNull())
        return TDF_Label();
    TDF_Label label = ovra_curve::AddShapeLabel(edge);
    if (label.IsNull())
        return label;
    ovra_curve::NameFromCounter(label, "Line");
    // The children are created by CreateShapeParameter before SetShapeParameter writes them and
    // before NamedChildren collects them for the feature.
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    SetShapeParameter(label, start, end);
    if (ParametricFeatureManager::GetInstance().IsEnabled()) {
        ovra_curve::RegisterFeature(label, "Line", ovra_curve::NamedChildren(label, {kLineStart, kLineEnd}),
                                    [](TDF_Label& l) { return LineShapeParaCreator().RebuildShape(l); });
    }
    return label;
}

void LineShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_curve::WriteTypeChild(label, SHAPE_TYPE_LINE);
    // Taken after the type child exists, so the points follow every existing child, e.g. with 3
    // children they land on tags 4 and 5.
    const int n = label.NbChildren();
    AddParameterChild(label, n + 1, kLineStart, ParameterValueKind::Position);
    AddParameterChild(label, n + 2, kLineEnd, ParameterValueKind::Position);
}

void LineShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& start, gp_Pnt& end)
{
    ovra_curve::ReadPointParam(label, kLineStart, start);
    ovra_curve::ReadPointParam(label, kLineEnd, end);
}

void LineShapeParaCreator::SetShapeParameter(TDF_Label& label, const gp_Pnt& start, const gp_Pnt& end)
{
    ovra_curve::WritePointParam(label, kLineStart, start);
    ovra_curve::WritePointParam(label, kLineEnd, end);
}

void LineShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool LineShapeParaCreator::RebuildShape(TDF_Label& label)
{
    if (!ovra_curve::MayRebuildAs(label, SHAPE_TYPE_LINE))
        return false;
    // Both points start at the origin, so if neither child can be read they are 0 apart and the
    // rebuild returns false.
    gp_Pnt start(0, 0, 0);
    gp_Pnt end(0, 0, 0);
    GetParameter(label, start, end);
    const TopoDS_Shape edge = BuildLine(start, end);
    if (edge.IsNull())
        return false;
    return ovra_curve::ReplaceShapeInOwnCommand(label, edge);
}

TDF_Label LineShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt start(0, 0, 0);
    gp_Pnt end(0, 0, 0);
    GetParameter(label, start, end);
    // The copy is a new numbered line built from the transformed points; the source label is only
    // read.
    return CreateLine(start.Transformed(trsf), end.Transformed(trsf));
}

void LineShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt start(0, 0, 0);
    gp_Pnt end(0, 0, 0);
    GetParameter(label, start, end);
    // The points are transformed rather than the edge, so the stored parameters and the rebuilt
    // edge stay consistent.
    start.Transform(trsf);
    end.Transform(trsf);
    const TopoDS_Shape edge = BuildLine(start, end);
    if (edge.IsNull()) {
        // Stored points that no longer make a line: move the edge as it stands.
        ovra_curve::TurnIntoPlainShape(label, trsf);
        return;
    }
    // The new points are written through the replacement's callback rather than before it, tying
    // the parameter update to the shape replacement.
    ovra_curve::ReplaceShapeInOwnCommand(label, edge, [&]() { SetShapeParameter(label, start, end); });
}

void LineShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    PerformTransform(label, trsf);
}
