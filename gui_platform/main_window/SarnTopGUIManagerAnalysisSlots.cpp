// Model information, measurement, model check and the one-shape information entries.

#include "SarnTopGUIManager.h"

#include "DrawerOutput.h"

namespace {

void Trace(const char* slot)
{
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", SarnTopGUIManager::tr("SarnTopGUIManager::%1()").arg(QLatin1String(slot)).toUtf8().constData());
}

} // namespace

void SarnTopGUIManager::m_Slot_OnDumpModelInformation()
{
    Trace("m_Slot_OnDumpModelInformation");
}

void SarnTopGUIManager::m_Slot_On_MeasureVolume()
{
    Trace("m_Slot_On_MeasureVolume");
}

void SarnTopGUIManager::m_Slot_On_MeasureArea()
{
    Trace("m_Slot_On_MeasureArea");
}

void SarnTopGUIManager::m_Slot_On_MeasureLength()
{
    Trace("m_Slot_On_MeasureLength");
}

void SarnTopGUIManager::m_Slot_On_MeasureDistance()
{
    Trace("m_Slot_On_MeasureDistance");
}

void SarnTopGUIManager::m_Slot_On_MeasureAngle()
{
    Trace("m_Slot_On_MeasureAngle");
}

void SarnTopGUIManager::m_Slot_On_MeasureMassProps()
{
    Trace("m_Slot_On_MeasureMassProps");
}

void SarnTopGUIManager::m_Slot_RunModelCheck()
{
    Trace("m_Slot_RunModelCheck");
}

void SarnTopGUIManager::m_Slot_OnShowOneShape()
{
    Trace("m_Slot_OnShowOneShape");
}
