/*
 * Binds an entity to one shape and its document label and keeps ShapeMapEntityMgr in step: the
 * shape and label constructors and SetTopoDSShape register the shape's TShape, and the destructor
 * drops every entry for the entity. Shape and visibility reads go through the label via
 * ShapeLabelMgr, so they follow the document rather than the stored shape; visibility is a boolean
 * list on the label's Visibility child.
 */
#include "OvraShapeEntity.h"

#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeMapEntityMgr.h"
#include "ShapeParaCreatorTool.h"

#include <TDataStd_BooleanList.hxx>

namespace {

TDF_Label LabelOfShape(const TopoDS_Shape& shape)
{
    // The label search needs a document; a shape outside it simply has no label.
    if (shape.IsNull() || ShapeDocMgr::GetInstance()->GetDoc().IsNull())
        return TDF_Label();
    return ShapeLabelMgr::GetInstance()->GetShapeLabel(shape);
}

// A label that no longer holds a shape (its shape was removed from the document) is
// treated like no label at all.
bool HoldsShape(const TDF_Label& label)
{
    return !label.IsNull() && !ShapeLabelMgr::GetInstance()->GetShapeByLabel(label).IsNull();
}

} // namespace

OvraShapeEntity::OvraShapeEntity(TDF_Label& label)
{
    ++m_ID;
    m_Shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    m_Label = label;
    // keepExisting true means that if another entity already holds this TShape, that entry stays
    // and this entity is not registered; a null shape registers nothing.
    ShapeMapEntityMgr::UpdateMap(m_Shape.TShape(), this, true);
}

OvraShapeEntity::OvraShapeEntity(TopoDS_Shape shape)
{
    ++m_ID;
    m_Shape = shape;
    m_Label = LabelOfShape(m_Shape);
    ShapeMapEntityMgr::UpdateMap(m_Shape.TShape(), this, true);
}

OvraShapeEntity::OvraShapeEntity()
{
    ++m_ID;
}

// A copy registers nothing, so unless it is later given a shape, its destructor's ForgetEntity
// finds no keys and returns.
OvraShapeEntity::OvraShapeEntity(const OvraShapeEntity& other)
    : OvraEntity(other)
    , PropertyContainer(other)
    , m_Shape(other.m_Shape)
    , m_Label(other.m_Label)
{
}

OvraShapeEntity& OvraShapeEntity::operator=(const OvraShapeEntity& other)
{
    if (this != &other) {
        OvraEntity::operator=(other);
        PropertyContainer::operator=(other);
        m_Shape = other.m_Shape;
        m_Label = other.m_Label;
    }
    return *this;
}

OvraShapeEntity::~OvraShapeEntity()
{
    ShapeMapEntityMgr::ForgetEntity(this);
}

TopoDS_Shape OvraShapeEntity::GetTopoDSShape() const
{
    if (m_Label.IsNull())
        return TopoDS_Shape();
    return ShapeLabelMgr::GetInstance()->GetShapeByLabel(m_Label);
}

void OvraShapeEntity::SetTopoDSShape(TopoDS_Shape shape, bool keepExisting)
{
    m_Shape = shape;
    // With keepExisting false, an entry for the same TShape held by another entity is moved to
    // this one.
    m_Label = LabelOfShape(m_Shape);
    ShapeMapEntityMgr::UpdateMap(m_Shape.TShape(), this, keepExisting);
}

void OvraShapeEntity::RemoveShapeEmpty(TopoDS_Shape shape)
{
    if (!m_Shape.IsNull())
        m_Shape = TopoDS_Shape();
    m_Label = TDF_Label();
    // Erases by the argument's TShape, which may differ from the shape just dropped; if it does,
    // the entry for the old m_Shape stays.
    ShapeMapEntityMgr::RemoveEntity(shape);
}

bool OvraShapeEntity::IsVisible()
{
    if (!HoldsShape(m_Label))
        return false;
    // Read without creating anything: asking must not change the document.
    TDF_Label child = m_Label.FindChild(ShapeLabelTag::Visibility, Standard_False);
    Handle(TDataStd_BooleanList) flags;
    // A missing child, a missing attribute or an empty list all read as visible, so a shape never
    // given a flag shows.
    if (child.IsNull() || !child.FindAttribute(TDataStd_BooleanList::GetID(), flags) || flags->IsEmpty())
        return true;
    return flags->First();
}

void OvraShapeEntity::SetVisible(bool visible)
{
    if (!HoldsShape(m_Label))
        return;
    TDF_Label child = m_Label.FindChild(ShapeLabelTag::Visibility, Standard_True);
    Handle(TDataStd_BooleanList) flags;
    // An existing list is reset to exactly one value, so First() in IsVisible reads it; otherwise
    // a new parameter is added to the child.
    if (child.FindAttribute(TDataStd_BooleanList::GetID(), flags)) {
        flags->Clear();
        flags->Append(visible);
        return;
    }
    ShapeParaCreatorTool::AddParameterByName(child, TCollection_AsciiString("Visibility"), visible);
}
