/*
 * Keeps the process-wide registry of shape entities, each owned by the map under its ID, beside an
 * XCAF geometry document made with the singleton. ShapeDocViewerTool registers an entity through
 * AddShapeToCoreDoc, then hands its shape to a viewer when asked. A refused entity is deleted by
 * the registry and the refusal dumped at level 1. Error codes map to fixed English texts.
 */
#include "CoreDocument.h"

#include "CommandMessages.h"
#include "OCCDocument.h"
#include "OvraShapeEntity.h"
#include "SarnBasicViewer.h"
#include "ShapeDocMgr.h"

#include <QString>

CoreDocument* CoreDocument::GetInstance()
{
    // Never destroyed: entities outlive nothing that could still reach them at exit.
    static CoreDocument* instance = new CoreDocument();
    return instance;
}

CoreDocument::CoreDocument()
    : m_geometryDoc(std::make_unique<OCCDocument>())
{
    // The first document of the run, unless one is already active: whoever made it may be in
    // the middle of filling it (a command whose result is the first thing registered here).
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull())
        m_geometryDoc->NewDoc();
    m_errorTexts = {{DOC_SUCCESS_RUN, "Success Run"},
                    {DOC_UNKNOWN_ERROR, "Unknown Error"},
                    {DOC_FILE_NOT_EXIST, "File Not Exist"},
                    {DOC_FILE_OPEN_ERROR, "File Open Error"},
                    {DOC_FILE_SAVE_ERROR, "File Save Error"},
                    {DOC_SHAPE_EMPTY, "Shape Empty"},
                    {DOC_SHAPE_EXISTED, "Shape Existed in Document"}};
}

CoreDocument::~CoreDocument() = default;

eDOC_ERRORCODE CoreDocument::AddShapeToCoreDoc(OvraShapeEntity* entity)
{
    if (!entity)
        return DOC_SHAPE_EMPTY;
    const int key = entity->GetID();
    // Ownership passes in every case: on a duplicate key the incoming entity is deleted and the
    // one already registered stays, so the caller must not touch its pointer after the call.
    if (m_entities.count(key)) {
        delete entity;
        return DOC_SHAPE_EXISTED;
    }
    m_entities.emplace(key, std::unique_ptr<OvraShapeEntity>(entity));
    return DOC_SUCCESS_RUN;
}

void CoreDocument::RemoveShape(int key)
{
    m_entities.erase(key);
}

void CoreDocument::RemoveShapeByTopoDS(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return;
    for (auto it = m_entities.begin(); it != m_entities.end(); ++it) {
        const TopoDS_Shape entityShape = it->second->GetTopoDSShape();
        // Matching is by TShape alone, so the same geometry under another location or orientation
        // also matches; the erase is followed at once by return, so the invalidated iterator is
        // never advanced.
        if (!entityShape.IsNull() && entityShape.TShape() == shape.TShape()) {
            m_entities.erase(it);
            return;
        }
    }
}

void CoreDocument::CloseDoc()
{
    // Entities are taken out of the map before they die, so none is reached half-destroyed.
    std::map<int, std::unique_ptr<OvraShapeEntity>> entities;
    entities.swap(m_entities);
}

std::string CoreDocument::GetErrorMessage(int code) const
{
    const auto it = m_errorTexts.find(code);
    // A code outside the table, such as 5, gives the fixed fallback text.
    return it == m_errorTexts.end() ? std::string("Error is not defined, not Unknown error") : it->second;
}

// ---- ShapeDocViewerTool ------------------------------------------------------------------------

namespace {

void Register(CoreDocument* doc, OvraShapeEntity* entity)
{
    const eDOC_ERRORCODE code = doc->AddShapeToCoreDoc(entity);
    if (code != DOC_SUCCESS_RUN)
        ovra_commands::Dump(1, QString::fromStdString(doc->GetErrorMessage(code)));
}

} // namespace

void ShapeDocViewerTool::AddEntityShapeNoOCCDoc(CoreDocument* doc, SarnBasicViewer* viewer, OvraShapeEntity* entity,
                                                bool forceRender, bool addToViewer)
{
    // With no document nothing else would take the entity, so it is deleted here.
    if (!entity || !doc) {
        delete entity;
        return;
    }
    // The shape is copied out before Register, because a refused entity is deleted inside it and
    // could no longer be read.
    const TopoDS_Shape shape = entity->GetTopoDSShape();
    Register(doc, entity);
    if (viewer && addToViewer) {
        viewer->AddShapeToViewer_Raw(shape);
        if (forceRender)
            viewer->ForceRender();
    }
}

void ShapeDocViewerTool::AddEntityShape(CoreDocument* doc, SarnBasicViewer* viewer, OvraShapeEntity* entity)
{
    if (!entity || !doc) {
        delete entity;
        return;
    }
    TopoDS_Shape shape = entity->GetTopoDSShape();
    // The shape enters the XCAF document before registration, so it stays there even when the
    // registry refuses the entity.
    if (OCCDocument* geometry = doc->GetGeometryOCCDoc())
        geometry->InsertNewShape(shape);
    Register(doc, entity);
    if (viewer)
        viewer->AddShapeToViewer_Raw(shape);
}

void ShapeDocViewerTool::AddShapeToDocViewer(const TopoDS_Shape&) {}

void ShapeDocViewerTool::ClearAllShapesFromDocViewer() {}
