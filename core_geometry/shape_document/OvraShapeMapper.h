#pragma once
// Stable text identifiers (random version-4 UUIDs) for shapes of the document held by
// ShapeDocMgr. Each identifier lives in the document as a record label: a child of the
// identifier root (a label of its own beside the XCAF shapes label, so that no record is
// taken for a shape of the model) holding the shape as a generated named shape and the
// identifier as a TDataStd_AsciiString. The records survive saving and reopening.
// A shape is known by its identity: the same TShape and an equal location, whatever the
// orientation.

#include "ovra_core_geometry_export.h"

#include <Standard_Handle.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <map>
#include <unordered_map>

class OVRA_CORE_GEOMETRY_EXPORT OvraShapeMapper
{
public:
    // Tag, under the document's main label, of the label that holds the records.
    static constexpr int IdentifierRootTag = 9101;

    static OvraShapeMapper* GetInstance();

    // The shape's identifier; a new record when the shape has none. Empty without a
    // document or for a null shape.
    TCollection_AsciiString RegisterShape(const TopoDS_Shape& shape);
    // The shape's identifier, or an empty text; never creates a record.
    TCollection_AsciiString FindID(const TopoDS_Shape& shape);
    // The shape of the identifier, or a null shape.
    TopoDS_Shape FindShape(const TCollection_AsciiString& id);
    // Refills the caches from the records of the current document.
    void RebuildMappings();

    ~OvraShapeMapper();

    static OvraShapeMapper* instance;

private:
    // Identity of a shape without its orientation.
    struct ShapeIdentityHash
    {
        std::size_t operator()(const TopoDS_Shape& shape) const;
    };
    struct ShapeIdentityEqual
    {
        bool operator()(const TopoDS_Shape& a, const TopoDS_Shape& b) const { return a.IsSame(b); }
    };
    struct AsciiLess
    {
        bool operator()(const TCollection_AsciiString& a, const TCollection_AsciiString& b) const
        {
            return a.IsLess(b);
        }
    };

    OvraShapeMapper();
    OvraShapeMapper(const OvraShapeMapper&) = delete;
    OvraShapeMapper& operator=(const OvraShapeMapper&) = delete;

    // Follows the current document: another document empties the caches.
    void SyncDocumentContext(const Handle(TDocStd_Document)& document);
    // Synchronises with ShapeDocMgr's document; false when there is none.
    bool SyncWithCurrentDocument();
    void Remember(const TopoDS_Shape& shape, const TCollection_AsciiString& id, const TDF_Label& record);

    Handle(TDocStd_Document) m_document;
    TDF_Label m_rootLabel;
    std::unordered_map<TopoDS_Shape, TCollection_AsciiString, ShapeIdentityHash, ShapeIdentityEqual> m_idByShape;
    std::map<TCollection_AsciiString, TDF_Label, AsciiLess> m_labelById;
};
