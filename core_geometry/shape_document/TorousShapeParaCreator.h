#pragma once
// Parametric torus (type code 14): centre "Base Point", major radius "Bottom Radius", minor
// radius "Radius", the tube's cross-section arc from "Angle1" (within [-180, 0]) to "Angle2"
// (within [0, 180]) and the sweep "Angle3" (within (0, 360]), all in degrees. The axis is the
// world Z axis through the centre. A torus is stored only when it passes the rule check and
// its solid is valid and can be meshed.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <string>

class OVRA_CORE_GEOMETRY_EXPORT TorousShapeParaCreator : public BaseShapeParaCreator
{
public:
    TorousShapeParaCreator();
    TorousShapeParaCreator(const TorousShapeParaCreator& other);
    TorousShapeParaCreator& operator=(const TorousShapeParaCreator& other);
    ~TorousShapeParaCreator() override;

    // The six rules in order; the first that fails ends the check with false and, when
    // `error` is given, its message. On success `error` is left as it was.
    static bool ValidateParameters(double majorRadius, double minorRadius, double angle1, double angle2,
                                   double angle3, std::string* error);
    using BaseShapeParaCreator::ValidateParameters;

    // New label "Torus<n>", registered only while parametric mode is on; null label (nothing
    // written, no number drawn) when a rule fails, the solid is not valid or cannot be
    // meshed, or no document is held.
    TDF_Label CreateTorous(gp_Pnt center, const double& majorRadius, const double& minorRadius,
                           const double& angle1, const double& angle2, const double& angle3);

    void CreateShapeParameter(TDF_Label& label) override;
    // Read straight from the attributes; outputs whose child is missing keep their values.
    void GetParameter(TDF_Label label, gp_Pnt& center, double& majorRadius, double& minorRadius, double& angle1,
                      double& angle2, double& angle3);
    void SetShapeParameter(TDF_Label& label, const gp_Pnt& center, const double& majorRadius,
                           const double& minorRadius, const double& angle1, const double& angle2,
                           const double& angle3);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced (false when the stored
    // values break a rule or give no usable solid).
    bool RebuildShape(TDF_Label& label);
    // A copy from the transformed parameters; null label when the stored values break a
    // rule. A transformation the parameters cannot express gives a plain copy (type 17).
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Moves and scalings always go into the parameters; a turn or mirror does when the torus
    // is symmetric enough for it; otherwise the torus becomes a plain shape (type 17) and its
    // registration is dropped.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;
    void AddElementProperty(TDF_Label& label) override;

    // The checked solid (with its triangulation), or a null shape when the values break a
    // rule, the solid is not valid or it cannot be meshed.
    static TopoDS_Shape BuildCheckedSolid(const gp_Pnt& center, double majorRadius, double minorRadius,
                                          double angle1, double angle2, double angle3);

private:
    void TransformParameters(TDF_Label& label, const gp_Trsf& trsf);
};
