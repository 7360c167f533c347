#pragma once
// Modelling operations on OpenCASCADE shapes: Booleans with their document results and
// parametric features, chop, small queries on faces and shapes and IGES output. Every
// operation is static and runs on the caller's thread; the class holds nothing.
//
// Operations that write into the document put their result on a new top-level label of the
// document ShapeDocMgr holds: named "compound" plus the next default-name number, type 17 at
// child 1 and the common attributes at children 2 to 8, whatever kind of shape it is.

#include "ovra_core_geometry_export.h"

#include <NCollection_List.hxx>
#include <TDF_Label.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <string>
#include <vector>

// Options of the Boolean algorithms, as the chop command and its rebuild store them.
struct OVRA_CORE_GEOMETRY_EXPORT BooleanSettings
{
    BooleanSettings() = default;
    BooleanSettings(const BooleanSettings&) = default;
    BooleanSettings(BooleanSettings&&) = default;
    BooleanSettings& operator=(const BooleanSettings&) = default;
    BooleanSettings& operator=(BooleanSettings&&) = default;

    static BooleanSettings Default();

    double fuzzyValue = 1e-7;
    bool runParallel = true;
    bool nonDestructive = false;
    // The kernel's glue option: 0 off, 1 shift, 2 full.
    std::int32_t glueOption = 0;
};

// Outcome of the enhanced chop.
struct OVRA_CORE_GEOMETRY_EXPORT ChopResult
{
    ChopResult() = default;
    ChopResult(const ChopResult&) = default;
    ChopResult(ChopResult&&) = default;
    ChopResult& operator=(const ChopResult&) = default;
    ChopResult& operator=(ChopResult&&) = default;
    ~ChopResult() = default;

    TopoDS_Shape trimmedShape;
    TopoDS_Shape keptShape;
    double overlapVolume = 0.0;
    bool success = false;
    // Which input was trimmed, from 0; -1 when none.
    std::int32_t trimmedIndex = -1;
    // Why it failed, for display; empty on success.
    std::string message;
};

// Options of OffsetObject, as the Offset command keeps them.
struct OVRA_CORE_GEOMETRY_EXPORT sOffsetParameter
{
    double distance = 0.0;
    // The kernel's offset mode: 0 skin, 1 pipe, 2 recto-verso.
    std::int32_t offsetMode = 0;
    // The kernel's join type: 0 arc, 1 tangent, 2 intersection.
    std::int32_t joinType = 0;
    double tolerance = 1e-6;
    bool isIntersection = true;
    bool isSelfInter = true;
    // Carried for the command; the offset does not read it.
    bool isFill = false;
};

// Which inputs the label form of PerformSubtract removes when parametric mode is off.
enum eBOOL_Option : std::int32_t
{
    BOOL_OPTION_KEEP_INPUTS = 0,
    BOOL_OPTION_REMOVE_BOTH = 1,
    BOOL_OPTION_REMOVE_TOOL = 2,
    BOOL_OPTION_REMOVE_OBJECT = 3
};

class OVRA_CORE_GEOMETRY_EXPORT OvraGeometryOp
{
public:
    OvraGeometryOp() = default;
    ~OvraGeometryOp() = default;
    OvraGeometryOp& operator=(const OvraGeometryOp&) { return *this; }

    // ---- Booleans -----------------------------------------------------------------------
    // Fuses the shapes in order into one new result label, in one document command. Null
    // shapes are skipped. Unless keepInputs or parametric mode is on, the inputs' top-level
    // labels are removed. The result is registered as a "BooleanFuse" feature over the
    // inputs' labels still in the document. Null label (document unchanged) for an empty
    // list, a list of null shapes, no document, or a fuse that fails.
    static TDF_Label PerformUnite(const std::vector<TopoDS_Shape>& shapes, bool keepInputs);
    // Fusion of two shapes; null on failure. Nothing is written.
    static TopoDS_Shape PerformUnite(const TopoDS_Shape& a, const TopoDS_Shape& b);
    // object minus tool as a new result label, in one document command. With parametric mode
    // off the option says which inputs are removed; with it on nothing is removed and the
    // result is registered as a "BooleanCut" feature. Null label (document unchanged) when
    // the difference is null or the kernel fails.
    static TDF_Label PerformSubtract(const TopoDS_Shape& object, const TopoDS_Shape& tool, eBOOL_Option option);
    // object minus tool; null on failure. The flag is not read. Nothing is written.
    static TopoDS_Shape PerformSubtract(const TopoDS_Shape& object, const TopoDS_Shape& tool, bool unused);
    // Common part of two shapes; null on failure. Nothing is written.
    static TopoDS_Shape PerformIneersect(const TopoDS_Shape& a, const TopoDS_Shape& b);

    // ---- chop ---------------------------------------------------------------------------
    // result = first minus its common part with second, in one document command that also
    // removes first's label unless keepFirst. false (command abandoned) when the common part
    // or the result is null or the kernel fails. The result is not added to the document.
    static bool PerformChop(const TopoDS_Shape& first, const TopoDS_Shape& second, TopoDS_Shape& result,
                            bool keepFirst);
    // Trims the second shape by the overlap with the first, with the given options, on
    // copies; writes nothing. Failures come back in the record with a message.
    static ChopResult PerformChopEnhanced(const TopoDS_Shape& first, const TopoDS_Shape& second,
                                          const BooleanSettings& settings);

    // ---- non-regular unite ------------------------------------------------------------
    // General fuse of the shapes: every piece is kept and the faces where they meet are
    // shared. Writes "sss" (failures) or "ssseeee" (warnings) to standard output when the
    // algorithm reports them and returns whatever it built. Null for an empty list, the
    // shape itself for one shape.
    static TopoDS_Shape NonRegularBoolLCW(const NCollection_List<TopoDS_Shape>& shapes);
    static TopoDS_Shape NonRegularBool2ShapesLCW(const TopoDS_Shape* a, const TopoDS_Shape* b);
    // A face on the section curves of a and b written as a new result label (or, when no
    // face can be made, a copy of the section); null without a section. Opens no command.
    static TopoDS_Shape PerformNoneRegularUnite(const TopoDS_Shape* a, const TopoDS_Shape* b);
    // result = the fusion of a and b; true when they have a section shape.
    static bool PerformNoneRegularUnite(const TopoDS_Shape* a, const TopoDS_Shape* b, TopoDS_Shape& result,
                                        std::vector<TopoDS_Face>& faces);
    // As above, and appends to faces one face made on the section edges. With the debug
    // geometry switch on, the tool, the blank and the fused result are dumped as IGES files.
    static bool PerformNoneRegularUniteForSimulation(const TopoDS_Shape* tool, const TopoDS_Shape* blank,
                                                     TopoDS_Shape& result, std::vector<TopoDS_Face>& faces);
    // Folds the simulation form over the shapes (skipping nulls, shells and faces); true when
    // a fused result came out, which is left in result.
    static bool ExeNonRegUniteWithInFace(const std::vector<TopoDS_Shape>& shapes, std::vector<TopoDS_Face>& faces,
                                         TopoDS_Shape& result);

    // ---- sewing, sweeps, offset, faces from edges ---------------------------------------
    // Sews copies of a and b (tolerance 1e-6) into a new result label in one document
    // command; the inputs stay. Null label without a document or a sewn shape.
    static TDF_Label PerformSew(const TopoDS_Shape& a, const TopoDS_Shape& b);
    // A face on the closed outline extruded along direction by length. Null for an empty
    // list or a null edge (pointer); the kernel's not-done error when the edges do not chain
    // or bound no face.
    static TopoDS_Shape CreateShapeBySweep(std::vector<const TopoDS_Edge*> edges, gp_Dir direction, double length);
    // Straight edges from point to point (no closing edge: a closed outline repeats its
    // first point); null for fewer than 2 points.
    static TopoDS_Shape CreateShapeBySweep(const std::vector<gp_Pnt>& points, gp_Dir direction, double length);
    static TopoDS_Shape CreateShapeBySweep(const TopoDS_Wire& outline, gp_Dir direction, double length);
    // Offset by joins; null when the algorithm is not done. Nothing is written.
    static TopoDS_Shape OffsetObject(const TopoDS_Shape& shape, sOffsetParameter parameters);
    // Appends one face made on the wire of all the edges (in order); nothing for no edges.
    static void CreateFacesByEdgesWrapGroup(const std::vector<TopoDS_Edge>& edges, std::vector<TopoDS_Face>& faces);

    // ---- face and shape queries -------------------------------------------------------
    // vertexCount counts vertex visits (a vertex once per edge it bounds: 8 for a square);
    // centre is the mean of the visited vertex points and edge mid-points; area is the
    // face's surface area. A face without vertices and edges gives 0 and the origin.
    static void GetFaceGeometry(const TopoDS_Face& face, int& vertexCount, gp_Pnt& centre, double& area);
    // Same vertex count, centres within 1e-6 and areas within less than 1e-6; false for a
    // null face.
    static bool IsSameFace(const TopoDS_Face& a, const TopoDS_Face& b);
    // Triangles already stored on the shape's faces; never meshes. Writes one line to the
    // application log telling whether every face carried a triangulation.
    static int GetShapeTrianglesNum(const TopoDS_Shape& shape);

    // ---- IGES output ------------------------------------------------------------------
    // Writes the shape as IGES faces in millimetres; true only when the shape was taken and
    // the file written. A null shape gives false and no file.
    static bool SaveShapeToIgsFile(const std::string& path, TopoDS_Shape shape);

private:
    // Writes the shape on a new result label (see above), without a document command of its
    // own; null label for a null shape or without a document.
    static TDF_Label CreateAttribue(const TopoDS_Shape& shape);
};
