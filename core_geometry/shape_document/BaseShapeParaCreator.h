#pragma once
// The interface and the base class of the parametric primitive creators. Creators hold no
// state: construct one for a call. They build geometry before they write anything, open no
// transaction and do not catch kernel failures (Standard_Failure reaches the caller).

#include "ShapeLabelLayout.h"
#include "ovra_core_geometry_export.h"

#include <QString>
#include <TDF_Label.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <string>

class OVRA_CORE_GEOMETRY_EXPORT IBaseShapeParaCreator
{
public:
    virtual ~IBaseShapeParaCreator() = default;
    // Writes child 1 ("Type") and the parameter children.
    virtual void CreateShapeParameter(TDF_Label& label) = 0;
    // Rebuilds the label's shape from its parameter children.
    virtual void UpdateShape(TDF_Label& label) = 0;
};

class OVRA_CORE_GEOMETRY_EXPORT BaseShapeParaCreator : public IBaseShapeParaCreator
{
public:
    BaseShapeParaCreator();
    BaseShapeParaCreator(const BaseShapeParaCreator& other);
    BaseShapeParaCreator& operator=(const BaseShapeParaCreator& other);
    ~BaseShapeParaCreator() override;

    void CreateShapeParameter(TDF_Label& label) override;
    void UpdateShape(TDF_Label& label) override;
    virtual void ValidateParameters();
    // Children 2 to 8 with their defaults; material, mesh size and display mode keep values
    // they already have.
    virtual void AddCommonAttribute(TDF_Label& label);
    // Transforms the label's shape itself (copy of the geometry).
    virtual void PerformTransform(TDF_Label& label, gp_Trsf trsf);
    // A transformed copy as a new non-parametric (type 17) shape label.
    virtual TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf);
    virtual void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf);
    // A real parameter child's value, following its expression link.
    virtual double GetDoubleParaValue(TDF_Label& label);
    // Child 9 "Element" with "Shell".
    virtual void AddElementProperty(TDF_Label& label);

    // Child 1: "Type" 17.
    void AddGeometryTypeAsCompound(TDF_Label& label);
    // Throws std::invalid_argument("GetCommonAttribute: input label is null") on a null label;
    // outputs whose attribute is missing keep the caller's values; `unused` is never written.
    void GetCommonAttribute(const TDF_Label& label, bool& visibility, double& transparency, gp_Pnt& color,
                            int& unused, bool& enabled);
    // A point parameter child's value, following its link to a global vector parameter.
    gp_Pnt GetPointParaValue(const TDF_Label& paramLabel);
    // True when every character is a digit or a point (the empty text included).
    bool isDigitStr(QString text);

protected:
    // The version of AddElementProperty the solid creators share: child 9 gets a new
    // TDataStd_Name "Solid" and "Element" as its name.
    static void AddSolidElementProperty(TDF_Label& label);
    // "prefix" + the next number of SarnNameIndexMgr, written as the label's name.
    static std::string NameNewShape(const TDF_Label& label, const std::string& prefix);

private:
    void AddMateiralProperty(TDF_Label& label);
    void AddMeshProperty(TDF_Label& label);
};
