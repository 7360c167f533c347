#pragma once
// Parametric sphere (type code 12), whole or cut to a band of latitude ("Angle1" lower,
// "Angle2" upper bound, degrees) and a sector of longitude ("Angle3", degrees), about
// "Base Point" with "Radius". The pole axis is the world Z axis through the centre and the
// longitude sector starts at world X.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT SphereShapeParaCreator : public BaseShapeParaCreator
{
public:
    SphereShapeParaCreator();
    SphereShapeParaCreator(const SphereShapeParaCreator& other);
    SphereShapeParaCreator& operator=(const SphereShapeParaCreator& other);
    ~SphereShapeParaCreator() override;

    // New label "Sphere<n>", always registered for parametric rebuild; null label when no
    // document is held. Values the kernel refuses raise Standard_Failure before anything is
    // written.
    TDF_Label CreateSphere(gp_Pnt center, double radius, double angle1, double angle2, double angle3);

    void CreateShapeParameter(TDF_Label& label) override;
    // Read straight from the attributes; outputs whose child is missing keep their values.
    void GetParameter(TDF_Label label, gp_Pnt& center, double& radius, double& angle1, double& angle2,
                      double& angle3);
    void SetShapeParameter(TDF_Label& label, const gp_Pnt& center, const double& radius, const double& angle1,
                           const double& angle2, const double& angle3);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced.
    bool RebuildShape(TDF_Label& label);
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Moves and scalings always go into the parameters; a turn or mirror does when the
    // sphere is symmetric enough for it (a whole sphere always; a full-longitude band when
    // the pole axis stays vertical; a sector when world X and Y map onto themselves).
    // Otherwise the sphere becomes a plain shape (type 17) and its registration is dropped.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;
    void AddElementProperty(TDF_Label& label) override;

    // The solid from values brought into range as a rebuild does.
    static TopoDS_Shape BuildSolid(const gp_Pnt& center, double radius, double angle1, double angle2,
                                   double angle3);

private:
    void TransformParameters(TDF_Label& label, const gp_Trsf& trsf);
};
