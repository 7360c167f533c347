#pragma once
// From a shape to its label in the document held by ShapeDocMgr and back, and the per-shape
// attributes stored in the shape label layout (ShapeLabelLayout.h). The services never
// notify anyone: callers keep the octree, selection, entity map, feature history and
// parametric registry in step themselves. They open no transaction.

#include "ovra_core_geometry_export.h"

#include <Bnd_Box.hxx>
#include <Standard_Handle.hxx>
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Trsf.hxx>

#include <map>
#include <string>
#include <vector>

// Orders TShape handles by identity (address).
struct OVRA_CORE_GEOMETRY_EXPORT TShapeHandleLess
{
    bool operator()(const Handle(TopoDS_TShape)& a, const Handle(TopoDS_TShape)& b) const
    {
        return a.get() < b.get();
    }
};

using SubShapeMap = std::map<Handle(TopoDS_TShape), std::vector<TopoDS_Shape>, TShapeHandleLess>;

class OVRA_CORE_GEOMETRY_EXPORT ShapeLabelMgr
{
public:
    static ShapeLabelMgr* GetInstance();

    // ---- creation and connection ----------------------------------------------------
    // New top-level shape label holding the shape; null label (nothing written) for a null
    // document. No name, no attribute children.
    TDF_Label AddNewShapeToDocAndGetLabel(Handle(TDocStd_Document) doc, const TopoDS_Shape& shape);
    void AddNewShapeToDoc(Handle(TDocStd_Document) doc, const TopoDS_Shape& shape);
    // Puts the shape on the label (replacing its shape) and types the label 17 when untyped.
    void ConnectShapeAndLable(const TopoDS_Shape& shape, TDF_Label label);

    // ---- finding labels ---------------------------------------------------------------
    TDF_Label GetShapeLabel(const TopoDS_Shape& shape);
    TDF_Label GetShapeLabel(const TopoDS_Shape* shape);
    std::vector<TDF_Label> GetShapeLabels(const std::vector<TopoDS_Shape>& shapes);
    TDF_Label GetShapeLabelWithFace(const TopoDS_Shape& subShape);
    bool GetShapeLabelWithFaceTagID(const TopoDS_Shape& subShape, int& mainTag, int& subTag);
    // Every top-level label that holds a shape, in tag order.
    std::vector<TDF_Label> GetAllShapeLabes();

    // ---- finding shapes -----------------------------------------------------------------
    TopoDS_Shape GetShapeByLabel(const TDF_Label& label);
    std::vector<TopoDS_Shape> GetShapesByLabels(const std::vector<TDF_Label>& labels);
    TopoDS_Shape GetShapeByName(const std::string& name);
    TopoDS_Shape GetShapeByTag(int tag);
    TopoDS_Shape GetSubShapeByTag(int mainTag, int subTag);
    static std::vector<TopoDS_Shape> GetAllShapes();
    static std::vector<TopoDS_Shape> GetAllShapes(Handle(TDocStd_Document) doc);
    std::vector<TopoDS_Shape> GetAllSolidShapes();
    // One entry per top-level shape; the pointers stay valid until the next call.
    static std::vector<TopoDS_Shape*> GetAllShapesPtr();
    std::vector<std::string> GetAllShapeNames();
    static Bnd_Box GetAllBoundingBox();
    void GetSubshapNocursive(const TDF_Label& label, SubShapeMap& map);
    void GetSubshapWithcursive(const TDF_Label& label, SubShapeMap& map);

    // ---- removing and moving ----------------------------------------------------------
    bool RemoveShape(const TopoDS_Shape& shape);
    bool RemoveShapeByLabel(const TDF_Label& label);
    // Transforms every "Base Point" position child of the label; the shape is not moved.
    void UpdateTDFByMoveAction(const TDF_Label& label, const gp_Trsf& trsf);

    // ---- attributes ---------------------------------------------------------------------
    std::string GetShapeName(TopoDS_Shape* shape);
    std::string GetShapeName(const TopoDS_Shape* shape);
    std::string GetShapeNameByLabel(const TDF_Label& label);
    bool SetShapeName(TopoDS_Shape* shape, const std::string& name);
    bool SetShapeName(const TopoDS_Shape* shape, const std::string& name);

    bool GetShapeColor(TopoDS_Shape shape, double& red, double& green, double& blue);
    // Clamps to 0..1 and turns a near-pure yellow into (1, 0.85, 0) in the caller's variables,
    // then stores them.
    void SetShapeColor(TopoDS_Shape shape, double& red, double& green, double& blue);

    // 1.0 (opaque) when the shape has no label or no value; the missing value is also stored
    // then, inside an open transaction only (or when the document keeps no undo).
    double GetShapeTransparent(const TopoDS_Shape& shape);
    void SetShapeTransparent(const TopoDS_Shape& shape, double value);

    bool GetShapeVisibilty(const TopoDS_Shape& shape);
    void SetShapeVisibilty(const TopoDS_Shape& shape, bool visible);

    bool GetIsShapeEnabled(const TopoDS_Shape& shape);
    void SetIsShapeEnabled(const TopoDS_Shape& shape, bool enabled);

    std::string GetShapeDisplayMode(const TopoDS_Shape& shape);
    void SetShapeDisplayMode(const TopoDS_Shape& shape, const std::string& mode);
    bool GetShapeIsWireFrameMode(const TopoDS_Shape& shape);
    void SetShapeIsWireFrameMode(const TopoDS_Shape& shape, bool wireFrame);

    // UTF-8 texts.
    std::string GetShapeMaterial(const TopoDS_Shape& shape);
    void SetShapeMaterial(const TopoDS_Shape& shape, const std::string& material);
    bool ShapeHasMaterial(const TopoDS_Shape& shape);
    std::string GetMaterialByLabel(const TDF_Label& label);

    // eSHAPE_TYPE code; -1 without label, 0 without type integer.
    int GetPrimitiveType(const TopoDS_Shape& shape);
    int GetShapeElementID(const TopoDS_Shape& shape);

private:
    ShapeLabelMgr();
    // The shape tool of the current document (refreshed and stored in myAssembly); null
    // handle when no document is held.
    static Handle(XCAFDoc_ShapeTool) CurrentShapeTool();

    static ShapeLabelMgr* m_Instance;
    static Handle(XCAFDoc_ShapeTool) myAssembly;
};
