/*
 * Holds the record index, the error text and a shape cache reached through a shared pointer.
 * shareShapeCacheWith can make several parsers read and write one map, while a copy gets a map of
 * its own.
 */
#include "OvraParserBase.h"

namespace ovra {

OvraParserBase::OvraParserBase()
    : m_shapeCache(std::make_shared<ShapeCache>())
{
}

OvraParserBase::OvraParserBase(const OvraParserBase& other)
    : m_entityIndex(other.m_entityIndex)
    , m_shapeCache(std::make_shared<ShapeCache>(*other.m_shapeCache))
    , m_errorText(other.m_errorText)
{
}

OvraParserBase& OvraParserBase::operator=(const OvraParserBase& other)
{
    if (this != &other) {
        m_entityIndex = other.m_entityIndex;
        // A shared cache stays shared; only its contents follow the other parser.
        if (m_shapeCache != other.m_shapeCache)
            *m_shapeCache = *other.m_shapeCache;
        m_errorText = other.m_errorText;
    }
    return *this;
}

OvraParserBase::~OvraParserBase() = default;

void OvraParserBase::registerEntity(int id, EntityType type)
{
    EntityRecord& entry = m_entityIndex[id];
    entry.id = id;
    entry.type = type;
    // Registering an id again resets its type and drops the references gathered for it so far.
    entry.references.clear();
}

void OvraParserBase::addReference(int id, int reference)
{
    const auto it = m_entityIndex.find(id);
    // A reference added for an unregistered id is dropped.
    if (it != m_entityIndex.end())
        it->second.references.push_back(reference);
}

TopoDS_Shape OvraParserBase::findShape(int id) const
{
    const auto it = m_shapeCache->find(id);
    return it == m_shapeCache->end() ? TopoDS_Shape() : it->second;
}

void OvraParserBase::storeShape(int id, const TopoDS_Shape& shape)
{
    (*m_shapeCache)[id] = shape;
}

void OvraParserBase::shareShapeCacheWith(const OvraParserBase& owner)
{
    m_shapeCache = owner.m_shapeCache;
}

void OvraParserBase::clearParserState()
{
    m_entityIndex.clear();
    // Clearing goes through the pointer, so every parser sharing this cache sees it emptied.
    m_shapeCache->clear();
    m_errorText.clear();
}

} // namespace ovra
