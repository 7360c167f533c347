/*
 * Supplies the defaults the parametric creators share: writing the common display, material, mesh
 * and element children, reading parameter values, and moving or cloning a label's shape directly.
 * Values are read through ExpressionLinkText. A parameter child whose single child holds text is a
 * link, resolved as a literal number or through GlobalParaMeterMgr; otherwise the stored attribute
 * is read. CreateShapeParameter, UpdateShape and ValidateParameters do nothing here, so a creator
 * that leaves them alone writes no parameters and never rebuilds.
 */
#include "BaseShapeParaCreator.h"

#include "GlobalParaMeterMgr.h"
#include "SarnNameIndexMgr.h"
#include "ShapeDocMgr.h"
#include "ShapeParaCreatorTool.h"
#include "internal/LabelLayoutAccess.h"
#include "internal/SolidPrimitiveSupport.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Name.hxx>
#include <TDataStd_Real.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <QVariantList>

#include <stdexcept>

namespace {

// Text of the expression link when the parameter child has exactly one child holding one.
bool ExpressionLinkText(const TDF_Label& paramLabel, QString& text)
{
    // A link must be the only child: a parameter child with none or with several is read as a
    // plain stored value.
    if (paramLabel.IsNull() || paramLabel.NbChildren() != 1)
        return false;
    // Standard_False only looks the tag up, so reading never adds a child to the document.
    TDF_Label link = paramLabel.FindChild(ShapeLabelTag::ExpressionLink, Standard_False);
    if (link.IsNull()) {
        // The one child may carry another tag; it is still the link.
        TDF_ChildIterator it(paramLabel);
        if (!it.More())
            return false;
        link = it.Value();
    }
    Handle(TDataStd_AsciiString) attr;
    // A sole child without a TDataStd_AsciiString is not a link, and the caller falls back to the
    // stored value.
    if (!link.FindAttribute(TDataStd_AsciiString::GetID(), attr))
        return false;
    // The stored length is passed so the whole text is decoded as UTF-8.
    text = QString::fromUtf8(attr->Get().ToCString(), attr->Get().Length());
    return true;
}

} // namespace

BaseShapeParaCreator::BaseShapeParaCreator() = default;
BaseShapeParaCreator::BaseShapeParaCreator(const BaseShapeParaCreator&) = default;
BaseShapeParaCreator& BaseShapeParaCreator::operator=(const BaseShapeParaCreator&) = default;
BaseShapeParaCreator::~BaseShapeParaCreator() = default;

void BaseShapeParaCreator::CreateShapeParameter(TDF_Label&) {}

void BaseShapeParaCreator::UpdateShape(TDF_Label&) {}

void BaseShapeParaCreator::ValidateParameters() {}

void BaseShapeParaCreator::AddCommonAttribute(TDF_Label& label)
{
    ShapeParaCreatorTool::AddParameterByName(label.FindChild(ShapeLabelTag::Visibility, Standard_True),
                                             "Visibility", true);
    ShapeParaCreatorTool::AddParameterByName(label.FindChild(ShapeLabelTag::Transparent, Standard_True),
                                             "Transparent", 1.0);
    ShapeParaCreatorTool::AddParameterByName(label.FindChild(ShapeLabelTag::Color, Standard_True), "Color",
                                             gp_Pnt(0.7, 0.2, 0.8));
    AddMateiralProperty(label);
    ShapeParaCreatorTool::AddParameterByName(label.FindChild(ShapeLabelTag::Enabled, Standard_True), "Enabled",
                                             true);
    AddMeshProperty(label);

    // The ASCII name is the field's caption, and the TDataStd_Name holds the chosen mode.
    // "surface" is written only when no mode exists yet, so calling this again keeps a mode the
    // user picked.
    TDF_Label mode = label.FindChild(ShapeLabelTag::DisplayMode, Standard_True);
    ShapeParaCreatorTool::SetAsciiName(mode, "Display Mode");
    Handle(TDataStd_Name) modeName;
    if (!mode.FindAttribute(TDataStd_Name::GetID(), modeName))
        ShapeParaCreatorTool::SetUtf8Name(mode, "surface");
    // Set finds the list already on the label or creates it, so the single false flag is added
    // only once.
    Handle(TDataStd_BooleanList) flag = TDataStd_BooleanList::Set(mode);
    if (flag->IsEmpty())
        flag->Append(false);
}

void BaseShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    if (label.IsNull())
        return;
    const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
    if (shape.IsNull())
        return;
    // Standard_True copies the geometry, so the transformed shape shares no curves or surfaces
    // with the old one. Without a current shape tool the result is dropped and the label keeps its
    // shape.
    BRepBuilderAPI_Transform transform(shape, trsf, Standard_True);
    const TopoDS_Shape result = transform.Shape();
    Handle(XCAFDoc_ShapeTool) tool = ovra_solid::CurrentShapeTool();
    if (!tool.IsNull())
        tool->SetShape(label, result);
}

TDF_Label BaseShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    if (label.IsNull())
        return TDF_Label();
    const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
    if (shape.IsNull())
        return TDF_Label();
    // Only the topology is copied here. The transform below copies the geometry, so the clone is
    // independent of the source.
    BRepBuilderAPI_Copy copy(shape, Standard_False, Standard_False);
    if (!copy.IsDone())
        return TDF_Label();
    BRepBuilderAPI_Transform transform(copy.Shape(), trsf, Standard_True);
    const TopoDS_Shape result = transform.Shape();
    Handle(XCAFDoc_ShapeTool) tool = ovra_solid::CurrentShapeTool();
    if (tool.IsNull() || result.IsNull())
        return TDF_Label();
    TDF_Label newLabel = tool->AddShape(result, Standard_True, Standard_True);
    if (newLabel.IsNull())
        return newLabel;
    // The clone gets common attributes and type 17 but no parameter children, so later rebuilds
    // have nothing to read and leave its shape as it is.
    AddCommonAttribute(newLabel);
    ovra_shape_doc::WriteTypeChild(newLabel, SHAPE_TYPE_COMPOUND);
    return newLabel;
}

void BaseShapeParaCreator::PerformObjectTransform(TDF_Label& label, gp_Trsf trsf)
{
    // The qualified call skips a derived PerformTransform, so this default always moves the shape
    // itself.
    BaseShapeParaCreator::PerformTransform(label, trsf);
}

double BaseShapeParaCreator::GetDoubleParaValue(TDF_Label& label)
{
    QString link;
    if (ExpressionLinkText(label, link)) {
        // Link text made only of digits and points is a literal: "2.5" gives 2.5. Any other text
        // is a global parameter's name, so "L" gives the value stored under "L".
        if (isDigitStr(link))
            return link.toDouble();
        return GlobalParaMeterMgr::GetParameterRawValue(link).toDouble();
    }
    double value = 0.0;
    if (ovra_shape_doc::ReadReal(label, value))
        return value;
    return 0.0;
}

// "Shell" is written only when the child has no name yet. AddSolidElementProperty below always
// overwrites it with "Solid".
void BaseShapeParaCreator::AddElementProperty(TDF_Label& label)
{
    TDF_Label child = label.FindChild(ShapeLabelTag::Element, Standard_True);
    Handle(TDataStd_Name) name;
    if (!child.FindAttribute(TDataStd_Name::GetID(), name))
        ShapeParaCreatorTool::SetUtf8Name(child, "Shell");
    ShapeParaCreatorTool::SetAsciiName(child, "Element");
}

void BaseShapeParaCreator::AddSolidElementProperty(TDF_Label& label)
{
    TDF_Label child = label.FindChild(ShapeLabelTag::Element, Standard_True);
    ShapeParaCreatorTool::SetUtf8Name(child, "Solid");
    ShapeParaCreatorTool::SetAsciiName(child, "Element");
}

std::string BaseShapeParaCreator::NameNewShape(const TDF_Label& label, const std::string& prefix)
{
    // For example, prefix "Box_" and an index of 7 give the name "Box_7".
    const std::string name = prefix + std::to_string(SarnNameIndexMgr::GetGlobeIndex());
    ShapeParaCreatorTool::SetAsciiName(label, name);
    return name;
}

void BaseShapeParaCreator::AddGeometryTypeAsCompound(TDF_Label& label)
{
    ovra_shape_doc::WriteTypeChild(label, SHAPE_TYPE_COMPOUND);
}

void BaseShapeParaCreator::AddMateiralProperty(TDF_Label& label)
{
    TDF_Label child = label.FindChild(ShapeLabelTag::Material, Standard_True);
    Handle(TDataStd_Name) name;
    if (!child.FindAttribute(TDataStd_Name::GetID(), name))
        ShapeParaCreatorTool::SetUtf8Name(child, OVRA_MATERIAL_NOT_ASSIGNED);
    ShapeParaCreatorTool::SetAsciiName(child, "Material");
}

void BaseShapeParaCreator::AddMeshProperty(TDF_Label& label)
{
    TDF_Label child = label.FindChild(ShapeLabelTag::MeshSize, Standard_True);
    Handle(TDataStd_Real) real;
    // An existing mesh size keeps its value; only its caption is rewritten. Otherwise a new real
    // parameter child is added.
    if (child.FindAttribute(TDataStd_Real::GetID(), real)) {
        ShapeParaCreatorTool::SetAsciiName(child, "Mesh Size");
        return;
    }
    AddParameterChild(label, ShapeLabelTag::MeshSize, "Mesh Size", ParameterValueKind::Real);
}

void BaseShapeParaCreator::GetCommonAttribute(const TDF_Label& label, bool& visibility, double& transparency,
                                              gp_Pnt& color, int& /*unused*/, bool& enabled)
{
    if (label.IsNull())
        throw std::invalid_argument("GetCommonAttribute: input label is null");
    ovra_shape_doc::ReadFirstBool(ovra_shape_doc::ExistingChild(label, ShapeLabelTag::Visibility), visibility);
    ovra_shape_doc::ReadReal(ovra_shape_doc::ExistingChild(label, ShapeLabelTag::Transparent), transparency);
    ovra_shape_doc::ReadPosition(ovra_shape_doc::ExistingChild(label, ShapeLabelTag::Color), color);
    ovra_shape_doc::ReadFirstBool(ovra_shape_doc::ExistingChild(label, ShapeLabelTag::Enabled), enabled);
}

gp_Pnt BaseShapeParaCreator::GetPointParaValue(const TDF_Label& paramLabel)
{
    QString link;
    if (ExpressionLinkText(paramLabel, link)) {
        // A point links to a global vector parameter; anything that is not three numbers gives
        // the origin rather than reading past the list.
        const QVariantList list = GlobalParaMeterMgr::GetParameterRawValue(link.trimmed()).toList();
        // Only the first three entries are used, so a longer list still gives a point.
        if (list.size() < 3)
            return gp_Pnt(0.0, 0.0, 0.0);
        return gp_Pnt(list[0].toDouble(), list[1].toDouble(), list[2].toDouble());
    }
    gp_Pnt point(0.0, 0.0, 0.0);
    ovra_shape_doc::ReadPosition(paramLabel, point);
    return point;
}

bool BaseShapeParaCreator::isDigitStr(QString text)
{
    const QByteArray latin = text.toLatin1();
    // toLatin1 turns characters outside Latin-1 into '?', so they fail the test. A minus sign or
    // an exponent also fails, so "-1" is looked up as a parameter name.
    for (char c : latin) {
        if (!((c >= '0' && c <= '9') || c == '.'))
            return false;
    }
    return true;
}
