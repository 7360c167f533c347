// The global and quick collision checks and their settings.

#include "SarnTopGUIManager.h"

#include "DrawerOutput.h"

namespace {

void Trace(const char* slot)
{
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", SarnTopGUIManager::tr("SarnTopGUIManager::%1()").arg(QLatin1String(slot)).toUtf8().constData());
}

} // namespace

void SarnTopGUIManager::m_Slot_On_GlobalInterference()
{
    Trace("m_Slot_On_GlobalInterference");
}

void SarnTopGUIManager::m_Slot_On_QuickCollisionCheck()
{
    Trace("m_Slot_On_QuickCollisionCheck");
}

void SarnTopGUIManager::m_Slot_ShowCollisionConfig()
{
    Trace("m_Slot_ShowCollisionConfig");
}
