/*
 * Declares the value types and defines their one-line members inline. BrelmVector3D is
 * forward-declared so that BrelmPoint3D can declare its mixed operators and vectorTo; their bodies
 * follow the vector's full definition. A vector can also be built from two points. The box takes
 * points and vectors for construction and queries, and names BrelmMatrix4x4 only for transform and
 * transformed, so only the implementation needs the matrix header.
 */
#pragma once
// The mesh engine's small geometric value types: parameter-plane points, space points,
// vectors and axis-aligned boxes. Each type answers degenerate input (near-zero divisors,
// near-zero lengths, empty boxes) with a fixed value instead of an error; the thresholds
// differ on purpose between the types, callers rely on each of them.

#include "brelm_mesh_export.h"

class BrelmMatrix4x4;
class BrelmVector3D;

class BRELM_MESH_EXPORT BrelmPoint2D {
public:
    BrelmPoint2D() : m_xy{0.0, 0.0} {}
    BrelmPoint2D(double x, double y) : m_xy{x, y} {}

    double getX() const { return m_xy[0]; }
    double getY() const { return m_xy[1]; }
    void setX(double x) { m_xy[0] = x; }
    void setY(double y) { m_xy[1] = y; }
    void setCoords(double x, double y) { m_xy[0] = x; m_xy[1] = y; }
    void getCoords(double& x, double& y) const { x = m_xy[0]; y = m_xy[1]; }
    // Pointer to the two stored coordinates, x then y; writing through it changes the point.
    double* data() { return m_xy; }
    const double* data() const { return m_xy; }

    BrelmPoint2D add(const BrelmPoint2D& o) const { return BrelmPoint2D(m_xy[0] + o.m_xy[0], m_xy[1] + o.m_xy[1]); }
    BrelmPoint2D subtract(const BrelmPoint2D& o) const { return BrelmPoint2D(m_xy[0] - o.m_xy[0], m_xy[1] - o.m_xy[1]); }
    BrelmPoint2D multiply(double s) const { return BrelmPoint2D(m_xy[0] * s, m_xy[1] * s); }
    BrelmPoint2D divide(double s) const;
    BrelmPoint2D operator+(const BrelmPoint2D& o) const { return add(o); }
    BrelmPoint2D operator-(const BrelmPoint2D& o) const { return subtract(o); }
    BrelmPoint2D operator*(double s) const { return multiply(s); }
    BrelmPoint2D operator/(double s) const { return divide(s); }

    double distanceSquaredTo(const BrelmPoint2D& o) const;
    double distanceTo(const BrelmPoint2D& o) const;
    BrelmPoint2D midpointTo(const BrelmPoint2D& o) const { return add(o).multiply(0.5); }
    bool isEqual(const BrelmPoint2D& o, double tolerance) const;

private:
    double m_xy[2];
};

class BRELM_MESH_EXPORT BrelmPoint3D {
public:
    BrelmPoint3D() : m_xyz{0.0, 0.0, 0.0} {}
    BrelmPoint3D(double x, double y, double z) : m_xyz{x, y, z} {}

    double getX() const { return m_xyz[0]; }
    double getY() const { return m_xyz[1]; }
    double getZ() const { return m_xyz[2]; }
    void setX(double x) { m_xyz[0] = x; }
    void setY(double y) { m_xyz[1] = y; }
    void setZ(double z) { m_xyz[2] = z; }
    void setCoords(double x, double y, double z) { m_xyz[0] = x; m_xyz[1] = y; m_xyz[2] = z; }
    void getCoords(double& x, double& y, double& z) const { x = m_xyz[0]; y = m_xyz[1]; z = m_xyz[2]; }
    double* data() { return m_xyz; }
    const double* data() const { return m_xyz; }

    BrelmPoint3D add(const BrelmPoint3D& o) const
    { return BrelmPoint3D(m_xyz[0] + o.m_xyz[0], m_xyz[1] + o.m_xyz[1], m_xyz[2] + o.m_xyz[2]); }
    BrelmPoint3D subtract(const BrelmPoint3D& o) const
    { return BrelmPoint3D(m_xyz[0] - o.m_xyz[0], m_xyz[1] - o.m_xyz[1], m_xyz[2] - o.m_xyz[2]); }
    BrelmPoint3D multiply(double s) const { return BrelmPoint3D(m_xyz[0] * s, m_xyz[1] * s, m_xyz[2] * s); }
    BrelmPoint3D divide(double s) const;
    BrelmPoint3D operator+(const BrelmPoint3D& o) const { return add(o); }
    BrelmPoint3D operator-(const BrelmPoint3D& o) const { return subtract(o); }
    // Point ± vector moves the point, whereas point − point stays a point; vectorTo gives the
    // difference as a vector instead.
    BrelmPoint3D operator+(const BrelmVector3D& v) const;
    BrelmPoint3D operator-(const BrelmVector3D& v) const;
    BrelmPoint3D operator*(double s) const { return multiply(s); }
    BrelmPoint3D operator/(double s) const { return divide(s); }

    double distanceSquaredTo(const BrelmPoint3D& o) const
    {
        const double dx = m_xyz[0] - o.m_xyz[0], dy = m_xyz[1] - o.m_xyz[1], dz = m_xyz[2] - o.m_xyz[2];
        return dx * dx + dy * dy + dz * dz;
    }
    double distanceTo(const BrelmPoint3D& o) const;
    BrelmPoint3D midpointTo(const BrelmPoint3D& o) const { return add(o).multiply(0.5); }
    bool isEqual(const BrelmPoint3D& o, double tolerance) const;
    BrelmVector3D vectorTo(const BrelmPoint3D& other) const;

private:
    double m_xyz[3];
};

class BRELM_MESH_EXPORT BrelmVector3D {
public:
    BrelmVector3D() : m_xyz{0.0, 0.0, 0.0} {}
    BrelmVector3D(double x, double y, double z) : m_xyz{x, y, z} {}
    // The vector from a to b.
    BrelmVector3D(const BrelmPoint3D& a, const BrelmPoint3D& b)
        : m_xyz{b.getX() - a.getX(), b.getY() - a.getY(), b.getZ() - a.getZ()} {}

    static BrelmVector3D zero() { return BrelmVector3D(); }
    static BrelmVector3D unitX() { return BrelmVector3D(1.0, 0.0, 0.0); }
    static BrelmVector3D unitY() { return BrelmVector3D(0.0, 1.0, 0.0); }
    static BrelmVector3D unitZ() { return BrelmVector3D(0.0, 0.0, 1.0); }

    // Two spellings for the same components.
    double x() const { return m_xyz[0]; }
    double y() const { return m_xyz[1]; }
    double z() const { return m_xyz[2]; }
    double getX() const { return m_xyz[0]; }
    double getY() const { return m_xyz[1]; }
    double getZ() const { return m_xyz[2]; }
    void setX(double x) { m_xyz[0] = x; }
    void setY(double y) { m_xyz[1] = y; }
    void setZ(double z) { m_xyz[2] = z; }
    void setComponents(double x, double y, double z) { m_xyz[0] = x; m_xyz[1] = y; m_xyz[2] = z; }
    void getComponents(double& x, double& y, double& z) const { x = m_xyz[0]; y = m_xyz[1]; z = m_xyz[2]; }
    double* data() { return m_xyz; }
    const double* data() const { return m_xyz; }

    BrelmVector3D add(const BrelmVector3D& o) const
    { return BrelmVector3D(m_xyz[0] + o.m_xyz[0], m_xyz[1] + o.m_xyz[1], m_xyz[2] + o.m_xyz[2]); }
    BrelmVector3D subtract(const BrelmVector3D& o) const
    { return BrelmVector3D(m_xyz[0] - o.m_xyz[0], m_xyz[1] - o.m_xyz[1], m_xyz[2] - o.m_xyz[2]); }
    BrelmVector3D multiply(double s) const { return BrelmVector3D(m_xyz[0] * s, m_xyz[1] * s, m_xyz[2] * s); }
    BrelmVector3D divide(double s) const;
    BrelmVector3D operator+(const BrelmVector3D& o) const { return add(o); }
    BrelmVector3D operator-(const BrelmVector3D& o) const { return subtract(o); }
    BrelmVector3D operator*(double s) const { return multiply(s); }
    BrelmVector3D operator/(double s) const { return divide(s); }

    double dot(const BrelmVector3D& o) const
    { return m_xyz[0] * o.m_xyz[0] + m_xyz[1] * o.m_xyz[1] + m_xyz[2] * o.m_xyz[2]; }
    // Right-handed: unitX().cross(unitY()) is unitZ(), and swapping the operands flips the sign.
    BrelmVector3D cross(const BrelmVector3D& b) const
    {
        return BrelmVector3D(m_xyz[1] * b.m_xyz[2] - m_xyz[2] * b.m_xyz[1],
                             m_xyz[2] * b.m_xyz[0] - m_xyz[0] * b.m_xyz[2],
                             m_xyz[0] * b.m_xyz[1] - m_xyz[1] * b.m_xyz[0]);
    }
    double magnitude() const;
    double length() const { return magnitude(); }
    // Avoids the square root; projectOnto and reflect use it for their near-zero checks.
    double magnitudeSquared() const { return dot(*this); }
    BrelmVector3D normalize() const;
    BrelmVector3D normalized() const { return normalize(); }
    void normalizeInPlace();

    bool isZero(double tolerance) const;
    bool isUnit(double tolerance) const;
    bool isParallel(const BrelmVector3D& b, double tolerance) const;
    bool isPerpendicular(const BrelmVector3D& b, double tolerance) const;
    // Angle in radians; 0 when either vector is shorter than 1e-12.
    double angleTo(const BrelmVector3D& b) const;
    // Returns zero when n is near zero, while reflect returns the vector unchanged in that case.
    BrelmVector3D projectOnto(const BrelmVector3D& n) const;
    BrelmVector3D reflect(const BrelmVector3D& n) const;
    bool isEqual(const BrelmVector3D& o, double tolerance) const;

private:
    double m_xyz[3];
};

inline BrelmPoint3D BrelmPoint3D::operator+(const BrelmVector3D& v) const
{ return BrelmPoint3D(m_xyz[0] + v.x(), m_xyz[1] + v.y(), m_xyz[2] + v.z()); }
inline BrelmPoint3D BrelmPoint3D::operator-(const BrelmVector3D& v) const
{ return BrelmPoint3D(m_xyz[0] - v.x(), m_xyz[1] - v.y(), m_xyz[2] - v.z()); }
inline BrelmVector3D BrelmPoint3D::vectorTo(const BrelmPoint3D& other) const
{ return BrelmVector3D(*this, other); }

// An axis-aligned box with an explicit empty flag. The empty state stores inverted
// infinite-like bounds so that growing it by a point needs no special case downstream.
class BRELM_MESH_EXPORT BrelmBoundingBox {
public:
    // Default construction gives the empty box, the same state as empty().
    BrelmBoundingBox();
    BrelmBoundingBox(const BrelmPoint3D& p, const BrelmPoint3D& q);
    BrelmBoundingBox(double x0, double y0, double z0, double x1, double y1, double z1);

    static BrelmBoundingBox empty();
    static BrelmBoundingBox infinite();
    static BrelmBoundingBox fromCenterAndSize(const BrelmPoint3D& center, const BrelmVector3D& size);
    // points must hold at least count entries.
    static BrelmBoundingBox fromPoints(const BrelmPoint3D* points, int count);

    void setBounds(const BrelmPoint3D& p, const BrelmPoint3D& q);
    void setBounds(double x0, double y0, double z0, double x1, double y1, double z1);
    // Set one corner without sorting; emptiness is then rederived from whether any axis has min
    // above max.
    void setMinPoint(const BrelmPoint3D& p);
    void setMaxPoint(const BrelmPoint3D& p);
    void reset();
    void makeEmpty();
    void makeInfinite();

    // Reads the flag alone, not the bounds.
    bool isEmpty() const { return m_empty; }
    bool isValid() const;

    // Raw stored values: on an empty box these are the inverted sentinels, ± the largest finite
    // double.
    double getMinX() const { return m_minX; }
    double getMinY() const { return m_minY; }
    double getMinZ() const { return m_minZ; }
    double getMaxX() const { return m_maxX; }
    double getMaxY() const { return m_maxY; }
    double getMaxZ() const { return m_maxZ; }
    BrelmPoint3D getMinPoint() const { return BrelmPoint3D(m_minX, m_minY, m_minZ); }
    BrelmPoint3D getMaxPoint() const { return BrelmPoint3D(m_maxX, m_maxY, m_maxZ); }
    void getMinPoint(double& x, double& y, double& z) const { x = m_minX; y = m_minY; z = m_minZ; }
    void getMaxPoint(double& x, double& y, double& z) const { x = m_maxX; y = m_maxY; z = m_maxZ; }

    double getWidth() const;
    double getHeight() const;
    double getDepth() const;
    BrelmVector3D getSize() const;
    BrelmVector3D getDiagonal() const;
    double getDiagonalLength() const;
    BrelmPoint3D getCenter() const;
    double getVolume() const;
    double getSurfaceArea() const;
    // Index 0 to 7, with bit k selecting the max bound on axis k.
    BrelmPoint3D getCorner(int index) const;
    void getAllCorners(BrelmPoint3D corners[8]) const;

    void expandToInclude(const BrelmPoint3D& p);
    void expandToInclude(const BrelmBoundingBox& b);
    void expandBy(double d);
    void expandBy(double dx, double dy, double dz);
    void translate(double dx, double dy, double dz);
    void scale(double s);
    void scale(double sx, double sy, double sz);

    bool contains(const BrelmPoint3D& p, double tolerance) const;
    bool contains(const BrelmBoundingBox& b, double tolerance) const;
    bool intersects(const BrelmBoundingBox& b, double tolerance) const;
    // The same test under another name.
    bool overlaps(const BrelmBoundingBox& b, double tolerance) const { return intersects(b, tolerance); }
    BrelmBoundingBox intersection(const BrelmBoundingBox& b) const;
    BrelmBoundingBox unionWith(const BrelmBoundingBox& b) const;
    double getIntersectionVolume(const BrelmBoundingBox& b) const;

    BrelmPoint3D closestPoint(const BrelmPoint3D& p) const;
    double distanceSquaredTo(const BrelmPoint3D& p) const;
    double distanceTo(const BrelmPoint3D& p) const;
    // Distance between the nearest faces; 0 once the boxes intersect within kBoxTolerance.
    double distanceTo(const BrelmBoundingBox& b) const;

    // True when the count of zero-extent axes is three, two or exactly one, respectively.
    bool isPoint() const;
    bool isLine() const;
    bool isPlane() const;
    bool isEqual(const BrelmBoundingBox& b, double tolerance) const;

    // Conservative: the box of the eight transformed corners.
    void transform(const BrelmMatrix4x4& m);
    BrelmBoundingBox transformed(const BrelmMatrix4x4& m) const;

private:
    // Keeps value within [lower, upper], applying upper first.
    static double clampCoordinate(double value, double lower, double upper);
    void updateEmptyState();
    int zeroExtentCount() const;

    // setBounds and the constructors sort the bounds; setMinPoint, setMaxPoint, expandBy and scale
    // do not keep them ordered.
    double m_minX;
    double m_minY;
    double m_minZ;
    double m_maxX;
    double m_maxY;
    double m_maxZ;
    // When set, size, centre, distance and containment queries ignore the six bounds.
    bool m_empty;
};
