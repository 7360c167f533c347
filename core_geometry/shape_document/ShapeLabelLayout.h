#pragma once
// The persisted layout of a shape label (a file format: tags and texts are fixed) and the two
// code tables that travel with it.
//
// On the shape label itself: the shape (TNaming_NamedShape via XCAFDoc_ShapeTool::SetShape)
// and its name as a TDataStd_AsciiString ("Default_Name" when missing).
// Attribute children, each with its own name in a TDataStd_AsciiString:
//   1 "Type"          TDataStd_Integer       eSHAPE_TYPE code
//   2 "Visibility"    TDataStd_BooleanList   one element, true
//   3 "Transparent"   TDataStd_Real          1.0
//   4 "Color"         TDataXtd_Position      (0.7, 0.2, 0.8) as red, green, blue
//   5 "Material"      TDataStd_Name          "Not Assigned"
//   6 "Enabled"       TDataStd_BooleanList   one element, true
//   7 "Mesh Size"     TDataStd_Real          0.0
//   8 "Display Mode"  TDataStd_Name "surface" + TDataStd_BooleanList (wire-frame flag) false
//   9 "Element"       TDataStd_Name          only where AddElementProperty ran
// Then one child per parameter (name + one value attribute, optional expression link as its
// own child 1). Parameter children are found by their name text, never by tag.
// Texts in TDataStd_Name are written from UTF-8 and read back as UTF-8.

// Primitive type code stored at child 1. A label without the integer reads 0, a shape
// without a label -1.
enum eSHAPE_TYPE
{
    SHAPE_TYPE_NONE = 0,
    SHAPE_TYPE_LINE = 2,
    SHAPE_TYPE_RECTANGLE = 3,
    SHAPE_TYPE_ORTH_POLYGON = 4,
    SHAPE_TYPE_ARC = 5,
    SHAPE_TYPE_CIRCLE = 6,
    SHAPE_TYPE_ELLIPSE = 7,
    SHAPE_TYPE_BSPLINE = 8,
    SHAPE_TYPE_BEZIER = 9,
    SHAPE_TYPE_BOX = 10,
    SHAPE_TYPE_CYLINDER = 11,
    SHAPE_TYPE_SPHERE = 12,
    SHAPE_TYPE_CONE = 13,
    SHAPE_TYPE_TORUS = 14,
    SHAPE_TYPE_COMPOUND = 17,
    SHAPE_TYPE_REVOLVE = 18,
    SHAPE_TYPE_EXTRUDE = 22,
    SHAPE_TYPE_EXTRUDE_LOOP = 23
};

// Value type of a parameter by its name (ShapeParaCreatorTool::GetParaType). Not the same
// numbering as the value-kind codes of AddParameterChild.
enum ePARAMETER_TYPE
{
    PARA_TYPE_NONE = 0,
    PARA_TYPE_INTEGER = 1,
    PARA_TYPE_REAL = 2,
    PARA_TYPE_POINT = 3,
    PARA_TYPE_BOOLEAN = 4,
    PARA_TYPE_TEXT = 5,
    PARA_TYPE_COLOR = 6
};

// Tags of the attribute children.
namespace ShapeLabelTag {
constexpr int Type = 1;
constexpr int Visibility = 2;
constexpr int Transparent = 3;
constexpr int Color = 4;
constexpr int Material = 5;
constexpr int Enabled = 6;
constexpr int MeshSize = 7;
constexpr int DisplayMode = 8;
constexpr int Element = 9;
// Tag of the expression link under a parameter child.
constexpr int ExpressionLink = 1;
// Tag of the feature-history record under a feature's result label.
constexpr int FeatureRecord = 9001;
} // namespace ShapeLabelTag

// Value-kind codes of AddParameterChild.
namespace ParameterValueKind {
constexpr int Real = 1;
constexpr int Integer = 2;
constexpr int Position = 3;
constexpr int Text = 5;
} // namespace ParameterValueKind

// Name read for a label without a name attribute, and the material of a fresh primitive.
#define OVRA_DEFAULT_SHAPE_NAME "Default_Name"
#define OVRA_MATERIAL_NOT_ASSIGNED "Not Assigned"
