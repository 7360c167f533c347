// The gmsh runner's MSH 2 reader; a file that reads holds nodes and kept elements only, each
// element with the node count of its type.
#include "FuzzInputFile.h"
#include "GmshRunner.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = brelm_fuzz::writeInput(data, size, ".msh");
    std::vector<OvraGmshNode> nodes;
    std::vector<OvraGmshElement> elements;
    std::string error;
    if (OvraGmshRunner::readMsh2(path, nodes, elements, &error)) {
        if (nodes.empty() || elements.empty())
            std::abort();
        static const std::size_t kNodesOfType[] = {0, 0, 3, 4, 4, 8, 6, 5};
        for (const OvraGmshElement& element : elements) {
            if (element.type < 2 || element.type > 7 || element.nodeIds.size() != kNodesOfType[element.type])
                std::abort();
        }
    } else if (error.empty()) {
        std::abort();
    }
    return 0;
}
