/*
 * Builds two triangles that share one side from vertex and index-face lists, then checks that five
 * edges result and that element 1's only neighbour is element 2.
 */
#include "BrelmMesh.h"

#include <gtest/gtest.h>

TEST(BrelmMeshSmoke, TwoTrianglesConnect)
{
    BrelmMesh mesh;
    mesh.setVertices({BrelmPoint3D(0, 0, 0), BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0), BrelmPoint3D(1, 1, 0)});
    mesh.setFaces({{0, 1, 2}, {1, 3, 2}});
    mesh.buildEdges();
    mesh.buildConnectivity();
    EXPECT_EQ(mesh.getEdgeCount(), 5);
    EXPECT_EQ(mesh.getElementNeighbors(1), std::vector<int>({2}));
}
