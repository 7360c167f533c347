#pragma once
// Parametric straight line (type code 2): one edge from "Start Point" to "End Point".

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT LineShapeParaCreator : public BaseShapeParaCreator
{
public:
    LineShapeParaCreator();
    LineShapeParaCreator(const LineShapeParaCreator& other);
    LineShapeParaCreator& operator=(const LineShapeParaCreator& other);
    ~LineShapeParaCreator() override;

    // New label "Line<n>"; null label (nothing written, no number drawn) when the points
    // are closer than 1e-6 or no document is held. Registered while parametric mode is on.
    TDF_Label CreateLine(const gp_Pnt& start, const gp_Pnt& end);

    void CreateShapeParameter(TDF_Label& label) override;
    // Outputs whose child is missing keep the caller's values.
    void GetParameter(TDF_Label label, gp_Pnt& start, gp_Pnt& end);
    void SetShapeParameter(TDF_Label& label, const gp_Pnt& start, const gp_Pnt& end);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced (false for end points
    // closer than 1e-6 or a missing document).
    bool RebuildShape(TDF_Label& label);
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Move, rotation and scale all go through the end points, so they survive a rebuild.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;

    // The edge between two points; null when they are closer than 1e-6.
    static TopoDS_Shape BuildLine(const gp_Pnt& start, const gp_Pnt& end);
};
