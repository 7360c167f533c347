#pragma once
// The readers take paths, so each input is handed over through a file of this process.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace brelm_fuzz {

inline std::string scratchPath(const char* suffix)
{
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/brelm_fuzz_" + std::to_string(getpid()) + suffix;
}

// Writes the input to the process's scratch file; returns its path.
inline const std::string& writeInput(const std::uint8_t* data, std::size_t size, const char* suffix)
{
    static const std::string path = scratchPath(suffix);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        if (size > 0)
            std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    return path;
}

} // namespace brelm_fuzz
