#pragma once
// Parametric regular polygon (type code 4): a closed wire whose corners are "End Point"
// turned about the vertical axis through "Base Point" in "Number Polygon" equal steps.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT OrthPolygonShapeParaCreator : public BaseShapeParaCreator
{
public:
    OrthPolygonShapeParaCreator();
    OrthPolygonShapeParaCreator(const OrthPolygonShapeParaCreator& other);
    OrthPolygonShapeParaCreator& operator=(const OrthPolygonShapeParaCreator& other);
    ~OrthPolygonShapeParaCreator() override;

    // New label named "Polygon" (no number drawn); null label when no document is held.
    // Fewer than two sides, or a corner on the axis, raise the kernel's failure before
    // anything is written.
    TDF_Label CreateOrthPolygon(gp_Pnt center, gp_Pnt corner, int sides);

    void CreateShapeParameter(TDF_Label& label) override;
    // Outputs whose child is missing keep the caller's values.
    void GetParameter(TDF_Label label, gp_Pnt& center, gp_Pnt& corner, int& sides);
    void SetShapeParameter(TDF_Label& label, gp_Pnt center, gp_Pnt corner, int sides);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced.
    bool RebuildShape(TDF_Label& label);
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Transformations that keep the vertical direction vertical (moves, turns about vertical
    // axes, scalings, mirrors) are stored in the centre and the corner; a tilting rotation
    // turns the polygon into a plain shape (type 17) and drops its registration.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;

    // The closed wire; raises the kernel's failure for fewer than two distinct corners.
    static TopoDS_Shape BuildPolygon(const gp_Pnt& center, const gp_Pnt& corner, int sides);
};
