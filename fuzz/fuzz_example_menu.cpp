// The example-model registry as the Examples menu reads it: whatever the bytes, the reader
// gives a catalogue with at least one example, every example and tier with its texts trimmed
// and non-empty where the menu needs them, the tiers in ascending order, and the same result
// a second time.
#include "ExampleMenuModel.h"

#include "FuzzRequire.h"

#include <cstddef>
#include <cstdint>

using ovra_fuzz::require;
using ovra_fuzz::trimmedNonEmpty;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(kExampleMenuRegistryMaxBytes))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ExampleMenuModel model = ParseExampleMenuModel(bytes);
    require(!model.entries.isEmpty());
    require(model.useTiers == !model.tiers.isEmpty());
    for (const ExampleMenuEntry& entry : model.entries) {
        require(trimmedNonEmpty(entry.label));
        require(trimmedNonEmpty(entry.scriptName));
        require(entry.id == entry.id.trimmed());
        require(entry.menuTier == entry.menuTier.trimmed());
        require(entry.maturity == entry.maturity.trimmed());
    }
    for (qsizetype i = 0; i < model.tiers.size(); ++i) {
        require(trimmedNonEmpty(model.tiers[i].id));
        require(trimmedNonEmpty(model.tiers[i].label));
        if (i > 0)
            require(model.tiers[i - 1].order <= model.tiers[i].order);
    }
    const ExampleMenuModel again = ParseExampleMenuModel(bytes);
    require(again.entries.size() == model.entries.size() && again.tiers.size() == model.tiers.size());
    return 0;
}
