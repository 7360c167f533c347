#pragma once
// What the feature command tests share: a fresh document per case (the command tests' XCAF
// document with undo limit 100, no window or viewer; messages caught from the message
// channel), boxes shown in it, the measures the cases compare (volume, faces, bounding box)
// and a snapshot of every shape label for undo and redo comparisons.

#include "CommandTestSupport.h"
#include "edit/EditTestSupport.h"

#include "FeatureCommandSupport.h"
#include "OvraCommandManager.h"

#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <string>
#include <vector>

struct FeatureHistoryItem;

namespace feature_test {

using command_test::MessageCapture;
using edit_test::ShapeAt;

// The application and a new document; the selection emptied.
Handle(TDocStd_Document) StartFeatureDocument();

// A box with its lower corner at (x, y, z), committed in a transaction of its own and shown
// (entity, plain feature record).
TDF_Label ShownBox(const Handle(TDocStd_Document)& doc, double x, double y, double z, double size = 10.0);
// A face of the document: the square [0, size]^2 at height z, committed and shown.
TDF_Label ShownSquare(const Handle(TDocStd_Document)& doc, double size, double z = 0.0);

struct ShapeFacts
{
    double volume = 0.0;
    int faces = 0;
    gp_Pnt low;
    gp_Pnt high;
};
ShapeFacts Facts(const TopoDS_Shape& shape);
// Volume within 1e-6 relative, same face count, corners within 1e-6.
bool SameFacts(const ShapeFacts& a, const ShapeFacts& b, std::string* why = nullptr);
// Bounding box corners as one text, for messages.
std::string BoundsText(const ShapeFacts& facts);

// One top-level label holding a shape.
struct LabelState
{
    std::string entry;
    std::string name;
    bool visible = true;
    ShapeFacts facts;
};
// Every top-level label that holds a shape, in label order.
std::vector<LabelState> Snapshot();
// Empty when the two snapshots agree; otherwise what differs.
std::string CompareSnapshots(const std::vector<LabelState>& expected, const std::vector<LabelState>& actual);

// The command manager's undo and redo.
eStatusCode UndoLast();
eStatusCode RedoLast();

// The selection list, in order.
std::vector<TopoDS_Shape> Selected();
// The newest feature recorded for the label; null when none.
const FeatureHistoryItem* FeatureAt(const TDF_Label& label);
// Number of top-level labels of the shape tool, with or without a shape.
int TopLevelLabelCount();
// The label's entry text ("0:1:1:3").
std::string EntryOf(const TDF_Label& label);

} // namespace feature_test
