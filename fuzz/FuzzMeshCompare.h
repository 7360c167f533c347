#pragma once
// Checks that what a writer wrote reads back the same: the writers promise every double
// exactly, so a difference is a fault and stops the run.

#include "BrelmMesh.h"
#include "FuzzInputFile.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace brelm_fuzz {

inline bool sameDouble(double a, double b)
{
    return (a != a && b != b) || std::memcmp(&a, &b, sizeof(double)) == 0;
}

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

inline void requireSameNodes(const BrelmMesh& a, const BrelmMesh& b, bool sameIds)
{
    require(a.getNodes().size() == b.getNodes().size());
    for (std::size_t i = 0; i < a.getNodes().size(); ++i) {
        const BrelmPoint3D p = a.getNodes()[i]->getPosition();
        const BrelmPoint3D q = b.getNodes()[i]->getPosition();
        require(sameDouble(p.getX(), q.getX()) && sameDouble(p.getY(), q.getY()) && sameDouble(p.getZ(), q.getZ()));
        if (sameIds)
            require(a.getNodes()[i]->getId() == b.getNodes()[i]->getId());
    }
    require(a.getElements().size() == b.getElements().size());
}

// A mesh that reads from `path` is written back with default options and must read again
// with the same nodes. IO is the format's class with static readMesh and writeMesh.
template <typename IO, typename Report, typename Options>
void requireMeshRoundTrip(const std::string& path, const char* outSuffix, bool sameIds)
{
    BrelmMesh mesh;
    Report report;
    if (!IO::readMesh(path, mesh, &report))
        return;
    static const std::string out = scratchPath(outSuffix);
    if (IO::writeMesh(out, mesh, Options(), &report)) {
        BrelmMesh back;
        require(IO::readMesh(out, back, &report));
        requireSameNodes(mesh, back, sameIds);
    }
}

} // namespace brelm_fuzz
