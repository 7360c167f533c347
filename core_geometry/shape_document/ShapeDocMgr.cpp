#include "ShapeDocMgr.h"

#include "FeatureHistoryManager.h"
#include "GlobalParaMeterMgr.h"
#include "OvraFaceTriangulationPicker.h"
#include "ParametricFeatureManager.h"

ShapeDocMgr* ShapeDocMgr::m_Instance = nullptr;

ShapeDocMgr::ShapeDocMgr() = default;

ShapeDocMgr::ShapeDocMgr(const ShapeDocMgr& other) : m_doc(other.m_doc) {}

ShapeDocMgr& ShapeDocMgr::operator=(const ShapeDocMgr& other)
{
    m_doc = other.m_doc;
    return *this;
}

ShapeDocMgr::~ShapeDocMgr() = default;

ShapeDocMgr* ShapeDocMgr::GetInstance()
{
    if (!m_Instance)
        m_Instance = new ShapeDocMgr();
    return m_Instance;
}

void ShapeDocMgr::SetDoc(Handle(TDocStd_Document) doc)
{
    if (doc == m_doc)
        return;
    m_doc = doc;
    // Everything recorded against the previous document goes with it: the history (the
    // caller refills it from the new document's labels), the parametric registrations (their
    // keys name labels of the old document) and the global parameters.
    FeatureHistoryManager::GetInstance().RebuildFromLabels(std::vector<TDF_Label>());
    ParametricFeatureManager::GetInstance().OnDocumentReplaced();
    // Global parameters belong to a project: the next one starts from an empty table (an
    // opened project loads its sidecar after this).
    GlobalParaMeterMgr::ClearAllParameters();
    // Pick data describes the previous document's shapes.
    OvraFaceTriangulationPicker::GetInstance()->OnDocumentReplaced();
}

Handle(TDocStd_Document) ShapeDocMgr::GetDoc() const
{
    return m_doc;
}

void ShapeDocMgr::StartTransaction()
{
    if (!m_doc.IsNull())
        m_doc->NewCommand();
}

void ShapeDocMgr::EndTransaction()
{
    if (!m_doc.IsNull())
        m_doc->CommitCommand();
}
