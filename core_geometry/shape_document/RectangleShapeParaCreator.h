#pragma once
// Parametric rectangle (type code 3): a closed wire of four straight edges from the corner
// "Base Point", "Length" along +X and "Width" along +Y, in the plane of the corner parallel
// to the world XY plane.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT RectangleShapeParaCreator : public BaseShapeParaCreator
{
public:
    RectangleShapeParaCreator();
    RectangleShapeParaCreator(const RectangleShapeParaCreator& other);
    RectangleShapeParaCreator& operator=(const RectangleShapeParaCreator& other);
    ~RectangleShapeParaCreator() override;

    // New label "RectangleFace<n>"; null label when no document is held. Sizes are not
    // validated (negative ones flip the side); corners that leave fewer than two distinct
    // points raise the kernel's failure before anything is written.
    TDF_Label CreateRectangle(gp_Pnt basePoint, double length, double width);

    void CreateShapeParameter(TDF_Label& label) override;
    // Outputs whose child is missing keep the caller's values.
    void GetParameter(TDF_Label label, gp_Pnt& basePoint, double& length, double& width);
    // Stores the values unchanged (zero and negative sizes included).
    void SetShapeParameter(TDF_Label& label, const gp_Pnt& basePoint, const double& length, const double& width);
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced.
    bool RebuildShape(TDF_Label& label);
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Moves, scalings, quarter turns about vertical axes and mirrors that keep the sides
    // parallel to X and Y are stored in the parameters; any other transformation turns the
    // rectangle into a plain shape (type 17) and drops its registration.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;

    // The closed wire; raises the kernel's failure for fewer than two distinct corners.
    static TopoDS_Shape BuildRectangle(const gp_Pnt& basePoint, double length, double width);
    // The parameters of the transformed rectangle; false when they cannot express it.
    static bool TransformParameters(const gp_Trsf& trsf, gp_Pnt& basePoint, double& length, double& width);
};
