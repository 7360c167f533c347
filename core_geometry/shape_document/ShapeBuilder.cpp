/*
 * Dispatches document operations on a shape label to the creator matching the type code read from
 * its child 1, and falls back to direct shape handling when the code has no creator. Clone, move,
 * rotate and scale each get a heap creator from GetShapeInstance and release it on return, while
 * rebuilding constructs the matching creator on the stack. Labels without a creator are
 * transformed through the shape tool and then retyped to code 17. The UpdateParameter and
 * RemoveParameter writers reach parameter children by exact name through ChildrenNamed, never by
 * tag.
 */
#include "ShapeBuilder.h"

#include "ArcShapeParaCreator.h"
#include "BSplineShapeParaCreator.h"
#include "BezierShapeParaCreator.h"
#include "BoxShapeParaCreator.h"
#include "CircleShapeParaCreator.h"
#include "CompoundShapeParaCreator.h"
#include "ConeShapeParaCreator.h"
#include "CylinderShapeParaCreator.h"
#include "EllipseShapeParaCreator.h"
#include "ExtrudeLoopParaCreator.h"
#include "ExtrudeShapeParaCreator.h"
#include "LineShapeParaCreator.h"
#include "OrthPolygonShapeParaCreator.h"
#include "RectangleShapeParaCreator.h"
#include "RevolveShapeParaCreator.h"
#include "ShapeLabelMgr.h"
#include "ShapeParaCreatorTool.h"
#include "SphereShapeParaCreator.h"
#include "TorousShapeParaCreator.h"
#include "internal/LabelLayoutAccess.h"
#include "internal/SolidPrimitiveSupport.h"

#include <BRepBuilderAPI_Transform.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_BooleanList.hxx>
#include <TDataStd_Integer.hxx>
#include <TDataStd_Real.hxx>
#include <TDataXtd_Position.hxx>

#include <QString>

#include <memory>
#include <vector>

namespace {

// The children of the label named `name`, in tag order.
std::vector<TDF_Label> ChildrenNamed(const TDF_Label& label, const TCollection_AsciiString& name)
{
    // Built with the explicit length so the whole text takes part; the match below is an exact,
    // case-sensitive comparison, so "Base point" would not find "Base Point".
    const std::string wanted(name.ToCString(), static_cast<size_t>(name.Length()));
    std::vector<TDF_Label> children;
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& childName) {
        if (childName == wanted)
            children.push_back(child);
    });
    return children;
}

// Forgets the attributes of the child and of everything below it.
void ForgetChild(TDF_Label& child)
{
    // The child label itself stays in the tree with its tag still taken; only its attributes and
    // those of every label below it go.
    child.ForgetAllAttributes(Standard_True);
}

template <typename Attribute>
bool Holds(const TDF_Label& child)
{
    Handle(Attribute) attribute;
    // True only when an attribute of exactly this kind sits on the given label; attributes on its
    // sub-labels do not count.
    return child.FindAttribute(Attribute::GetID(), attribute);
}

// The value writers of UpdateParameter: with the flag every child named `name` holding the
// attribute gets the value through `set`; without it such a child loses all its attributes.
template <typename Attribute, typename Set>
void UpdateNamedValue(TDF_Label& label, const TCollection_AsciiString& name, bool flag, const Set& set)
{
    // The children are collected into a vector first, so forgetting attributes inside the loop
    // does not interfere with the walk over the label's children.
    for (TDF_Label child : ChildrenNamed(label, name)) {
        Handle(Attribute) attribute;
        // A child of the right name but another value kind is left alone in both modes; for
        // example, the integer writer never clears a real-valued child.
        if (!child.FindAttribute(Attribute::GetID(), attribute))
            continue;
        if (flag)
            set(attribute);
        else
            ForgetChild(child);
    }
}

} // namespace

eSHAPE_TYPE ShapeBuilder::GetShapeType(TDF_Label& label)
{
    if (label.IsNull())
        return SHAPE_TYPE_NONE;
    // Standard_True creates an empty child 1 when it is missing, so even reading the type of a
    // bare label adds to the document's label tree.
    TDF_Label typeChild = label.FindChild(ShapeLabelTag::Type, Standard_True);
    Handle(TDataStd_AsciiString) name;
    Handle(TDataStd_Integer) code;
    // Both the name text "Type" and the integer must be present; a child 1 carrying any other name
    // reads as SHAPE_TYPE_NONE.
    if (!typeChild.FindAttribute(TDataStd_AsciiString::GetID(), name) || !name->Get().IsEqual("Type") ||
        !typeChild.FindAttribute(TDataStd_Integer::GetID(), code))
        return SHAPE_TYPE_NONE;
    // The stored integer is cast without a range check; a code outside the enum, such as 15, comes
    // back unchanged and finds no creator.
    return static_cast<eSHAPE_TYPE>(code->Get());
}

BaseShapeParaCreator* ShapeBuilder::GetShapeInstance(TDF_Label& label)
{
    // The switch runs on the plain integer, so any unlisted code, including 0 and 1, falls through
    // to the default.
    switch (static_cast<int>(GetShapeType(label))) {
    case SHAPE_TYPE_LINE:
        return new LineShapeParaCreator();
    case SHAPE_TYPE_RECTANGLE:
        return new RectangleShapeParaCreator();
    case SHAPE_TYPE_ORTH_POLYGON:
        return new OrthPolygonShapeParaCreator();
    case SHAPE_TYPE_ARC:
        return new ArcShapeParaCreator();
    case SHAPE_TYPE_CIRCLE:
        return new CircleShapeParaCreator();
    case SHAPE_TYPE_ELLIPSE:
        return new EllipseShapeParaCreator();
    case SHAPE_TYPE_BSPLINE:
        return new BSplineShapeParaCreator();
    case SHAPE_TYPE_BEZIER:
        return new BezierShapeParaCreator();
    case SHAPE_TYPE_BOX:
        return new BoxShapeParaCreator();
    case SHAPE_TYPE_CYLINDER:
        return new CylinderShapeParaCreator();
    case SHAPE_TYPE_SPHERE:
        return new SphereShapeParaCreator();
    case SHAPE_TYPE_CONE:
        return new ConeShapeParaCreator();
    case SHAPE_TYPE_TORUS:
        return new TorousShapeParaCreator();
    case SHAPE_TYPE_COMPOUND:
        return new CompoundShapeParaCreator();
    case SHAPE_TYPE_REVOLVE:
        return new RevolveShapeParaCreator();
    case SHAPE_TYPE_EXTRUDE:
        return new ExtrudeShapeParaCreator();
    case SHAPE_TYPE_EXTRUDE_LOOP:
        return new ExtrudeLoopParaCreator();
    default:
        return nullptr;
    }
}

TDF_Label ShapeBuilder::PerformClone(TDF_Label& label, gp_Trsf trsf)
{
    // The unique_ptr deletes the creator on every return path, including when the clone raises
    // Standard_Failure.
    std::unique_ptr<BaseShapeParaCreator> creator(GetShapeInstance(label));
    if (creator)
        return creator->PerformClone(label, trsf);

    // No creator: a plain copy (common attributes, type 17, no name).
    return BaseShapeParaCreator().PerformClone(label, trsf);
}

bool ShapeBuilder::TransformPlainShape(TDF_Label& label, const gp_Trsf& trsf)
{
    Handle(XCAFDoc_ShapeTool) tool = ovra_solid::CurrentShapeTool();
    // A null tool or label ends the call with false before anything is touched.
    if (tool.IsNull() || label.IsNull())
        return false;
    const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
    if (shape.IsNull())
        return false;
    // Standard_True asks the kernel to copy the geometry, so the result shares no geometry with
    // the shape the label held before.
    BRepBuilderAPI_Transform transform(shape, trsf, Standard_True);
    const TopoDS_Shape result = transform.Shape();
    if (result.IsNull())
        return false;
    tool->SetShape(label, result);
    // Once code 17 is written, a later move or scale on this label goes through the compound
    // creator instead of coming back here.
    ovra_shape_doc::WriteTypeChild(label, SHAPE_TYPE_COMPOUND);
    return true;
}

bool ShapeBuilder::PerformMove(TDF_Label& label, gp_Trsf trsf)
{
    std::unique_ptr<BaseShapeParaCreator> creator(GetShapeInstance(label));
    // No creator means the code has no case in GetShapeInstance, for example an imported shape
    // reading 0; its geometry is transformed directly.
    if (!creator)
        return TransformPlainShape(label, trsf);
    creator->PerformTransform(label, trsf);
    // True whenever a creator exists, whatever its transform did; a failure there shows only as a
    // raised Standard_Failure.
    return true;
}

void ShapeBuilder::PerformRotate(TDF_Label& label, gp_Trsf trsf)
{
    // A rotation differs from a move only in the content of trsf, so the same dispatch serves; the
    // success flag is dropped.
    PerformMove(label, trsf);
}

bool ShapeBuilder::PerformScale(TDF_Label& label, gp_Trsf trsf)
{
    std::unique_ptr<BaseShapeParaCreator> creator(GetShapeInstance(label));
    if (!creator)
        return TransformPlainShape(label, trsf);
    // Scaling goes through the creator's PerformObjectTransform, while moves use PerformTransform;
    // which parameters each rewrites is up to the creator.
    creator->PerformObjectTransform(label, trsf);
    return true;
}

bool ShapeBuilder::RebuildShape(TDF_Label& label)
{
    // Each case builds a temporary creator on the stack, so unlike GetShapeInstance nothing has to
    // be deleted.
    switch (static_cast<int>(GetShapeType(label))) {
    case SHAPE_TYPE_LINE:
        return LineShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_RECTANGLE:
        return RectangleShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_ORTH_POLYGON:
        return OrthPolygonShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_ARC:
        return ArcShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_CIRCLE:
        return CircleShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_ELLIPSE:
        return EllipseShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_BSPLINE:
        return BSplineShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_BEZIER:
        return BezierShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_BOX:
        // The box always builds (its sizes are floored) or raises.
        BoxShapeParaCreator().UpdateShape(label);
        return true;
    case SHAPE_TYPE_CYLINDER:
        return CylinderShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_SPHERE:
        return SphereShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_CONE:
        return ConeShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_TORUS:
        return TorousShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_REVOLVE:
        // A revolve whose kept profile is missing or whose angle is zero returns false and keeps
        // its previous shape.
        return RevolveShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_EXTRUDE:
        return ExtrudeShapeParaCreator().RebuildShape(label);
    case SHAPE_TYPE_EXTRUDE_LOOP:
        return ExtrudeLoopParaCreator().RebuildShape(label);
    default:
        // The compound builds nothing; other codes have no creator.
        return false;
    }
}

void ShapeBuilder::UpdateShapeByTDF(TDF_Label label)
{
    // The rebuild result is dropped; a Standard_Failure from a creator still reaches the caller.
    RebuildShape(label);
}

void ShapeBuilder::UpdateAllShape()
{
    // Labels are rebuilt one by one in the shape tool's order; a false result is ignored, but an
    // exception from one creator stops the remaining labels.
    for (TDF_Label label : ShapeLabelMgr::GetInstance()->GetAllShapeLabes())
        RebuildShape(label);
}

void ShapeBuilder::UpdateParameter(TDF_Label& label, TCollection_AsciiString name, int value, bool flag)
{
    // Example: value 5 with the flag sets 5 on every integer child named, say, "Height"; without
    // the flag those same children lose all their attributes.
    UpdateNamedValue<TDataStd_Integer>(label, name, flag,
                                       [value](const Handle(TDataStd_Integer)& attribute) { attribute->Set(value); });
}

void ShapeBuilder::UpdateParameter(TDF_Label& label, TCollection_AsciiString name, double value, bool flag)
{
    UpdateNamedValue<TDataStd_Real>(label, name, flag,
                                    [value](const Handle(TDataStd_Real)& attribute) { attribute->Set(value); });
}

void ShapeBuilder::UpdateParameter(TDF_Label& label, TCollection_AsciiString name, gp_Pnt value, bool flag)
{
    // Capturing the point by reference is enough because the lambda runs only within this call.
    UpdateNamedValue<TDataXtd_Position>(
        label, name, flag, [&value](const Handle(TDataXtd_Position)& attribute) { attribute->SetPosition(value); });
}

void ShapeBuilder::UpdateParameter(TDF_Label& label, TCollection_AsciiString name, bool value, bool flag)
{
    UpdateNamedValue<TDataStd_BooleanList>(label, name, flag, [value](const Handle(TDataStd_BooleanList)& attribute) {
        // Cleared first so the list keeps the single element the layout expects instead of growing
        // by one on each call.
        attribute->Clear();
        attribute->Append(value);
    });
}

void ShapeBuilder::UpdateParameter(TDF_Label& label, TCollection_AsciiString name, const std::string& text,
                                   bool flag)
{
    for (TDF_Label child : ChildrenNamed(label, name)) {
        if (flag) {
            // Standard_True creates the link sub-label when it is missing, and
            // TDataStd_AsciiString::Set then writes the text onto it.
            TDF_Label link = child.FindChild(ShapeLabelTag::ExpressionLink, Standard_True);
            TDataStd_AsciiString::Set(link, TCollection_AsciiString(text.c_str()));
        } else if (Holds<TDataStd_AsciiString>(label)) {
            ShapeParaCreatorTool::SetAsciiName(label, text);
        }
    }
}

void ShapeBuilder::RemoveParameter(TDF_Label& label, TCollection_AsciiString name, std::string& text, bool flag)
{
    for (TDF_Label child : ChildrenNamed(label, name)) {
        if (!flag) {
            // Only the named parameter goes: the shape, its name and its other children stay.
            ForgetChild(child);
            continue;
        }
        // Only direct sub-labels are counted; a child with two or more sub-labels is left
        // unchanged in flag mode.
        const int subLabels = child.NbChildren();
        if (subLabels == 1) {
            // Standard_False looks up tag 1 without creating it; a null result means the single
            // sub-label sits at another tag, which the iterator then yields.
            TDF_Label link = child.FindChild(ShapeLabelTag::ExpressionLink, Standard_False);
            if (link.IsNull()) {
                TDF_ChildIterator it(child);
                link = it.Value();
            }
            // Only a sub-label carrying a text attribute is treated as a link; its label remains,
            // with its attributes gone.
            if (Holds<TDataStd_AsciiString>(link))
                ForgetChild(link);
        } else if (subLabels == 0) {
            BaseShapeParaCreator base;
            // isDigitStr picks the link kind: following the layout, a text such as "12.5" gets a
            // real link and "Width" a text link.
            const bool number = base.isDigitStr(QString::fromUtf8(text.c_str()));
            AddParameterChild(child, ShapeLabelTag::ExpressionLink, TCollection_AsciiString(text.c_str()),
                              number ? ParameterValueKind::Real : ParameterValueKind::Text);
        }
    }
}
