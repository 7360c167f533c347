#pragma once
// The shape manager's entries in order of addition, each under its id. Ids grow with every
// add and entries keep their order through removals, so the entry list stays sorted by id:
// an id's index is found by binary search and removal only closes the gap.

#include "OvraShapeManager.h"

#include <TopoDS_TShape.hxx>

#include <memory>
#include <unordered_map>
#include <vector>

class ShapeActorStore
{
public:
    // Tessellates the shape and builds its actors; the store changes only when both
    // tessellations succeed. The new id, or -1.
    int Add(const TopoDS_Shape& shape);
    // Re-tessellates entry id with the new shape (see OvraShapeManager::UpdateOccShape).
    bool Update(int id, const TopoDS_Shape& newShape);
    bool Remove(int id);

    std::shared_ptr<OvraShapeWrapper> Entry(int id) const;
    // -1 when absent.
    int IdOfTShape(const TopoDS_TShape* tshape) const;
    int IdOfFaceActor(const vtkActor* actor) const;
    int IdOfActor(const vtkActor* actor) const; // face or edge actor

    std::size_t Size() const { return m_entries.size(); }
    // Index of an id, -1 when absent; id at an index.
    int IndexOfId(int id) const;
    int IdAtIndex(std::size_t index) const { return m_entries[index].id; }
    const OvraShapeWrapper& At(std::size_t index) const { return *m_entries[index].wrapper; }
    int NextId() const { return m_nextId; }

    vtkSmartPointer<vtkActor> CombinedActor();

private:
    struct Item
    {
        int id;
        std::shared_ptr<OvraShapeWrapper> wrapper;
    };
    // Erases key's entry when it still maps to id.
    template <class Map, class Key>
    static void EraseIfOwned(Map& map, const Key& key, int id);

    std::vector<Item> m_entries;
    std::unordered_map<const TopoDS_TShape*, int> m_tshapeToId;
    std::unordered_map<const vtkActor*, int> m_faceActorToId;
    std::unordered_map<const vtkActor*, int> m_edgeActorToId;
    vtkSmartPointer<vtkActor> m_combinedActor;
    vtkSmartPointer<vtkPolyData> m_combinedPolyData;
    int m_nextId = 0;
};
