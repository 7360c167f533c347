#pragma once
// Parametric cylinder (type code 11), full or partial: centre of the base circle "Base
// Point", axis "Normal", "Bottom Radius", "Height" and the sweep "Angle" in degrees (360 is a
// full cylinder; a partial one starts at the frame's X direction).
//
// The frame's X direction is kept on the "Normal" child (a TDataStd_RealArray 1..3, as the
// box keeps its own), so a partial cylinder that was turned about its axis rebuilds turned.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT CylinderShapeParaCreator : public BaseShapeParaCreator
{
public:
    CylinderShapeParaCreator();
    CylinderShapeParaCreator(const CylinderShapeParaCreator& other);
    CylinderShapeParaCreator& operator=(const CylinderShapeParaCreator& other);
    ~CylinderShapeParaCreator() override;

    // New label "Cylinder<n>", always registered for parametric rebuild; null label when no
    // document is held. Values the kernel refuses raise Standard_Failure before anything is
    // written.
    TDF_Label CreateCylinder(gp_Pnt basePoint, gp_Dir normal, double radius, double height, double angle);

    void CreateShapeParameter(TDF_Label& label) override;
    // Sizes follow their expression links; outputs whose child is missing keep their values.
    void GetParameter(TDF_Label label, gp_Pnt& basePoint, gp_Dir& normal, double& radius, double& height,
                      double& angle);
    // Stores every value as given (zero and negative included).
    void SetShapeParameter(TDF_Label& label, const gp_Pnt& basePoint, const gp_Dir& normal, const double& radius,
                           const double& height, const double& angle);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced.
    bool RebuildShape(TDF_Label& label);
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Moves, turns, scalings and mirrors all go into the parameters (and the kept frame), so
    // they survive the next rebuild.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;
    void AddElementProperty(TDF_Label& label) override;

    // The frame the cylinder of this label is built in.
    gp_Ax2 GetFrame(const TDF_Label& label);
    // The solid for the given frame and values, brought into range as a rebuild does
    // (sizes at least 1e-6, an angle outside (0, 360] taken as 360).
    static TopoDS_Shape BuildSolid(const gp_Ax2& frame, double radius, double height, double angle);

private:
    TDF_Label CreateInFrame(const gp_Ax2& frame, double radius, double height, double angle);
    void TransformParameters(TDF_Label& label, const gp_Trsf& trsf);
};
