/*
 * Creates, rebuilds, clones and transforms parametric rectangles kept on document labels.
 * CreateRectangle builds the wire and adds a label, then writes the type child and the three
 * parameter children before storing their values. RebuildShape reads those children back and
 * replaces the label's shape. Clones and transforms go through TransformParameters, which keeps
 * the rectangle parametric only when the result is still horizontal and axis-aligned; otherwise
 * they fall back to the base class clone or to a plain shape.
 */
#include "RectangleShapeParaCreator.h"

#include "CurveCreatorSupport.h"
#include "ParametricFeatureManager.h"
#include "ShapeParaCreatorTool.h"

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <gp.hxx>

#include <cmath>

namespace {

const char* const kRectangleBase = "Base Point";
const char* const kRectangleLength = "Length";
const char* const kRectangleWidth = "Width";

} // namespace

RectangleShapeParaCreator::RectangleShapeParaCreator() = default;
RectangleShapeParaCreator::RectangleShapeParaCreator(const RectangleShapeParaCreator& other) = default;
RectangleShapeParaCreator& RectangleShapeParaCreator::operator=(const RectangleShapeParaCreator& other) = default;
RectangleShapeParaCreator::~RectangleShapeParaCreator() = default;

TopoDS_Shape RectangleShapeParaCreator::BuildRectangle(const gp_Pnt& basePoint, double length, double width)
{
    const double x = basePoint.X();
    const double y = basePoint.Y();
    const double z = basePoint.Z();
    BRepBuilderAPI_MakePolygon polygon;
    // With positive sizes the corners run anticlockwise: base (1,2,0) with length 4 and width 3
    // gives (1,2), (5,2), (5,5), (1,5) at z 0. Close then adds the edge back to the base.
    polygon.Add(gp_Pnt(x, y, z));
    polygon.Add(gp_Pnt(x + length, y, z));
    polygon.Add(gp_Pnt(x + length, y + width, z));
    polygon.Add(gp_Pnt(x, y + width, z));
    polygon.Close();
    return polygon.Shape(); // raises StdFail_NotDone when no wire could be made
}

bool RectangleShapeParaCreator::TransformParameters(const gp_Trsf& trsf, gp_Pnt& basePoint, double& length,
                                                    double& width)
{
    // The sides must stay parallel to the world axes in a horizontal plane.
    if (!ovra_curve::MapsParallel(gp::DZ(), gp::DZ(), trsf))
        return false;
    // The signs come from the images of X and Y. A mirror that sends X to -X makes the length
    // negative, so the rectangle extends from the same base point the other way.
    const gp_Dir xImage = ovra_curve::TransformedDir(gp::DX(), trsf);
    const gp_Dir yImage = ovra_curve::TransformedDir(gp::DY(), trsf);
    // The absolute value is used because the direction of each side is carried by the signs taken
    // from the axis images, not by the scale factor.
    const double scale = std::abs(trsf.ScaleFactor());
    double newLength = 0.0;
    double newWidth = 0.0;
    if (ovra_curve::MapsParallel(gp::DX(), gp::DX(), trsf)) {
        // For example, a uniform scale of 2 with the axes unchanged turns length 4 into 8 and
        // width 3 into 6.
        newLength = length * scale * (xImage.X() > 0.0 ? 1.0 : -1.0);
        newWidth = width * scale * (yImage.Y() > 0.0 ? 1.0 : -1.0);
    } else if (ovra_curve::MapsParallel(gp::DX(), gp::DY(), trsf)) {
        // A quarter turn: the former width now runs along X and the length along Y.
        newLength = width * scale * (yImage.X() > 0.0 ? 1.0 : -1.0);
        // Traced for a +90° turn about Z: Y goes to -X and X goes to +Y, so length 4 and width 3
        // become newLength -3 and newWidth 4. From base (0,0) this gives (0,0), (-3,0), (-3,4),
        // (0,4), which are the turned corners.
        newWidth = length * scale * (xImage.Y() > 0.0 ? 1.0 : -1.0);
    } else {
        return false;
    }
    // The outputs are written only after both checks pass, so a refused transformation leaves the
    // caller's values untouched.
    basePoint.Transform(trsf);
    length = newLength;
    width = newWidth;
    return true;
}

TDF_Label RectangleShapeParaCreator::CreateRectangle(gp_Pnt basePoint, double length, double width)
{
    const TopoDS_Shape wire = BuildRectangle(basePoint, length, width);
    // A null label means no document is held; nothing else is written and nothing is registered.
    TDF_Label label = ovra_curve::AddShapeLabel(wire);
    if (label.IsNull())
        return label;
    ovra_curve::NameFromCounter(label, "RectangleFace");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    // The children must exist before this call, because the values are written to them by name.
    SetShapeParameter(label, basePoint, length, width);
    if (ParametricFeatureManager::GetInstance().IsEnabled()) {
        // The rebuild callback uses a fresh creator, so it holds no reference to this object.
        ovra_curve::RegisterFeature(label, "Rectangle", ovra_curve::NamedChildren(label, {kRectangleBase, kRectangleLength, kRectangleWidth}),
                                    [](TDF_Label& l) { return RectangleShapeParaCreator().RebuildShape(l); });
    }
    return label;
}

void RectangleShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_curve::WriteTypeChild(label, SHAPE_TYPE_RECTANGLE);
    // New tags are numbered after the existing children, the type child included, so they never
    // collide with them.
    const int n = label.NbChildren();
    AddParameterChild(label, n + 1, kRectangleBase, ParameterValueKind::Position);
    AddParameterChild(label, n + 2, kRectangleLength, ParameterValueKind::Real);
    AddParameterChild(label, n + 3, kRectangleWidth, ParameterValueKind::Real);
}

void RectangleShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& basePoint, double& length, double& width)
{
    ovra_curve::ReadPointParam(label, kRectangleBase, basePoint);
    ovra_curve::ReadRealParam(label, kRectangleLength, length);
    ovra_curve::ReadRealParam(label, kRectangleWidth, width);
}

void RectangleShapeParaCreator::SetShapeParameter(TDF_Label& label, const gp_Pnt& basePoint, const double& length,
                                                  const double& width)
{
    ovra_curve::WritePointParam(label, kRectangleBase, basePoint);
    ovra_curve::WriteRealParam(label, kRectangleLength, length);
    ovra_curve::WriteRealParam(label, kRectangleWidth, width);
}

void RectangleShapeParaCreator::UpdateShape(TDF_Label& label)
{
    RebuildShape(label);
}

bool RectangleShapeParaCreator::RebuildShape(TDF_Label& label)
{
    // Returns before reading any parameter when the label may not be rebuilt as a rectangle.
    if (!ovra_curve::MayRebuildAs(label, SHAPE_TYPE_RECTANGLE))
        return false;
    // These defaults stay when a child is missing. Zero length and width give four coincident
    // corners, for which BuildRectangle raises.
    gp_Pnt basePoint(0, 0, 0);
    double length = 0.0;
    double width = 0.0;
    GetParameter(label, basePoint, length, width);
    const TopoDS_Shape wire = BuildRectangle(basePoint, length, width);
    return ovra_curve::ReplaceShapeInOwnCommand(label, wire);
}

TDF_Label RectangleShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt basePoint(0, 0, 0);
    double length = 0.0;
    double width = 0.0;
    GetParameter(label, basePoint, length, width);
    // On success the clone is a new parametric rectangle; otherwise the base class makes an
    // ordinary copy.
    if (TransformParameters(trsf, basePoint, length, width))
        return CreateRectangle(basePoint, length, width);
    // A turned copy is no longer a rectangle of this kind: a plain copy instead.
    return BaseShapeParaCreator::PerformClone(label, trsf);
}

void RectangleShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt basePoint(0, 0, 0);
    double length = 0.0;
    double width = 0.0;
    GetParameter(label, basePoint, length, width);
    if (!TransformParameters(trsf, basePoint, length, width)) {
        ovra_curve::TurnIntoPlainShape(label, trsf);
        return;
    }
    const TopoDS_Shape wire = BuildRectangle(basePoint, length, width);
    // The parameter write is passed as a callback, so ReplaceShapeInOwnCommand runs it alongside
    // replacing the wire.
    ovra_curve::ReplaceShapeInOwnCommand(label, wire, [&]() { SetShapeParameter(label, basePoint, length, width); });
}

void RectangleShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    // An object transformation takes exactly the same path as an ordinary one.
    PerformTransform(label, trsf);
}
