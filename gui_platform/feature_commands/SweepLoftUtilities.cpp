/*
 * Implements the shared sweep and loft shape helpers on top of the topology explorer.
 * ExtractSectionWire is the base that MakeSweepProfile and the commands' path checks build on, and
 * the classifiers and counts only walk sub-shapes. StoreRebuiltShape is the one writer: it puts a
 * rebuilt shape at its label, either inside the caller's open document command or in one of its
 * own.
 */
#include "SweepLoftUtilities.h"

#include "FeatureHistoryManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>

namespace {

bool Contains(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    // The explorer also finds the shape itself when it is of the kind sought, so Contains(wire,
    // TopAbs_WIRE) is true.
    return TopExp_Explorer(shape, kind).More();
}

std::int32_t Count(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    std::int32_t n = 0;
    for (TopExp_Explorer it(shape, kind); it.More(); it.Next())
        ++n;
    return n;
}

TopoDS_Shape FirstWire(const TopoDS_Shape& shape)
{
    TopExp_Explorer it(shape, TopAbs_WIRE);
    return it.More() ? it.Current() : TopoDS_Shape();
}

} // namespace

TopoDS_Shape ExtractSectionWire(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return TopoDS_Shape();
    const TopAbs_ShapeEnum kind = shape.ShapeType();
    if (kind == TopAbs_WIRE)
        return shape;
    // An edge that does not make a wire on its own falls through to the chained attempt and then
    // to FirstWire.
    if (kind == TopAbs_EDGE) {
        BRepBuilderAPI_MakeWire single(TopoDS::Edge(shape));
        if (single.IsDone())
            return single.Wire();
    } else if (kind == TopAbs_FACE) {
        const TopoDS_Wire outer = BRepTools::OuterWire(TopoDS::Face(shape));
        if (!outer.IsNull())
            return outer;
        const TopoDS_Shape first = FirstWire(shape);
        if (!first.IsNull())
            return first;
    }
    // Edges are added in explorer order. When they do not join into one wire, or there are none (a
    // lone vertex), the answer is the first wire held in the shape, or null if it holds none.
    BRepBuilderAPI_MakeWire chained;
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next())
        chained.Add(TopoDS::Edge(it.Current()));
    if (chained.IsDone())
        return chained.Wire();
    return FirstWire(shape);
}

TopoDS_Shape MakeSweepProfile(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return TopoDS_Shape();
    if (shape.ShapeType() == TopAbs_FACE)
        return shape;
    const TopoDS_Shape wire = ExtractSectionWire(shape);
    if (wire.IsNull())
        return TopoDS_Shape();
    // The face builder accepts an open planar wire and gives a face without a closed
    // boundary, whose sweep is a bogus solid: an open wire is swept as a wire (a surface).
    if (!BRep_Tool::IsClosed(wire))
        return wire;
    // The second argument lets a closed wire that is not planar still get a face when a surface
    // through it is found. Otherwise the wire itself is returned and swept.
    BRepBuilderAPI_MakeFace face(TopoDS::Wire(wire), false);
    if (face.IsDone())
        return face.Face();
    return wire;
}

bool HasSolidOrShell(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    const TopAbs_ShapeEnum kind = shape.ShapeType();
    return kind == TopAbs_SOLID || kind == TopAbs_SHELL || Contains(shape, TopAbs_SOLID) ||
           Contains(shape, TopAbs_SHELL);
}

bool HasWireOrEdge(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return false;
    const TopAbs_ShapeEnum kind = shape.ShapeType();
    return kind == TopAbs_WIRE || kind == TopAbs_EDGE || Contains(shape, TopAbs_WIRE) ||
           Contains(shape, TopAbs_EDGE);
}

bool HasDuplicateShapes(const std::vector<TopoDS_Shape>& shapes)
{
    // Every non-null pair is compared, so n shapes cost n(n-1)/2 IsSame checks. {A, null, A}
    // counts as a duplicate; {null, null} does not.
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        if (shapes[i].IsNull())
            continue;
        for (std::size_t j = i + 1; j < shapes.size(); ++j) {
            if (!shapes[j].IsNull() && shapes[i].IsSame(shapes[j]))
                return true;
        }
    }
    return false;
}

ShapeStats CollectShapeStats(const TopoDS_Shape& shape)
{
    ShapeStats stats;
    if (shape.IsNull())
        return stats;
    // Only the kernel's own failures are caught. Such a failure marks the shape invalid, and the
    // counts below are still taken.
    try {
        BRepCheck_Analyzer analyzer(shape, true);
        stats.valid = analyzer.IsValid();
    } catch (const Standard_Failure&) {
        stats.valid = false;
    }
    stats.solidCount = Count(shape, TopAbs_SOLID);
    stats.shellCount = Count(shape, TopAbs_SHELL);
    stats.faceCount = Count(shape, TopAbs_FACE);
    stats.edgeCount = Count(shape, TopAbs_EDGE);
    return stats;
}

bool StoreRebuiltShape(const TDF_Label& label, const TopoDS_Shape& shape)
{
    if (label.IsNull() || shape.IsNull())
        return false;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return false;
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    // Inside a caller's open command (a step that holds the whole rebuild) the write joins it:
    // a new command here would commit the caller's before its end.
    const bool ownCommand = !doc->HasOpenCommand();
    try {
        const TopoDS_Shape old = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
        if (ownCommand)
            doc->NewCommand();
        const bool viewer = gui->GetDEDOzadad() != nullptr;
        if (viewer && !old.IsNull())
            gui->UpdateShapeToDoc(old, shape);
        else
            ShapeLabelMgr::GetInstance()->ConnectShapeAndLable(shape, label);
        if (ownCommand)
            doc->CommitCommand();
        // The trees and viewer are refreshed only after the commit, and they are also refreshed
        // when the write joined the caller's command.
        if (viewer)
            gui->UpdateGeometryTreeAndViewer();
    } catch (...) {
        // A rebuild reports by its answer alone; the document is left as it was (the caller's
        // command, when there is one, is the caller's to take back).
        try {
            // Only a command opened here is aborted. A failure while aborting is swallowed, so the
            // answer stays false.
            if (ownCommand && doc->HasOpenCommand())
                doc->AbortCommand();
        } catch (const Standard_Failure&) {
        }
        return false;
    }
    return true;
}

void DiscardFailedNewShape(const TopoDS_Shape& shape, const TDF_Label& label)
{
    // Each half is skipped for a null argument, so a label without a shape still has its features
    // removed.
    if (!shape.IsNull())
        SarnTopGUIManager::GetInstance()->RemoveShapeFromDoc(shape, false);
    if (!label.IsNull())
        FeatureHistoryManager::GetInstance().RemoveFeaturesByLabel(label);
}
