#include "CompoundShapeParaCreator.h"

#include "ShapeLabelLayout.h"

#include <TCollection_AsciiString.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TDataStd_Integer.hxx>

CompoundShapeParaCreator::CompoundShapeParaCreator() = default;
CompoundShapeParaCreator::CompoundShapeParaCreator(const CompoundShapeParaCreator& other) = default;
CompoundShapeParaCreator& CompoundShapeParaCreator::operator=(const CompoundShapeParaCreator& other) = default;
CompoundShapeParaCreator::~CompoundShapeParaCreator() = default;

void CompoundShapeParaCreator::CreateShapeParameter(TDF_Label& label)
{
    const TDF_Label child = label.FindChild(ShapeLabelTag::Type, Standard_True);
    // Added, not looked up: a label that already carries a type keeps the attributes it has
    // (OCAF allows one attribute of a kind per label), so only a fresh child 1 is written.
    Handle(TDataStd_AsciiString) name;
    if (!child.FindAttribute(TDataStd_AsciiString::GetID(), name)) {
        name = new TDataStd_AsciiString();
        name->Set(TCollection_AsciiString("Type"));
        child.AddAttribute(name);
    }
    Handle(TDataStd_Integer) code;
    if (!child.FindAttribute(TDataStd_Integer::GetID(), code)) {
        code = new TDataStd_Integer();
        code->Set(SHAPE_TYPE_COMPOUND);
        child.AddAttribute(code);
    }
}

void CompoundShapeParaCreator::AddElementProperty(TDF_Label& label)
{
    AddSolidElementProperty(label);
}
