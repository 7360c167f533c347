// The File entries: new, open, save, import, exit and the two replay script exports.

#include "SarnTopGUIManager.h"

#include "DrawerOutput.h"

namespace {

void Trace(const char* slot)
{
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", SarnTopGUIManager::tr("SarnTopGUIManager::%1()").arg(QLatin1String(slot)).toUtf8().constData());
}

} // namespace

void SarnTopGUIManager::m_Slot_Open()
{
    Trace("m_Slot_Open");
}

void SarnTopGUIManager::m_Slot_New()
{
    Trace("m_Slot_New");
}

void SarnTopGUIManager::m_Slot_Save()
{
    Trace("m_Slot_Save");
}

void SarnTopGUIManager::m_Slot_SaveAs()
{
    Trace("m_Slot_SaveAs");
}

void SarnTopGUIManager::m_Slot_Exit()
{
    Trace("m_Slot_Exit");
}

void SarnTopGUIManager::m_Slot_Import()
{
    Trace("m_Slot_Import");
}

void SarnTopGUIManager::m_Slot_ExportReplayScript()
{
    Trace("m_Slot_ExportReplayScript");
}

void SarnTopGUIManager::m_Slot_ExportStepReplayScript()
{
    Trace("m_Slot_ExportStepReplayScript");
}
