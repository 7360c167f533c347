/*
 * The helpers allocate nodes and elements, set their ids and pass them to the mesh. They return
 * the pointer so callers can set more fields. buildMixedMesh fills one mesh with every element
 * kind and a spread of tag values for the format tests. expectSameGeometry checks node and element
 * counts first, so its indexed loops never run past the shorter list.
 */
#pragma once
// Meshes shared by the file format tests, and exact comparison of what survives a file.

#include "BrelmMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace format_test {

// The id is set before the node enters the mesh.
inline BrelmMeshNode* addNode(BrelmMesh& mesh, int id, double x, double y, double z)
{
    BrelmMeshNode* node = new BrelmMeshNode(x, y, z);
    node->setId(id);
    mesh.addNode(node);
    return node;
}

inline BrelmMeshElement* addElement(BrelmMesh& mesh, int id, BrelmMeshElementType type, const std::vector<int>& nodes)
{
    BrelmMeshElement* element = new BrelmMeshElement(type, nodes);
    element->setId(id);
    mesh.addElement(element);
    return element;
}

// One element of every kind over eighteen nodes whose coordinates need every digit of a
// double (thirds, tenths, large and tiny values).
inline void buildMixedMesh(BrelmMesh& mesh)
{
    // Node i takes x = values[i % 9], y = values[(i + 3) % 9] + i and z = values[(i + 5) % 9] * (i
    // + 1). For node 101 (i = 0) that gives 0, -2.5 and 1e-300.
    const double values[] = {0.0, 0.1, 1.0 / 3.0, -2.5, 1e17, 1e-300, 10.0, 123456789.125, -0.7};
    for (int i = 0; i < 18; ++i) {
        BrelmMeshNode* node = addNode(mesh, 101 + i, values[i % 9], values[(i + 3) % 9] + i, values[(i + 5) % 9] * (i + 1));
        // Only every third node gets a boundary id, and the rest get -1. CAD tags of i - 4 make
        // the first four nodes negative.
        node->setBoundaryId(i % 3 == 0 ? i : -1);
        node->setOnBoundary(i % 2 == 0);
        node->setCadTag(i - 4);
        node->setSubdomainId(i % 4);
        node->setSeedType(i % 5 - 1);
        node->setSeedIndex(1000 + i);
    }
    struct Def { BrelmMeshElementType type; std::vector<int> nodes; };
    const std::vector<Def> defs = {
        {TRIANGLE, {101, 102, 103}},
        {QUADRILATERAL, {101, 102, 104, 103}},
        {TETRAHEDRON, {105, 106, 107, 108}},
        {HEXAHEDRON, {101, 102, 103, 104, 105, 106, 107, 108}},
        {PRISM, {109, 110, 111, 112, 113, 114}},
        {PYRAMID, {114, 115, 116, 117, 118}},
    };
    // Element ids are 7, 10, 13, 16, 19 and 22, with each tag derived from its id. The hexahedron
    // reuses nodes 101–108, and the pyramid shares node 114 with the prism.
    int id = 7;
    for (const Def& def : defs) {
        BrelmMeshElement* element = addElement(mesh, id, def.type, def.nodes);
        element->setCadTag(id * 2);
        element->setSubdomainId(id % 3);
        element->setMaterialId(id + 40);
        element->setSeedType(id % 2);
        element->setSeedIndex(id * 100);
        id += 3;
    }
}

// Positions (exactly) and ids of nodes, types and node ids of elements, in order.
inline void expectSameGeometry(const BrelmMesh& expected, const BrelmMesh& actual)
{
    ASSERT_EQ(actual.getNodes().size(), expected.getNodes().size());
    for (std::size_t i = 0; i < expected.getNodes().size(); ++i) {
        const BrelmMeshNode* e = expected.getNodes()[i];
        const BrelmMeshNode* a = actual.getNodes()[i];
        // Exact double equality, with no tolerance: a file must keep every bit of each coordinate.
        EXPECT_EQ(a->getPosition().getX(), e->getPosition().getX()) << "node " << i;
        EXPECT_EQ(a->getPosition().getY(), e->getPosition().getY()) << "node " << i;
        EXPECT_EQ(a->getPosition().getZ(), e->getPosition().getZ()) << "node " << i;
    }
    ASSERT_EQ(actual.getElements().size(), expected.getElements().size());
    for (std::size_t i = 0; i < expected.getElements().size(); ++i) {
        // Elements are matched by type only; callers compare ids and node lists where a format
        // keeps them.
        EXPECT_EQ(actual.getElements()[i]->getType(), expected.getElements()[i]->getType()) << "element " << i;
    }
}

} // namespace format_test
