#pragma once
// The context map of an automation session: product, contract version, the service's own
// project path and format lists, the catalogue's size and the active job count. Holds three
// borrowed pointers, each may be null (its keys are then left out).

#include "ovra_gui_platform_export.h"

#include <QVariantMap>

class PythonFileManager;
class TirvelCapabilityInventory;
class TirvelJobRegistry;

class OVRA_GUI_PLATFORM_EXPORT TirvelContextProvider
{
public:
    TirvelContextProvider(PythonFileManager* fileManager, TirvelJobRegistry* jobRegistry,
                          const TirvelCapabilityInventory* inventory);
    TirvelContextProvider(const TirvelContextProvider&) = default;
    TirvelContextProvider& operator=(const TirvelContextProvider&) = default;
    TirvelContextProvider& operator=(TirvelContextProvider&&) = default;

    QVariantMap currentContext() const;

private:
    PythonFileManager* m_fileManager = nullptr;
    TirvelJobRegistry* m_jobRegistry = nullptr;
    const TirvelCapabilityInventory* m_inventory = nullptr;
};
