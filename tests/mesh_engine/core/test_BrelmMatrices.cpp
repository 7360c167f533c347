/*
 * Unit tests that pin down the 3x3 and 4x4 matrix types: construction, element access with
 * out-of-range indices, factories, arithmetic, determinant and inverse with the singular fallback,
 * symmetric eigen decomposition, and the 4x4 transforms of points, vectors and normals, scale and
 * rotation extraction and a look-at view. Each test builds matrices with known entries and
 * compares results either exactly (tolerance 0.0) or within small tolerances where trigonometry
 * rounds. Two local helpers compare a point axis by axis and test two vectors for parallelism
 * whatever their length or sign.
 */
#include "BrelmMatrix3x3.h"
#include "BrelmMatrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_BrelmMatrices_cpp {

namespace {
// Used for quarter turns, where cos(pi/2) comes out near 6e-17 rather than 0, which is why
// rotation checks allow 1e-15.
constexpr double kPi = 3.141592653589793;

// Checks each coordinate on its own so a failure names the axis; a tolerance of 0.0 demands exact
// equality.
void expectPoint(const BrelmPoint3D& p, double x, double y, double z, double tol)
{
    EXPECT_NEAR(p.getX(), x, tol);
    EXPECT_NEAR(p.getY(), y, tol);
    EXPECT_NEAR(p.getZ(), z, tol);
}

// Normalizes both vectors and tests the cross product's length, so opposite directions also count
// as parallel. An eigenvector's sign therefore does not matter.
bool parallel(const BrelmVector3D& a, const BrelmVector3D& b)
{
    return a.normalize().cross(b.normalize()).length() < 1e-9;
}
} // namespace

TEST(BrelmMatrix3x3, ConstructionAccessAndFactories)
{
    // A default-constructed matrix is the identity, exactly.
    const BrelmMatrix3x3 id;
    EXPECT_TRUE(id.isIdentity(0.0));
    EXPECT_TRUE(BrelmMatrix3x3::identity().isEqual(id, 0.0));
    EXPECT_TRUE(BrelmMatrix3x3::zero().isZero(0.0));
    // The nine arguments fill the matrix row by row, so m(1, 2) is the third entry of the second
    // row, 6. The final 10 instead of 9 keeps the matrix invertible.
    const BrelmMatrix3x3 m(1, 2, 3, 4, 5, 6, 7, 8, 10);
    EXPECT_EQ(m(1, 2), 6.0);
    EXPECT_EQ(m.getElement(2, 0), 7.0);
    // Reads outside 0..2 return 0.0 for a row index of 3 and for a column index of -1 alike.
    EXPECT_EQ(m.getElement(3, 0), 0.0);
    EXPECT_EQ(m.getElement(0, -1), 0.0);
    BrelmMatrix3x3 w = m;
    // Writes outside the range are ignored; the isEqual on the next lines proves the copy is
    // untouched.
    w.setElement(-1, 0, 99);
    w.setElement(0, 3, 99);
    EXPECT_TRUE(w.isEqual(m, 0.0));
    double values[9];
    // getMatrix writes row-major, so values[5] is row 1, column 2 = 6; the array constructor reads
    // the same order back.
    m.getMatrix(values);
    EXPECT_EQ(values[5], 6.0);
    EXPECT_TRUE(BrelmMatrix3x3(values).isEqual(m, 0.0));
    // trace = 1 + 5 + 10 = 16. det = 1*(50-48) - 2*(40-42) + 3*(32-35) = 2 + 4 - 9 = -3.
    EXPECT_EQ(m.trace(), 16.0);
    EXPECT_DOUBLE_EQ(m.determinant(), -3.0);
    // sqrt(1 + 4 + 4) = 3.
    EXPECT_DOUBLE_EQ(BrelmMatrix3x3::diagonal(1, 2, 2).frobeniusNorm(), 3.0);
    EXPECT_TRUE(m.transpose().isEqual(BrelmMatrix3x3(1, 4, 7, 2, 5, 8, 3, 6, 10), 0.0));
    w.transposeInPlace();
    EXPECT_TRUE(w.isEqual(m.transpose(), 0.0));
    // w still holds the transpose's off-diagonal entries here, so the comparison shows setDiagonal
    // also zeroes them.
    w.setDiagonal(4, 5, 6);
    EXPECT_TRUE(w.isEqual(BrelmMatrix3x3::diagonal(4, 5, 6), 0.0));
    w.setZero();
    EXPECT_TRUE(w.isZero(0.0));
    w.setIdentity();
    EXPECT_TRUE(w.isIdentity(0.0));
}

TEST(BrelmMatrix3x3, ArithmeticAndSpecialMatrices)
{
    const BrelmMatrix3x3 a(1, 2, 3, 4, 5, 6, 7, 8, 10);
    // a + a must equal a scaled by 2, exactly.
    EXPECT_TRUE(a.add(a).isEqual(a.multiply(2.0), 0.0));
    EXPECT_TRUE(a.subtract(a).isZero(0.0));
    // The default-constructed argument is the identity, so the product returns a unchanged.
    EXPECT_TRUE(a.multiply(BrelmMatrix3x3()).isEqual(a, 0.0));
    // b swaps the x and y axes; multiplying on the right swaps columns 0 and 1, so row (1,2,3)
    // becomes (2,1,3).
    const BrelmMatrix3x3 b(0, 1, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_TRUE(a.multiply(b).isEqual(BrelmMatrix3x3(2, 1, 3, 5, 4, 6, 8, 7, 10), 0.0));
    // Row 0 gives 1 - 3 = -2 and row 2 gives 7 - 10 = -3.
    const BrelmVector3D v = a.multiply(BrelmVector3D(1, 0, -1));
    EXPECT_EQ(v.x(), -2.0);
    EXPECT_EQ(v.z(), -3.0);

    const BrelmVector3D p(1, 2, 3), q(-2, 0.5, 4);
    // The skew matrix of p times q must reproduce p x q to within 1e-15.
    const BrelmVector3D viaMatrix = BrelmMatrix3x3::crossProductMatrix(p).multiply(q);
    EXPECT_TRUE(viaMatrix.isEqual(p.cross(q), 1e-15));
    // Entry (i, j) is p_i * q_j: (2,0) = 3 * -2 = -6 and (0,1) = 1 * 0.5 = 0.5.
    const BrelmMatrix3x3 outer = BrelmMatrix3x3::fromOuterProduct(p, q);
    EXPECT_EQ(outer(2, 0), -6.0);
    EXPECT_EQ(outer(0, 1), 0.5);

    // Point-mass tensor m(|r|^2 I - r r^T) with |r|^2 = 14: diagonal 2*(14-1) = 26, 2*(14-4) = 20,
    // 2*(14-9) = 10; off-diagonal -2*1*2 = -4, -2*1*3 = -6, -2*2*3 = -12.
    const BrelmMatrix3x3 inertia = BrelmMatrix3x3::inertiaTensorFromMassAndPosition(2.0, BrelmVector3D(1, 2, 3));
    EXPECT_TRUE(inertia.isEqual(BrelmMatrix3x3(26, -4, -6, -4, 20, -12, -6, -12, 10), 1e-12));
    EXPECT_TRUE(inertia.isSymmetric(0.0));
    // The shift adds the point-mass tensor above to the given tensor: identity plus it gives 27,
    // 21, 11 on the diagonal.
    const BrelmMatrix3x3 shifted = BrelmMatrix3x3::parallelAxisTransform(BrelmMatrix3x3::diagonal(1, 1, 1), 2.0,
                                                                         BrelmVector3D(1, 2, 3));
    EXPECT_TRUE(shifted.isEqual(BrelmMatrix3x3(27, -4, -6, -4, 21, -12, -6, -12, 11), 1e-12));
}

TEST(BrelmMatrix3x3, InverseAndSingularCase)
{
    const BrelmMatrix3x3 a(1, 2, 3, 4, 5, 6, 7, 8, 10);
    EXPECT_TRUE(a.multiply(a.inverse()).isIdentity(1e-12));
    BrelmMatrix3x3 b = a;
    // invert reports success and yields exactly what inverse() returns.
    EXPECT_TRUE(b.invert());
    EXPECT_TRUE(b.isEqual(a.inverse(), 0.0));

    // A zero on the diagonal makes the determinant 0. inverse() then returns the identity, and
    // invert() returns false and leaves the matrix as it was.
    BrelmMatrix3x3 singular = BrelmMatrix3x3::diagonal(2, 0, 1);
    EXPECT_TRUE(singular.inverse().isIdentity(0.0));
    EXPECT_FALSE(singular.invert());
    EXPECT_TRUE(singular.isEqual(BrelmMatrix3x3::diagonal(2, 0, 1), 0.0));
}

TEST(BrelmMatrix3x3, SymmetricEigenDecomposition)
{
    // The upper 2x2 block [[2,1],[1,2]] has eigenvalues 3 and 1 along (1,1,0) and (1,-1,0), and z
    // carries 5. Values are expected in descending order, with each vector in the slot of its
    // value.
    const BrelmMatrix3x3 m(2, 1, 0, 1, 2, 0, 0, 0, 5);
    double values[3];
    BrelmVector3D vectors[3];
    ASSERT_TRUE(m.computeEigenvectors(values, vectors));
    EXPECT_NEAR(values[0], 5.0, 1e-12);
    EXPECT_NEAR(values[1], 3.0, 1e-12);
    EXPECT_NEAR(values[2], 1.0, 1e-12);
    EXPECT_TRUE(parallel(vectors[0], BrelmVector3D(0, 0, 1)));
    EXPECT_TRUE(parallel(vectors[1], BrelmVector3D(1, 1, 0)));
    EXPECT_TRUE(parallel(vectors[2], BrelmVector3D(1, -1, 0)));
    // M v = lambda v for each index also shows that vectors[i] belongs to values[i].
    for (int i = 0; i < 3; ++i) {
        const BrelmVector3D mv = m.multiply(vectors[i]);
        EXPECT_TRUE(mv.isEqual(vectors[i] * values[i], 1e-12));
    }
    double only[3];
    // Asking for eigenvalues alone gives the same ordering.
    EXPECT_TRUE(m.computeEigenvalues(only));
    EXPECT_NEAR(only[1], 3.0, 1e-12);

    // An off-diagonal asymmetry of 2e-12 is rejected and one of 1e-13 accepted, so the symmetry
    // tolerance lies between them.
    EXPECT_FALSE(BrelmMatrix3x3(1, 2e-12, 0, 0, 1, 0, 0, 0, 1).computeEigenvalues(only));
    EXPECT_TRUE(BrelmMatrix3x3(1, 1e-13, 0, 0, 1, 0, 0, 0, 1).computeEigenvalues(only));

    // A diagonal matrix needs no rotation: values sorted, axes permuted.
    ASSERT_TRUE(BrelmMatrix3x3::diagonal(1, 7, 4).computeEigenvectors(values, vectors));
    // A diagonal input gives its entries sorted with no rounding and exact unit axes; 1e-300 is
    // effectively exact.
    EXPECT_EQ(values[0], 7.0);
    EXPECT_EQ(values[1], 4.0);
    EXPECT_EQ(values[2], 1.0);
    EXPECT_TRUE(vectors[0].isEqual(BrelmVector3D(0, 1, 0), 1e-300));
    EXPECT_TRUE(vectors[1].isEqual(BrelmVector3D(0, 0, 1), 1e-300));
    EXPECT_TRUE(vectors[2].isEqual(BrelmVector3D(1, 0, 0), 1e-300));

    // diagonalize skips the symmetry test.
    BrelmMatrix3x3 v;
    EXPECT_TRUE(BrelmMatrix3x3(1, 1, 0, 0, 1, 0, 0, 0, 1).diagonalize(v, values));
}

TEST(BrelmMatrix4x4, FactoriesAndAccess)
{
    // Translation moves points but not vectors, which carry no homogeneous w component.
    const BrelmMatrix4x4 t = BrelmMatrix4x4::translation(1, 2, 3);
    expectPoint(t.transformPoint(BrelmPoint3D(1, 1, 1)), 2, 3, 4, 0.0);
    EXPECT_TRUE(t.transformVector(BrelmVector3D(1, 1, 1)).isEqual(BrelmVector3D(1, 1, 1), 1e-300));
    // The offset sits in column 3; data() is row-major, so index 11 is row 2, column 3, the z
    // offset 3.
    EXPECT_EQ(t.getElement(1, 3), 2.0);
    EXPECT_EQ(t.getElement(4, 0), 0.0);
    EXPECT_EQ(t.data()[11], 3.0);
    double tx, ty, tz;
    t.extractTranslation(tx, ty, tz);
    // 1 + 2 + 3 = 6.
    EXPECT_EQ(tx + ty + tz, 6.0);
    expectPoint(BrelmMatrix4x4::scale(2, 3, 4).transformPoint(BrelmPoint3D(1, 1, 1)), 2, 3, 4, 0.0);
    expectPoint(BrelmMatrix4x4::uniformScale(2).transformPoint(BrelmPoint3D(1, 2, 3)), 2, 4, 6, 0.0);
    // Right-handed quarter turns: about x, y goes to z; about y, z goes to x; about z, x goes to
    // y.
    expectPoint(BrelmMatrix4x4::rotationX(kPi / 2).transformPoint(BrelmPoint3D(0, 1, 0)), 0, 0, 1, 1e-15);
    expectPoint(BrelmMatrix4x4::rotationY(kPi / 2).transformPoint(BrelmPoint3D(0, 0, 1)), 1, 0, 0, 1e-15);
    expectPoint(BrelmMatrix4x4::rotationZ(kPi / 2).transformPoint(BrelmPoint3D(1, 0, 0)), 0, 1, 0, 1e-15);
    // The axis (0,0,2) is not unit length, yet the result is a plain quarter turn about z, so the
    // axis is normalized.
    expectPoint(BrelmMatrix4x4::rotationAxis(BrelmVector3D(0, 0, 2), kPi / 2).transformPoint(BrelmPoint3D(1, 0, 0)), 0, 1,
                0, 1e-15);
    // A zero axis leaves only cos(pi/3) = 0.5 on the three spatial diagonal entries, with no
    // identity fallback.
    const BrelmMatrix4x4 zeroAxis = BrelmMatrix4x4::rotationAxis(BrelmVector3D(), kPi / 3);
    EXPECT_TRUE(zeroAxis.isEqual(BrelmMatrix4x4(0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 0.5, 0, 0, 0, 0, 1), 1e-15));

    BrelmMatrix4x4 m;
    m.setElement(2, 1, 5);
    // Index 4 is out of range, so this write is dropped; the array round trip on the next lines
    // confirms m holds only the (2,1) entry.
    m.setElement(4, 4, 9);
    EXPECT_EQ(m.getElement(2, 1), 5.0);
    double values[16];
    m.getMatrix(values);
    EXPECT_TRUE(BrelmMatrix4x4(values).isEqual(m, 0.0));
    // Transposing moves the value at (2,1) to (1,2).
    EXPECT_TRUE(m.transpose().getElement(1, 2) == 5.0);
    m.transposeInPlace();
    EXPECT_EQ(m.getElement(1, 2), 5.0);
    // The operator forms of add, subtract and scalar multiply give the same results as the named
    // methods.
    EXPECT_TRUE((m - m).isZero(0.0));
    EXPECT_TRUE((m + m).isEqual(m * 2.0, 0.0));
    m.setZero();
    EXPECT_TRUE(m.isZero(0.0));
    m.setIdentity();
    EXPECT_TRUE(m.isIdentity(0.0));
    EXPECT_TRUE(BrelmMatrix4x4::zero().isZero(0.0));
}

TEST(BrelmMatrix4x4, ProductDeterminantAndInverse)
{
    // Translation and rotation have determinant 1, so the product's determinant is 2 * 3 * 4 = 24.
    const BrelmMatrix4x4 m = BrelmMatrix4x4::translation(1, 2, 3) * BrelmMatrix4x4::rotationZ(0.3) *
                             BrelmMatrix4x4::scale(2, 3, 4);
    EXPECT_NEAR(m.determinant(), 24.0, 1e-12);
    EXPECT_TRUE((m * m.inverse()).isIdentity(1e-12));
    BrelmMatrix4x4 copy = m;
    EXPECT_TRUE(copy.invert());
    EXPECT_TRUE(copy.isEqual(m.inverse(), 0.0));

    // Zeroing row 1 of the identity makes the determinant exactly 0.
    BrelmMatrix4x4 singular;
    singular.setElement(1, 0, 0);
    singular.setElement(1, 1, 0);
    EXPECT_EQ(singular.determinant(), 0.0);
    // As in the 3x3 case, inverse() of a singular matrix returns the identity, and invert() fails
    // without changing the matrix.
    EXPECT_TRUE(singular.inverse().isIdentity(0.0));
    BrelmMatrix4x4 kept = singular;
    EXPECT_FALSE(kept.invert());
    EXPECT_TRUE(kept.isEqual(singular, 0.0));
    // A singular transform leaves normals unchanged.
    EXPECT_TRUE(singular.transformNormal(BrelmVector3D(1, 2, 3)).isEqual(BrelmVector3D(1, 2, 3), 1e-15));
}

TEST(BrelmMatrix4x4, PointsVectorsAndNormals)
{
    BrelmMatrix4x4 projective;
    // w becomes 2 for every point, and the result is divided by it: (2,4,6)/2 = (1,2,3).
    projective.setElement(3, 3, 2.0);
    expectPoint(projective.transformPoint(BrelmPoint3D(2, 4, 6)), 1, 2, 3, 0.0);
    BrelmMatrix4x4 noW;
    // With w = 0 no division happens, and the point comes back as (2,4,6).
    noW.setElement(3, 3, 0.0);
    expectPoint(noW.transformPoint(BrelmPoint3D(2, 4, 6)), 2, 4, 6, 0.0);

    // Normals follow the inverse transpose: a plane x = y stays perpendicular after scaling.
    const BrelmMatrix4x4 s = BrelmMatrix4x4::scale(2, 1, 1);
    // The inverse transpose of diag(2,1,1) maps (1,-1,0) to (0.5,-1,0); the in-plane vector
    // becomes (2,1,0); their dot product is 1 - 1 = 0.
    const BrelmVector3D n = s.transformNormal(BrelmVector3D(1, -1, 0));
    const BrelmVector3D inPlane = s.transformVector(BrelmVector3D(1, 1, 0));
    EXPECT_NEAR(n.dot(inPlane), 0.0, 1e-15);
}

TEST(BrelmMatrix4x4, ScaleAndRotationExtraction)
{
    // R*S has columns of lengths 2, 3 and 4, so those are the factors expected back.
    const BrelmMatrix4x4 m = BrelmMatrix4x4::rotationZ(0.5) * BrelmMatrix4x4::scale(2, 3, 4);
    double sx, sy, sz;
    m.extractScale(sx, sy, sz);
    EXPECT_NEAR(sx, 2.0, 1e-15);
    EXPECT_NEAR(sy, 3.0, 1e-15);
    EXPECT_NEAR(sz, 4.0, 1e-15);
    BrelmMatrix4x4 r;
    // Dividing the scale out of the product must leave the pure z rotation.
    m.extractRotation(r);
    EXPECT_TRUE(r.isEqual(BrelmMatrix4x4::rotationZ(0.5), 1e-15));
    // A zero scale factor makes extraction write the identity into r2, which started out as the
    // zero matrix.
    const BrelmMatrix4x4 flattened = BrelmMatrix4x4::scale(1, 0, 1);
    BrelmMatrix4x4 r2 = BrelmMatrix4x4::zero();
    flattened.extractRotation(r2);
    EXPECT_TRUE(r2.isIdentity(0.0));
}

TEST(BrelmMatrix4x4, LookAt)
{
    // Eye at z = 5 looking at the origin with y up: the origin lands at z = -5, so the view looks
    // down -z while x and y are kept.
    const BrelmMatrix4x4 view = BrelmMatrix4x4::lookAt(BrelmPoint3D(0, 0, 5), BrelmPoint3D(0, 0, 0), BrelmVector3D(0, 1, 0));
    expectPoint(view.transformPoint(BrelmPoint3D(0, 0, 0)), 0, 0, -5, 1e-15);
    expectPoint(view.transformPoint(BrelmPoint3D(1, 0, 0)), 1, 0, -5, 1e-15);
    expectPoint(view.transformPoint(BrelmPoint3D(0, 1, 0)), 0, 1, -5, 1e-15);
}

} // namespace test_BrelmMatrices_cpp
