#pragma once
// Loop extrusion (type code 23): a face pushed along the unit direction "Normal" by
// "Length". A copy of the face is kept on the child "Extrude". Nothing is registered at
// creation; the re-registration from the feature history registers loop extrusions.

#include "BaseShapeParaCreator.h"
#include "ovra_core_geometry_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Trsf.hxx>

class OVRA_CORE_GEOMETRY_EXPORT ExtrudeLoopParaCreator : public BaseShapeParaCreator
{
public:
    ExtrudeLoopParaCreator();
    ExtrudeLoopParaCreator(const ExtrudeLoopParaCreator& other);
    ExtrudeLoopParaCreator& operator=(const ExtrudeLoopParaCreator& other);
    ~ExtrudeLoopParaCreator() override;

    // New label "Extrude<n>". A null face ("extrude face is NULL") or a length of zero or
    // less ("Negative Value") is refused before anything is built or written, reported
    // through the core reporter, and gives a null label; so does a missing document.
    TDF_Label CreateExtrudeByLoop(TopoDS_Face face, gp_Dir direction, double length);

    void CreateShapeParameter(TDF_Label& label) override;
    // The kept face (null when none), the unit direction, and the absolute value of the length.
    void GetParameter(TDF_Label label, TopoDS_Shape& profile, gp_Dir& direction, double& length);
    // Stores all values; a length of zero or less is refused as a whole (nothing written,
    // "Negative Value" reported) and gives false.
    bool SetShapeParameter(TDF_Label& label, TopoDS_Shape profile, const gp_Dir& direction, const double& length);
    // Rebuilds inside a document command of its own (joining one the caller has open); a
    // missing face reports "extrude face is NULL" and changes nothing.
    void UpdateShape(TDF_Label& label) override;
    // UpdateShape that tells whether the label's shape was replaced.
    bool RebuildShape(TDF_Label& label);
    // A new loop extrusion of the transformed face along the transformed direction (a
    // scaling also scales the length). A face that no longer is one raises
    // Standard_TypeMismatch before anything is written.
    TDF_Label PerformClone(TDF_Label& label, gp_Trsf trsf) override;
    // Moves, turns, scalings and mirrors carry the kept face and the direction along.
    void PerformTransform(TDF_Label& label, gp_Trsf trsf) override;
    void PerformObjectTransform(TDF_Label& label, gp_Trsf trsf) override;

    static TopoDS_Shape BuildSweep(const TopoDS_Shape& face, const gp_Dir& direction, double length);

private:
    void TransformParameters(TDF_Label& label, const gp_Trsf& trsf);
};
