/*
 * Keeps the process-wide selection in three vectors: caller-owned shape pointers, shapes held by
 * value (the selection proper) and a backup list. Every duplicate check compares TShape handles
 * through SameTShape. Removal touches only the by-value list, so only ClearSelList empties the
 * pointer list.
 */
#include "OvraSelectionMgr.h"

#include <algorithm>

// Null until the first GetInstance call; nothing deletes it.
OvraSelectionMgr* OvraSelectionMgr::m_SelectInstace = nullptr;

namespace {

// A null shape matches only another null shape: both have a null TShape handle.
bool SameTShape(const TopoDS_Shape& a, const TopoDS_Shape& b)
{
    return a.TShape() == b.TShape();
}

bool ContainsTShape(const std::vector<TopoDS_Shape>& list, const TopoDS_Shape& shape)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const TopoDS_Shape& entry) { return SameTShape(entry, shape); });
}

} // namespace

OvraSelectionMgr::OvraSelectionMgr() = default;

OvraSelectionMgr::OvraSelectionMgr(const OvraSelectionMgr& other) = default;

OvraSelectionMgr& OvraSelectionMgr::operator=(const OvraSelectionMgr& other) = default;

OvraSelectionMgr::~OvraSelectionMgr() = default;

OvraSelectionMgr* OvraSelectionMgr::GetInstance()
{
    if (!m_SelectInstace)
        m_SelectInstace = new OvraSelectionMgr();
    return m_SelectInstace;
}

void OvraSelectionMgr::AddToSelectionList(TopoDS_Shape shape)
{
    const bool known = std::any_of(m_shapeList.begin(), m_shapeList.end(),
                                   [&](const TopoDS_Shape* entry) { return SameTShape(*entry, shape); });
    if (!known)
        m_shapeListNoptr.push_back(shape);
}

void OvraSelectionMgr::AddToSelectionList(const TopoDS_Shape* shape)
{
    // A null pointer is ignored, so the comparison below never dereferences it.
    if (!shape)
        return;
    const bool known = std::any_of(m_shapeList.begin(), m_shapeList.end(),
                                   [&](const TopoDS_Shape* entry) { return SameTShape(*entry, *shape); });
    if (!known)
        m_shapeList.push_back(shape);
}

void OvraSelectionMgr::AddShapesToSelectionList(std::vector<TopoDS_Shape> shapes)
{
    // Shapes are added one at a time in the given order, each passing the by-value overload's
    // check.
    for (const TopoDS_Shape& shape : shapes)
        AddToSelectionList(shape);
}

void OvraSelectionMgr::RemoveFromeSelectionList(TopoDS_Shape shape)
{
    const auto it = std::find_if(m_shapeListNoptr.begin(), m_shapeListNoptr.end(),
                                 [&](const TopoDS_Shape& entry) { return SameTShape(entry, shape); });
    if (it != m_shapeListNoptr.end())
        m_shapeListNoptr.erase(it);
}

void OvraSelectionMgr::ClearSelList()
{
    m_shapeList.clear();
    m_shapeListNoptr.clear();
}

// Returned by reference, so callers may change the list directly without any TShape check.
std::vector<TopoDS_Shape>& OvraSelectionMgr::GetshapeListNoptr()
{
    return m_shapeListNoptr;
}

void OvraSelectionMgr::AddToBackupSelectionList(TopoDS_Shape shape)
{
    // Unlike the selection, the backup list is searched for the shape's own TShape before
    // appending.
    if (!ContainsTShape(m_backupShapeList, shape))
        m_backupShapeList.push_back(shape);
}

void OvraSelectionMgr::SetBackupList(const std::vector<TopoDS_Shape>& shapes)
{
    // Assigning the backup list to itself is skipped; any other list replaces it wholesale,
    // duplicates included.
    if (&shapes != &m_backupShapeList)
        m_backupShapeList = shapes;
}

std::vector<TopoDS_Shape>& OvraSelectionMgr::GetBackupshapeList()
{
    return m_backupShapeList;
}

void OvraSelectionMgr::ClearBackupSelList()
{
    m_backupShapeList.clear();
}
