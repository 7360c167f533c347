#pragma once
// Parametric circular arc (type code 5): the edge that begins at "Start Point", passes
// through "End Point" and ends at "Third Point".

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT ArcShapeParaCreator : public BaseShapeParaCreator
{
public:
    ArcShapeParaCreator();
    ArcShapeParaCreator(const ArcShapeParaCreator& other);
    ArcShapeParaCreator& operator=(const ArcShapeParaCreator& other);
    ~ArcShapeParaCreator() override;

    // New label "Arc<n>"; null label (nothing written, no number drawn) for coincident or
    // collinear points or when no document is held. Registered while parametric mode is on.
    TDF_Label CreateArc(gp_Pnt start, gp_Pnt through, gp_Pnt end);

    void CreateShapeParameter(TDF_Label& label) override;
    // Points in the order "Start Point", "End Point", "Third Point"; outputs whose child is
    // missing keep the caller's values.
    void GetParameter(TDF_Label label, gp_Pnt& start, gp_Pnt& through, gp_Pnt& end);
    void SetShapeParameter(TDF_Label& label, const gp_Pnt& start, const gp_Pnt& through, const gp_Pnt& end);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced (false for collinear or
    // coincident points or a missing document).
    bool RebuildShape(TDF_Label& label);
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Move, rotation and scale all go through the three points, so they survive a rebuild.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;

    // The arc edge through three points; null when they do not define a circle.
    static TopoDS_Shape BuildArc(const gp_Pnt& start, const gp_Pnt& through, const gp_Pnt& end);
};
