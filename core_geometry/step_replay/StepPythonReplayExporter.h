#pragma once
// The generated Python replay script: a fixed template carrying a replay bundle (or the
// manifest) as one escaped single-line literal, which, run in the application's interpreter,
// replays the bundle's plan through the scripting object `CAD`. Outside text enters the
// script only inside its escaped literals.

#include "ovra_core_geometry_export.h"

#include <cstdint>
#include <string>

namespace Ovra {

class OVRA_CORE_GEOMETRY_EXPORT StepPythonReplayExporter
{
public:
    // Lines end with a line feed. The JSON is not checked: invalid JSON makes the script fail
    // where it parses the bundle.
    std::string ExportReplayBundleScript(const std::string& bundleJson, const std::string& scope,
                                         std::uint64_t entityId) const;
};

} // namespace Ovra
