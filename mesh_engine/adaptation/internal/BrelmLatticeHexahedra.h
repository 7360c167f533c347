#pragma once
// Hexahedra over a node lattice: `ids` holds the lattice's node ids with i fastest, then j,
// then k; each cell lists its corners (i,j,k), (i+1,j,k), (i+1,j+1,k), (i,j+1,k) and the
// same four one level up.

#include "BrelmMesh.h"

#include <cstdint>
#include <vector>

namespace brelm_adaptation {

inline void addLatticeHexahedra(BrelmMesh& mesh, const std::vector<int>& ids, std::int32_t ni, std::int32_t nj,
                                std::int32_t nk)
{
    auto at = [&](std::int32_t i, std::int32_t j, std::int32_t k) {
        return ids[(static_cast<size_t>(k) * (nj + 1) + j) * (ni + 1) + i];
    };
    for (std::int32_t k = 0; k < nk; ++k)
        for (std::int32_t j = 0; j < nj; ++j)
            for (std::int32_t i = 0; i < ni; ++i)
                mesh.addElement(new BrelmMeshElement(
                    HEXAHEDRON, {at(i, j, k), at(i + 1, j, k), at(i + 1, j + 1, k), at(i, j + 1, k), at(i, j, k + 1),
                                 at(i + 1, j, k + 1), at(i + 1, j + 1, k + 1), at(i, j + 1, k + 1)}));
}

} // namespace brelm_adaptation
