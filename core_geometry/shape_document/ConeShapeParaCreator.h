#pragma once
// Parametric cone or truncated cone (type code 13), full or partial: centre of the base
// circle "Base Point", "Bottom Radius", "Top Radius", "Height", sweep "Angle" in degrees and
// the axis "Normal" (stored last). A partial cone starts at the frame's X direction, which is
// kept on the "Normal" child (a TDataStd_RealArray 1..3, as the box keeps its own).

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT ConeShapeParaCreator : public BaseShapeParaCreator
{
public:
    ConeShapeParaCreator();
    ConeShapeParaCreator(const ConeShapeParaCreator& other);
    ConeShapeParaCreator& operator=(const ConeShapeParaCreator& other);
    ~ConeShapeParaCreator() override;

    // New label "Cone<n>", registered only while parametric mode is on; null label when no
    // document is held. Values the kernel refuses raise Standard_Failure before anything is
    // written.
    TDF_Label CreateCone(gp_Pnt basePoint, const gp_Dir& normal, const double& bottomRadius,
                         const double& topRadius, const double& height, const double& angle);

    void CreateShapeParameter(TDF_Label& label) override;
    // Read straight from the attributes; outputs whose child is missing keep their values.
    void GetParameter(TDF_Label label, gp_Pnt& basePoint, gp_Dir& normal, double& bottomRadius, double& topRadius,
                      double& height, double& angle);
    void SetShapeParameter(TDF_Label& label, const gp_Pnt& basePoint, const gp_Dir& normal,
                           const double& bottomRadius, const double& topRadius, const double& height,
                           const double& angle);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced.
    bool RebuildShape(TDF_Label& label);
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Moves, turns, scalings and mirrors all go into the parameters (and the kept frame).
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;
    void AddElementProperty(TDF_Label& label) override;

    gp_Ax2 GetFrame(const TDF_Label& label);
    // The solid from values brought into range as a rebuild does.
    static TopoDS_Shape BuildSolid(const gp_Ax2& frame, double bottomRadius, double topRadius, double height,
                                   double angle);

private:
    TDF_Label CreateInFrame(const gp_Ax2& frame, double bottomRadius, double topRadius, double height,
                            double angle);
    void TransformParameters(TDF_Label& label, const gp_Trsf& trsf);
};
