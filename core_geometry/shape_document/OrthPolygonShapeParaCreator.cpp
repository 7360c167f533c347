/*
 * Builds a closed regular polygon by turning a corner point about the vertical axis through a
 * centre, and keeps the wire in step with three stored parameters: centre, corner and side count.
 * Creation, rebuild and transform all go through BuildPolygon with those values. A transform that
 * MapsParallel rejects for the vertical direction is not stored in the parameters. Such a
 * transform takes the base-class clone path or TurnIntoPlainShape instead.
 */
#include "OrthPolygonShapeParaCreator.h"

#include "CurveCreatorSupport.h"
#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <gp.hxx>
#include <gp_Ax1.hxx>

namespace {

const char* const kPolygonCenter = "Base Point";
const char* const kPolygonCorner = "End Point";
const char* const kPolygonSides = "Number Polygon";
constexpr double kPolygonTwoPi = 6.283185307179586;

} // namespace

OrthPolygonShapeParaCreator::OrthPolygonShapeParaCreator() = default;
OrthPolygonShapeParaCreator::OrthPolygonShapeParaCreator(const OrthPolygonShapeParaCreator& other) = default;
OrthPolygonShapeParaCreator& OrthPolygonShapeParaCreator::operator=(const OrthPolygonShapeParaCreator& other) =
    default;
OrthPolygonShapeParaCreator::~OrthPolygonShapeParaCreator() = default;

TopoDS_Shape OrthPolygonShapeParaCreator::BuildPolygon(const gp_Pnt& center, const gp_Pnt& corner, int sides)
{
    BRepBuilderAPI_MakePolygon polygon;
    // With zero or negative sides no corner is added, so Shape below has no wire to return.
    if (sides > 0) {
        // The axis runs along +Z through the centre, so every corner keeps the given corner's
        // height.
        const gp_Ax1 axis(center, gp::DZ());
        const double step = kPolygonTwoPi / sides;
        for (int i = 0; i < sides; ++i) {
            gp_Trsf turn;
            // Corner i is the given corner turned by i steps, e.g. 4 sides about the origin with
            // corner (1, 0, 0) give (1, 0, 0), (0, 1, 0), (-1, 0, 0), (0, -1, 0).
            turn.SetRotation(axis, i * step);
            polygon.Add(corner.Transformed(turn));
        }
    }
    // Close adds the edge from the last corner back to the first.
    polygon.Close();
    return polygon.Shape(); // raises StdFail_NotDone when no wire could be made
}

TDF_Label OrthPolygonShapeParaCreator::CreateOrthPolygon(gp_Pnt center, gp_Pnt corner, int sides)
{
    // The wire is built before any label exists, so a raised failure leaves the document
    // untouched.
    const TopoDS_Shape wire = BuildPolygon(center, corner, sides);
    TDF_Label label = ovra_curve::AddShapeLabel(wire);
    if (label.IsNull())
        return label;
    // A fixed name rather than a counter, so every polygon gets the same name.
    ovra_curve::SetLabelName(label, "Polygon");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    SetShapeParameter(label, center, corner, sides);
    if (ParametricFeatureManager::GetInstance().IsEnabled()) {
        ovra_curve::RegisterFeature(label, "Polygon", ovra_curve::NamedChildren(label, {kPolygonCenter, kPolygonCorner, kPolygonSides}),
                                    [](TDF_Label& l) { return OrthPolygonShapeParaCreator().RebuildShape(l); });
    }
    return label;
}

void OrthPolygonShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_curve::WriteTypeChild(label, SHAPE_TYPE_ORTH_POLYGON);
    // Taken after the type child, so the three parameters follow every existing child.
    const int n = label.NbChildren();
    AddParameterChild(label, n + 1, kPolygonCenter, ParameterValueKind::Position);
    AddParameterChild(label, n + 2, kPolygonCorner, ParameterValueKind::Position);
    AddParameterChild(label, n + 3, kPolygonSides, ParameterValueKind::Integer);
}

void OrthPolygonShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& center, gp_Pnt& corner, int& sides)
{
    ovra_curve::ReadPointParam(label, kPolygonCenter, center);
    ovra_curve::ReadPointParam(label, kPolygonCorner, corner);
    ovra_curve::ReadIntParam(label, kPolygonSides, sides);
}

void OrthPolygonShapeParaCreator::SetShapeParameter(TDF_Label& label, gp_Pnt center, gp_Pnt corner, int sides)
{
    ovra_curve::WritePointParam(label, kPolygonCenter, center);
    ovra_curve::WritePointParam(label, kPolygonCorner, corner);
    ovra_curve::WriteIntParam(label, kPolygonSides, sides);
}

void OrthPolygonShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool OrthPolygonShapeParaCreator::RebuildShape(TDF_Label& label)
{
    if (!ovra_curve::MayRebuildAs(label, SHAPE_TYPE_ORTH_POLYGON))
        return false;
    gp_Pnt center(0, 0, 0);
    gp_Pnt corner(0, 0, 0);
    // sides starts at 0, so an unreadable side count reaches BuildPolygon with no corners.
    int sides = 0;
    GetParameter(label, center, corner, sides);
    const TopoDS_Shape wire = BuildPolygon(center, corner, sides);
    return ovra_curve::ReplaceShapeInOwnCommand(label, wire);
}

TDF_Label OrthPolygonShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt center(0, 0, 0);
    gp_Pnt corner(0, 0, 0);
    int sides = 0;
    GetParameter(label, center, corner, sides);
    // Only a transform that MapsParallel accepts for the vertical direction gives a new parametric
    // polygon; any other goes to the base-class clone.
    if (!ovra_curve::MapsParallel(gp::DZ(), gp::DZ(), trsf))
        return BaseShapeParaCreator::PerformClone(label, trsf); // a tilted copy: plain shape
    return CreateOrthPolygon(center.Transformed(trsf), corner.Transformed(trsf), sides);
}

void OrthPolygonShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    // Checked before the parameters are read, so a rejected transform never alters them.
    if (!ovra_curve::MapsParallel(gp::DZ(), gp::DZ(), trsf)) {
        ovra_curve::TurnIntoPlainShape(label, trsf);
        return;
    }
    gp_Pnt center(0, 0, 0);
    gp_Pnt corner(0, 0, 0);
    int sides = 0;
    GetParameter(label, center, corner, sides);
    center.Transform(trsf);
    corner.Transform(trsf);
    const TopoDS_Shape wire = BuildPolygon(center, corner, sides);
    // The transformed centre and corner are written through the replacement's callback, as for
    // lines.
    ovra_curve::ReplaceShapeInOwnCommand(label, wire, [&]() { SetShapeParameter(label, center, corner, sides); });
}

void OrthPolygonShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    PerformTransform(label, trsf);
}
