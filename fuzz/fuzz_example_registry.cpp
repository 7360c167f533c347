// The example-model registry file as a user or a package may leave it beside the program: the
// bytes are parsed as the registry loader parses the file, and every example that comes out
// must carry its four names, trimmed and non-empty, with script names that stay inside the
// script roots.
#include "ExampleModelRegistry.h"
#include "ScriptRoots.h"

#include "FuzzRequire.h"

#include <cstddef>
#include <cstdint>

using ovra_fuzz::require;
using ovra_fuzz::trimmedNonEmpty;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(kExampleRegistryMaxBytes))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<ExampleModelEntry> entries = parseExampleModelRegistry(bytes);
    for (const ExampleModelEntry& entry : entries) {
        require(trimmedNonEmpty(entry.id));
        require(trimmedNonEmpty(entry.label));
        require(trimmedNonEmpty(entry.example_script_name));
        require(trimmedNonEmpty(entry.model_script_name));
        require(isSafeScriptName(entry.example_script_name));
        require(isSafeScriptName(entry.model_script_name));
        require(entry.builder_entry == entry.builder_entry.trimmed());
        require(entry.step_path == entry.step_path.trimmed());
    }
    require(parseExampleModelRegistry(bytes).size() == entries.size());
    return 0;
}
