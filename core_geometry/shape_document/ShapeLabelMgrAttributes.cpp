// Per-shape attributes stored in the shape label layout.
#include "ShapeLabelMgr.h"

#include "BaseShapeParaCreator.h"
#include "ShapeLabelLayout.h"
#include "ShapeParaCreatorTool.h"
#include "TXLogTool.h"
#include "internal/LabelLayoutAccess.h"

#include <TDataStd_AsciiString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Name.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>
#include <TDocStd_Document.hxx>

#include <algorithm>
#include <cctype>

using ovra_shape_doc::ExistingChild;

namespace {

// Name the name getters return when the pointer or shape is null, the shape has no label, or the
// label has no name text.
const char* const kDefaultName = OVRA_DEFAULT_SHAPE_NAME;

// Writes one boolean on child `tag` of the label, creating the child when missing. An existing
// TDataStd_BooleanList is emptied and given the single value, and the child's name text is left
// alone. Otherwise AddParameterByName sets the name text and creates the list. Either way the list
// holds exactly one value afterwards.
void WriteSingleBool(const TDF_Label& label, int tag, const char* name, bool value)
{
    TDF_Label child = label.FindChild(tag, Standard_True);
    Handle(TDataStd_BooleanList) list;
    if (child.FindAttribute(TDataStd_BooleanList::GetID(), list)) {
        list->Clear();
        list->Append(value);
        return;
    }
    ShapeParaCreatorTool::AddParameterByName(child, TCollection_AsciiString(name), value);
}

// Lower-cases only the bytes A to Z, so bytes of 128 or more, such as parts of UTF-8 sequences,
// pass through unchanged. Taking unsigned char keeps those high bytes from comparing as negative.
std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
    });
    return text;
}

} // namespace

std::string ShapeLabelMgr::GetShapeName(TopoDS_Shape* shape)
{
    return GetShapeName(static_cast<const TopoDS_Shape*>(shape));
}

// Both pointer overloads end here. A null pointer, a null shape, an unlabeled shape and a label
// without name text all give kDefaultName, so a caller cannot tell them apart from a shape whose
// stored name equals it.
std::string ShapeLabelMgr::GetShapeName(const TopoDS_Shape* shape)
{
    if (!shape || shape->IsNull())
        return kDefaultName;
    TDF_Label label = GetShapeLabel(*shape);
    if (label.IsNull())
        return kDefaultName;
    return GetShapeNameByLabel(label);
}

std::string ShapeLabelMgr::GetShapeNameByLabel(const TDF_Label& label)
{
    return ShapeParaCreatorTool::GetAsciiName(label, kDefaultName);
}

bool ShapeLabelMgr::SetShapeName(TopoDS_Shape* shape, const std::string& name)
{
    return SetShapeName(static_cast<const TopoDS_Shape*>(shape), name);
}

// Returns false without writing when the pointer or shape is null or the shape has no label.
// Otherwise it sets the label's own name text, creating it when missing, and returns true.
bool ShapeLabelMgr::SetShapeName(const TopoDS_Shape* shape, const std::string& name)
{
    if (!shape || shape->IsNull())
        return false;
    TDF_Label label = GetShapeLabel(*shape);
    if (label.IsNull())
        return false;
    ShapeParaCreatorTool::SetAsciiName(label, name);
    return true;
}

// The colour comes from GetCommonAttribute, which also fills visibility, transparency and enabled;
// those are thrown away here. (0.7, 0.2, 0.8) is what the caller receives if that call leaves the
// point untouched. Returns false only when the shape has no label.
bool ShapeLabelMgr::GetShapeColor(TopoDS_Shape shape, double& red, double& green, double& blue)
{
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return false;
    bool visibility = true;
    double transparency = 1.0;
    gp_Pnt color(0.7, 0.2, 0.8);
    int unused = 0;
    bool enabled = true;
    BaseShapeParaCreator().GetCommonAttribute(label, visibility, transparency, color, unused, enabled);
    red = color.X();
    green = color.Y();
    blue = color.Z();
    return true;
}

// Clamping and the yellow swap run before the label lookup, so the caller's variables change even
// when nothing is stored. Example: (1.2, 0.97, 0.1) clamps to (1, 0.97, 0.1), passes the yellow
// test and becomes (1, 0.85, 0).
void ShapeLabelMgr::SetShapeColor(TopoDS_Shape shape, double& red, double& green, double& blue)
{
    red = std::clamp(red, 0.0, 1.0);
    green = std::clamp(green, 0.0, 1.0);
    blue = std::clamp(blue, 0.0, 1.0);
    // Pure yellow washes out in the viewer's lighting; a warmer yellow reads as yellow.
    if (red >= 0.95 && green >= 0.95 && blue <= 0.15) {
        red = 1.0;
        green = 0.85;
        blue = 0.0;
    }
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return;
    // The colour is stored as a TDataXtd_Position point whose X, Y and Z are red, green and blue.
    // An existing point is overwritten and the function returns. Otherwise the point is created,
    // and the "Color" name text is added only when the child has none.
    TDF_Label child = label.FindChild(ShapeLabelTag::Color, Standard_True);
    Handle(TDataXtd_Position) position;
    if (child.FindAttribute(TDataXtd_Position::GetID(), position)) {
        position->SetPosition(gp_Pnt(red, green, blue));
        return;
    }
    TDataXtd_Position::Set(child, gp_Pnt(red, green, blue));
    Handle(TDataStd_AsciiString) name;
    if (!child.FindAttribute(TDataStd_AsciiString::GetID(), name))
        TDataStd_AsciiString::Set(child, TCollection_AsciiString("Color"));
}

double ShapeLabelMgr::GetShapeTransparent(const TopoDS_Shape& shape)
{
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return 1.0;
    double value = 1.0;
    if (ovra_shape_doc::ReadReal(ExistingChild(label, ShapeLabelTag::Transparent), value))
        return value;
    // The default is stored only inside an open transaction: a write outside one would belong
    // to no undo step, and undoing the steps around it would meet an attribute none of them
    // recorded. A document that keeps no undo has no steps to break.
    const Handle(TDocStd_Document) doc = TDocStd_Document::Get(label);
    // A null document counts like one without undo, so the default is written then too.
    if (label.Data()->Transaction() > 0 || doc.IsNull() || doc->GetUndoLimit() <= 0)
        SetShapeTransparent(shape, 1.0);
    return 1.0;
}

// No range check: any double is stored as given. An existing real is updated in place and keeps
// the child's name text. Otherwise the "Transparent" name is added when missing and then the real
// is created.
void ShapeLabelMgr::SetShapeTransparent(const TopoDS_Shape& shape, double value)
{
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return;
    TDF_Label child = label.FindChild(ShapeLabelTag::Transparent, Standard_True);
    Handle(TDataStd_Real) real;
    if (child.FindAttribute(TDataStd_Real::GetID(), real)) {
        real->Set(value);
        return;
    }
    Handle(TDataStd_AsciiString) name;
    if (!child.FindAttribute(TDataStd_AsciiString::GetID(), name))
        TDataStd_AsciiString::Set(child, TCollection_AsciiString("Transparent"));
    TDataStd_Real::Set(child, value);
}

// A shape without a label reads as hidden (false). A label without a visibility child keeps the
// starting true, because no child is read. GetIsShapeEnabled gives true in both cases.
bool ShapeLabelMgr::GetShapeVisibilty(const TopoDS_Shape& shape)
{
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return false;
    bool value = true;
    ovra_shape_doc::ReadFirstBool(ExistingChild(label, ShapeLabelTag::Visibility), value);
    return value;
}

void ShapeLabelMgr::SetShapeVisibilty(const TopoDS_Shape& shape, bool visible)
{
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return;
    WriteSingleBool(label, ShapeLabelTag::Visibility, "Visibility", visible);
}

bool ShapeLabelMgr::GetIsShapeEnabled(const TopoDS_Shape& shape)
{
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return true;
    bool value = true;
    ovra_shape_doc::ReadFirstBool(ExistingChild(label, ShapeLabelTag::Enabled), value);
    return value;
}

void ShapeLabelMgr::SetIsShapeEnabled(const TopoDS_Shape& shape, bool enabled)
{
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return;
    WriteSingleBool(label, ShapeLabelTag::Enabled, "Enabled", enabled);
}

// Three sources are tried in order on the DisplayMode child: its TDataStd_Name text, lower-cased;
// then its boolean (true means "wireframe"); then the default "surface".
std::string ShapeLabelMgr::GetShapeDisplayMode(const TopoDS_Shape& shape)
{
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull()) {
        MessageLog(1, "%s", "GetShapeDisplayMode: inputLabel is null, defaulting to surface");
        return "surface";
    }
    TDF_Label child = ExistingChild(label, ShapeLabelTag::DisplayMode);
    Handle(TDataStd_Name) modeName;
    if (!child.IsNull() && child.FindAttribute(TDataStd_Name::GetID(), modeName)) {
        // Mode names are ASCII keywords; anything else in the text is noise.
        const TCollection_ExtendedString& ext = modeName->Get();
        std::string mode;
        // TCollection_ExtendedString indexes from 1, so the loop runs from 1 to Length(). A name
        // made only of non-ASCII characters becomes empty and falls through to the boolean.
        for (int i = 1; i <= ext.Length(); ++i) {
            const Standard_ExtCharacter c = ext.Value(i);
            if (c < 128)
                mode.push_back(static_cast<char>(c));
        }
        if (!mode.empty())
            return LowerAscii(mode);
        const std::string warning =
            "GetShapeDisplayMode: modeName found but empty after conversion! ExtStr length = " +
            std::to_string(ext.Length()) + ". Falling back to BooleanList.";
        MessageLog(1, "%s", warning.c_str());
    }
    // Reached when there is no DisplayMode child, no name on it, or a name with no ASCII
    // characters.
    bool wireFrame = false;
    if (ovra_shape_doc::ReadFirstBool(child, wireFrame)) {
        const std::string mode = wireFrame ? "wireframe" : "surface";
        const std::string info = std::string("GetShapeDisplayMode: Using BooleanList fallback, isWireframe=") +
                                 (wireFrame ? "true" : "false") + ", returning: " + mode;
        MessageLog(0, "%s", info.c_str());
        return mode;
    }
    MessageLog(0, "%s", "GetShapeDisplayMode: No DisplayMode attribute found, using default 'surface'");
    return "surface";
}

void ShapeLabelMgr::SetShapeDisplayMode(const TopoDS_Shape& shape, const std::string& mode)
{
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull()) {
        MessageLog(1, "%s", "SetShapeDisplayMode: inputLabel is null, skipping update");
        return;
    }
    // Both forms are written together so they agree: the lower-cased mode as the name, and a
    // boolean that is true only for exactly "wireframe". "Points" is stored as "points" with
    // false.
    const std::string lower = LowerAscii(mode);
    TDF_Label child = label.FindChild(ShapeLabelTag::DisplayMode, Standard_True);
    ShapeParaCreatorTool::SetUtf8Name(child, lower);
    Handle(TDataStd_BooleanList) list = TDataStd_BooleanList::Set(child);
    list->Clear();
    list->Append(lower == "wireframe");
}

// The getter lower-cases, so a stored "WireFrame" also counts as wireframe.
bool ShapeLabelMgr::GetShapeIsWireFrameMode(const TopoDS_Shape& shape)
{
    return GetShapeDisplayMode(shape) == "wireframe";
}

void ShapeLabelMgr::SetShapeIsWireFrameMode(const TopoDS_Shape& shape, bool wireFrame)
{
    SetShapeDisplayMode(shape, wireFrame ? "wireframe" : "surface");
}

// A null shape gives "No-Geometry" and an unlabeled shape "Not-Found". A label without a Material
// name gives an empty string, because GetUtf8Name leaves `text` untouched then.
std::string ShapeLabelMgr::GetShapeMaterial(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return "No-Geometry";
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return "Not-Found";
    std::string text;
    ShapeParaCreatorTool::GetUtf8Name(ExistingChild(label, ShapeLabelTag::Material), text);
    return text;
}

// Only replaces an existing material text. When the Material child or its TDataStd_Name is
// missing, nothing is written, so this never gives a material to a label that had none.
void ShapeLabelMgr::SetShapeMaterial(const TopoDS_Shape& shape, const std::string& material)
{
    if (shape.IsNull())
        return;
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return;
    TDF_Label child = ExistingChild(label, ShapeLabelTag::Material);
    Handle(TDataStd_Name) name;
    if (child.IsNull() || !child.FindAttribute(TDataStd_Name::GetID(), name))
        return;
    ShapeParaCreatorTool::SetUtf8Name(child, material);
}

// True only for a stored, non-empty text that differs from OVRA_MATERIAL_NOT_ASSIGNED; a missing
// name gives false.
bool ShapeLabelMgr::ShapeHasMaterial(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return false;
    std::string text;
    if (!ShapeParaCreatorTool::GetUtf8Name(ExistingChild(label, ShapeLabelTag::Material), text))
        return false;
    return !text.empty() && text != OVRA_MATERIAL_NOT_ASSIGNED;
}

std::string ShapeLabelMgr::GetMaterialByLabel(const TDF_Label&)
{
    return std::string();
}

// Returns -1 for a null shape or a missing label. A label with no Type child returns 0, because
// `code` is then never read into.
int ShapeLabelMgr::GetPrimitiveType(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return -1;
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return -1;
    int code = 0;
    ovra_shape_doc::ReadInteger(ExistingChild(label, ShapeLabelTag::Type), code);
    return code;
}

int ShapeLabelMgr::GetShapeElementID(const TopoDS_Shape&)
{
    return 2;
}
