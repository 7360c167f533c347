#pragma once
// Steps shared by the solid and sweep creators (cylinder, sphere, cone, torus, revolve,
// extrude, loop extrusion): putting a finished shape on a new label, registering the
// key-based rebuild, replacing a shape without losing the stored profile, the kept X
// direction of an axis frame, what a similarity does to sizes and orientation, and the
// fallback that turns a primitive into a plain shape when its parameters cannot express a
// transformation.

#include <Standard_Handle.hxx>
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <functional>
#include <string>
#include <vector>

namespace ovra_solid {

// The document ShapeDocMgr holds, and its shape tool; null when there is none.
Handle(TDocStd_Document) CurrentDoc();
Handle(XCAFDoc_ShapeTool) CurrentShapeTool();

// Adds a finished shape as a new top-level shape of the current document; null label when
// there is no document or no label could be made (nothing written then).
TDF_Label AddShapeLabel(const TopoDS_Shape& shape);

// The children of `label` (tag order) whose name text is one of `names`.
std::vector<TDF_Label> NamedChildren(const TDF_Label& label, const std::vector<std::string>& names);

// Registers the label for parametric rebuild with the named parameter children (keys in tag
// order, each name mapped to its key). `rebuild` runs on the label found again from its key
// in the document held at that time and tells whether it replaced the shape; a label that
// is gone or holds no shape is not rebuilt.
void RegisterRebuild(const TDF_Label& label, const std::string& featureType,
                     const std::vector<std::string>& names,
                     const std::function<bool(TDF_Label&)>& rebuild);

// Puts `shape` on the label (XCAFDoc_ShapeTool::SetShape). The shape tool treats children
// holding a shape as sub-shape labels and may forget those that are no part of the new
// shape, so a profile child named `profileChildName` is written back afterwards with its
// name and `profile`. With
// `ownCommand` the change is one document command of its own unless the caller already has
// one open, which it then joins instead of committing the caller's work early.
// False when there is no document or shape tool.
bool ReplaceShape(const TDF_Label& label, const TopoDS_Shape& shape, bool ownCommand,
                  const char* profileChildName = nullptr, const TopoDS_Shape& profile = TopoDS_Shape());

// Runs `write` as one document command of its own, or inside the caller's command when one
// is open already. `write` must not raise (build the geometry before).
void RunInOwnCommand(const std::function<void()>& write);

// The profile of a sweep kept on a parameter child: a TDataXtd_Shape marker with the shape as
// the child's named shape. Reading takes the named shape even where the marker is missing;
// writing adds the marker when it is missing.
TopoDS_Shape ReadProfile(const TDF_Label& child);
// A new marker with no shape recorded yet (the child of a fresh label).
void AddEmptyProfile(const TDF_Label& child);
void WriteProfile(const TDF_Label& child, const TopoDS_Shape& profile);

// X direction of an axis frame kept on the "Normal" child as a TDataStd_RealArray 1..3 (the
// box keeps its frame the same way). False when none is kept.
bool ReadKeptXDirection(const TDF_Label& normalChild, gp_Vec& xDirection);
void KeepXDirection(const TDF_Label& normalChild, const gp_Dir& xDirection);
// The frame at basePoint with main direction normal: the kept X direction projected into the
// plane of the normal, or gp_Ax2's own rule when none is kept or it became parallel.
gp_Ax2 FrameWithX(const gp_Pnt& basePoint, const gp_Dir& normal, const gp_Vec* xDirection);
// The frame of a primitive label at basePoint with main direction normal, with the X
// direction kept on its "Normal" child (FrameWithX).
gp_Ax2 KeptFrame(const TDF_Label& label, const gp_Pnt& basePoint, const gp_Dir& normal);
// Keeps the frame's X direction on the label's "Normal" child (nothing when it has none).
void KeepFrameX(const TDF_Label& label, const gp_Ax2& frame);

// The profile carried along by a transformation (new geometry, no location); null when the
// profile is null.
TopoDS_Shape TransformedProfile(const TopoDS_Shape& profile, const gp_Trsf& trsf);

// A sweep angle in degrees as a rebuild uses it: one in (0, 360] as it is, any other a full
// turn.
double FullTurnWhenOutOfRange(double angle);

// Size factor of a similarity (|scale|) and whether it reverses orientation (a mirror).
double SizeFactor(const gp_Trsf& trsf);
bool ReversesOrientation(const gp_Trsf& trsf);
// The image of a direction (no translation, no size change).
gp_Dir ImageOf(const gp_Dir& dir, const gp_Trsf& trsf);
// True when the two directions are the same within an angular tolerance.
bool SameDirection(const gp_Dir& a, const gp_Dir& b);

// The right-handed frame whose sweep of `angleDegrees` about its main direction covers the
// image under `trsf` of the sweep of `frame`: the image frame itself, or for a mirror the
// image frame turned back by the angle so that the swept region is the same.
gp_Ax2 SweepFrameImage(const gp_Ax2& frame, const gp_Trsf& trsf, double angleDegrees);

// Applies a transformation that the primitive's parameters cannot express: the shape itself
// is transformed, the label becomes a plain shape (type 17) and its registration is dropped,
// so that no later rebuild brings the old placement back. False when the label has no shape;
// nothing is written then.
bool TurnIntoPlainShape(const TDF_Label& label, const gp_Trsf& trsf);

// The shared refusal message ("Negative Value", "extrude face is NULL"), shown as the modal
// "Error" box in a GUI run and logged in a headless one.
void ReportRefusal(const char* text);

} // namespace ovra_solid
