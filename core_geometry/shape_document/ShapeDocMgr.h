#pragma once
// Holder of the one XCAF document that every shape of the model lives in.

#include "ovra_core_geometry_export.h"

#include <Standard_Handle.hxx>
#include <TDocStd_Document.hxx>

class OVRA_CORE_GEOMETRY_EXPORT ShapeDocMgr
{
public:
    // The one instance, created with no document on first use and never destroyed.
    static ShapeDocMgr* GetInstance();

    // A copy shares the held document.
    ShapeDocMgr(const ShapeDocMgr& other);
    ShapeDocMgr& operator=(const ShapeDocMgr& other);
    ~ShapeDocMgr();

    // Holds the given document (it may be null). Replacing the held document by another one
    // empties the feature history, forgets every parametric registration and empties the
    // global-parameter table, so nothing of the previous project survives into the next one.
    // Setting the document already held changes nothing.
    void SetDoc(Handle(TDocStd_Document) doc);

    // The held document; null before the first SetDoc.
    Handle(TDocStd_Document) GetDoc() const;

    // Open / commit one OCAF transaction (one undo step) on the held document; nothing when
    // no document is held.
    void StartTransaction();
    void EndTransaction();

private:
    ShapeDocMgr();

    Handle(TDocStd_Document) m_doc;

    static ShapeDocMgr* m_Instance;
};
