/*
 * Reports debug switches from the environment. Each query is true when its variable exists at all,
 * whatever its value, even an empty one. The environment is read again on every call. isSTEPViewer
 * ignores the environment and always returns true.
 */
#include "OvraEnvVariableSet.h"

#include <cstdlib>

namespace {
bool isDefined(const char* name) { return std::getenv(name) != nullptr; }
} // namespace

bool OvraEnvVariableSet::isDebugGeometryMode() { return isDefined("OVRA_DEBUG_GEOMETRY_MODE"); }
bool OvraEnvVariableSet::isDoneLogToFile() { return isDefined("OVRA_DUMP_LOG_FILE"); }
bool OvraEnvVariableSet::isDumpMessage() { return isDefined("OVRA_DUMP_MESSAGE"); }
bool OvraEnvVariableSet::isDumpMessageToFile() { return isDefined("OVRA_DUMP_MESSAGE_TO_FILE"); }
bool OvraEnvVariableSet::isMeshMenuEnabled() { return isDefined("OVRA_ENABLE_MESH_MENU"); }
bool OvraEnvVariableSet::isOutputShapeProperty() { return isDefined("OVRA_DEBUG_OUTPUT_SHAPE_PROPERTY"); }
bool OvraEnvVariableSet::isPrintPerformanceOnScreen() { return isDefined("OVRA_DEBUG_PRINT_PERFORMANCE"); }
bool OvraEnvVariableSet::isReadSTEPObjectName() { return isDefined("OVRA_IS_READ_STEP_OBJECT_NAME"); }
bool OvraEnvVariableSet::isReadSTEPSubgroup() { return isDefined("OVRA_IS_READ_STEP_SUBGROUP"); }
bool OvraEnvVariableSet::isSTEPViewer() { return true; }
