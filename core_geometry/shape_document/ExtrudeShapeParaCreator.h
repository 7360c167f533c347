#pragma once
// Extrusion (type code 22): a profile pushed along "Normal" (the extrusion vector; only its
// direction is used) by "Length". A copy of the profile is kept on the child
// "ShapeToExtrude"; the profile's own label is neither changed nor referred to.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

class OVRA_CORE_GEOMETRY_EXPORT ExtrudeShapeParaCreator : public BaseShapeParaCreator
{
public:
    ExtrudeShapeParaCreator();
    ExtrudeShapeParaCreator(const ExtrudeShapeParaCreator& other);
    ExtrudeShapeParaCreator& operator=(const ExtrudeShapeParaCreator& other);
    ~ExtrudeShapeParaCreator() override;

    // New label "Extrude<n>", registered only while parametric mode is on; afterwards the
    // caller's vector is the unit direction times the length. A length of zero or less is
    // refused before anything is built or written ("Negative Value" through the core
    // reporter; the vector is left as it was) and gives a null label, as do a null profile
    // and a missing document. A zero vector raises Standard_ConstructionError before anything
    // is written.
    TDF_Label CreateExtrude(TopoDS_Shape profile, gp_Vec& vector, const double& length);

    void CreateShapeParameter(TDF_Label& label) override;
    // The kept profile (null when none), the stored vector unchanged, and the absolute value
    // of the length.
    void GetParameter(TDF_Label label, TopoDS_Shape& profile, gp_Vec& vector, double& length);
    // Stores all values; a length of zero or less is refused as a whole (nothing written,
    // "Negative Value" reported) and gives false.
    bool SetShapeParameter(TDF_Label& label, TopoDS_Shape profile, const gp_Vec& vector, const double& length);
    // Rebuilds inside a document command of its own (joining one the caller has open).
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced (false for a missing
    // profile or a zero length).
    bool RebuildShape(TDF_Label& label);
    // Moves, turns, scalings and mirrors carry the kept profile and the vector along (a
    // scaling also scales the length), so they survive the next rebuild.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;

    static TopoDS_Shape BuildSweep(const TopoDS_Shape& profile, const gp_Vec& direction, double length);

private:
    void TransformParameters(TDF_Label& label, const gp_Trsf& trsf);
};
