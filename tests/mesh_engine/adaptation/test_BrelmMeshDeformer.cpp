// The mesh deformer: rotation, scaling, translation, the lattice and the transformations that
// do nothing.

#include "BrelmMeshDeformer.h"

#include "AdaptationTestMeshes.h"
#include "BrelmMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

class BrelmMeshDeformerTestAccess {
public:
    // Exposes the deformer's lattice as a nested plane, row and point vector for counting and
    // checking.
    static const std::vector<std::vector<std::vector<BrelmPoint3D>>>& lattice(const BrelmMeshDeformer& d)
    { return d.m_lattice; }
};

namespace test_BrelmMeshDeformer_cpp {

using namespace adaptation_test;

TEST(BrelmMeshDeformer, Transformations)
{
    struct Case {
        const char* name;
        std::function<void(BrelmMeshDeformer&)> apply;
        BrelmPoint3D from, to;
    };
    // The z axis of length 2 acts like a unit axis, so 90° takes (1, 0, 0) to (0, 1, 0). About the
    // x axis through (0, 1, 1), (5, 1, 2) is offset (0, 0, 1) and π flips it to (5, 1, 0). A zero
    // axis leaves the point. Scaling x by 2 about (1, 0, 0) gives 1 + 2 × (2 − 1) = 3, and factors
    // (0, −1, 1) give (0, −3, 4).
    const Case cases[] = {
        {"rotate about a long z axis", [](BrelmMeshDeformer& d) { d.rotate(BrelmVector3D(0, 0, 2), M_PI / 2, BrelmPoint3D()); },
         BrelmPoint3D(1, 0, 0), BrelmPoint3D(0, 1, 0)},
        {"rotate about a shifted x axis",
         [](BrelmMeshDeformer& d) { d.rotate(BrelmVector3D(1, 0, 0), M_PI, BrelmPoint3D(0, 1, 1)); }, BrelmPoint3D(5, 1, 2),
         BrelmPoint3D(5, 1, 0)},
        {"rotate with a zero axis", [](BrelmMeshDeformer& d) { d.rotate(BrelmVector3D(), 1.0, BrelmPoint3D(1, 1, 1)); },
         BrelmPoint3D(3, 2, 1), BrelmPoint3D(3, 2, 1)},
        {"scale about a point", [](BrelmMeshDeformer& d) { d.scale(BrelmVector3D(2, 1, 1), BrelmPoint3D(1, 0, 0)); },
         BrelmPoint3D(2, 3, 4), BrelmPoint3D(3, 3, 4)},
        {"scale by zero and a mirror", [](BrelmMeshDeformer& d) { d.scale(BrelmVector3D(0, -1, 1), BrelmPoint3D()); },
         BrelmPoint3D(2, 3, 4), BrelmPoint3D(0, -3, 4)},
        {"translate", [](BrelmMeshDeformer& d) { d.translate(BrelmVector3D(1, -2, 0.5)); }, BrelmPoint3D(2, 3, 4),
         BrelmPoint3D(3, 1, 4.5)},
        {"do-nothing family",
         [](BrelmMeshDeformer& d) {
             // Every call from here through applyFFD leaves the node where it was, even after a
             // control point is moved.
             d.bend(BrelmVector3D(0, 0, 1), 1, 2);
             d.twist(BrelmVector3D(0, 0, 1), 1, 2);
             d.taper(BrelmVector3D(0, 0, 1), 1, 2);
             d.shear(BrelmMatrix3x3());
             d.setupFFDLattice(2, 2, 2);
             d.moveFFDControlPoint(1, 1, 1, BrelmVector3D(1, 1, 1));
             d.applyFFD();
         },
         BrelmPoint3D(2, 3, 4), BrelmPoint3D(2, 3, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMesh mesh;
        const int id = addNode(mesh, c.from.getX(), c.from.getY(), c.from.getZ());
        const int other = addNode(mesh, 0, 0, 0);
        // The triangle repeats other twice, which the deformer accepts; only the node ids matter
        // here.
        mesh.addElement(new BrelmMeshElement(TRIANGLE, {id, other, other}));
        // Puts the moved node in boundary group 4, so the check below can show that deformation
        // keeps group membership.
        mesh.addBoundaryNode(id, 4);
        BrelmMeshDeformer deformer(&mesh);
        c.apply(deformer);
        // The deformer works in place: the mesh it returns is the one passed in.
        EXPECT_EQ(deformer.getDeformedMesh(), &mesh);
        const BrelmMeshNode* node = mesh.getNode(id);
        ASSERT_NE(node, nullptr); // the node keeps its id
        EXPECT_NEAR(node->getPosition().getX(), c.to.getX(), 1e-12);
        EXPECT_NEAR(node->getPosition().getY(), c.to.getY(), 1e-12);
        EXPECT_NEAR(node->getPosition().getZ(), c.to.getZ(), 1e-12);
        // Deformation keeps the boundary group and the element's connectivity by id.
        EXPECT_EQ(mesh.getBoundaryNodes(4), std::vector<int>{id});
        EXPECT_EQ(mesh.getElements()[0]->getNodeIds()[0], id);
    }
}

TEST(BrelmMeshDeformer, LatticeAndNoMesh)
{
    BrelmMesh mesh;
    addNode(mesh, 1, 2, 3);
    BrelmMeshDeformer deformer(&mesh);
    struct Case {
        int nx, ny, nz;
        size_t points;
    };
    // A 2 × 3 × 4 lattice has 24 points and 1 × 1 × 1 has one, while any negative count leaves the
    // lattice empty.
    for (const Case& c : {Case{2, 3, 4, 24}, Case{1, 1, 1, 1}, Case{-1, 3, 3, 0}, Case{2, -5, 3, 0}}) {
        deformer.setupFFDLattice(c.nx, c.ny, c.nz);
        size_t points = 0;
        for (const auto& plane : BrelmMeshDeformerTestAccess::lattice(deformer))
            for (const auto& row : plane)
                for (const BrelmPoint3D& p : row) {
                    ++points;
                    // Each lattice point has coordinates summing to zero, whatever the mesh's node
                    // position is.
                    EXPECT_EQ(p.getX() + p.getY() + p.getZ(), 0.0);
                }
        EXPECT_EQ(points, c.points);
    }
    // Setting up lattices never touches the mesh: the node keeps z = 3.
    EXPECT_EQ(mesh.getNodes()[0]->getPosition().getZ(), 3.0);

    // With a null mesh each transformation does nothing, and the deformed mesh stays null.
    BrelmMeshDeformer none(nullptr);
    none.rotate(BrelmVector3D(0, 0, 1), 1.0, BrelmPoint3D());
    none.scale(BrelmVector3D(2, 2, 2), BrelmPoint3D());
    none.translate(BrelmVector3D(1, 1, 1));
    EXPECT_EQ(none.getDeformedMesh(), nullptr);
    // A copy points at the same mesh, so translating through it moves the original node from z = 3
    // to 4.
    BrelmMeshDeformer copy(deformer);
    copy.translate(BrelmVector3D(0, 0, 1));
    EXPECT_EQ(mesh.getNodes()[0]->getPosition().getZ(), 4.0); // both act on one mesh
}

} // namespace test_BrelmMeshDeformer_cpp
