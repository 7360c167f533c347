#pragma once
// Checks that what a writer wrote reads back the same: the writers promise every double
// exactly, so a difference is a fault and stops the run.

#include "BrelmMesh.h"

#include <cstdlib>
#include <cstring>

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

} // namespace brelm_fuzz
