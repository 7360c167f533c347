// Show, hide, show-only and show-all of the selection, and the merged actors.

#include "SarnTopGUIManager.h"

#include "DrawerOutput.h"

namespace {

void Trace(const char* slot)
{
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", SarnTopGUIManager::tr("SarnTopGUIManager::%1()").arg(QLatin1String(slot)).toUtf8().constData());
}

} // namespace

void SarnTopGUIManager::m_Slot_OnMergeActors()
{
    Trace("m_Slot_OnMergeActors");
}

void SarnTopGUIManager::m_Slot_RequestShowSelection()
{
    Trace("m_Slot_RequestShowSelection");
}

void SarnTopGUIManager::m_Slot_RequestShowOnlySelection()
{
    Trace("m_Slot_RequestShowOnlySelection");
}

void SarnTopGUIManager::m_Slot_RequestHideSelection()
{
    Trace("m_Slot_RequestHideSelection");
}

void SarnTopGUIManager::m_Slot_RequestShowAll()
{
    Trace("m_Slot_RequestShowAll");
}
