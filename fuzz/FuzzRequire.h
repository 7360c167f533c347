#pragma once
// What the registry targets demand of every result: a broken promise stops the run at once,
// so the fuzzer keeps the input that broke it.

#include <QString>

#include <cstdlib>

namespace ovra_fuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline bool trimmedNonEmpty(const QString& text)
{
    return !text.isEmpty() && text == text.trimmed();
}

} // namespace ovra_fuzz
