#pragma once
// The key rows of the creation actions, one list per creation family, joined into the
// geometry table.

#include "TirvelArgumentCheck.h"

#include <initializer_list>
#include <vector>

namespace TirvelCreationRows {

TirvelArgumentCheck::Table solids();
TirvelArgumentCheck::Table curves();
TirvelArgumentCheck::Table freeForm();

// "name" and the given numbers.
inline std::vector<TirvelArgumentCheck::KeyRule> named(std::initializer_list<const char*> numbers)
{
    std::vector<TirvelArgumentCheck::KeyRule> keys{TirvelArgumentCheck::string(QStringLiteral("name"))};
    for (const char* key : numbers)
        keys.push_back(TirvelArgumentCheck::number(QLatin1String(key)));
    return keys;
}

inline std::vector<TirvelArgumentCheck::KeyRule> withKeys(std::vector<TirvelArgumentCheck::KeyRule> keys,
                                                          std::initializer_list<TirvelArgumentCheck::KeyRule> more)
{
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

} // namespace TirvelCreationRows
