#pragma once
// Process-wide map from a shape's underlying TopoDS_TShape to the entity of that shape.
// Every TopoDS_Shape sharing the TShape (moved or reoriented copies) finds the same
// entity. The map owns no entity.

#include "ovra_data_document_export.h"

#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>

#include <functional>
#include <map>
#include <unordered_map>
#include <unordered_set>

class OvraShapeEntity;

class OVRA_DATA_DOCUMENT_EXPORT ShapeMapEntityMgr
{
public:
    // Orders by the TShape's address; also compares with plain addresses.
    struct TShapeAddressLess
    {
        using is_transparent = void;
        static const TopoDS_TShape* Address(const Handle(TopoDS_TShape)& h) { return h.get(); }
        static const TopoDS_TShape* Address(const TopoDS_TShape* p) { return p; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const
        {
            return std::less<const TopoDS_TShape*>()(Address(a), Address(b));
        }
    };
    using EntityMap = std::map<Handle(TopoDS_TShape), OvraShapeEntity*, TShapeAddressLess>;

    // Registers the entity for the TShape. A null key or entity: false, nothing changes.
    // With keepExisting true an existing entry stays (false); otherwise the entry is
    // added or overwritten (true).
    static bool UpdateMap(Handle(TopoDS_TShape) tshape, OvraShapeEntity* entity, bool keepExisting);

    // The entity registered for the shape's TShape, or null.
    static OvraShapeEntity* GetEntity(TopoDS_Shape shape);

    // The document's current shape at the label of the entity registered for the TShape;
    // a null shape when none is registered.
    static TopoDS_Shape GetShapeByTshape(Handle(TopoDS_TShape) tshape);

    // Erases the entry of the shape's TShape; the entity itself is left alone.
    static void RemoveEntity(TopoDS_Shape shape);

    // Erases every entry; no entity is destroyed.
    static void ClearData();

private:
    friend class OvraShapeEntity;

    // Called by a dying entity: erases exactly the entries that point to it.
    static void ForgetEntity(const OvraShapeEntity* entity);
    static void Erase(EntityMap::iterator it);

    static EntityMap m_ShapeMapEntity;
    // The keys registered for each entity, so that a dying entity finds its entries
    // without a walk over the whole map.
    static std::unordered_map<const OvraShapeEntity*, std::unordered_set<const TopoDS_TShape*>>
        m_KeysByEntity;
};
