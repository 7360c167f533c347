#pragma once
// Steps shared by the curve and outline creators (line, arc, rectangle, polygon, circle,
// ellipse, B-spline, Bezier): putting a finished shape on a new label, finding parameter
// children by name, registering the rebuild, replacing a shape inside a document command,
// the point-list storage of the free-form curves, and the fallback that turns a primitive
// into a plain shape when its parameters cannot express a transformation.

#include "ParametricFeatureManager.h"

#include <Standard_Handle.hxx>
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <Geom_Curve.hxx>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace ovra_curve {

// The document ShapeDocMgr holds; may be null.
Handle(TDocStd_Document) CurrentDoc();

// Adds a finished shape as a new top-level shape of the current document; null label when
// there is no document or no label could be made (nothing written then).
TDF_Label AddShapeLabel(const TopoDS_Shape& shape);

// Draws the next number from the shared name counter and writes prefix + number as the
// label's name; returns the name.
std::string NameFromCounter(const TDF_Label& label, const char* prefix);
// Writes a fixed name (no number drawn).
void SetLabelName(const TDF_Label& label, const std::string& name);

// Child 1: "Type" with the given code (found or created).
void WriteTypeChild(const TDF_Label& label, int typeCode);
// The code at child 1 when it is named "Type" and holds an integer; 0 otherwise.
int ReadTypeChild(const TDF_Label& label);

// False when the label carries the type of another kind, for example a primitive that a
// transformation turned into a plain shape (17): its stale parameters must not rebuild it.
bool MayRebuildAs(const TDF_Label& label, int typeCode);

// First direct child, in tag order, whose name text equals name; null when none.
TDF_Label FindChildByName(const TDF_Label& parent, const char* name);
// Creates the child at tag (NbChildren + 1) with the name text.
TDF_Label AppendNamedChild(const TDF_Label& parent, const char* name);

// Value accessors of a parameter child found by name; false (output untouched) when the
// child or its value attribute is missing.
bool ReadPointParam(const TDF_Label& label, const char* name, gp_Pnt& value);
bool ReadRealParam(const TDF_Label& label, const char* name, double& value);
bool ReadIntParam(const TDF_Label& label, const char* name, int& value);
bool ReadBoolParam(const TDF_Label& label, const char* name, bool& value);
// Writers: every child of that name that holds the value attribute receives the value.
void WritePointParam(const TDF_Label& label, const char* name, const gp_Pnt& value);
void WriteRealParam(const TDF_Label& label, const char* name, double value);
void WriteIntParam(const TDF_Label& label, const char* name, int value);
void WriteBoolParam(const TDF_Label& label, const char* name, bool value);

// An edge over the whole of a curve.
TopoDS_Edge MakeCurveEdge(const Handle(Geom_Curve)& curve);

// Replaces the label's shape inside a document command of its own. When the caller
// already has a command open (a move command, a parametric recompute with its own
// transaction) the write joins it instead of committing the caller's work early.
// `writeParameters`, when given, runs in the same command before the shape is set.
// False when there is no document or the label is null.
bool ReplaceShapeInOwnCommand(const TDF_Label& label, const TopoDS_Shape& shape,
                              const std::function<void()>& writeParameters = {});

// The children of `parent` (tag order) whose name text is one of `names`, or every named
// child when names is empty.
std::vector<TDF_Label> NamedChildren(const TDF_Label& parent, const std::vector<const char*>& names);

// Registers the label for parametric rebuild with the given parameter children (their keys
// in the given order, each name mapped to its key). `rebuild` runs on the label found again
// from its key in the document held at that time; it is not run when the label is gone.
void RegisterFeature(const TDF_Label& label, const char* featureType,
                     const std::vector<TDF_Label>& paramChildren,
                     const std::function<bool(TDF_Label&)>& rebuild);

// Applies a transformation that the primitive's parameters cannot express: the shape itself
// is transformed, the label becomes a plain shape (type 17) and its registration is
// dropped, so that no later rebuild brings the old placement back. False when the label has
// no shape; nothing is written then.
bool TurnIntoPlainShape(const TDF_Label& label, const gp_Trsf& trsf);

// What a similarity does to directions: the image of a unit direction (no translation).
gp_Dir TransformedDir(const gp_Dir& dir, const gp_Trsf& trsf);
// True when the image of `dir` is parallel (either sense) to `target`.
bool MapsParallel(const gp_Dir& dir, const gp_Dir& target, const gp_Trsf& trsf);

// Point-list storage of the free-form curves: child "ControlPoints" with point children
// "CtrlPt_<i>" holding a TDataXtd_Position.
extern const char* const kControlPointsName;
extern const char* const kControlPointPrefix;
TDF_Label FindControlPoints(const TDF_Label& label);
TDF_Label FindOrCreateControlPoints(const TDF_Label& label);
// Reads the points of "ControlPoints" or, when that yields none, the label's own point
// children.
void ReadPointList(const TDF_Label& label, std::vector<gp_Pnt>& points);
// Clears every point child and writes the given list from CtrlPt_1 on.
void WritePointList(const TDF_Label& label, const std::vector<gp_Pnt>& points);

} // namespace ovra_curve
