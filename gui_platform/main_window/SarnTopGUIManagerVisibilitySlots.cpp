// Show, hide, show-only and show-all of the selection, each one undo step, and the merged
// actors.

#include "SarnTopGUIManager.h"
#include "EditSlotSupport.h"

#include "DrawerOutput.h"
#include "OvraSelectionMgr.h"
#include "SarnBasicViewer.h"
#include "ShapeVisibilityChanges.h"

namespace {

using edit_slots::Trace;

} // namespace

void SarnTopGUIManager::m_Slot_OnMergeActors()
{
    Trace("m_Slot_OnMergeActors");
    if (SarnBasicViewer* viewer = GetGeometryViewer())
        viewer->MergeActorAsOne();
}

void SarnTopGUIManager::m_Slot_RequestShowSelection()
{
    Trace("m_Slot_RequestShowSelection");
    ApplyVisibilityChanges(BuildSelectionVisibilityChanges(true));
}

void SarnTopGUIManager::m_Slot_RequestShowOnlySelection()
{
    Trace("m_Slot_RequestShowOnlySelection");
    // Without a selection nothing is hidden.
    if (OvraSelectionMgr::GetInstance()->GetshapeListNoptr().empty())
        return;
    ApplyVisibilityChanges(BuildShowOnlySelectionVisibilityChanges());
}

void SarnTopGUIManager::m_Slot_RequestHideSelection()
{
    Trace("m_Slot_RequestHideSelection");
    ApplyVisibilityChanges(BuildSelectionVisibilityChanges(false));
}

void SarnTopGUIManager::m_Slot_RequestShowAll()
{
    Trace("m_Slot_RequestShowAll");
    ApplyVisibilityChanges(BuildShowAllVisibilityChanges());
}
