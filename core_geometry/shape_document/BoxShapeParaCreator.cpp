#include "BoxShapeParaCreator.h"

#include "ParametricFeatureManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeParaCreatorTool.h"
#include "internal/LabelLayoutAccess.h"

#include <BRepPrimAPI_MakeBox.hxx>
#include <Precision.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Real.hxx>
#include <TDataStd_RealArray.hxx>
#include <TDataXtd_Position.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include <algorithm>

namespace {

const char* const kBasePoint = "Base Point";
const char* const kNormal = "Normal";
const char* const kLength = "Length";
const char* const kWidth = "Width";
const char* const kHeight = "Height";
const char* const kParameterNames[] = {kBasePoint, kNormal, kLength, kWidth, kHeight};

// The frame from the corner and the normal alone (gp_Ax2's rule for a new main direction).
gp_Ax2 DerivedFrame(const gp_Pnt& basePoint, const gp_Dir& normal)
{
    gp_Ax2 frame;
    frame.SetLocation(basePoint);
    frame.SetDirection(normal);
    return frame;
}

// The X direction kept on the "Normal" child.
bool StoredXDirection(const TDF_Label& normalChild, gp_Vec& xDirection)
{
    Handle(TDataStd_RealArray) array;
    if (normalChild.IsNull() || !normalChild.FindAttribute(TDataStd_RealArray::GetID(), array) ||
        array->Lower() != 1 || array->Upper() != 3)
        return false;
    xDirection = gp_Vec(array->Value(1), array->Value(2), array->Value(3));
    return true;
}

void StoreXDirection(const TDF_Label& normalChild, const gp_Dir& xDirection)
{
    Handle(TDataStd_RealArray) array = TDataStd_RealArray::Set(normalChild, 1, 3);
    array->SetValue(1, xDirection.X());
    array->SetValue(2, xDirection.Y());
    array->SetValue(3, xDirection.Z());
}

// The frame of a box: the kept X direction projected into the plane of the normal, or the
// derived frame when none is kept or it has become parallel to the normal.
gp_Ax2 FrameWithX(const gp_Pnt& basePoint, const gp_Dir& normal, const gp_Vec* xDirection)
{
    if (xDirection && xDirection->Magnitude() > Precision::Confusion()) {
        const gp_Vec n(normal);
        const gp_Vec projected = *xDirection - n * (xDirection->Dot(n));
        if (projected.Magnitude() > 1e-9)
            return gp_Ax2(basePoint, normal, gp_Dir(projected));
    }
    return DerivedFrame(basePoint, normal);
}

Handle(XCAFDoc_ShapeTool) CurrentShapeTool()
{
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return Handle(XCAFDoc_ShapeTool)();
    return XCAFDoc_DocumentTool::ShapeTool(doc->Main());
}

} // namespace

BoxShapeParaCreator::BoxShapeParaCreator() = default;
BoxShapeParaCreator::BoxShapeParaCreator(const BoxShapeParaCreator& other) = default;
BoxShapeParaCreator& BoxShapeParaCreator::operator=(const BoxShapeParaCreator& other) = default;
BoxShapeParaCreator::~BoxShapeParaCreator() = default;

TDF_Label BoxShapeParaCreator::CreateBox(gp_Pnt basePoint, gp_Dir normal, double length, double width,
                                         double height)
{
    return CreateBox(DerivedFrame(basePoint, normal), length, width, height);
}

TDF_Label BoxShapeParaCreator::CreateBox(gp_Ax2 axes, double length, double width, double height)
{
    // Geometry first: a kernel failure leaves the document untouched.
    const TopoDS_Shape solid = BRepPrimAPI_MakeBox(axes, length, width, height).Shape();

    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return TDF_Label();
    TDF_Label label = ShapeLabelMgr::GetInstance()->AddNewShapeToDocAndGetLabel(doc, solid);
    if (label.IsNull())
        return label;

    NameNewShape(label, "Box_");
    AddCommonAttribute(label);
    CreateShapeParameter(label);
    SetShapeParameter(label, axes.Location(), axes.Direction(), length, width, height);
    StoreXDirection(ShapeParaCreatorTool::FindParameterChild(label, kNormal), axes.XDirection());

    ParametricFeatureManager::FeatureInfo info;
    info.featureType = "Box";
    const int count = label.NbChildren();
    for (int tag = 1; tag <= count; ++tag) {
        TDF_Label child = label.FindChild(tag, Standard_False);
        const std::string name = ShapeParaCreatorTool::GetAsciiName(child);
        if (std::find(std::begin(kParameterNames), std::end(kParameterNames), name) == std::end(kParameterNames))
            continue;
        const std::string key = ParametricFeatureManager::MakeLabelKey(child);
        info.paramKeys.push_back(key);
        info.paramKeyByName[name] = key;
    }
    info.featureKey = ParametricFeatureManager::MakeLabelKey(label);
    // The callable looks its label up in the current document each time, so it never
    // reaches into a replaced document or brings back a deleted shape.
    const std::string key = info.featureKey;
    info.rebuildFunc = [key]() {
        TDF_Label target = ParametricFeatureManager::LabelFromKey(key);
        if (target.IsNull() || XCAFDoc_ShapeTool::GetShape(target).IsNull())
            return false;
        BoxShapeParaCreator creator;
        creator.UpdateShape(target);
        return true;
    };
    ParametricFeatureManager::GetInstance().RegisterFeature(label, info);
    return label;
}

void BoxShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    TDF_Label typeChild = label.FindChild(ShapeLabelTag::Type, Standard_True);
    ShapeParaCreatorTool::SetAsciiName(typeChild, "Type");
    TDataStd_Integer::Set(typeChild, SHAPE_TYPE_BOX);

    const int n = label.NbChildren();
    AddParameterChild(label, n + 1, kBasePoint, ParameterValueKind::Position);
    AddParameterChild(label, n + 2, kNormal, ParameterValueKind::Position);
    AddParameterChild(label, n + 3, kLength, ParameterValueKind::Real);
    AddParameterChild(label, n + 4, kWidth, ParameterValueKind::Real);
    AddParameterChild(label, n + 5, kHeight, ParameterValueKind::Real);
}

void BoxShapeParaCreator::GetParameter(TDF_Label label, gp_Pnt& basePoint, gp_Dir& normal, double& length,
                                       double& width, double& height)
{
    const int count = label.NbChildren();
    for (int tag = 1; tag <= count; ++tag) {
        TDF_Label child = label.FindChild(tag, Standard_False);
        if (child.IsNull())
            continue;
        const std::string name = ShapeParaCreatorTool::GetAsciiName(child);
        if (name == kBasePoint) {
            basePoint = GetPointParaValue(child);
        } else if (name == kNormal) {
            gp_Pnt stored;
            if (ovra_shape_doc::ReadPosition(child, stored))
                normal = gp_Dir(stored.X(), stored.Y(), stored.Z()); // raises on a zero vector
        } else if (name == kLength) {
            length = GetDoubleParaValue(child);
        } else if (name == kWidth) {
            width = GetDoubleParaValue(child);
        } else if (name == kHeight) {
            height = GetDoubleParaValue(child);
        }
    }
}

void BoxShapeParaCreator::SetShapeParameter(TDF_Label& label, const gp_Pnt& basePoint, const gp_Dir& normal,
                                            const double& length, const double& width, const double& height)
{
    const int count = label.NbChildren();
    for (int tag = 1; tag <= count; ++tag) {
        TDF_Label child = label.FindChild(tag, Standard_False);
        if (child.IsNull())
            continue;
        const std::string name = ShapeParaCreatorTool::GetAsciiName(child);
        Handle(TDataXtd_Position) position;
        Handle(TDataStd_Real) real;
        if (name == kBasePoint) {
            if (child.FindAttribute(TDataXtd_Position::GetID(), position))
                position->SetPosition(basePoint);
        } else if (name == kNormal) {
            if (child.FindAttribute(TDataXtd_Position::GetID(), position))
                position->SetPosition(gp_Pnt(normal.X(), normal.Y(), normal.Z()));
        } else if (name == kLength || name == kWidth || name == kHeight) {
            const double value = name == kLength ? length : (name == kWidth ? width : height);
            if (value > 0.0 && child.FindAttribute(TDataStd_Real::GetID(), real))
                real->Set(value);
        }
    }
}

gp_Ax2 BoxShapeParaCreator::GetFrame(const TDF_Label& label)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    double length = 0.0, width = 0.0, height = 0.0;
    GetParameter(label, basePoint, normal, length, width, height);
    gp_Vec xDirection;
    const bool kept = StoredXDirection(ShapeParaCreatorTool::FindParameterChild(label, kNormal), xDirection);
    return FrameWithX(basePoint, normal, kept ? &xDirection : nullptr);
}

void BoxShapeParaCreator::UpdateShape(TDF_Label& label)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    double length = 0.0, width = 0.0, height = 0.0;
    GetParameter(label, basePoint, normal, length, width, height);
    length = std::max(length, 1e-6);
    width = std::max(width, 1e-6);
    height = std::max(height, 1e-6);

    gp_Vec xDirection;
    const bool kept = StoredXDirection(ShapeParaCreatorTool::FindParameterChild(label, kNormal), xDirection);
    const gp_Ax2 frame = FrameWithX(basePoint, normal, kept ? &xDirection : nullptr);
    ValidateParameters();
    const TopoDS_Shape solid = BRepPrimAPI_MakeBox(frame, length, width, height).Shape();

    Handle(XCAFDoc_ShapeTool) tool = CurrentShapeTool();
    if (!tool.IsNull())
        tool->SetShape(label, solid);
}

TDF_Label BoxShapeParaCreator::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    double length = 0.0, width = 0.0, height = 0.0;
    GetParameter(label, basePoint, normal, length, width, height);
    gp_Ax2 frame = GetFrame(label);
    frame.Transform(trsf);
    return CreateBox(frame, length, width, height);
}

void BoxShapeParaCreator::PerformTransform(TDF_Label& label, gp_Trsf trsf)
{
    gp_Pnt basePoint(0.0, 0.0, 0.0);
    gp_Dir normal(1.0, 0.0, 0.0);
    double length = 0.0, width = 0.0, height = 0.0;
    GetParameter(label, basePoint, normal, length, width, height);
    gp_Ax2 frame = GetFrame(label);
    frame.Transform(trsf);
    SetShapeParameter(label, frame.Location(), frame.Direction(), length, width, height);
    TDF_Label normalChild = ShapeParaCreatorTool::FindParameterChild(label, kNormal);
    if (!normalChild.IsNull())
        StoreXDirection(normalChild, frame.XDirection());
    UpdateShape(label);
}

void BoxShapeParaCreator::ValidateParameters() {}

void BoxShapeParaCreator::AddElementProperty(TDF_Label& label)
{
    AddSolidElementProperty(label);
}
