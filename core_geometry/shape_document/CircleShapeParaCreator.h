#pragma once
// Parametric full circle (type code 6): one closed edge about the centre "Base Point" with
// "Radius", in the plane through the centre parallel to the world XY plane.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT CircleShapeParaCreator : public BaseShapeParaCreator
{
public:
    CircleShapeParaCreator();
    CircleShapeParaCreator(const CircleShapeParaCreator& other);
    CircleShapeParaCreator& operator=(const CircleShapeParaCreator& other);
    ~CircleShapeParaCreator() override;

    // New label "Circle<n>"; null label when no document is held. A negative radius raises
    // the kernel's failure before anything is written.
    TDF_Label CreateCircle(gp_Pnt center, double radius);

    void CreateShapeParameter(TDF_Label& label) override;
    // Outputs whose child is missing keep the caller's values.
    void GetParameter(TDF_Label label, gp_Pnt& center, double& radius);
    // Stores the values unchanged (zero and negative radii included).
    void SetShapeParameter(TDF_Label& label, const gp_Pnt& center, const double& radius);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced.
    bool RebuildShape(TDF_Label& label);
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Transformations that keep the circle horizontal (moves, turns about vertical axes,
    // scalings, mirrors) are stored in centre and radius; a tilting rotation turns the
    // circle into a plain shape (type 17) and drops its registration.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;

    // The closed edge; raises the kernel's failure for a negative radius.
    static TopoDS_Shape BuildCircle(const gp_Pnt& center, double radius);
};
