/*
 * Stores a 3x3 matrix as nine doubles in row order and implements its arithmetic, inversion and a
 * Jacobi eigen solver for symmetric matrices. Most factories start from the default constructor's
 * identity and overwrite entries. Apart from operator() and the set methods, only transposeInPlace
 * and invert change the object; every other operation returns a new matrix. Eigen requests go from
 * computeEigenvalues or computeEigenvectors through a symmetry test into jacobiEigenDecomposition.
 * That method calls jacobiRotation repeatedly on a working copy and then sorts the results.
 */
#include "BrelmMatrix3x3.h"

#include <cmath>
#include <utility>

// A default-constructed matrix is the identity, so factories that fill only some entries must zero
// the rest first.
BrelmMatrix3x3::BrelmMatrix3x3() { setIdentity(); }

BrelmMatrix3x3::BrelmMatrix3x3(double m00, double m01, double m02, double m10, double m11, double m12, double m20,
                               double m21, double m22)
    : m_m{m00, m01, m02, m10, m11, m12, m20, m21, m22}
{
}

BrelmMatrix3x3::BrelmMatrix3x3(const double values[9]) { setMatrix(values); }

BrelmMatrix3x3 BrelmMatrix3x3::identity() { return BrelmMatrix3x3(); }

BrelmMatrix3x3 BrelmMatrix3x3::zero()
{
    BrelmMatrix3x3 m;
    m.setZero();
    return m;
}

BrelmMatrix3x3 BrelmMatrix3x3::diagonal(double a, double b, double c)
{
    BrelmMatrix3x3 m;
    m.setDiagonal(a, b, c);
    return m;
}

// The result M satisfies M*w = v × w; for v = (1,0,0) and w = (0,1,0) it gives (0,0,1), which is x
// × y.
BrelmMatrix3x3 BrelmMatrix3x3::crossProductMatrix(const BrelmVector3D& v)
{
    return BrelmMatrix3x3(0.0, -v.z(), v.y(), v.z(), 0.0, -v.x(), -v.y(), v.x(), 0.0);
}

// Entry (r, c) is a[r] * b[c], so a supplies the rows and b the columns; every entry is
// overwritten, so nothing of the identity start is left.
BrelmMatrix3x3 BrelmMatrix3x3::fromOuterProduct(const BrelmVector3D& a, const BrelmVector3D& b)
{
    BrelmMatrix3x3 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m(r, c) = a.data()[r] * b.data()[c];
    return m;
}

// Builds mass * (|r|² I − r rᵀ), the inertia tensor of a point mass at r. For mass 2 and r =
// (1,0,0), rr is 1, the diagonal becomes (0, 2, 2) and every off-diagonal term is zero.
BrelmMatrix3x3 BrelmMatrix3x3::inertiaTensorFromMassAndPosition(double mass, const BrelmVector3D& r)
{
    const double rr = r.magnitudeSquared();
    BrelmMatrix3x3 m;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m(i, j) = (i == j) ? mass * (rr - r.data()[i] * r.data()[i]) : -mass * r.data()[i] * r.data()[j];
    return m;
}

// Adds the point-mass tensor of the whole mass at offset d to inertia; the sign of d does not
// matter, because every term is quadratic in it.
BrelmMatrix3x3 BrelmMatrix3x3::parallelAxisTransform(const BrelmMatrix3x3& inertia, double mass,
                                                     const BrelmVector3D& d)
{
    return inertia.add(inertiaTensorFromMassAndPosition(mass, d));
}

// Any index outside 0..2 reads as 0.0 and touches no memory, unlike operator().
double BrelmMatrix3x3::getElement(int r, int c) const
{
    if (r < 0 || r > 2 || c < 0 || c > 2)
        return 0.0;
    return m_m[getIndex(r, c)];
}

// Out-of-range indices are ignored without any report.
void BrelmMatrix3x3::setElement(int r, int c, double value)
{
    if (r < 0 || r > 2 || c < 0 || c > 2)
        return;
    m_m[getIndex(r, c)] = value;
}

void BrelmMatrix3x3::getMatrix(double values[9]) const
{
    for (int i = 0; i < 9; ++i)
        values[i] = m_m[i];
}

void BrelmMatrix3x3::setMatrix(const double values[9])
{
    for (int i = 0; i < 9; ++i)
        m_m[i] = values[i];
}

void BrelmMatrix3x3::setIdentity() { setDiagonal(1.0, 1.0, 1.0); }

void BrelmMatrix3x3::setZero()
{
    for (double& v : m_m)
        v = 0.0;
}

// Zeroes first because the matrix may hold anything; in row order, indices 0, 4 and 8 are the
// diagonal.
void BrelmMatrix3x3::setDiagonal(double a, double b, double c)
{
    setZero();
    m_m[0] = a;
    m_m[4] = b;
    m_m[8] = c;
}

BrelmMatrix3x3 BrelmMatrix3x3::add(const BrelmMatrix3x3& b) const
{
    BrelmMatrix3x3 r;
    for (int i = 0; i < 9; ++i)
        r.m_m[i] = m_m[i] + b.m_m[i];
    return r;
}

BrelmMatrix3x3 BrelmMatrix3x3::subtract(const BrelmMatrix3x3& b) const
{
    BrelmMatrix3x3 r;
    for (int i = 0; i < 9; ++i)
        r.m_m[i] = m_m[i] - b.m_m[i];
    return r;
}

// Starts from zero() rather than a default matrix: the default is the identity, which the += below
// would otherwise add into the product.
BrelmMatrix3x3 BrelmMatrix3x3::multiply(const BrelmMatrix3x3& b) const
{
    BrelmMatrix3x3 r = zero();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r(i, j) += (*this)(i, k) * b(k, j);
    return r;
}

BrelmMatrix3x3 BrelmMatrix3x3::multiply(double s) const
{
    BrelmMatrix3x3 r;
    for (int i = 0; i < 9; ++i)
        r.m_m[i] = m_m[i] * s;
    return r;
}

// Treats v as a column vector: component i is the dot product of row i with v.
BrelmVector3D BrelmMatrix3x3::multiply(const BrelmVector3D& v) const
{
    return BrelmVector3D(m_m[0] * v.x() + m_m[1] * v.y() + m_m[2] * v.z(),
                         m_m[3] * v.x() + m_m[4] * v.y() + m_m[5] * v.z(),
                         m_m[6] * v.x() + m_m[7] * v.y() + m_m[8] * v.z());
}

BrelmMatrix3x3 BrelmMatrix3x3::transpose() const
{
    BrelmMatrix3x3 r = *this;
    r.transposeInPlace();
    return r;
}

// Swapping the three mirrored pairs (0,1)/(1,0), (0,2)/(2,0) and (1,2)/(2,1) is enough, since the
// diagonal stays in place.
void BrelmMatrix3x3::transposeInPlace()
{
    std::swap(m_m[1], m_m[3]);
    std::swap(m_m[2], m_m[6]);
    std::swap(m_m[5], m_m[7]);
}

double BrelmMatrix3x3::trace() const { return m_m[0] + m_m[4] + m_m[8]; }

double BrelmMatrix3x3::determinant() const
{
    return m_m[0] * (m_m[4] * m_m[8] - m_m[5] * m_m[7]) - m_m[1] * (m_m[3] * m_m[8] - m_m[5] * m_m[6]) +
           m_m[2] * (m_m[3] * m_m[7] - m_m[4] * m_m[6]);
}

double BrelmMatrix3x3::frobeniusNorm() const
{
    double sum = 0.0;
    for (double v : m_m)
        sum += v * v;
    return std::sqrt(sum);
}

// Divides the adjugate by the determinant and returns the identity without any report when |det|
// is below the absolute threshold 1e-15. For diag(2,4,8), det is 64 and the first entry is 4*8/64
// = 0.5.
BrelmMatrix3x3 BrelmMatrix3x3::inverse() const
{
    const double det = determinant();
    if (std::fabs(det) < 1e-15)
        return identity();
    const double* a = m_m;
    BrelmMatrix3x3 r(a[4] * a[8] - a[5] * a[7], a[2] * a[7] - a[1] * a[8], a[1] * a[5] - a[2] * a[4],
                     a[5] * a[6] - a[3] * a[8], a[0] * a[8] - a[2] * a[6], a[2] * a[3] - a[0] * a[5],
                     a[3] * a[7] - a[4] * a[6], a[1] * a[6] - a[0] * a[7], a[0] * a[4] - a[1] * a[3]);
    return r.multiply(1.0 / det);
}

// Uses the same threshold as inverse, so it returns false before inverse could hand back the
// identity; on success the determinant is computed twice.
bool BrelmMatrix3x3::invert()
{
    if (std::fabs(determinant()) < 1e-15)
        return false;
    *this = inverse();
    return true;
}

// Compares element by element with absolute tolerance t; a difference exactly equal to t still
// counts as equal.
bool BrelmMatrix3x3::isEqual(const BrelmMatrix3x3& b, double t) const
{
    for (int i = 0; i < 9; ++i)
        if (std::fabs(m_m[i] - b.m_m[i]) > t)
            return false;
    return true;
}

bool BrelmMatrix3x3::isIdentity(double t) const { return isEqual(identity(), t); }
bool BrelmMatrix3x3::isZero(double t) const { return isEqual(zero(), t); }

bool BrelmMatrix3x3::isSymmetric(double t) const
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (std::fabs((*this)(r, c) - (*this)(c, r)) > t)
                return false;
    return true;
}

// Passes a null eigenvector array, so the decomposition runs but only the values are written.
bool BrelmMatrix3x3::computeEigenvalues(double eigenvalues[3]) const
{
    return computeEigenvectors(eigenvalues, nullptr);
}

// A matrix that is not symmetric within 1e-12 returns false and leaves both outputs untouched.
bool BrelmMatrix3x3::computeEigenvectors(double eigenvalues[3], BrelmVector3D eigenvectors[3]) const
{
    if (!isSymmetric(1e-12))
        return false;
    BrelmMatrix3x3 v;
    jacobiEigenDecomposition(v, eigenvalues);
    // After sorting, column i of v pairs with eigenvalues[i], so the vectors are read out column
    // by column.
    if (eigenvectors) {
        for (int i = 0; i < 3; ++i)
            eigenvectors[i] = BrelmVector3D(v(0, i), v(1, i), v(2, i));
    }
    return true;
}

// Runs the decomposition without the symmetry test that computeEigenvectors applies, and always
// returns true.
bool BrelmMatrix3x3::diagonalize(BrelmMatrix3x3& eigenvectorColumns, double eigenvalues[3]) const
{
    return jacobiEigenDecomposition(eigenvectorColumns, eigenvalues);
}

// Rotates a copy of the matrix until its off-diagonal part vanishes and accumulates the rotations
// in v. On exit the copy's diagonal holds the eigenvalues and v's columns hold the eigenvectors.
bool BrelmMatrix3x3::jacobiEigenDecomposition(BrelmMatrix3x3& v, double eigenvalues[3]) const
{
    BrelmMatrix3x3 a = *this;
    v.setIdentity();
    // Only upper-triangle pairs are listed, because jacobiRotation keeps the copy symmetric and
    // the lower triangle never needs searching.
    static const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    // Runs at most 50 rotations, each zeroing the largest off-diagonal entry; a rotation can
    // refill entries that were zeroed earlier, so the search repeats every time.
    for (int iter = 0; iter < 50; ++iter) {
        int best = 0;
        double largest = std::fabs(a(0, 1));
        for (int k = 1; k < 3; ++k) {
            const double mag = std::fabs(a(pairs[k][0], pairs[k][1]));
            if (mag > largest) {
                largest = mag;
                best = k;
            }
        }
        // The loop has converged once every off-diagonal magnitude is below 1e-15.
        if (largest < 1e-15)
            break;
        jacobiRotation(a, v, pairs[best][0], pairs[best][1]);
    }
    for (int i = 0; i < 3; ++i)
        eigenvalues[i] = a(i, i);
    // Sorts the eigenvalues in descending order and swaps v's columns alongside, so each vector
    // stays with its value: (1,3,2) becomes (3,1,2), then (3,2,1).
    for (int i = 0; i < 2; ++i) {
        for (int j = i + 1; j < 3; ++j) {
            if (eigenvalues[j] > eigenvalues[i]) {
                std::swap(eigenvalues[i], eigenvalues[j]);
                for (int r = 0; r < 3; ++r)
                    std::swap(v(r, i), v(r, j));
            }
        }
    }
    return true;
}

// Performs one Jacobi rotation in the (p, q) plane. t is the smaller root of t² + 2θt − 1 = 0,
// which keeps the angle at most 45 degrees; c and s are its cosine and sine, and tau = s/(1+c)
// serves the updates.
void BrelmMatrix3x3::jacobiRotation(BrelmMatrix3x3& a, BrelmMatrix3x3& v, int p, int q)
{
    const double app = a(p, p);
    const double aqq = a(q, q);
    const double apq = a(p, q);
    // An entry already near zero needs no rotation, and dividing by it to get theta would blow up.
    if (std::fabs(apq) < 1e-15)
        return;
    // For a = [[2,1,0],[1,2,0],[0,0,1]] with p = 0 and q = 1: theta is 0, t is 1, c = s ≈ 0.7071,
    // and the diagonal becomes 1 and 3, the eigenvalues of the top block.
    const double theta = (aqq - app) / (2.0 * apq);
    const double sgn = theta >= 0.0 ? 1.0 : -1.0;
    const double t = sgn / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
    const double c = 1.0 / std::sqrt(t * t + 1.0);
    const double s = t * c;
    const double tau = s / (1.0 + c);
    a(p, p) = app - t * apq;
    a(q, q) = aqq + t * apq;
    a(p, q) = 0.0;
    a(q, p) = 0.0;
    // For each row other than p and q, the p and q entries are mixed, and both mirrored entries
    // are written so the copy stays symmetric.
    for (int r = 0; r < 3; ++r) {
        if (r == p || r == q)
            continue;
        const double arp = a(r, p);
        const double arq = a(r, q);
        a(r, p) = arp - s * (arq + arp * tau);
        a(r, q) = arq + s * (arp - arq * tau);
        a(p, r) = a(r, p);
        a(q, r) = a(r, q);
    }
    // Right-multiplies v by the same rotation; in the example above, column 0 of v becomes
    // (0.7071, −0.7071, 0), which is an eigenvector for eigenvalue 1.
    for (int r = 0; r < 3; ++r) {
        const double vrp = v(r, p);
        const double vrq = v(r, q);
        v(r, p) = vrp - s * (vrq + vrp * tau);
        v(r, q) = vrq + s * (vrp - vrq * tau);
    }
}
