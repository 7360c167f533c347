/*
 * Keeps every group in one function-local singleton whose std::map is read and written by name;
 * lookups use find, so querying an unknown name never inserts it.
 */
#include "OvraGroupDataMgr.h"

OvraGroupDataMgr* OvraGroupDataMgr::GetInstance()
{
    // Built once, on the first call, and destroyed at program exit.
    static OvraGroupDataMgr instance;
    return &instance;
}

OvraGroupDataMgr::~OvraGroupDataMgr() = default;

void OvraGroupDataMgr::SetGroupData(std::string name, std::vector<TopoDS_Shape> shapes)
{
    m_GroupData[std::move(name)] = std::move(shapes);
}

std::vector<TopoDS_Shape> OvraGroupDataMgr::GetGroupData(std::string name)
{
    auto it = m_GroupData.find(name);
    return it == m_GroupData.end() ? std::vector<TopoDS_Shape>() : it->second;
}

bool OvraGroupDataMgr::IsGroupExist(std::string name)
{
    return m_GroupData.find(name) != m_GroupData.end();
}

std::vector<std::string> OvraGroupDataMgr::GetGroupNames()
{
    std::vector<std::string> names;
    names.reserve(m_GroupData.size());
    for (const auto& entry : m_GroupData)
        names.push_back(entry.first);
    return names;
}

OvraGroupDataMgr::GroupMap OvraGroupDataMgr::GetAllGroupData()
{
    // Returns a full copy of the map, so later changes to the store do not reach it.
    return m_GroupData;
}
