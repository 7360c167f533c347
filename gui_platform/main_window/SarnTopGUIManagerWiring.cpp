// The signal wiring of the shared actions, the CAD viewer, the trees, the property grid and the
// language manager to the manager's slots.

#include "SarnTopGUIManager.h"

void SarnTopGUIManager::InitConnector()
{
    SetupViewerConnector();
}

void SarnTopGUIManager::SetupViewerConnector()
{
}
