#pragma once
// Revolved shape (type code 18): a profile turned about the axis through "Base Point" along
// "Normal" by "Angle" (radians). A copy of the profile is kept on the child
// "ShapeToRevolve", so the sweep can be built again when a parameter changes; the profile's
// own label is neither changed nor referred to.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT RevolveShapeParaCreator : public BaseShapeParaCreator
{
public:
    RevolveShapeParaCreator();
    RevolveShapeParaCreator(const RevolveShapeParaCreator& other);
    RevolveShapeParaCreator& operator=(const RevolveShapeParaCreator& other);
    ~RevolveShapeParaCreator() override;

    // New label "Revolve<n>", registered only while parametric mode is on. An angle of zero
    // or less is refused before anything is built or written ("Negative Value" through the
    // core reporter) and gives a null label, as do a null profile and a missing document.
    // A profile the kernel cannot sweep raises Standard_Failure before anything is written.
    TDF_Label CreateRevolve(TopoDS_Shape profile, gp_Pnt basePoint, gp_Dir direction, double angle);

    void CreateShapeParameter(TDF_Label& label) override;
    // The kept profile (null when none), the axis, and the absolute value of the angle.
    void GetParameter(TDF_Label label, TopoDS_Shape& profile, gp_Pnt& basePoint, gp_Dir& direction,
                      double& angle);
    // Stores all values; an angle of zero or less is refused as a whole (nothing written,
    // "Negative Value" reported) and gives false.
    bool SetShapeParameter(TDF_Label& label, TopoDS_Shape profile, const gp_Pnt& basePoint,
                           const gp_Dir& direction, const double& angle);
    // Rebuilds inside a document command of its own (joining one the caller has open).
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced (false for a missing
    // profile or a zero angle).
    bool RebuildShape(TDF_Label& label);
    // Moves, turns, scalings and mirrors carry the kept profile and the axis along, so they
    // survive the next rebuild; a revolve without a usable profile becomes a plain shape.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;

    static TopoDS_Shape BuildSweep(const TopoDS_Shape& profile, const gp_Pnt& basePoint, const gp_Dir& direction,
                                   double angle);

private:
    void TransformParameters(TDF_Label& label, const gp_Trsf& trsf);
};
