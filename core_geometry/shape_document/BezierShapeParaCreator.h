#pragma once
// Parametric Bezier curve (type code 9): one edge whose poles are the points stored under
// the label's "ControlPoints" child (CtrlPt_1, CtrlPt_2, ...), repeated points included.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <vector>

class OVRA_CORE_GEOMETRY_EXPORT BezierShapeParaCreator : public BaseShapeParaCreator
{
public:
    BezierShapeParaCreator();
    BezierShapeParaCreator(const BezierShapeParaCreator& other);
    BezierShapeParaCreator& operator=(const BezierShapeParaCreator& other);
    ~BezierShapeParaCreator() override;

    // New label "Bezier<n>"; null label for fewer than 2 points or no document. More than
    // 26 points raise the kernel's failure before anything is written. Registered while
    // parametric mode is on.
    TDF_Label CreateBezier(const std::vector<gp_Pnt>& points);

    void CreateShapeParameter(TDF_Label& label) override;
    // The stored points, read as the B-spline creator reads them.
    void GetParameter(TDF_Label label, std::vector<gp_Pnt>& points);
    void SetShapeParameter(TDF_Label& label, const std::vector<gp_Pnt>& points);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced (false for fewer than 2
    // points or a missing document).
    bool RebuildShape(TDF_Label& label);
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Move, rotation and scale all go through the poles, so they survive a rebuild.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;

    // The curve edge; null for fewer than 2 points; raises for more than 26.
    static TopoDS_Shape BuildBezier(const std::vector<gp_Pnt>& points);

private:
    static void Register(const TDF_Label& label);
};
