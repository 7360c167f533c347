// Adding, finding and removing shapes.
#include "ShapeLabelMgr.h"

#include "BaseShapeParaCreator.h"
#include "ShapeDocMgr.h"
#include "internal/LabelLayoutAccess.h"
#include "TXLogTool.h"

#include <BRepBndLib.hxx>
#include <Standard_Failure.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataXtd_Position.hxx>
#include <XCAFDoc_DocumentTool.hxx>

#include <exception>

// Created on the first GetInstance call; nothing in this file deletes it.
ShapeLabelMgr* ShapeLabelMgr::m_Instance = nullptr;
// Cached shape tool, overwritten on every CurrentShapeTool call; RemoveShape relies on it having
// been refreshed just before.
Handle(XCAFDoc_ShapeTool) ShapeLabelMgr::myAssembly;

ShapeLabelMgr::ShapeLabelMgr() = default;

ShapeLabelMgr* ShapeLabelMgr::GetInstance()
{
    if (!m_Instance)
        m_Instance = new ShapeLabelMgr();
    return m_Instance;
}

Handle(XCAFDoc_ShapeTool) ShapeLabelMgr::CurrentShapeTool()
{
    // The held document is read anew on each call, so after a SetDoc the new document's tool is
    // returned, and a null tool when none is held.
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        myAssembly.Nullify();
    else
        myAssembly = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    return myAssembly;
}

TDF_Label ShapeLabelMgr::AddNewShapeToDocAndGetLabel(Handle(TDocStd_Document) doc, const TopoDS_Shape& shape)
{
    if (doc.IsNull())
        return TDF_Label();
    // Works on the given document, which need not be the held one; the new top-level label gets
    // the shape but no type child.
    Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    TDF_Label label = tool->NewShape();
    tool->SetShape(label, shape);
    return label;
}

void ShapeLabelMgr::AddNewShapeToDoc(Handle(TDocStd_Document) doc, const TopoDS_Shape& shape)
{
    AddNewShapeToDocAndGetLabel(doc, shape);
}

void ShapeLabelMgr::ConnectShapeAndLable(const TopoDS_Shape& shape, TDF_Label label)
{
    Handle(XCAFDoc_ShapeTool) tool = CurrentShapeTool();
    if (tool.IsNull() || label.IsNull())
        return;
    tool->SetShape(label, shape);
    // A label that already has a type keeps it, so a parametric label given a new shape stays tied
    // to its creator; only an untyped label goes through AddGeometryTypeAsCompound.
    if (!ovra_shape_doc::LabelHasType(label)) {
        BaseShapeParaCreator creator;
        creator.AddGeometryTypeAsCompound(label);
    }
}

TDF_Label ShapeLabelMgr::GetShapeLabel(const TopoDS_Shape& shape)
{
    TDF_Label label;
    Handle(XCAFDoc_ShapeTool) tool = CurrentShapeTool();
    if (tool.IsNull() || shape.IsNull())
        return label;
    // First a direct lookup among top-level labels holding this very shape, without looking into
    // assembly instances.
    if (tool->FindShape(shape, label, Standard_False) && !label.IsNull())
        return label;
    // Cleared so a label left behind by the failed lookup cannot pass as a result.
    label.Nullify();
    // The wider search also covers instances, assembly components and registered sub-shapes, so
    // the label returned need not be top-level.
    if (tool->Search(shape, label, Standard_True, Standard_True, Standard_True))
        return label;
    return TDF_Label();
}

TDF_Label ShapeLabelMgr::GetShapeLabel(const TopoDS_Shape* shape)
{
    if (!shape || shape->IsNull())
        return TDF_Label();
    return GetShapeLabel(*shape);
}

std::vector<TDF_Label> ShapeLabelMgr::GetShapeLabels(const std::vector<TopoDS_Shape>& shapes)
{
    std::vector<TDF_Label> labels;
    labels.reserve(shapes.size());
    for (const TopoDS_Shape& shape : shapes)
        labels.push_back(GetShapeLabel(shape));
    return labels;
}

TDF_Label ShapeLabelMgr::GetShapeLabelWithFace(const TopoDS_Shape& subShape)
{
    Handle(XCAFDoc_ShapeTool) tool = CurrentShapeTool();
    if (tool.IsNull() || subShape.IsNull())
        return TDF_Label();
    // The top-level shape containing the sub-shape; a sub-shape with no label of its own under it
    // still gives a null label below.
    TDF_Label mainLabel = tool->FindMainShape(subShape);
    if (mainLabel.IsNull())
        return TDF_Label();
    TDF_Label subLabel;
    if (!tool->FindSubShape(mainLabel, subShape, subLabel))
        return TDF_Label();
    return subLabel;
}

bool ShapeLabelMgr::GetShapeLabelWithFaceTagID(const TopoDS_Shape& subShape, int& mainTag, int& subTag)
{
    Handle(XCAFDoc_ShapeTool) tool = CurrentShapeTool();
    if (tool.IsNull() || subShape.IsNull())
        return false;
    TDF_Label mainLabel = tool->FindMainShape(subShape);
    if (mainLabel.IsNull())
        return false;
    // mainTag is written before the sub-shape lookup, so a false return may still leave mainTag
    // changed.
    mainTag = mainLabel.Tag();
    TDF_Label subLabel;
    if (!tool->FindSubShape(mainLabel, subShape, subLabel) || subLabel.IsNull())
        return false;
    subTag = subLabel.Tag();
    return true;
}

std::vector<TDF_Label> ShapeLabelMgr::GetAllShapeLabes()
{
    std::vector<TDF_Label> labels;
    Handle(XCAFDoc_ShapeTool) tool = CurrentShapeTool();
    if (tool.IsNull())
        return labels;
    TDF_LabelSequence sequence;
    // The top-level shape labels in the shape tool's sequence order; without a document the vector
    // stays empty.
    tool->GetShapes(sequence);
    labels.reserve(static_cast<size_t>(sequence.Length()));
    for (const TDF_Label& label : sequence)
        labels.push_back(label);
    return labels;
}

TopoDS_Shape ShapeLabelMgr::GetShapeByLabel(const TDF_Label& label)
{
    // Checks the held document, not the label's own; with none held every lookup gives a null
    // shape.
    if (label.IsNull() || ShapeDocMgr::GetInstance()->GetDoc().IsNull())
        return TopoDS_Shape();
    // Kernel and standard exceptions are logged at level 1 and turned into a null shape, so loops
    // such as GetShapesByLabels keep going.
    try {
        return XCAFDoc_ShapeTool::GetShape(label);
    } catch (const Standard_Failure& failure) {
        MessageLog(1, "ShapeLabelMgr::GetShapeByLabel OCC exception: %s", failure.GetMessageString());
    } catch (const std::exception& e) {
        MessageLog(1, "ShapeLabelMgr::GetShapeByLabel std exception: %s", e.what());
    } catch (...) {
        MessageLog(1, "ShapeLabelMgr::GetShapeByLabel unknown exception");
    }
    return TopoDS_Shape();
}

std::vector<TopoDS_Shape> ShapeLabelMgr::GetShapesByLabels(const std::vector<TDF_Label>& labels)
{
    std::vector<TopoDS_Shape> shapes;
    shapes.reserve(labels.size());
    // The output stays index-aligned with the input; a null label yields a null shape at the same
    // position.
    for (const TDF_Label& label : labels)
        shapes.push_back(GetShapeByLabel(label));
    return shapes;
}

TopoDS_Shape ShapeLabelMgr::GetShapeByName(const std::string& name)
{
    // Linear scan; with duplicate names the first label in the tool's order wins.
    for (const TDF_Label& label : GetAllShapeLabes()) {
        if (GetShapeNameByLabel(label) == name)
            return GetShapeByLabel(label);
    }
    return TopoDS_Shape();
}

TopoDS_Shape ShapeLabelMgr::GetShapeByTag(int tag)
{
    for (const TDF_Label& label : GetAllShapeLabes()) {
        // Compares the tags of top-level labels only; sub-shape labels are not searched.
        if (label.Tag() == tag)
            return GetShapeByLabel(label);
    }
    return TopoDS_Shape();
}

TopoDS_Shape ShapeLabelMgr::GetSubShapeByTag(int mainTag, int subTag)
{
    for (const TDF_Label& label : GetAllShapeLabes()) {
        if (label.Tag() != mainTag)
            continue;
        TDF_LabelSequence subLabels;
        // Only the first label carrying mainTag is searched; if none of its sub-shape labels has
        // subTag the result is null without looking further.
        XCAFDoc_ShapeTool::GetSubShapes(label, subLabels);
        for (const TDF_Label& sub : subLabels) {
            if (sub.Tag() == subTag)
                return GetShapeByLabel(sub);
        }
        return TopoDS_Shape();
    }
    return TopoDS_Shape();
}

std::vector<TopoDS_Shape> ShapeLabelMgr::GetAllShapes()
{
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return {};
    return GetAllShapes(doc);
}

std::vector<TopoDS_Shape> ShapeLabelMgr::GetAllShapes(Handle(TDocStd_Document) doc)
{
    std::vector<TopoDS_Shape> shapes;
    if (doc.IsNull())
        return shapes;
    Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    TDF_LabelSequence sequence;
    // Unlike GetShapeByLabel, exceptions from the shape tool are not caught here and pass to the
    // caller.
    tool->GetShapes(sequence);
    shapes.reserve(static_cast<size_t>(sequence.Length()));
    for (const TDF_Label& label : sequence)
        shapes.push_back(XCAFDoc_ShapeTool::GetShape(label));
    return shapes;
}

std::vector<TopoDS_Shape> ShapeLabelMgr::GetAllSolidShapes()
{
    std::vector<TopoDS_Shape> solids;
    for (const TopoDS_Shape& shape : GetAllShapes()) {
        // Solids and compsolids only; a shape of type TopAbs_COMPOUND holding two solid boxes is
        // left out.
        if (!shape.IsNull() && (shape.ShapeType() == TopAbs_SOLID || shape.ShapeType() == TopAbs_COMPSOLID))
            solids.push_back(shape);
    }
    return solids;
}

std::vector<TopoDS_Shape*> ShapeLabelMgr::GetAllShapesPtr()
{
    // The shapes live here until the next call; the only caller counts them.
    static std::vector<TopoDS_Shape> storage;
    storage = GetAllShapes();
    std::vector<TopoDS_Shape*> pointers;
    pointers.reserve(storage.size());
    for (TopoDS_Shape& shape : storage)
        pointers.push_back(&shape);
    return pointers;
}

std::vector<std::string> ShapeLabelMgr::GetAllShapeNames()
{
    std::vector<std::string> names;
    for (const TopoDS_Shape& shape : GetAllShapes())
        names.push_back(GetShapeName(&shape));
    return names;
}

Bnd_Box ShapeLabelMgr::GetAllBoundingBox()
{
    Bnd_Box box;
    for (const TopoDS_Shape& shape : GetAllShapes()) {
        if (!shape.IsNull())
            BRepBndLib::Add(shape, box, Standard_True);
    }
    // The gap is reset to zero so the box is not widened by the shape tolerances that BRepBndLib
    // adds.
    box.SetGap(0.0);
    return box;
}

void ShapeLabelMgr::GetSubshapNocursive(const TDF_Label& label, SubShapeMap& map)
{
    const TopoDS_Shape parent = GetShapeByLabel(label);
    if (parent.IsNull())
        return;
    TDF_LabelSequence subLabels;
    XCAFDoc_ShapeTool::GetSubShapes(label, subLabels);
    // Keyed by TShape, so two placements of one shape share an entry; operator[] creates the entry
    // even when the label has no sub-shape labels.
    std::vector<TopoDS_Shape>& entry = map[parent.TShape()];
    for (const TDF_Label& sub : subLabels)
        entry.push_back(GetShapeByLabel(sub));
}

void ShapeLabelMgr::GetSubshapWithcursive(const TDF_Label& label, SubShapeMap& map)
{
    if (label.IsNull())
        return;
    const TopoDS_Shape parent = GetShapeByLabel(label);
    if (parent.IsNull())
        return;
    TDF_LabelSequence subLabels;
    XCAFDoc_ShapeTool::GetSubShapes(label, subLabels);
    // Each sub-shape is appended to its parent's entry before descending, so deeper levels get
    // entries keyed by their own TShape; a parent without sub-shape labels gets no entry.
    for (const TDF_Label& sub : subLabels) {
        map[parent.TShape()].push_back(GetShapeByLabel(sub));
        GetSubshapWithcursive(sub, map);
    }
}

bool ShapeLabelMgr::RemoveShape(const TopoDS_Shape& shape)
{
    TDF_Label label = GetShapeLabel(shape);
    if (label.IsNull())
        return false;
    // myAssembly is not null here, because GetShapeLabel refreshed it and returns a non-null label
    // only when a tool exists. The tool refuses labels that are not free top-level shapes, so a
    // match found as a component or sub-shape gives false.
    return myAssembly->RemoveShape(label, Standard_True);
}

bool ShapeLabelMgr::RemoveShapeByLabel(const TDF_Label& label)
{
    if (label.IsNull())
        return false;
    try {
        Handle(XCAFDoc_ShapeTool) tool = CurrentShapeTool();
        if (tool.IsNull())
            return false;
        // Standard_True removes the shape completely rather than only a reference; kernel failures
        // are logged and read as false.
        return tool->RemoveShape(label, Standard_True);
    } catch (const Standard_Failure& failure) {
        MessageLog(1, "ShapeLabelMgr::RemoveShapeByLabel OCC exception: %s", failure.GetMessageString());
    } catch (const std::exception& e) {
        MessageLog(1, "ShapeLabelMgr::RemoveShapeByLabel std exception: %s", e.what());
    } catch (...) {
        MessageLog(1, "ShapeLabelMgr::RemoveShapeByLabel unknown exception");
    }
    return false;
}

void ShapeLabelMgr::UpdateTDFByMoveAction(const TDF_Label& label, const gp_Trsf& trsf)
{
    if (label.IsNull())
        return;
    // Only children named exactly "Base Point" that hold a position move: (1, 0, 0) under a
    // translation by (0, 0, 5) becomes (1, 0, 5). The label's shape itself is left as it is.
    ovra_shape_doc::ForEachParameterChild(label, [&](TDF_Label& child, const std::string& name) {
        Handle(TDataXtd_Position) position;
        if (name == "Base Point" && child.FindAttribute(TDataXtd_Position::GetID(), position))
            position->SetPosition(position->GetPosition().Transformed(trsf));
    });
}
