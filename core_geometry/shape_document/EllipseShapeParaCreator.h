#pragma once
// Parametric full ellipse (type code 7): one closed edge about the centre "Base Point" with
// "MajorRadius" along world X and "MinorRadius" along world Y, in the plane through the
// centre parallel to the world XY plane.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT EllipseShapeParaCreator : public BaseShapeParaCreator
{
public:
    EllipseShapeParaCreator();
    EllipseShapeParaCreator(const EllipseShapeParaCreator& other);
    EllipseShapeParaCreator& operator=(const EllipseShapeParaCreator& other);
    ~EllipseShapeParaCreator() override;

    // New label "Ellipse<n>"; null label when no document is held. A minor radius above the
    // major one, or a negative radius, raises the kernel's failure before anything is
    // written.
    TDF_Label CreateEllipse(gp_Pnt center, double majorRadius, double minorRadius);

    void CreateShapeParameter(TDF_Label& label) override;
    // Outputs whose child is missing keep the caller's values.
    void GetParameter(TDF_Label label, gp_Pnt& center, double& majorRadius, double& minorRadius);
    // Stores the values unchanged.
    void SetShapeParameter(TDF_Label& label, const gp_Pnt& center, const double& majorRadius,
                           const double& minorRadius);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced.
    bool RebuildShape(TDF_Label& label);
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Transformations that keep the major axis along X in a horizontal plane (moves, half
    // turns about vertical axes, scalings, mirrors) are stored in the parameters; any other
    // turns the ellipse into a plain shape (type 17) and drops its registration.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;

    // The closed edge; raises the kernel's failure for radii it refuses.
    static TopoDS_Shape BuildEllipse(const gp_Pnt& center, double majorRadius, double minorRadius);
};
