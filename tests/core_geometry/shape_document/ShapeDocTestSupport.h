#pragma once
// Documents for the shape-document tests: a fresh XCAF document held by ShapeDocMgr, and
// saving / reopening through the XML and binary storage drivers.

#include "../support/CoreGeometryTestSupport.h"

#include "ShapeDocMgr.h"

#include <PCDM_ReaderStatus.hxx>
#include <PCDM_StoreStatus.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDocStd_Document.hxx>

#include <cstdio>
#include <string>

namespace shape_doc_test {

using core_geometry_test::App;
using core_geometry_test::NewCurrentDocument;
using core_geometry_test::NewDocument;

inline bool Save(const Handle(TDocStd_Document)& doc, const std::string& path)
{
    return App()->SaveAs(doc, TCollection_ExtendedString(path.c_str())) == PCDM_SS_OK;
}

inline void Close(const Handle(TDocStd_Document)& doc)
{
    if (!doc.IsNull() && doc->IsOpened())
        App()->Close(doc);
}

// Saves, closes, reopens the file and hands the reopened document to ShapeDocMgr.
inline Handle(TDocStd_Document) SaveAndReopen(const Handle(TDocStd_Document)& doc, const std::string& path)
{
    const PCDM_StoreStatus stored = App()->SaveAs(doc, TCollection_ExtendedString(path.c_str()));
    if (stored != PCDM_SS_OK) {
        std::fprintf(stderr, "save of %s failed with status %d\n", path.c_str(), static_cast<int>(stored));
        return Handle(TDocStd_Document)();
    }
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    Close(doc);
    Handle(TDocStd_Document) reopened;
    const PCDM_ReaderStatus read = App()->Open(TCollection_ExtendedString(path.c_str()), reopened);
    if (read != PCDM_RS_OK) {
        std::fprintf(stderr, "open of %s failed with status %d\n", path.c_str(), static_cast<int>(read));
        return Handle(TDocStd_Document)();
    }
    ShapeDocMgr::GetInstance()->SetDoc(reopened);
    return reopened;
}

} // namespace shape_doc_test
