#include "BoundedFormat.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace ovra_gui {

namespace {

// Number of bytes a sequence starting with this lead byte should have; 0 for a byte that
// cannot start one (a continuation byte or an invalid lead).
std::size_t SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

} // namespace

std::size_t WholeUtf8Prefix(const char* text, std::size_t length)
{
    // Walk back over at most three continuation bytes to the lead byte of the last sequence.
    std::size_t start = length;
    std::size_t continuation = 0;
    while (start > 0 && continuation < 4) {
        const auto byte = static_cast<unsigned char>(text[start - 1]);
        if ((byte & 0xC0) != 0x80)
            break;
        --start;
        ++continuation;
    }
    if (start == 0)
        return length; // only continuation bytes: not UTF-8 to begin with, keep it as it is
    const std::size_t lead = start - 1;
    const std::size_t expected = SequenceLength(static_cast<unsigned char>(text[lead]));
    const std::size_t present = length - lead;
    if (expected > 1 && present < expected)
        return lead; // the last character was cut: drop its partial bytes
    return length;
}

std::size_t BoundedVFormat(char* buffer, std::size_t size, const char* format, va_list args)
{
    // Numbers read the same whatever locale the application set (Qt sets the user's): the
    // C conventions for this thread while formatting.
    static const locale_t cNumeric = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = cNumeric ? uselocale(cNumeric) : static_cast<locale_t>(nullptr);
    const int written = std::vsnprintf(buffer, size, format, args);
    if (cNumeric)
        uselocale(previous);
    if (written < 0) {
        buffer[0] = '\0';
        return 0;
    }
    if (static_cast<std::size_t>(written) < size)
        return static_cast<std::size_t>(written);
    const std::size_t kept = WholeUtf8Prefix(buffer, size - 1);
    buffer[kept] = '\0';
    return kept;
}

} // namespace ovra_gui
