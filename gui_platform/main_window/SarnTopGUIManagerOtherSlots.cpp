// Language switching, the analysis set-up dialogs, groups and the test geometry.

#include "SarnTopGUIManager.h"

#include "DrawerOutput.h"

namespace {

void Trace(const char* slot)
{
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", SarnTopGUIManager::tr("SarnTopGUIManager::%1()").arg(QLatin1String(slot)).toUtf8().constData());
}

} // namespace

void SarnTopGUIManager::m_Slot_AssignMaterial()
{
    Trace("m_Slot_AssignMaterial");
}

void SarnTopGUIManager::m_Slot_AssignBC()
{
    Trace("m_Slot_AssignBC");
}

void SarnTopGUIManager::m_Slot_AssignExcite()
{
    Trace("m_Slot_AssignExcite");
}

void SarnTopGUIManager::m_Slot_ShowDOEPanel()
{
    Trace("m_Slot_ShowDOEPanel");
}

void SarnTopGUIManager::m_Slot_SetLanguageEnglish()
{
    Trace("m_Slot_SetLanguageEnglish");
}

void SarnTopGUIManager::m_Slot_SetLanguageChinese()
{
    Trace("m_Slot_SetLanguageChinese");
}

void SarnTopGUIManager::m_Slot_RetranslateMenuTitles()
{
    Trace("m_Slot_RetranslateMenuTitles");
}

void SarnTopGUIManager::m_Slot_CreateBoxGeometry()
{
    Trace("m_Slot_CreateBoxGeometry");
}

void SarnTopGUIManager::m_Slot_CreateCylinderGeometry()
{
    Trace("m_Slot_CreateCylinderGeometry");
}

void SarnTopGUIManager::m_Slot_CreateSphereGeometry()
{
    Trace("m_Slot_CreateSphereGeometry");
}

void SarnTopGUIManager::m_Slot_MakeGroup_Command()
{
    Trace("m_Slot_MakeGroup_Command");
}
