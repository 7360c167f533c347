#pragma once
// Parametric B-spline curve (type code 8): one edge that interpolates the points stored
// under the label's "ControlPoints" child (CtrlPt_1, CtrlPt_2, ...).
//
// A curve made with a degree and a periodic flag keeps both in the children "Degree"
// (TDataStd_Integer) and "Periodic" (TDataStd_BooleanList, one element) and is rebuilt with
// them; a curve without these children is rebuilt as the plain interpolation.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <vector>

class OVRA_CORE_GEOMETRY_EXPORT BSplineShapeParaCreator : public BaseShapeParaCreator
{
public:
    BSplineShapeParaCreator();
    BSplineShapeParaCreator(const BSplineShapeParaCreator& other);
    BSplineShapeParaCreator& operator=(const BSplineShapeParaCreator& other);
    ~BSplineShapeParaCreator() override;

    // The plain way: repeated points (1e-7) dropped, open interpolation. New label
    // "BSpline<n>" storing the points as given; null label (nothing written, no number
    // drawn) for fewer than 2 distinct points, a failed interpolation or no document.
    // Registered while parametric mode is on.
    TDF_Label CreateBSpline(const std::vector<gp_Pnt>& points);
    // With 4 or more points and a degree of 2 or more: every point interpolated with the
    // periodic flag, then knots thinned within 1e-3; otherwise (or when that interpolation
    // fails) the plain way. Degree and flag are stored and used by every rebuild.
    TDF_Label CreateBSplineEx(const std::vector<gp_Pnt>& points, int degree, bool periodic);

    void CreateShapeParameter(TDF_Label& label) override;
    // The stored points (those of "ControlPoints", else point children of the label itself).
    void GetParameter(TDF_Label label, std::vector<gp_Pnt>& points);
    void SetShapeParameter(TDF_Label& label, const std::vector<gp_Pnt>& points);
    // Stored degree and periodic flag; false (outputs untouched) for a plain curve.
    bool GetCurveOptions(const TDF_Label& label, int& degree, bool& periodic);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced (false for too few
    // points, a failed interpolation or a missing document).
    bool RebuildShape(TDF_Label& label);
    // A copy made from the transformed points, with the source's degree and periodic flag.
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Move, rotation and scale all go through the points, so they survive a rebuild.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;

    // The curve edge; null when none could be made. `withOptions` false is the plain way.
    static TopoDS_Shape BuildBSpline(const std::vector<gp_Pnt>& points, bool withOptions, int degree,
                                     bool periodic);

private:
    static void Register(const TDF_Label& label);
    TDF_Label CreateCurve(const std::vector<gp_Pnt>& points, bool withOptions, int degree, bool periodic);
};
