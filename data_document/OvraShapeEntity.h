#pragma once
// The entity of one document shape: its name and identifiers, the shape it was made
// with or last given, and that shape's label in the document.

#include "OvraEntity.h"
#include "PropertyContainer.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

class OVRA_DATA_DOCUMENT_EXPORT OvraShapeEntity : public OvraEntity, public PropertyContainer
{
public:
    // The shape at the label; registered in ShapeMapEntityMgr unless its TShape already is.
    explicit OvraShapeEntity(TDF_Label& label);
    // The shape and its label in the held document (null when it is not in the
    // document); registered unless its TShape already is.
    explicit OvraShapeEntity(TopoDS_Shape shape);
    // No shape, no label, nothing registered.
    OvraShapeEntity();
    // Copies are not registered and leave the entity counter alone.
    OvraShapeEntity(const OvraShapeEntity& other);
    OvraShapeEntity& operator=(const OvraShapeEntity& other);
    // Erases every map entry that points to this entity, so the map never hands it out
    // once it is gone.
    ~OvraShapeEntity() override;

    // The shape the document holds at the entity's label now (it may have replaced the
    // entity's own shape); null without a label.
    TopoDS_Shape GetTopoDSShape() const;

    // Takes the shape and its label, and registers the shape's TShape for this entity;
    // keepExisting true leaves an entry that another entity holds. Entries of earlier
    // shapes stay.
    void SetTopoDSShape(TopoDS_Shape shape, bool keepExisting);

    // Drops the entity's shape and label and erases the map entry of the given shape.
    void RemoveShapeEmpty(TopoDS_Shape shape);

    // The visibility flag of the entity's label; false when the entity has no label or
    // the label holds no shape any more.
    bool IsVisible();
    // Writes the flag on the entity's label; nothing without a label holding a shape.
    void SetVisible(bool visible);

    double GetTransparent() const { return 0.0; }
    void SetTransparent(double) {}

private:
    TopoDS_Shape m_Shape;
    TDF_Label m_Label;
};
