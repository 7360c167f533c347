/*
 * Implements 4x4 homogeneous transforms stored as sixteen doubles in row order and applied to
 * column vectors, so translation sits in entries 3, 7 and 11. Factories build translations,
 * scales, axis rotations and view transforms, mostly by editing the default identity. Products
 * compose right to left: applying a.multiply(b) to a point applies b first. Inversion builds
 * cofactors with calculateDeterminant3x3 and falls back to the identity when the matrix is
 * singular. transformNormal inherits that fallback.
 */
#include "BrelmMatrix4x4.h"

#include <cmath>
#include <utility>

// The default is the identity, which the translation, scale and other factories below rely on.
BrelmMatrix4x4::BrelmMatrix4x4() { setIdentity(); }

BrelmMatrix4x4::BrelmMatrix4x4(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
                               double m13, double m20, double m21, double m22, double m23, double m30, double m31,
                               double m32, double m33)
    : m_m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
{
}

BrelmMatrix4x4::BrelmMatrix4x4(const double values[16]) { setMatrix(values); }

BrelmMatrix4x4 BrelmMatrix4x4::identity() { return BrelmMatrix4x4(); }

BrelmMatrix4x4 BrelmMatrix4x4::zero()
{
    BrelmMatrix4x4 m;
    m.setZero();
    return m;
}

// Only the last column changes, so a point (x,y,z,1) moves by (tx,ty,tz) while a direction with w
// = 0 does not.
BrelmMatrix4x4 BrelmMatrix4x4::translation(double tx, double ty, double tz)
{
    BrelmMatrix4x4 m;
    m.m_m[3] = tx;
    m.m_m[7] = ty;
    m.m_m[11] = tz;
    return m;
}

BrelmMatrix4x4 BrelmMatrix4x4::scale(double sx, double sy, double sz)
{
    BrelmMatrix4x4 m;
    m.m_m[0] = sx;
    m.m_m[5] = sy;
    m.m_m[10] = sz;
    return m;
}

BrelmMatrix4x4 BrelmMatrix4x4::uniformScale(double s) { return scale(s, s, s); }

// Angles are in radians, and a positive angle turns y toward z. Likewise rotationY turns z toward
// x and rotationZ turns x toward y; for example, rotationZ(π/2) takes (1,0,0) to (0,1,0).
BrelmMatrix4x4 BrelmMatrix4x4::rotationX(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return BrelmMatrix4x4(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}

BrelmMatrix4x4 BrelmMatrix4x4::rotationY(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return BrelmMatrix4x4(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
}

BrelmMatrix4x4 BrelmMatrix4x4::rotationZ(double a)
{
    const double c = std::cos(a), s = std::sin(a);
    return BrelmMatrix4x4(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

// Uses the Rodrigues form c·I + (1−c)·u uᵀ + s·[u]×; the axis is normalized first so its length
// does not scale the result.
BrelmMatrix4x4 BrelmMatrix4x4::rotationAxis(const BrelmVector3D& axis, double a)
{
    const BrelmVector3D u = axis.normalize();
    const double c = std::cos(a), s = std::sin(a), k = 1.0 - c;
    const double x = u.x(), y = u.y(), z = u.z();
    return BrelmMatrix4x4(c + k * x * x, k * x * y - s * z, k * x * z + s * y, 0,
                          k * y * x + s * z, c + k * y * y, k * y * z - s * x, 0,
                          k * z * x - s * y, k * z * y + s * x, c + k * z * z, 0,
                          0, 0, 0, 1);
}

// Builds a view transform whose rows s, u and −f form an orthonormal basis whenever up is not
// parallel to f, mapping the viewing direction onto −z. The translation by −eye on the right is
// applied first, so eye lands on the origin.
BrelmMatrix4x4 BrelmMatrix4x4::lookAt(const BrelmPoint3D& eye, const BrelmPoint3D& target, const BrelmVector3D& up)
{
    BrelmVector3D f(eye, target);
    f.normalizeInPlace();
    BrelmVector3D s = f.cross(up);
    s.normalizeInPlace();
    const BrelmVector3D u = s.cross(f);
    const BrelmMatrix4x4 r(s.x(), s.y(), s.z(), 0, u.x(), u.y(), u.z(), 0, -f.x(), -f.y(), -f.z(), 0, 0, 0, 0, 1);
    return r.multiply(translation(-eye.getX(), -eye.getY(), -eye.getZ()));
}

// Indices outside 0..3 read as 0.0, and setElement ignores them.
double BrelmMatrix4x4::getElement(int r, int c) const
{
    if (r < 0 || r > 3 || c < 0 || c > 3)
        return 0.0;
    return m_m[getIndex(r, c)];
}

void BrelmMatrix4x4::setElement(int r, int c, double value)
{
    if (r < 0 || r > 3 || c < 0 || c > 3)
        return;
    m_m[getIndex(r, c)] = value;
}

void BrelmMatrix4x4::getMatrix(double values[16]) const
{
    for (int i = 0; i < 16; ++i)
        values[i] = m_m[i];
}

void BrelmMatrix4x4::setMatrix(const double values[16])
{
    for (int i = 0; i < 16; ++i)
        m_m[i] = values[i];
}

void BrelmMatrix4x4::setIdentity()
{
    setZero();
    m_m[0] = m_m[5] = m_m[10] = m_m[15] = 1.0;
}

void BrelmMatrix4x4::setZero()
{
    for (double& v : m_m)
        v = 0.0;
}

BrelmMatrix4x4 BrelmMatrix4x4::add(const BrelmMatrix4x4& b) const
{
    BrelmMatrix4x4 r;
    for (int i = 0; i < 16; ++i)
        r.m_m[i] = m_m[i] + b.m_m[i];
    return r;
}

BrelmMatrix4x4 BrelmMatrix4x4::subtract(const BrelmMatrix4x4& b) const
{
    BrelmMatrix4x4 r;
    for (int i = 0; i < 16; ++i)
        r.m_m[i] = m_m[i] - b.m_m[i];
    return r;
}

// Entry (i, j) is row i of this times column j of b; applied to a vector, the result applies b
// first and then this.
BrelmMatrix4x4 BrelmMatrix4x4::multiply(const BrelmMatrix4x4& b) const
{
    BrelmMatrix4x4 r = zero();
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += m_m[getIndex(i, k)] * b.m_m[getIndex(k, j)];
            r.m_m[getIndex(i, j)] = sum;
        }
    return r;
}

BrelmMatrix4x4 BrelmMatrix4x4::multiply(double s) const
{
    BrelmMatrix4x4 r;
    for (int i = 0; i < 16; ++i)
        r.m_m[i] = m_m[i] * s;
    return r;
}

BrelmMatrix4x4 BrelmMatrix4x4::transpose() const
{
    BrelmMatrix4x4 r = *this;
    r.transposeInPlace();
    return r;
}

// Swaps each of the six entries above the diagonal with its mirror.
void BrelmMatrix4x4::transposeInPlace()
{
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            std::swap(m_m[getIndex(i, j)], m_m[getIndex(j, i)]);
}

// Returns the determinant of a 3x3 given in row order a..i, expanded along its first row.
double BrelmMatrix4x4::calculateDeterminant3x3(double a, double b, double c, double d, double e, double f, double g,
                                               double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Laplace expansion along row 0: each column's minor takes rows 1 to 3 without that column, and
// the signs alternate +, −, +, −. For the identity only column 0 contributes, giving 1 * 1.
double BrelmMatrix4x4::determinant() const
{
    double det = 0.0;
    for (int col = 0; col < 4; ++col) {
        double minor[9];
        int k = 0;
        for (int r = 1; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (c != col)
                    minor[k++] = m_m[getIndex(r, c)];
        const double cof = calculateDeterminant3x3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5],
                                                   minor[6], minor[7], minor[8]);
        det += ((col % 2 == 0) ? 1.0 : -1.0) * m_m[col] * cof;
    }
    return det;
}

// Divides the adjugate by the determinant, which takes sixteen 3x3 minors, each cofactor stored
// transposed. A |det| under 1e-12 returns the identity instead of dividing.
BrelmMatrix4x4 BrelmMatrix4x4::inverse() const
{
    const double det = determinant();
    if (std::fabs(det) < 1e-12)
        return identity();
    BrelmMatrix4x4 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Cofactor of (i, j) goes to (j, i): the adjugate.
            double minor[9];
            int k = 0;
            for (int rr = 0; rr < 4; ++rr) {
                if (rr == i)
                    continue;
                for (int cc = 0; cc < 4; ++cc)
                    if (cc != j)
                        minor[k++] = m_m[getIndex(rr, cc)];
            }
            const double cof = calculateDeterminant3x3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5],
                                                       minor[6], minor[7], minor[8]);
            // The sign (−1)^(i+j) turns each minor into a cofactor; for scale(2,1,1), entry (0,0)
            // becomes 1/2.
            r.m_m[getIndex(j, i)] = (((i + j) % 2 == 0) ? 1.0 : -1.0) * cof / det;
        }
    }
    return r;
}

// Under the same 1e-12 threshold as inverse, it leaves the matrix unchanged and returns false.
bool BrelmMatrix4x4::invert()
{
    if (std::fabs(determinant()) < 1e-12)
        return false;
    *this = inverse();
    return true;
}

bool BrelmMatrix4x4::isEqual(const BrelmMatrix4x4& b, double t) const
{
    for (int i = 0; i < 16; ++i)
        if (std::fabs(m_m[i] - b.m_m[i]) > t)
            return false;
    return true;
}

bool BrelmMatrix4x4::isIdentity(double t) const { return isEqual(identity(), t); }
bool BrelmMatrix4x4::isZero(double t) const { return isEqual(zero(), t); }

// Treats the point as w = 1 and divides by the computed w unless |w| ≤ 1e-12, in which case the
// undivided coordinates come back. Affine matrices give w = 1 exactly.
BrelmPoint3D BrelmMatrix4x4::transformPoint(const BrelmPoint3D& p) const
{
    const double x = p.getX(), y = p.getY(), z = p.getZ();
    const double xp = m_m[0] * x + m_m[1] * y + m_m[2] * z + m_m[3];
    const double yp = m_m[4] * x + m_m[5] * y + m_m[6] * z + m_m[7];
    const double zp = m_m[8] * x + m_m[9] * y + m_m[10] * z + m_m[11];
    const double w = m_m[12] * x + m_m[13] * y + m_m[14] * z + m_m[15];
    if (std::fabs(w) > 1e-12)
        return BrelmPoint3D(xp / w, yp / w, zp / w);
    return BrelmPoint3D(xp, yp, zp);
}

// Only the upper-left 3x3 block acts, so translation and the bottom row leave directions alone.
BrelmVector3D BrelmMatrix4x4::transformVector(const BrelmVector3D& v) const
{
    return BrelmVector3D(m_m[0] * v.x() + m_m[1] * v.y() + m_m[2] * v.z(),
                         m_m[4] * v.x() + m_m[5] * v.y() + m_m[6] * v.z(),
                         m_m[8] * v.x() + m_m[9] * v.y() + m_m[10] * v.z());
}

// Multiplies by the inverse transpose so normals stay perpendicular to transformed surfaces. The
// result is not renormalized, so scale(2,1,1) sends (1,0,0) to (0.5,0,0). A singular matrix
// inverts to the identity, which returns n unchanged.
BrelmVector3D BrelmMatrix4x4::transformNormal(const BrelmVector3D& n) const
{
    return inverse().transpose().transformVector(n);
}

void BrelmMatrix4x4::extractTranslation(double& tx, double& ty, double& tz) const
{
    tx = m_m[3];
    ty = m_m[7];
    tz = m_m[11];
}

// Each scale factor is the length of one column of the 3x3 block, which for a rotation times a
// scale recovers the factors; a negative factor comes back positive.
void BrelmMatrix4x4::extractScale(double& sx, double& sy, double& sz) const
{
    sx = std::sqrt(m_m[0] * m_m[0] + m_m[4] * m_m[4] + m_m[8] * m_m[8]);
    sy = std::sqrt(m_m[1] * m_m[1] + m_m[5] * m_m[5] + m_m[9] * m_m[9]);
    sz = std::sqrt(m_m[2] * m_m[2] + m_m[6] * m_m[6] + m_m[10] * m_m[10]);
}

// Divides each column of the 3x3 block by its length and does not copy the translation; if any
// column is shorter than 1e-12, the result stays the identity.
void BrelmMatrix4x4::extractRotation(BrelmMatrix4x4& rotation) const
{
    double s[3];
    extractScale(s[0], s[1], s[2]);
    rotation.setIdentity();
    if (s[0] < 1e-12 || s[1] < 1e-12 || s[2] < 1e-12)
        return;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            rotation.m_m[getIndex(r, c)] = m_m[getIndex(r, c)] / s[c];
}
