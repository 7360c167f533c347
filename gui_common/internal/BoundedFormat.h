#pragma once
// printf-style formatting into a caller's fixed buffer that never writes past it: an
// over-long text is cut to the buffer at a whole UTF-8 character.

#include "TXLogTool.h" // OVRA_PRINTF_FORMAT

#include <cstdarg>
#include <cstddef>

namespace ovra_gui {

// Formats into buffer[0 .. size) and returns the length of the text (without the zero).
// A formatting error leaves an empty text. size must be at least 1.
std::size_t BoundedVFormat(char* buffer, std::size_t size, const char* format, va_list args)
    OVRA_PRINTF_FORMAT(3, 0);

// The length of the longest prefix of text[0 .. length) that does not end inside a UTF-8
// multi-byte sequence.
std::size_t WholeUtf8Prefix(const char* text, std::size_t length);

} // namespace ovra_gui
