#pragma once
// Debug and import switches: a switch is on when its variable is defined, whatever its value.

#include "ovra_foundation_export.h"

class OVRA_FOUNDATION_EXPORT OvraEnvVariableSet
{
public:
    OvraEnvVariableSet& operator=(const OvraEnvVariableSet&) { return *this; }
    OvraEnvVariableSet& operator=(OvraEnvVariableSet&&) { return *this; }

    static bool isDebugGeometryMode();
    static bool isDoneLogToFile();
    static bool isDumpMessage();
    static bool isDumpMessageToFile();
    static bool isMeshMenuEnabled();
    static bool isOutputShapeProperty();
    static bool isPrintPerformanceOnScreen();
    static bool isReadSTEPObjectName();
    static bool isReadSTEPSubgroup();
    static bool isSTEPViewer();
};
