#pragma once
// The readers take paths, so each input is handed over through a file of this process.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>

namespace brelm_fuzz {

namespace detail {

// Never destroyed: the exit handler that removes the files runs after static destructors.
inline std::set<std::string>& scratchFiles()
{
    static auto* files = new std::set<std::string>;
    return *files;
}

inline void removeScratchFiles()
{
    for (const std::string& path : scratchFiles())
        std::remove(path.c_str());
}

} // namespace detail

// A file of this process, removed when the process exits (a replay program runs in the test
// suite, which leaves nothing behind).
inline std::string scratchPath(const char* suffix)
{
    static const bool removedAtExit = (std::atexit(detail::removeScratchFiles), true);
    (void)removedAtExit;
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path = std::string(dir) + "/brelm_fuzz_" + std::to_string(getpid()) + suffix;
    detail::scratchFiles().insert(path);
    return path;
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
