#pragma once
// The modelling kernel guards its own algorithms (fillets, Booleans, offsets) with signal
// checkpoints: an access violation inside one ends the algorithm as "not done" instead of
// ending the process, provided a handler sends the signal back to the checkpoint. OpenCASCADE
// leaves installing that handler to the application.

#include "ovra_core_geometry_export.h"

namespace Ovra {

// Installs, once per process, handlers for SIGSEGV, SIGBUS and SIGFPE that jump back to the
// kernel's innermost checkpoint of the faulting thread, where the signal surfaces as a
// Standard_Failure. A signal raised outside any checkpoint goes on to the handler that was
// installed before (a crash logger, or the default action), so real crashes stay crashes.
// Safe to call from any thread and any number of times.
OVRA_CORE_GEOMETRY_EXPORT void EnableKernelSignalRecovery();

// True once the handlers are in place.
OVRA_CORE_GEOMETRY_EXPORT bool KernelSignalRecoveryEnabled();

} // namespace Ovra
