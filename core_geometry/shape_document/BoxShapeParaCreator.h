#pragma once
// Parametric box (type code 10): corner "Base Point", "Normal" (direction of the height) and
// "Length", "Width", "Height" along the box frame's X, Y and normal directions.
//
// The frame's X direction is kept with the box (a TDataStd_RealArray 1..3 on the "Normal"
// child), so creation and rebuild give the same solid whatever X direction the caller used.
// A box without that array (or whose stored X direction became parallel to the normal)
// derives X from the normal by gp_Ax2's rule.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT BoxShapeParaCreator : public BaseShapeParaCreator
{
public:
    BoxShapeParaCreator();
    BoxShapeParaCreator(const BoxShapeParaCreator& other);
    BoxShapeParaCreator& operator=(const BoxShapeParaCreator& other);
    ~BoxShapeParaCreator() override;

    // New box label named "Box_<n>", registered for parametric rebuild; null label when no
    // document is held. A size not above the kernel tolerance raises Standard_Failure before
    // anything is written.
    TDF_Label CreateBox(gp_Pnt basePoint, gp_Dir normal, double length, double width, double height);
    TDF_Label CreateBox(gp_Ax2 axes, double length, double width, double height);

    void CreateShapeParameter(TDF_Label& label) override;
    // Outputs whose child is missing keep the caller's values.
    void GetParameter(TDF_Label label, gp_Pnt& basePoint, gp_Dir& normal, double& length, double& width,
                      double& height);
    // Stores the values; sizes not above 0 leave the stored size unchanged.
    void SetShapeParameter(TDF_Label& label, const gp_Pnt& basePoint, const gp_Dir& normal, const double& length,
                           const double& width, const double& height);
    void UpdateShape(TDF_Label& label) override;
    // Moves, turns, scalings and mirrors all go into the frame and the sizes, so they survive
    // the next rebuild; a mirrored box stays the mirror image of the old one.
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;
    void ValidateParameters() override;
    void AddElementProperty(TDF_Label& label) override;

    // The frame the box of this label is built in (base point, normal, kept X direction).
    gp_Ax2 GetFrame(const TDF_Label& label);

private:
    void TransformParameters(TDF_Label& label, const gp_Trsf& trsf);
};
