#pragma once
// The user's named geometry groups, held in memory for the whole run: each group is a
// name with a list of shapes. Names are ordered byte by byte (case-sensitive).

#include "ovra_data_document_export.h"

#include <TopoDS_Shape.hxx>

#include <map>
#include <string>
#include <vector>

class OVRA_DATA_DOCUMENT_EXPORT OvraGroupDataMgr
{
public:
    using GroupMap = std::map<std::string, std::vector<TopoDS_Shape>>;

    static OvraGroupDataMgr* GetInstance();

    // Creates the group or replaces its whole list (an empty list is a valid group).
    void SetGroupData(std::string name, std::vector<TopoDS_Shape> shapes);
    // A copy of the group's list; empty for an unknown name, which is not created.
    std::vector<TopoDS_Shape> GetGroupData(std::string name);
    bool IsGroupExist(std::string name);
    // Every name in ascending byte order.
    std::vector<std::string> GetGroupNames();
    GroupMap GetAllGroupData();

    ~OvraGroupDataMgr();

private:
    OvraGroupDataMgr() = default;
    OvraGroupDataMgr(const OvraGroupDataMgr&) = delete;
    OvraGroupDataMgr& operator=(const OvraGroupDataMgr&) = delete;

    GroupMap m_GroupData;
};
