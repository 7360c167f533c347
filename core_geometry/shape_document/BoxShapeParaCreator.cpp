/*
 * Builds a parametric box solid from a base point, a normal and a length, width and height, each
 * stored as a named parameter child. The frame's X direction is kept beside them so that a rebuild
 * restores the box's turn about its normal. UpdateShape reads the parameters back, floors each
 * size at 1e-6 and replaces the label's shape. Clone and both transforms map the frame through the
 * transformation, using ImageFrame for mirrors, scale the sizes by SizeFactor and then either make
 * a new box or rewrite and rebuild this one.
 */
#include "BoxShapeParaCreator.h"

#include "ShapeParaCreatorTool.h"
#include "internal/LabelLayoutAccess.h"
#include "internal/SolidPrimitiveSupport.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>
#include <iterator>

namespace {

const char* const kBoxBasePoint = "Base Point";
const char* const kBoxNormal = "Normal";
const char* const kBoxLength = "Length";
const char* const kBoxWidth = "Width";
const char* const kBoxHeight = "Height";
// Each name is the child's caption and also its lookup key in GetParameter and SetShapeParameter.
// The list gives the children the rebuild depends on.
const char* const kBoxParameterNames[] = {kBoxBasePoint, kBoxNormal, kBoxLength, kBoxWidth, kBoxHeight};

// The right-handed frame of the image of the box built in `frame`, `width` being the image's
// width. gp_Ax2::Transform would turn a mirrored frame right-handed by reversing its normal,
// which puts the mirrored box on the wrong side of its base; here the normal is the image of
// the normal and, for a mirror, the corner moves instead: the mirrored box spans the image of
// Y from the image corner, the right-handed frame runs the other way, so its corner lies a
// width further along that image.
gp_Ax2 ImageFrame(const gp_Ax2& frame, const gp_Trsf& trsf, double width)
{
    const gp_Pnt location = frame.Location().Transformed(trsf);
    const gp_Dir normal = ovra_solid::ImageOf(frame.Direction(), trsf);
    const gp_Dir xDirection = ovra_solid::ImageOf(frame.XDirection(), trsf);
    if (!ovra_solid::ReversesOrientation(trsf))
        return gp_Ax2(location, normal, xDirection);
    const gp_Dir yImage = ovra_solid::ImageOf(frame.YDirection(), trsf);
    // Example: a mirror in the plane y=0 of a box at the origin with normal (0,0,1), X (1,0,0) and
    // width 2. The box's image spans y from -2 to 0, and yImage is (0,-1,0). The corner moves to
    // (0,-2,0), where the right-handed frame's Y of (0,1,0) covers that same span.
    return gp_Ax2(location.Translated(gp_Vec(yImage) * width), normal, xDirection);
}

} // namespace

BoxShapeParaCreator::BoxShapeParaCreator() = default;
BoxShapeParaCreator::BoxShapeParaCreator(const BoxShapeParaCreator& other) = default;
BoxShapeParaCreator& BoxShapeParaCreator::operator=(const BoxShapeParaCreator& other) = default;
BoxShapeParaCreator::~BoxShapeParaCreator() = default;

TDF_Label BoxShapeParaCreator::CreateBox(gp_Pnt basePoint, gp_Dir normal, double length, double width,
                                         double height)
{
    // FrameWithX picks the X direction about the normal, and the other overload builds the box in
    // that frame.
    return CreateBox(ovra_solid::FrameWithX(basePoint, normal, nullptr), length, width, height);
}

TDF_Label BoxShapeParaCreator::CreateBox(gp_Ax2 axes, double length, double width, double height)
{
    // Geometry first: a kernel failure leaves the document untouched.
    const TopoDS_Shape solid = BRepPrimAPI_MakeBox(axes, length, width, height).Shape();

    TDF_Label label = ovra_solid::AddShapeLabel(solid);
    if (label.IsNull())
        return label;

    NameNewShape(label, "Box_");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    SetShapeParameter(label, axes.Location(), axes.Direction(), length, width, height);
    // The parameters hold only the location and the normal. KeepFrameX stores the X direction,
    // which KeptFrame in GetFrame reads back so a rebuild keeps the same orientation.
    ovra_solid::KeepFrameX(label, axes);

    // The box always builds (its sizes are floored) or raises.
    ovra_solid::RegisterRebuild(label, "Box", {std::begin(kBoxParameterNames), std::end(kBoxParameterNames)},
                                [](TDF_Label& target) {
                                    BoxShapeParaCreator().UpdateShape(target);
                                    return true;
                                });
    return label;
}

void BoxShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    ovra_shape_doc::WriteTypeChild(label, SHAPE_TYPE_BOX);

    // The five parameters take the tags just after the existing children, so their tags depend on
    // how many children came before. They are always found again by name, not by tag.
    const int n = label.NbChildren();
    AddParameterChild(label, n + 1, kBoxBasePoint, ParameterValueKind::Position);
    AddParameterChild(label, n + 2, kBoxNormal, ParameterValueKind::Position);
    AddParameterChild(label, n + 3, kBoxLength, ParameterValueKind::Real);
    AddParameterChild(label, n + 4, kBoxWidth, ParameterValueKind::Real);
    AddParameterChild(label, n + 5, kBoxHeight, ParameterValueKind::Real);
}

void BoxShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& basePoint, gp_Dir& normal, double& length,
                                       double& width, double& height)
{
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kBoxBasePoint)
            basePoint = GetPointParaValue(child);
        else if (name == kBoxNormal)
            ovra_shape_doc::ReadDirection(child, normal);
        else if (name == kBoxLength)
            length = GetDoubleParaValue(child);
        else if (name == kBoxWidth)
            width = GetDoubleParaValue(child);
        else if (name == kBoxHeight)
            height = GetDoubleParaValue(child);
    });
}

void BoxShapeParaCreator::SetShapeParameter(TDF_Label& label, const gp_Pnt& basePoint, const gp_Dir& normal,
                                            const double& length, const double& width, const double& height)
{
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        if (name == kBoxBasePoint) {
            ovra_shape_doc::WritePosition(child, basePoint);
        } else if (name == kBoxNormal) {
            ovra_shape_doc::WriteDirection(child, normal);
        } else if (name == kBoxLength || name == kBoxWidth || name == kBoxHeight) {
            const double value = name == kBoxLength ? length : (name == kBoxWidth ? width : height);
            // A size of zero or less is not written, so the child keeps its earlier value: a width
            // of 0 leaves the stored width as it was.
            if (value > 0.0)
                ovra_shape_doc::WriteReal(child, value);
        }
    });
}

gp_Ax2 BoxShapeParaCreator::GetFrame(const TDF_Label& label)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    // (1,0,0) is the normal used when no normal is stored.
    gp_Dir normal(1.0, 0.0, 0.0);
    double length = 0.0, width = 0.0, height = 0.0;
    GetParameter(label, basePoint, normal, length, width, height);
    return ovra_solid::KeptFrame(label, basePoint, normal);
}

void BoxShapeParaCreator::UpdateShape(TDF_Label& label)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    double length = 0.0, width = 0.0, height = 0.0;
    GetParameter(label, basePoint, normal, length, width, height);
    // A missing or zero size becomes 1e-6, so the box still has a positive size on each side.
    length = std::max(length, 1e-6);
    width = std::max(width, 1e-6);
    height = std::max(height, 1e-6);

    const gp_Ax2 frame = GetFrame(label);
    ValidateParameters();
    const TopoDS_Shape solid = BRepPrimAPI_MakeBox(frame, length, width, height).Shape();

    // Without a current shape tool the new solid is dropped and the label keeps its old shape.
    Handle(XCAFDoc_ShapeTool) tool = ovra_solid::CurrentShapeTool();
    if (!tool.IsNull())
        tool->SetShape(label, solid);
}

TDF_Label BoxShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    double length = 0.0, width = 0.0, height = 0.0;
    GetParameter(label, basePoint, normal, length, width, height);
    // With a factor of 2, a 1×2×3 box gives a 2×4×6 clone. The scaled width goes to ImageFrame
    // because the mirror's corner shift is measured in the image.
    const double factor = ovra_solid::SizeFactor(trsf);
    return CreateBox(ImageFrame(GetFrame(label), trsf, width * factor), length * factor, width * factor,
                     height * factor);
}

void BoxShapeParaCreator::TransformParameters(TDF_Label& label, const gp_Trsf& trsf)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    double length = 0.0, width = 0.0, height = 0.0;
    GetParameter(label, basePoint, normal, length, width, height);
    const double factor = ovra_solid::SizeFactor(trsf);
    const gp_Ax2 frame = ImageFrame(GetFrame(label), trsf, width * factor);
    SetShapeParameter(label, frame.Location(), frame.Direction(), length * factor, width * factor,
                      height * factor);
    // The X direction must be kept before UpdateShape, which rebuilds from the kept frame.
    ovra_solid::KeepFrameX(label, frame);
    UpdateShape(label);
}

void BoxShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    // Both transforms go through the parameters, so a later rebuild keeps the move, turn, scale or
    // mirror.
    TransformParameters(label, trsf);
}

void BoxShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    TransformParameters(label, trsf);
}

// The box checks nothing here; UpdateShape floors the sizes itself.
void BoxShapeParaCreator::ValidateParameters() {}

void BoxShapeParaCreator::AddElementProperty(TDF_Label& label)
{
    // Boxes mark their element "Solid" instead of the default "Shell".
    AddSolidElementProperty(label);
}
