#pragma once
// The process-wide lock that every read and write through the exchange library's STEP
// translators holds: they share the library's static parameters, and the XCAF read rewrites
// the assembly tree. Held by the STEP readers of this folder and by the STEP writers of the
// export command.

#include "ovra_core_geometry_export.h"

#include <mutex>

OVRA_CORE_GEOMETRY_EXPORT std::mutex& StepExchangeMutex();
