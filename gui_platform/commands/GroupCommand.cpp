/*
 * Stores the command's shapes in the group store under the given name or a generated one, then has
 * the geometry group tree reload, when there is one, so the group shows.
 */
#include "GroupCommand.h"

#include "OvraGeometryGroupTreeMgr.h"
#include "OvraGroupDataMgr.h"
#include "SarnTopGUIManager.h"

#include <cstdint>

namespace {

// Numbers the automatic names through the whole run.
std::int32_t g_groupCounter = 0;

std::string NextAutomaticName(OvraGroupDataMgr* store)
{
    for (;;) {
        // The counter advances even past taken names: with Group_0 in use and the counter at 0,
        // Group_0 is skipped and Group_1 returned.
        std::string name = "Group_" + std::to_string(g_groupCounter++);
        if (!store->IsGroupExist(name))
            return name;
    }
}

} // namespace

MakeGroupCommand::MakeGroupCommand()
{
    SetUndoable(false);
}

void MakeGroupCommand::Execute()
{
    if (m_shapes.empty()) {
        m_nStatus = 7;
        return;
    }
    OvraGroupDataMgr* store = OvraGroupDataMgr::GetInstance();
    m_storedName = m_groupName.empty() ? NextAutomaticName(store) : m_groupName;
    store->SetGroupData(m_storedName, m_shapes);
    if (OvraGeometryGroupTreeMgr* tree = SarnTopGUIManager::GetInstance()->GetGeometryGroupTreeWidgetMgr())
        tree->ReloadGroups();
    m_nStatus = 0;
}
