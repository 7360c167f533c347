// The main of a fuzz target built as an ordinary program: it hands every kept input to the
// target's entry once, so that each change of the readers is tried on the seeds and on every
// input a past campaign found. A broken promise of the target ends the program as it ends the
// fuzzer (abort), and the input then running is the last one named on standard error.
//
//   <program> <target> <corpus folder> [<findings folder>]
//
// Every regular file of the corpus folder is an input; of the findings folder only the files
// named "<target>-<hash>" are, and a missing findings folder (a clone without the shared
// findings beside it) is passed over.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The inputs of one folder in name order (a failing run names the same input on every machine).
bool collectInputs(const fs::path& folder, const std::string& namePrefix, std::vector<fs::path>& inputs)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return false;
    std::vector<fs::path> found;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return false;
        if (!it->is_regular_file(error))
            continue;
        if (it->path().filename().string().compare(0, namePrefix.size(), namePrefix) != 0)
            continue;
        found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

bool readWhole(const fs::path& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: %s <target> <corpus folder> [<findings folder>]\n", argv[0]);
        return 2;
    }
    const std::string target = argv[1];
    std::vector<fs::path> inputs;
    if (!collectInputs(argv[2], std::string(), inputs) || inputs.empty()) {
        std::fprintf(stderr, "%s: no seed inputs in %s\n", target.c_str(), argv[2]);
        return 1;
    }
    const std::size_t seeds = inputs.size();
    if (argc == 4 && !collectInputs(argv[3], target + "-", inputs))
        std::fprintf(stderr, "%s: no findings folder at %s, only the seeds are replayed\n", target.c_str(), argv[3]);

    std::vector<std::uint8_t> bytes;
    for (const fs::path& input : inputs) {
        if (!readWhole(input, bytes)) {
            std::fprintf(stderr, "%s: cannot read %s\n", target.c_str(), input.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s: %s\n", target.c_str(), input.c_str());
        std::fflush(stderr);
        // The fuzzer never hands over a null pointer, not even for an empty input.
        static const std::uint8_t empty = 0;
        LLVMFuzzerTestOneInput(bytes.empty() ? &empty : bytes.data(), bytes.size());
    }
    std::printf("%s: %zu seeds and %zu findings replayed\n", target.c_str(), seeds, inputs.size() - seeds);
    return 0;
}
