/*
 * Keeps two static indexes in step: the map from TShape to entity, and, for each entity, the set
 * of TShape addresses it holds. Each removal path updates both, so a dying entity can find its
 * entries directly.
 */
#include "ShapeMapEntityMgr.h"

#include "OvraShapeEntity.h"

ShapeMapEntityMgr::EntityMap ShapeMapEntityMgr::m_ShapeMapEntity;
std::unordered_map<const OvraShapeEntity*, std::unordered_set<const TopoDS_TShape*>>
    ShapeMapEntityMgr::m_KeysByEntity;

void ShapeMapEntityMgr::Erase(EntityMap::iterator it)
{
    // Drops the key from the old owner's set, and the set itself once it is empty, so ForgetEntity
    // never walks stale keys.
    auto keys = m_KeysByEntity.find(it->second);
    if (keys != m_KeysByEntity.end()) {
        keys->second.erase(it->first.get());
        if (keys->second.empty())
            m_KeysByEntity.erase(keys);
    }
    m_ShapeMapEntity.erase(it);
}

bool ShapeMapEntityMgr::UpdateMap(Handle(TopoDS_TShape) tshape, OvraShapeEntity* entity, bool keepExisting)
{
    if (tshape.IsNull() || entity == nullptr)
        return false;
    auto it = m_ShapeMapEntity.find(tshape);
    if (it != m_ShapeMapEntity.end()) {
        // The first registrant wins: for two entities built from the same shape, the second one is
        // not registered.
        if (keepExisting)
            return false;
        // Erase first, because emplace would not overwrite an existing key.
        Erase(it);
    }
    m_KeysByEntity[entity].insert(tshape.get());
    m_ShapeMapEntity.emplace(std::move(tshape), entity);
    return true;
}

OvraShapeEntity* ShapeMapEntityMgr::GetEntity(TopoDS_Shape shape)
{
    if (shape.TShape().IsNull())
        return nullptr;
    auto it = m_ShapeMapEntity.find(shape.TShape());
    return it == m_ShapeMapEntity.end() ? nullptr : it->second;
}

TopoDS_Shape ShapeMapEntityMgr::GetShapeByTshape(Handle(TopoDS_TShape) tshape)
{
    if (tshape.IsNull())
        return TopoDS_Shape();
    auto it = m_ShapeMapEntity.find(tshape);
    if (it == m_ShapeMapEntity.end())
        return TopoDS_Shape();
    return it->second->GetTopoDSShape();
}

void ShapeMapEntityMgr::RemoveEntity(TopoDS_Shape shape)
{
    if (shape.TShape().IsNull())
        return;
    auto it = m_ShapeMapEntity.find(shape.TShape());
    if (it != m_ShapeMapEntity.end())
        Erase(it);
}

void ShapeMapEntityMgr::ClearData()
{
    m_ShapeMapEntity.clear();
    m_KeysByEntity.clear();
}

void ShapeMapEntityMgr::ForgetEntity(const OvraShapeEntity* entity)
{
    auto keys = m_KeysByEntity.find(entity);
    if (keys == m_KeysByEntity.end())
        return;
    // Only entries that still point at this entity are erased.
    for (const TopoDS_TShape* key : keys->second) {
        auto it = m_ShapeMapEntity.find(key);
        if (it != m_ShapeMapEntity.end() && it->second == entity)
            m_ShapeMapEntity.erase(it);
    }
    m_KeysByEntity.erase(keys);
}
