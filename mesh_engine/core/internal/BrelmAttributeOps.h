#pragma once
// The string attribute semantics shared by nodes, elements, edges and meshes. Nodes,
// elements and edges allocate their map on the first attribute, so the millions of them
// that never get one pay a null pointer.

#include <memory>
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

// What an object without a map of its own answers getAttributes with.
inline const AttributeMap& emptyAttributes()
{
    static const AttributeMap empty;
    return empty;
}

inline AttributeMap& ensureAttributes(std::unique_ptr<AttributeMap>& map)
{
    if (!map)
        map = std::make_unique<AttributeMap>();
    return *map;
}

inline void assignAttributes(std::unique_ptr<AttributeMap>& target, const AttributeMap& source)
{
    if (target.get() == &source)
        return;
    if (source.empty()) {
        if (target)
            target->clear();
        return;
    }
    ensureAttributes(target) = source;
}

inline void mergeAttributes(std::unique_ptr<AttributeMap>& target, const AttributeMap& source)
{
    if (target.get() == &source || source.empty())
        return;
    mergeAttributeMap(ensureAttributes(target), source);
}

} // namespace brelm_internal
