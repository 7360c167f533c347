/*
 * Gives shapes of ShapeDocMgr's current document lasting text identifiers through a singleton that
 * is created on first use. Every public call first synchronises with that document; when the
 * document object has changed, both caches are cleared. The caches map shape to identifier and
 * identifier to record label. They are only shortcuts: each hit is checked against its record
 * before it is returned, and a miss falls back to a linear scan of the root's children.
 * RegisterShape writes a new record only when FindID finds none, and RebuildMappings refills both
 * caches from all records at once.
 */
#include "OvraShapeMapper.h"

#include "ShapeDocMgr.h"

#include <Standard_GUID.hxx>
#include <TDF_ChildIterator.hxx>
#include <TDF_TagSource.hxx>
#include <TDataStd_AsciiString.hxx>
#include <TNaming_Builder.hxx>
#include <TNaming_NamedShape.hxx>
#include <TopLoc_Location.hxx>

#include <chrono>
#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>

OvraShapeMapper* OvraShapeMapper::instance = nullptr;

namespace {

// A fresh version-4 UUID in Standard_GUID's text form (36 characters, lower case).
TCollection_AsciiString NewIdentifier()
{
    // Each call seeds a fresh generator from a random_device draw combined with the clock's
    // nanosecond count. Two 64-bit draws then supply the 16 bytes.
    std::random_device device;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const std::uint64_t seed = static_cast<std::uint64_t>(device())
        ^ static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    std::mt19937_64 generator(seed);
    const std::uint64_t words[2] = {generator(), generator()};

    unsigned char bytes[16];
    // Bytes are taken lowest first from each word: bytes 0 to 7 come from words[0] and bytes 8 to
    // 15 from words[1].
    for (int w = 0; w < 2; ++w)
        for (int i = 0; i < 8; ++i)
            bytes[w * 8 + i] = static_cast<unsigned char>(words[w] >> (8 * i));
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant

    // Reads two bytes as a big-endian 16-bit field; for example, the bytes 0x12, 0x34 give 0x1234.
    // This matches the field order that Standard_GUID's constructor expects.
    const auto be16 = [&](int at) {
        return static_cast<Standard_ExtCharacter>((bytes[at] << 8) | bytes[at + 1]);
    };
    const std::uint32_t first = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16)
        | (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
    const Standard_GUID guid(static_cast<Standard_Integer>(first), be16(4), be16(6), be16(8),
                             bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    std::ostringstream text;
    guid.ShallowDump(text);
    return TCollection_AsciiString(text.str().c_str());
}

// The shape and identifier of a record label; false when either is missing.
bool ReadRecord(const TDF_Label& record, TopoDS_Shape& shape, TCollection_AsciiString& id)
{
    Handle(TNaming_NamedShape) named;
    Handle(TDataStd_AsciiString) text;
    // Both attributes must be present; a label carrying only one of them is treated as no record
    // by every caller.
    if (!record.FindAttribute(TNaming_NamedShape::GetID(), named)
        || !record.FindAttribute(TDataStd_AsciiString::GetID(), text))
        return false;
    shape = named->Get();
    id = text->Get();
    return true;
}

} // namespace

std::size_t OvraShapeMapper::ShapeIdentityHash::operator()(const TopoDS_Shape& shape) const
{
    // Only the TShape pointer and the location hash are mixed, so shapes that differ only in
    // orientation hash alike, which agrees with IsSame in ShapeIdentityEqual.
    const std::size_t tshape = std::hash<const void*>()(shape.TShape().get());
    const std::size_t location = static_cast<std::size_t>(shape.Location().HashCode(INT_MAX));
    return tshape ^ (location + 0x9e3779b97f4a7c15ULL + (tshape << 6) + (tshape >> 2));
}

OvraShapeMapper::OvraShapeMapper()
{
    // Binds to whatever document ShapeDocMgr holds at construction. A null document leaves the
    // root null until a later sync finds one.
    SyncDocumentContext(ShapeDocMgr::GetInstance()->GetDoc());
}

OvraShapeMapper::~OvraShapeMapper() = default;

OvraShapeMapper* OvraShapeMapper::GetInstance()
{
    if (instance == nullptr)
        instance = new OvraShapeMapper();
    return instance;
}

void OvraShapeMapper::SyncDocumentContext(const Handle(TDocStd_Document)& document)
{
    // Handles are compared by object, so a different document object drops every cached label and
    // the root, because those labels belong to the old document.
    if (document != m_document) {
        m_document = document;
        m_idByShape.clear();
        m_labelById.clear();
        m_rootLabel.Nullify();
    }
    // FindChild with Standard_True creates the root when it is absent, so the first sync on a
    // document adds the root label to it.
    if (m_rootLabel.IsNull() && !m_document.IsNull())
        m_rootLabel = m_document->Main().FindChild(IdentifierRootTag, Standard_True);
}

bool OvraShapeMapper::SyncWithCurrentDocument()
{
    Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return false;
    SyncDocumentContext(doc);
    return !m_rootLabel.IsNull();
}

void OvraShapeMapper::Remember(const TopoDS_Shape& shape, const TCollection_AsciiString& id,
                               const TDF_Label& record)
{
    // operator[] overwrites: remembering a shape again replaces its identifier, and an identifier
    // again replaces its label.
    m_idByShape[shape] = id;
    m_labelById[id] = record;
}

TCollection_AsciiString OvraShapeMapper::FindID(const TopoDS_Shape& shape)
{
    if (shape.IsNull() || !SyncWithCurrentDocument())
        return TCollection_AsciiString();
    auto cached = m_idByShape.find(shape);
    if (cached != m_idByShape.end()) {
        // An undo can take a record out of the document behind the cache's back; a
        // cached identifier counts only while its record is still there.
        auto record = m_labelById.find(cached->second);
        TopoDS_Shape recorded;
        TCollection_AsciiString recordedId;
        // A cached hit counts only when the label still holds both attributes, its identifier is
        // unchanged and its shape has the same identity. Otherwise both cache entries are dropped
        // and the scan below decides.
        if (record != m_labelById.end() && ReadRecord(record->second, recorded, recordedId)
            && recordedId == cached->second && recorded.IsSame(shape))
            return cached->second;
        if (record != m_labelById.end())
            m_labelById.erase(record);
        m_idByShape.erase(cached);
    }

    // The scan goes over all records and the first match in child order wins. The match is cached
    // so that the next lookup is direct.
    for (TDF_ChildIterator it(m_rootLabel); it.More(); it.Next()) {
        TopoDS_Shape recorded;
        TCollection_AsciiString id;
        if (ReadRecord(it.Value(), recorded, id) && recorded.IsSame(shape)) {
            Remember(recorded, id, it.Value());
            return id;
        }
    }
    return TCollection_AsciiString();
}

TCollection_AsciiString OvraShapeMapper::RegisterShape(const TopoDS_Shape& shape)
{
    if (shape.IsNull() || !SyncWithCurrentDocument())
        return TCollection_AsciiString();
    // FindID answers from the cache first, then from the records.
    TCollection_AsciiString id = FindID(shape);
    if (!id.IsEmpty())
        return id;

    // A new identifier is made only after FindID found nothing in the cache or in the records, so
    // a shape gets one record per document.
    id = NewIdentifier();
    // NewChild takes the next free tag under the root, so a new record never lands on an existing
    // one.
    TDF_Label record = TDF_TagSource::NewChild(m_rootLabel);
    TNaming_Builder builder(record);
    builder.Generated(shape);
    TDataStd_AsciiString::Set(record, id);
    Remember(shape, id, record);
    return id;
}

TopoDS_Shape OvraShapeMapper::FindShape(const TCollection_AsciiString& id)
{
    if (id.IsEmpty() || !SyncWithCurrentDocument())
        return TopoDS_Shape();
    auto cached = m_labelById.find(id);
    if (cached != m_labelById.end()) {
        TopoDS_Shape recorded;
        TCollection_AsciiString recordedId;
        // Only the identifier is compared here, because the recorded shape itself is what is
        // returned.
        if (ReadRecord(cached->second, recorded, recordedId) && recordedId == id)
            return recorded;
        m_labelById.erase(cached);
    }

    for (TDF_ChildIterator it(m_rootLabel); it.More(); it.Next()) {
        TopoDS_Shape recorded;
        TCollection_AsciiString recordedId;
        if (ReadRecord(it.Value(), recorded, recordedId) && recordedId == id) {
            Remember(recorded, recordedId, it.Value());
            return recorded;
        }
    }
    return TopoDS_Shape();
}

void OvraShapeMapper::RebuildMappings()
{
    if (!SyncWithCurrentDocument())
        return;
    // Both caches are emptied first so that entries of vanished records do not survive. If two
    // records hold the same shape, the later one in child order ends up in m_idByShape.
    m_idByShape.clear();
    m_labelById.clear();
    for (TDF_ChildIterator it(m_rootLabel); it.More(); it.Next()) {
        TopoDS_Shape recorded;
        TCollection_AsciiString id;
        if (ReadRecord(it.Value(), recorded, id))
            Remember(recorded, id, it.Value());
    }
}
