#pragma once

// One engine mesh as the point and polygon arrays CGAL's soup functions take, node ids mapped to
// positions, so both Boolean benchmarks hand the peer the same input.

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshNode.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

template <typename Point>
void brelmMeshToSoup(const BrelmMesh& m, std::vector<Point>& points, std::vector<std::vector<std::size_t>>& faces)
{
    std::unordered_map<int, std::size_t> index;
    for (const BrelmMeshNode* n : m.getNodes()) {
        index[n->getId()] = points.size();
        const BrelmPoint3D p = n->getPosition();
        points.emplace_back(p.getX(), p.getY(), p.getZ());
    }
    for (const BrelmMeshElement* e : m.getElements()) {
        std::vector<std::size_t> f;
        for (int id : e->getNodeIds())
            f.push_back(index.at(id));
        faces.push_back(f);
    }
}
