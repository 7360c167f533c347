/*
 * Implements the out-of-line members of the plane point, space point, vector and box types. A
 * near-zero divisor gives the origin, the unchanged point or the zero vector, depending on the
 * type, and a near-zero length gives the zero vector or 0. An empty box answers size queries with
 * 0, containment and overlap with false, and distance queries with a very large value. Box
 * operations check m_empty before trusting the six bounds, because an empty box stores inverted
 * sentinels. Derived boxes are built through setBounds, which sorts each axis.
 */
#include "BrelmGeometryTypes.h"

#include "BrelmMathUtils.h"
#include "BrelmMatrix4x4.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The largest finite double. Empty boxes store it inverted as sentinels, makeInfinite uses it as
// bounds, and empty-box distance queries return it.
constexpr double kLargest = std::numeric_limits<double>::max();
// Fixed slack used where no tolerance is passed: intersection, overlap volume, box-to-box distance
// and the point, line and plane tests.
constexpr double kBoxTolerance = 1e-9;
} // namespace

// BrelmPoint2D ------------------------------------------------------------------------

BrelmPoint2D BrelmPoint2D::divide(double s) const
{
    // A divisor below 1e-15 in magnitude yields the origin instead of infinities.
    if (std::fabs(s) < 1e-15)
        return BrelmPoint2D(0.0, 0.0);
    return BrelmPoint2D(m_xy[0] / s, m_xy[1] / s);
}

double BrelmPoint2D::distanceSquaredTo(const BrelmPoint2D& o) const
{
    const double dx = m_xy[0] - o.m_xy[0];
    const double dy = m_xy[1] - o.m_xy[1];
    return dx * dx + dy * dy;
}

double BrelmPoint2D::distanceTo(const BrelmPoint2D& o) const { return std::sqrt(distanceSquaredTo(o)); }

bool BrelmPoint2D::isEqual(const BrelmPoint2D& o, double tolerance) const
{
    // Euclidean and inclusive, compared squared to skip the root: (0,0) and (3,4) with tolerance 5
    // give 25 ≤ 25, so they count as equal.
    return distanceSquaredTo(o) <= tolerance * tolerance;
}

// BrelmPoint3D ------------------------------------------------------------------------

BrelmPoint3D BrelmPoint3D::divide(double s) const
{
    // Unlike the vector, a point divided by almost nothing stays where it is.
    if (std::fabs(s) < 1e-12)
        return *this;
    return BrelmPoint3D(m_xyz[0] / s, m_xyz[1] / s, m_xyz[2] / s);
}

double BrelmPoint3D::distanceTo(const BrelmPoint3D& o) const { return std::sqrt(distanceSquaredTo(o)); }

bool BrelmPoint3D::isEqual(const BrelmPoint3D& o, double tolerance) const
{
    // Per-axis and strict, unlike the 2D test. With tolerance 1, offsets (0.9, 0.9, 0.9) count as
    // equal although the points are about 1.56 apart, while an offset of exactly 1 on one axis
    // does not.
    return std::fabs(m_xyz[0] - o.m_xyz[0]) < tolerance && std::fabs(m_xyz[1] - o.m_xyz[1]) < tolerance &&
           std::fabs(m_xyz[2] - o.m_xyz[2]) < tolerance;
}

// BrelmVector3D -----------------------------------------------------------------------

BrelmVector3D BrelmVector3D::divide(double s) const
{
    // A divisor below 1e-12 in magnitude returns the zero vector.
    if (std::fabs(s) < 1e-12)
        return BrelmVector3D();
    return BrelmVector3D(m_xyz[0] / s, m_xyz[1] / s, m_xyz[2] / s);
}

double BrelmVector3D::magnitude() const { return std::sqrt(magnitudeSquared()); }

BrelmVector3D BrelmVector3D::normalize() const
{
    const double len = magnitude();
    // Lengths below 1e-12 give the zero vector, so the result is either unit length or zero.
    if (len < 1e-12)
        return BrelmVector3D();
    return BrelmVector3D(m_xyz[0] / len, m_xyz[1] / len, m_xyz[2] / len);
}

void BrelmVector3D::normalizeInPlace() { *this = normalize(); }

bool BrelmVector3D::isZero(double tolerance) const { return magnitude() < tolerance; }

bool BrelmVector3D::isUnit(double tolerance) const { return std::fabs(magnitude() - 1.0) < tolerance; }

bool BrelmVector3D::isParallel(const BrelmVector3D& b, double tolerance) const
{
    // Compares |a||b|·sin θ with an absolute tolerance, so the test scales with the lengths.
    // Opposite directions count as parallel, and a zero vector is parallel to anything.
    return cross(b).magnitude() < tolerance;
}

bool BrelmVector3D::isPerpendicular(const BrelmVector3D& b, double tolerance) const
{
    // Likewise compares |a||b|·cos θ, so a zero vector is perpendicular to every vector.
    return std::fabs(dot(b)) < tolerance;
}

double BrelmVector3D::angleTo(const BrelmVector3D& b) const
{
    const double la = magnitude();
    const double lb = b.magnitude();
    if (la < 1e-12 || lb < 1e-12)
        return 0.0;
    // Rounding can push the cosine just past ±1, where acos gives NaN; clamping keeps the result
    // in [0, π]. For example, (1,0,0) and (0,1,0) give π/2.
    const double c = std::max(-1.0, std::min(1.0, dot(b) / (la * lb)));
    return std::acos(c);
}

BrelmVector3D BrelmVector3D::projectOnto(const BrelmVector3D& n) const
{
    const double nn = n.magnitudeSquared();
    if (nn < 1e-12)
        return BrelmVector3D();
    // n scaled by (v·n)/|n|², so n needs no normalising. Projecting (2,3,0) onto (0,2,0) gives dot
    // 6 and nn 4, so the result is (0,3,0).
    return n.multiply(dot(n) / nn);
}

BrelmVector3D BrelmVector3D::reflect(const BrelmVector3D& n) const
{
    if (n.magnitudeSquared() < 1e-12)
        return *this;
    // Mirrors across the plane with normal n by removing the normal part twice. (1,−1,0) with
    // n=(0,1,0) has projection (0,−1,0) and reflects to (1,1,0).
    return subtract(projectOnto(n).multiply(2.0));
}

bool BrelmVector3D::isEqual(const BrelmVector3D& o, double tolerance) const
{
    // Same per-axis strict test as the point version.
    return std::fabs(m_xyz[0] - o.m_xyz[0]) < tolerance && std::fabs(m_xyz[1] - o.m_xyz[1]) < tolerance &&
           std::fabs(m_xyz[2] - o.m_xyz[2]) < tolerance;
}

// BrelmBoundingBox --------------------------------------------------------------------

BrelmBoundingBox::BrelmBoundingBox() { makeEmpty(); }

// Either corner order works, because setBounds sorts each axis.
BrelmBoundingBox::BrelmBoundingBox(const BrelmPoint3D& p, const BrelmPoint3D& q) { setBounds(p, q); }

BrelmBoundingBox::BrelmBoundingBox(double x0, double y0, double z0, double x1, double y1, double z1)
{
    setBounds(x0, y0, z0, x1, y1, z1);
}

BrelmBoundingBox BrelmBoundingBox::empty() { return BrelmBoundingBox(); }

BrelmBoundingBox BrelmBoundingBox::infinite()
{
    BrelmBoundingBox box;
    box.makeInfinite();
    return box;
}

BrelmBoundingBox BrelmBoundingBox::fromCenterAndSize(const BrelmPoint3D& c, const BrelmVector3D& size)
{
    const BrelmVector3D h = size.multiply(0.5);
    // Half the size on each side of c. A negative size component puts c − h above c + h, and
    // setBounds re-sorts them.
    return BrelmBoundingBox(c - h, c + h);
}

BrelmBoundingBox BrelmBoundingBox::fromPoints(const BrelmPoint3D* points, int count)
{
    BrelmBoundingBox box;
    // Null points or a non-positive count leaves the box empty.
    if (!points || count <= 0)
        return box;
    for (int i = 0; i < count; ++i)
        box.expandToInclude(points[i]);
    return box;
}

void BrelmBoundingBox::setBounds(const BrelmPoint3D& p, const BrelmPoint3D& q)
{
    setBounds(p.getX(), p.getY(), p.getZ(), q.getX(), q.getY(), q.getZ());
}

namespace {

// The smaller and the larger of two bounds; a NaN on either side makes both NaN, so the box
// reports itself invalid whichever corner held it (std::min and std::max would keep or drop
// it by argument order).
void orderBounds(double a, double b, double& low, double& high)
{
    if (std::isnan(a) || std::isnan(b)) {
        low = high = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    low = std::min(a, b);
    high = std::max(a, b);
}

} // namespace

void BrelmBoundingBox::setBounds(double x0, double y0, double z0, double x1, double y1, double z1)
{
    orderBounds(x0, x1, m_minX, m_maxX);
    orderBounds(y0, y1, m_minY, m_maxY);
    orderBounds(z0, z1, m_minZ, m_maxZ);
    // The flag is cleared even when both corners coincide: a zero-size box is not empty.
    m_empty = false;
}

void BrelmBoundingBox::setMinPoint(const BrelmPoint3D& p)
{
    m_minX = p.getX();
    m_minY = p.getY();
    m_minZ = p.getZ();
    // The corner is stored as given, and only the flag is rederived. On an empty box,
    // setMinPoint(0,0,0) keeps max at −kLargest, so the box stays empty until setMaxPoint(1,1,1)
    // follows.
    updateEmptyState();
}

void BrelmBoundingBox::setMaxPoint(const BrelmPoint3D& p)
{
    m_maxX = p.getX();
    m_maxY = p.getY();
    m_maxZ = p.getZ();
    updateEmptyState();
}

void BrelmBoundingBox::reset() { makeEmpty(); }

void BrelmBoundingBox::makeEmpty()
{
    // Inverted extremes: any real coordinate lies at or below m_minX and at or above m_maxX.
    m_minX = m_minY = m_minZ = kLargest;
    m_maxX = m_maxY = m_maxZ = -kLargest;
    m_empty = true;
}

void BrelmBoundingBox::makeInfinite()
{
    m_minX = m_minY = m_minZ = -kLargest;
    m_maxX = m_maxY = m_maxZ = kLargest;
    m_empty = false;
}

bool BrelmBoundingBox::isValid() const
{
    // Requires the empty flag to be clear and all six coordinates to pass
    // BrelmMathUtils::isValidCoordinate.
    return !m_empty && BrelmMathUtils::isValidCoordinate(m_minX) && BrelmMathUtils::isValidCoordinate(m_minY) &&
           BrelmMathUtils::isValidCoordinate(m_minZ) && BrelmMathUtils::isValidCoordinate(m_maxX) &&
           BrelmMathUtils::isValidCoordinate(m_maxY) && BrelmMathUtils::isValidCoordinate(m_maxZ);
}

// Empty boxes report 0 rather than the difference of their sentinels.
double BrelmBoundingBox::getWidth() const { return m_empty ? 0.0 : m_maxX - m_minX; }
double BrelmBoundingBox::getHeight() const { return m_empty ? 0.0 : m_maxY - m_minY; }
double BrelmBoundingBox::getDepth() const { return m_empty ? 0.0 : m_maxZ - m_minZ; }

BrelmVector3D BrelmBoundingBox::getSize() const { return BrelmVector3D(getWidth(), getHeight(), getDepth()); }
// Same as the size: the vector from the min corner to the max corner.
BrelmVector3D BrelmBoundingBox::getDiagonal() const { return getSize(); }
double BrelmBoundingBox::getDiagonalLength() const { return m_empty ? 0.0 : getSize().magnitude(); }

BrelmPoint3D BrelmBoundingBox::getCenter() const
{
    if (m_empty)
        return BrelmPoint3D();
    return BrelmPoint3D((m_minX + m_maxX) * 0.5, (m_minY + m_maxY) * 0.5, (m_minZ + m_maxZ) * 0.5);
}

double BrelmBoundingBox::getVolume() const { return m_empty ? 0.0 : getWidth() * getHeight() * getDepth(); }

double BrelmBoundingBox::getSurfaceArea() const
{
    if (m_empty)
        return 0.0;
    const double w = getWidth(), h = getHeight(), d = getDepth();
    // Example: a 1 × 2 × 3 box gives 2·(2 + 3 + 6) = 22.
    return 2.0 * (w * h + w * d + h * d);
}

BrelmPoint3D BrelmBoundingBox::getCorner(int index) const
{
    // An empty box or an index outside 0–7 yields the origin.
    if (m_empty || index < 0 || index > 7)
        return BrelmPoint3D();
    // Bit 0 picks max X, bit 1 max Y and bit 2 max Z. Index 5 (binary 101) is (maxX, minY, maxZ);
    // 0 is the min corner and 7 the max corner.
    return BrelmPoint3D((index & 1) ? m_maxX : m_minX, (index & 2) ? m_maxY : m_minY,
                        (index & 4) ? m_maxZ : m_minZ);
}

void BrelmBoundingBox::getAllCorners(BrelmPoint3D corners[8]) const
{
    // The caller's array must hold at least eight points.
    for (int i = 0; i < 8; ++i)
        corners[i] = getCorner(i);
}

void BrelmBoundingBox::expandToInclude(const BrelmPoint3D& p)
{
    // The first point sets both corners directly, giving a zero-size, non-empty box.
    if (m_empty) {
        m_minX = m_maxX = p.getX();
        m_minY = m_maxY = p.getY();
        m_minZ = m_maxZ = p.getZ();
        m_empty = false;
        return;
    }
    m_minX = std::min(m_minX, p.getX());
    m_minY = std::min(m_minY, p.getY());
    m_minZ = std::min(m_minZ, p.getZ());
    m_maxX = std::max(m_maxX, p.getX());
    m_maxY = std::max(m_maxY, p.getY());
    m_maxZ = std::max(m_maxZ, p.getZ());
}

void BrelmBoundingBox::expandToInclude(const BrelmBoundingBox& b)
{
    // Merging an empty box changes nothing, and merging into an empty box copies b whole.
    if (b.m_empty)
        return;
    if (m_empty) {
        *this = b;
        return;
    }
    m_minX = std::min(m_minX, b.m_minX);
    m_minY = std::min(m_minY, b.m_minY);
    m_minZ = std::min(m_minZ, b.m_minZ);
    m_maxX = std::max(m_maxX, b.m_maxX);
    m_maxY = std::max(m_maxY, b.m_maxY);
    m_maxZ = std::max(m_maxZ, b.m_maxZ);
}

void BrelmBoundingBox::expandBy(double d) { expandBy(d, d, d); }

void BrelmBoundingBox::expandBy(double dx, double dy, double dz)
{
    // A negative amount shrinks the box, and the empty flag is not re-evaluated even if the bounds
    // cross.
    if (m_empty)
        return;
    m_minX -= dx;
    m_minY -= dy;
    m_minZ -= dz;
    m_maxX += dx;
    m_maxY += dy;
    m_maxZ += dz;
}

void BrelmBoundingBox::translate(double dx, double dy, double dz)
{
    if (m_empty)
        return;
    m_minX += dx;
    m_maxX += dx;
    m_minY += dy;
    m_maxY += dy;
    m_minZ += dz;
    m_maxZ += dz;
}

void BrelmBoundingBox::scale(double s) { scale(s, s, s); }

void BrelmBoundingBox::scale(double sx, double sy, double sz)
{
    if (m_empty)
        return;
    // A negative factor keeps the raw (then inverted) bounds; the flag is not touched.
    const BrelmPoint3D c = getCenter();
    // Scales about the centre: [0, 2] with factor 3 has centre 1 and half-extent 3, giving [−2,
    // 4].
    const double hx = (m_maxX - m_minX) * sx * 0.5;
    const double hy = (m_maxY - m_minY) * sy * 0.5;
    const double hz = (m_maxZ - m_minZ) * sz * 0.5;
    m_minX = c.getX() - hx;
    m_maxX = c.getX() + hx;
    m_minY = c.getY() - hy;
    m_maxY = c.getY() + hy;
    m_minZ = c.getZ() - hz;
    m_maxZ = c.getZ() + hz;
}

bool BrelmBoundingBox::contains(const BrelmPoint3D& p, double t) const
{
    if (m_empty)
        return false;
    // Inclusive on every face, with t widening the box on all sides; an empty box contains
    // nothing.
    return p.getX() >= m_minX - t && p.getX() <= m_maxX + t && p.getY() >= m_minY - t && p.getY() <= m_maxY + t &&
           p.getZ() >= m_minZ - t && p.getZ() <= m_maxZ + t;
}

bool BrelmBoundingBox::contains(const BrelmBoundingBox& b, double t) const
{
    if (m_empty || b.m_empty)
        return false;
    // Both boxes must be non-empty, and b must lie within this box grown by t.
    return b.m_minX >= m_minX - t && b.m_maxX <= m_maxX + t && b.m_minY >= m_minY - t && b.m_maxY <= m_maxY + t &&
           b.m_minZ >= m_minZ - t && b.m_maxZ <= m_maxZ + t;
}

bool BrelmBoundingBox::intersects(const BrelmBoundingBox& b, double t) const
{
    if (m_empty || b.m_empty)
        return false;
    // Separating-axis test: any axis with a gap larger than t rules out overlap, and touching
    // faces count as intersecting.
    if (b.m_minX - t > m_maxX || m_minX > b.m_maxX + t)
        return false;
    if (b.m_minY - t > m_maxY || m_minY > b.m_maxY + t)
        return false;
    if (b.m_minZ - t > m_maxZ || m_minZ > b.m_maxZ + t)
        return false;
    return true;
}

BrelmBoundingBox BrelmBoundingBox::intersection(const BrelmBoundingBox& b) const
{
    // Near-misses within kBoxTolerance still pass. The larger min then exceeds the smaller max and
    // setBounds swaps them, so [0,1] and [1+5e-10, 2] yield the sliver [1, 1+5e-10].
    if (!intersects(b, kBoxTolerance))
        return BrelmBoundingBox();
    return BrelmBoundingBox(std::max(m_minX, b.m_minX), std::max(m_minY, b.m_minY), std::max(m_minZ, b.m_minZ),
                            std::min(m_maxX, b.m_maxX), std::min(m_maxY, b.m_maxY), std::min(m_maxZ, b.m_maxZ));
}

BrelmBoundingBox BrelmBoundingBox::unionWith(const BrelmBoundingBox& b) const
{
    if (m_empty)
        return b;
    if (b.m_empty)
        return *this;
    return BrelmBoundingBox(std::min(m_minX, b.m_minX), std::min(m_minY, b.m_minY), std::min(m_minZ, b.m_minZ),
                            std::max(m_maxX, b.m_maxX), std::max(m_maxY, b.m_maxY), std::max(m_maxZ, b.m_maxZ));
}

double BrelmBoundingBox::getIntersectionVolume(const BrelmBoundingBox& b) const
{
    if (!intersects(b, kBoxTolerance))
        return 0.0;
    const double ox = std::min(m_maxX, b.m_maxX) - std::max(m_minX, b.m_minX);
    const double oy = std::min(m_maxY, b.m_maxY) - std::max(m_minY, b.m_minY);
    const double oz = std::min(m_maxZ, b.m_maxZ) - std::max(m_minZ, b.m_minZ);
    // Touching or near-missing boxes have an overlap of zero or less on some axis and get volume
    // 0.
    if (ox > 0.0 && oy > 0.0 && oz > 0.0)
        return ox * oy * oz;
    return 0.0;
}

BrelmPoint3D BrelmBoundingBox::closestPoint(const BrelmPoint3D& p) const
{
    if (m_empty)
        return p;
    // Clamps each axis into the box: points inside come back unchanged, and an empty box returns p
    // itself.
    return BrelmPoint3D(clampCoordinate(p.getX(), m_minX, m_maxX), clampCoordinate(p.getY(), m_minY, m_maxY),
                        clampCoordinate(p.getZ(), m_minZ, m_maxZ));
}

double BrelmBoundingBox::distanceSquaredTo(const BrelmPoint3D& p) const
{
    if (m_empty)
        return kLargest;
    // Per axis, this is how far p lies outside the box, or 0 inside it. Box [0,1]³ and p=(2, 0.5,
    // −1) give 1, 0 and 1, so the result is 2.
    const double dx = std::max({0.0, m_minX - p.getX(), p.getX() - m_maxX});
    const double dy = std::max({0.0, m_minY - p.getY(), p.getY() - m_maxY});
    const double dz = std::max({0.0, m_minZ - p.getZ(), p.getZ() - m_maxZ});
    return dx * dx + dy * dy + dz * dz;
}

double BrelmBoundingBox::distanceTo(const BrelmPoint3D& p) const { return std::sqrt(distanceSquaredTo(p)); }

double BrelmBoundingBox::distanceTo(const BrelmBoundingBox& b) const
{
    if (m_empty || b.m_empty)
        return kLargest;
    if (intersects(b, kBoxTolerance))
        return 0.0;
    // The gap on each axis between the boxes; reached only when some axis is separated by more
    // than kBoxTolerance.
    const double dx = std::max({0.0, b.m_minX - m_maxX, m_minX - b.m_maxX});
    const double dy = std::max({0.0, b.m_minY - m_maxY, m_minY - b.m_maxY});
    const double dz = std::max({0.0, b.m_minZ - m_maxZ, m_minZ - b.m_maxZ});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int BrelmBoundingBox::zeroExtentCount() const
{
    int count = 0;
    // Counts the axes whose extent BrelmMathUtils::isZero accepts under kBoxTolerance; checking
    // for emptiness is left to the callers.
    if (BrelmMathUtils::isZero(m_maxX - m_minX, kBoxTolerance))
        ++count;
    if (BrelmMathUtils::isZero(m_maxY - m_minY, kBoxTolerance))
        ++count;
    if (BrelmMathUtils::isZero(m_maxZ - m_minZ, kBoxTolerance))
        ++count;
    return count;
}

bool BrelmBoundingBox::isPoint() const { return !m_empty && zeroExtentCount() == 3; }
bool BrelmBoundingBox::isLine() const { return !m_empty && zeroExtentCount() == 2; }
// A 1 × 1 × 0 box has one zero extent, so it is a plane.
bool BrelmBoundingBox::isPlane() const { return !m_empty && zeroExtentCount() == 1; }

bool BrelmBoundingBox::isEqual(const BrelmBoundingBox& b, double t) const
{
    // Two empty boxes are equal whatever sentinels they store.
    if (m_empty && b.m_empty)
        return true;
    if (m_empty != b.m_empty)
        return false;
    return BrelmMathUtils::isEqual(m_minX, b.m_minX, t) && BrelmMathUtils::isEqual(m_minY, b.m_minY, t) &&
           BrelmMathUtils::isEqual(m_minZ, b.m_minZ, t) && BrelmMathUtils::isEqual(m_maxX, b.m_maxX, t) &&
           BrelmMathUtils::isEqual(m_maxY, b.m_maxY, t) && BrelmMathUtils::isEqual(m_maxZ, b.m_maxZ, t);
}

void BrelmBoundingBox::transform(const BrelmMatrix4x4& m)
{
    if (m_empty)
        return;
    BrelmPoint3D corners[8];
    getAllCorners(corners);
    BrelmBoundingBox result;
    // A rotation can grow the box: the unit square rotated 45° about Z spans √2 in X.
    for (const BrelmPoint3D& c : corners)
        result.expandToInclude(m.transformPoint(c));
    *this = result;
}

BrelmBoundingBox BrelmBoundingBox::transformed(const BrelmMatrix4x4& m) const
{
    BrelmBoundingBox copy = *this;
    copy.transform(m);
    return copy;
}

double BrelmBoundingBox::clampCoordinate(double value, double lower, double upper)
{
    // If lower exceeds upper, the result is lower.
    return std::max(std::min(value, upper), lower);
}

void BrelmBoundingBox::updateEmptyState()
{
    // A NaN bound compares false both ways, so it leaves the box non-empty.
    m_empty = m_minX > m_maxX || m_minY > m_maxY || m_minZ > m_maxZ;
}
