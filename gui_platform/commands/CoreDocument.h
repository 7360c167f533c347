#pragma once
// The entity document: the process-wide registry of the shape entities that the user
// interface shows, keyed by the entity counter's value when each was added. Creating it the
// first time also creates the first XCAF document of the run. GUI thread only.

#include "ovra_gui_platform_export.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <map>
#include <memory>
#include <string>

class OCCDocument;
class OvraShapeEntity;
class SarnBasicViewer;

enum eDOC_ERRORCODE : int
{
    DOC_SUCCESS_RUN = 0,
    DOC_UNKNOWN_ERROR = -1,
    DOC_FILE_NOT_EXIST = -2,
    DOC_FILE_OPEN_ERROR = -3,
    DOC_FILE_SAVE_ERROR = -4,
    DOC_SHAPE_EMPTY = -5,
    DOC_SHAPE_EXISTED = -6
};

class OVRA_GUI_PLATFORM_EXPORT CoreDocument
{
public:
    // The one instance, created on first use and never destroyed. Its creation hands a new
    // "XmlXCAF" document to ShapeDocMgr when none is active.
    static CoreDocument* GetInstance();

    CoreDocument(const CoreDocument&) = delete;
    CoreDocument& operator=(const CoreDocument&) = delete;

    // Takes ownership. Null: -5. A key already present: the entity is deleted, -6.
    eDOC_ERRORCODE AddShapeToCoreDoc(OvraShapeEntity* entity);
    // Removes and deletes the entry; an absent key changes nothing.
    void RemoveShape(int key);
    // Removes and deletes the first entity, in key order, with the same TShape.
    void RemoveShapeByTopoDS(const TopoDS_Shape& shape);
    // Removes and deletes every entity.
    void CloseDoc();
    std::string GetErrorMessage(int code) const;
    OCCDocument* GetGeometryOCCDoc() const { return m_geometryDoc.get(); }

    // The registered entities, by key.
    const std::map<int, std::unique_ptr<OvraShapeEntity>>& GetEntities() const { return m_entities; }

private:
    CoreDocument();
    ~CoreDocument();

    std::map<int, std::string> m_errorTexts;
    std::map<int, std::unique_ptr<OvraShapeEntity>> m_entities;
    std::unique_ptr<OCCDocument> m_geometryDoc;
};

// Registers an entity and puts its shape into a viewer in one step.
class OVRA_GUI_PLATFORM_EXPORT ShapeDocViewerTool
{
public:
    // Takes ownership of the entity. Missing entity or document: the entity is deleted.
    // A refusal of the document is dumped (level 1); the shape is still shown when asked.
    static void AddEntityShapeNoOCCDoc(CoreDocument* doc, SarnBasicViewer* viewer, OvraShapeEntity* entity,
                                       bool forceRender, bool addToViewer);
    // As above, inserting the shape into the XCAF document first; always shown, no render.
    static void AddEntityShape(CoreDocument* doc, SarnBasicViewer* viewer, OvraShapeEntity* entity);
    // Kept for callers that expect them; they change nothing.
    static void AddShapeToDocViewer(const TopoDS_Shape& shape);
    static void ClearAllShapesFromDocViewer();
};

// A command's result label shown: entity, viewer actors, a plain feature record when the
// label has none, and the trees refreshed at once (refresh) or through the coalesced path.
// Inside a deferred viewer batch with refresh false the shape is not drawn and the batch is
// marked dirty.
OVRA_GUI_PLATFORM_EXPORT void AddLabelShapeToViewerAndHistory(TDF_Label label, bool refresh);
// The label's shape shown with an entity of its own when it has none, recording nothing: the
// hooks around a document undo or redo use it, which must leave the document alone.
OVRA_GUI_PLATFORM_EXPORT void ShowLabelShape(const TDF_Label& label);
// The trees rebuilt now.
OVRA_GUI_PLATFORM_EXPORT void RefreshGeometryTree();
// The shape taken out of the geometry viewer (when there is one), then the trees rebuilt.
OVRA_GUI_PLATFORM_EXPORT void RemoveShapeFromViewerAndUpdateTree(TopoDS_Shape shape);

// "Solid", "Shell", "Face", "Wire", "Edge", "Vertex", else "Shape" (also for a null shape).
OVRA_GUI_PLATFORM_EXPORT const char* ShapeTypeName(const TopoDS_Shape& shape);
// The shape's name, or "Shape" followed by the label's tag when that is empty.
OVRA_GUI_PLATFORM_EXPORT std::string PlainFeatureName(const TDF_Label& label, const TopoDS_Shape& shape);
