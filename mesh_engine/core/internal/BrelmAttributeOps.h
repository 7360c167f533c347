#pragma once
// The string attribute semantics shared by nodes, elements, edges and meshes.

#include <string>
#include <unordered_map>

namespace brelm_internal {

using AttributeMap = std::unordered_map<std::string, std::string>;

inline std::string attributeOr(const AttributeMap& map, const std::string& key, const std::string& fallback)
{
    const auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

inline void assignAttributes(AttributeMap& target, const AttributeMap& source)
{
    if (&target != &source)
        target = source;
}

inline void mergeAttributeMap(AttributeMap& target, const AttributeMap& source)
{
    if (&target == &source)
        return;
    for (const auto& entry : source)
        target[entry.first] = entry.second;
}

} // namespace brelm_internal
