#pragma once
// Creator of type code 17, the code of shapes without parameters of their own (imported
// shapes, results of modelling operations, plain copies). It builds and rebuilds nothing:
// cloning and transforming go through the base class's operations on the shape itself.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>

class OVRA_CORE_GEOMETRY_EXPORT CompoundShapeParaCreator : public BaseShapeParaCreator
{
public:
    CompoundShapeParaCreator();
    CompoundShapeParaCreator(const CompoundShapeParaCreator& other);
    CompoundShapeParaCreator& operator=(const CompoundShapeParaCreator& other);
    ~CompoundShapeParaCreator() override;

    // Child 1: a new "Type" text and a new integer 17 (meant for a label whose child 1
    // carries neither yet).
    void CreateShapeParameter(TDF_Label& label) override;
    // Child 9 "Element" with "Solid".
    void AddElementProperty(TDF_Label& label) override;
};
