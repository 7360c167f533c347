#pragma once
// Analytic faces for the generator's tests and benchmark: a plane rectangle and a
// cylinder wall, periodic in u.

#include "BrelmMeshGeomFaceInterface.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <cmath>

namespace generator_test {

// The rectangle [0, a] x [0, b] of the plane z = z0, parameters in length units.
class PlaneFace : public BrelmMeshGeomFaceInterface {
public:
    PlaneFace(double a, double b, double z0 = 0.0, bool reversed = false)
        : m_a(a), m_b(b), m_z(z0), m_reversed(reversed) {}
    void getParameterRangeU(double& lo, double& hi) const override { lo = 0.0; hi = m_a; }
    void getParameterRangeV(double& lo, double& hi) const override { lo = 0.0; hi = m_b; }
    void evaluate(double u, double v, BrelmPoint3D* p, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                  BrelmVector3D* dvv, BrelmVector3D* duv) const override
    {
        if (p) *p = BrelmPoint3D(u, v, m_z);
        if (du) *du = BrelmVector3D(1, 0, 0);
        if (dv) *dv = BrelmVector3D(0, 1, 0);
        if (duu) *duu = BrelmVector3D();
        if (dvv) *dvv = BrelmVector3D();
        if (duv) *duv = BrelmVector3D();
    }
    int getLoopCount() const override { return 1; }
    bool isInsideParameterSpace(double u, double v) const override
    {
        return u >= -1e-12 && u <= m_a + 1e-12 && v >= -1e-12 && v <= m_b + 1e-12;
    }
    bool isOrientationReversed() const override { return m_reversed; }
    SurfaceType getSurfaceType() const override { return Plane; }

private:
    double m_a, m_b, m_z;
    bool m_reversed;
};

// The wall x = r cos u, y = r sin u, z = v of height h, u in [0, 2 pi).
class CylinderFace : public BrelmMeshGeomFaceInterface {
public:
    CylinderFace(double r, double h) : m_r(r), m_h(h) {}
    void getParameterRangeU(double& lo, double& hi) const override { lo = 0.0; hi = 2.0 * M_PI; }
    void getParameterRangeV(double& lo, double& hi) const override { lo = 0.0; hi = m_h; }
    void evaluate(double u, double v, BrelmPoint3D* p, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                  BrelmVector3D* dvv, BrelmVector3D* duv) const override
    {
        const double c = std::cos(u), s = std::sin(u);
        if (p) *p = BrelmPoint3D(m_r * c, m_r * s, v);
        if (du) *du = BrelmVector3D(-m_r * s, m_r * c, 0);
        if (dv) *dv = BrelmVector3D(0, 0, 1);
        if (duu) *duu = BrelmVector3D(-m_r * c, -m_r * s, 0);
        if (dvv) *dvv = BrelmVector3D();
        if (duv) *duv = BrelmVector3D();
    }
    int getLoopCount() const override { return 2; }
    bool isInsideParameterSpace(double, double v) const override { return v >= -1e-12 && v <= m_h + 1e-12; }
    bool isUPeriodic() const override { return true; }
    double getUPeriod() const override { return 2.0 * M_PI; }
    SurfaceType getSurfaceType() const override { return Cylinder; }

private:
    double m_r, m_h;
};

// A disc of radius r in the plane z = 0, parameters (x, y); its boundary is one closed
// edge reported with `points` samples, the last `closingGap` away from the first.
class DiscFace : public PlaneFace {
public:
    DiscFace(double r, int points, double closingGap, int edgeId = 1, bool reversed = false, double z = 0.0)
        : PlaneFace(2 * r, 2 * r, z, reversed), m_r(r), m_points(points), m_gap(closingGap), m_edgeId(edgeId) {}
    void getParameterRangeU(double& lo, double& hi) const override { lo = -m_r; hi = m_r; }
    void getParameterRangeV(double& lo, double& hi) const override { lo = -m_r; hi = m_r; }
    bool isInsideParameterSpace(double u, double v) const override { return u * u + v * v <= m_r * m_r + 1e-12; }
    bool getBoundaryEdgeLoops(std::vector<std::vector<BoundaryEdgeSample>>& loops, int, double) const override
    {
        BoundaryEdgeSample edge;
        edge.edgeId = m_edgeId;
        for (int i = 0; i < m_points; ++i) {
            const double a = 2.0 * M_PI * i / (m_points - 1);
            edge.uvPoints.emplace_back(m_r * std::cos(a), m_r * std::sin(a));
        }
        edge.uvPoints.back().setX(edge.uvPoints.back().getX() + m_gap);
        loops = {{edge}};
        return true;
    }

private:
    double m_r;
    int m_points;
    double m_gap;
    int m_edgeId;
};

// A cylinder wall reporting its boundary: the bottom and top circles with `ring` points
// (both ends on the seam) and the seam, twice, with `seam` points. Reported as a free-form
// surface (a wall of revolution described by splines) it is no candidate for the band.
class LoopedCylinderFace : public CylinderFace {
public:
    LoopedCylinderFace(double r, double h, int ring, int seam, SurfaceType type = Cylinder)
        : CylinderFace(r, h), m_h(h), m_ring(ring), m_seam(seam), m_type(type) {}
    SurfaceType getSurfaceType() const override { return m_type; }
    bool getBoundaryEdgeLoops(std::vector<std::vector<BoundaryEdgeSample>>& loops, int, double) const override
    {
        auto line = [](int id, int n, BrelmPoint2D from, BrelmPoint2D to) {
            BoundaryEdgeSample e;
            e.edgeId = id;
            for (int i = 0; i < n; ++i) {
                const double t = double(i) / (n - 1);
                e.uvPoints.emplace_back(from.getX() + t * (to.getX() - from.getX()),
                                        from.getY() + t * (to.getY() - from.getY()));
            }
            return e;
        };
        const double p = 2.0 * M_PI;
        loops = {{line(1, m_ring, BrelmPoint2D(0, 0), BrelmPoint2D(p, 0)), line(2, m_seam, BrelmPoint2D(p, 0), BrelmPoint2D(p, m_h)),
                  line(3, m_ring, BrelmPoint2D(p, m_h), BrelmPoint2D(0, m_h)), line(2, m_seam, BrelmPoint2D(0, m_h), BrelmPoint2D(0, 0))}};
        return true;
    }

private:
    double m_h;
    int m_ring, m_seam;
    SurfaceType m_type;
};

// A closed cylinder of radius r and height h on the z axis: the wall and two discs whose
// circles are reported with the wall's rim points.
class CylinderSolid : public BrelmMeshGeomSolidInterface {
public:
    CylinderSolid(double r, double h, int ring, int seam, BrelmMeshGeomFaceInterface::SurfaceType wallType)
        : m_r(r), m_h(h)
    {
        m_faces.push_back(std::make_unique<LoopedCylinderFace>(r, h, ring, seam, wallType));
        m_faces.push_back(std::make_unique<DiscFace>(r, ring, 0.0, 1, true, 0.0));
        m_faces.push_back(std::make_unique<DiscFace>(r, ring, 0.0, 3, false, h));
    }
    int getFaceCount() const override { return static_cast<int>(m_faces.size()); }
    BrelmMeshGeomFaceInterface* getFace(int i) const override
    {
        return i >= 0 && i < getFaceCount() ? m_faces[static_cast<size_t>(i)].get() : nullptr;
    }
    void getBoundingBox(BrelmPoint3D& lo, BrelmPoint3D& hi) const override
    {
        lo = BrelmPoint3D(-m_r, -m_r, 0.0);
        hi = BrelmPoint3D(m_r, m_r, m_h);
    }

private:
    double m_r, m_h;
    std::vector<std::unique_ptr<BrelmMeshGeomFaceInterface>> m_faces;
};

// The rectangle origin + u e1 + v e2, u in [0, a], v in [0, b], e1 and e2 orthonormal.
class RectFace : public BrelmMeshGeomFaceInterface {
public:
    RectFace(BrelmPoint3D origin, BrelmVector3D e1, BrelmVector3D e2, double a, double b)
        : m_o(origin), m_e1(e1), m_e2(e2), m_a(a), m_b(b) {}
    void getParameterRangeU(double& lo, double& hi) const override { lo = 0.0; hi = m_a; }
    void getParameterRangeV(double& lo, double& hi) const override { lo = 0.0; hi = m_b; }
    void evaluate(double u, double v, BrelmPoint3D* p, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                  BrelmVector3D* dvv, BrelmVector3D* duv) const override
    {
        if (p) *p = m_o + m_e1 * u + m_e2 * v;
        if (du) *du = m_e1;
        if (dv) *dv = m_e2;
        if (duu) *duu = BrelmVector3D();
        if (dvv) *dvv = BrelmVector3D();
        if (duv) *duv = BrelmVector3D();
    }
    int getLoopCount() const override { return 1; }
    bool isInsideParameterSpace(double u, double v) const override
    {
        return u >= -1e-12 && u <= m_a + 1e-12 && v >= -1e-12 && v <= m_b + 1e-12;
    }
    SurfaceType getSurfaceType() const override { return Plane; }

private:
    BrelmPoint3D m_o;
    BrelmVector3D m_e1, m_e2;
    double m_a, m_b;
};

// An axis box [x0, x1] x [y0, y1] x [z0, z1] bounded by six rectangles, normals outward.
class BoxSolid : public BrelmMeshGeomSolidInterface {
public:
    BoxSolid(double x0, double y0, double z0, double x1, double y1, double z1) : m_lo(x0, y0, z0), m_hi(x1, y1, z1)
    {
        const double a = x1 - x0, b = y1 - y0, c = z1 - z0;
        const BrelmVector3D X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
        add(BrelmPoint3D(x0, y0, z0), Y, X, b, a); // z = z0, normal -z
        add(BrelmPoint3D(x0, y0, z1), X, Y, a, b); // z = z1, normal +z
        add(BrelmPoint3D(x0, y0, z0), X, Z, a, c); // y = y0, normal -y
        add(BrelmPoint3D(x0, y1, z0), Z, X, c, a); // y = y1, normal +y
        add(BrelmPoint3D(x0, y0, z0), Z, Y, c, b); // x = x0, normal -x
        add(BrelmPoint3D(x1, y0, z0), Y, Z, b, c); // x = x1, normal +x
    }
    int getFaceCount() const override { return static_cast<int>(m_faces.size()); }
    BrelmMeshGeomFaceInterface* getFace(int i) const override
    {
        return i >= 0 && i < getFaceCount() ? m_faces[static_cast<size_t>(i)].get() : nullptr;
    }
    void getBoundingBox(BrelmPoint3D& lo, BrelmPoint3D& hi) const override
    {
        lo = m_lo;
        hi = m_hi;
    }

private:
    void add(BrelmPoint3D o, BrelmVector3D e1, BrelmVector3D e2, double a, double b)
    {
        m_faces.push_back(std::make_unique<RectFace>(o, e1, e2, a, b));
    }
    BrelmPoint3D m_lo, m_hi;
    std::vector<std::unique_ptr<RectFace>> m_faces;
};

// A disc of radius r in the plane z = z0, parameters (x, y); reversed, its normal is -z.
class CapFace : public PlaneFace {
public:
    CapFace(double r, double z0, bool reversed) : PlaneFace(2 * r, 2 * r, z0, reversed), m_r(r) {}
    void getParameterRangeU(double& lo, double& hi) const override { lo = -m_r; hi = m_r; }
    void getParameterRangeV(double& lo, double& hi) const override { lo = -m_r; hi = m_r; }
    bool isInsideParameterSpace(double u, double v) const override { return u * u + v * v <= m_r * m_r + 1e-12; }

private:
    double m_r;
};

// The solid cylinder of radius r between z = 0 and z = h: its wall and two caps, normals
// outward; inside tests by the analytic shape.
class AnalyticCylinderSolid : public BrelmMeshGeomSolidInterface {
public:
    AnalyticCylinderSolid(double r, double h) : m_r(r), m_h(h), m_wall(r, h), m_bottom(r, 0.0, true), m_top(r, h, false) {}
    int getFaceCount() const override { return 3; }
    BrelmMeshGeomFaceInterface* getFace(int i) const override
    {
        BrelmMeshGeomFaceInterface* faces[3] = {const_cast<CylinderFace*>(&m_wall), const_cast<CapFace*>(&m_bottom),
                                                const_cast<CapFace*>(&m_top)};
        return i >= 0 && i < 3 ? faces[i] : nullptr;
    }
    void getBoundingBox(BrelmPoint3D& lo, BrelmPoint3D& hi) const override
    {
        lo = BrelmPoint3D(-m_r, -m_r, 0.0);
        hi = BrelmPoint3D(m_r, m_r, m_h);
    }
    double getVolume() const override { return M_PI * m_r * m_r * m_h; }
    bool isPointInside(const BrelmPoint3D& p, double tolerance) const override
    {
        return std::hypot(p.getX(), p.getY()) <= m_r + tolerance && p.getZ() >= -tolerance &&
               p.getZ() <= m_h + tolerance;
    }
    // Exact distance to the cylinder's boundary, inside or out.
    double distanceToSurface(const BrelmPoint3D& p, double) const override
    {
        const double radial = std::hypot(p.getX(), p.getY()) - m_r;
        const double axial = std::max(-p.getZ(), p.getZ() - m_h);
        if (radial <= 0.0 && axial <= 0.0)
            return std::min(-radial, -axial);
        return std::hypot(std::max(radial, 0.0), std::max(axial, 0.0));
    }

private:
    double m_r, m_h;
    CylinderFace m_wall;
    CapFace m_bottom, m_top;
};

// The rectangle [0, a] x [0, b] of the plane z = z0 less the disc of radius r around
// (cx, cy); reversed, its normal is -z.
class HoledRectFace : public PlaneFace {
public:
    HoledRectFace(double a, double b, double z0, double cx, double cy, double r, bool reversed)
        : PlaneFace(a, b, z0, reversed), m_cx(cx), m_cy(cy), m_r(r) {}
    bool isInsideParameterSpace(double u, double v) const override
    {
        return PlaneFace::isInsideParameterSpace(u, v) && std::hypot(u - m_cx, v - m_cy) >= m_r - 1e-12;
    }
    int getLoopCount() const override { return 2; }

private:
    double m_cx, m_cy, m_r;
};

// The wall of a round hole of radius r around the vertical axis through (cx, cy), from
// z = 0 to z = h; its normal points into the hole, out of the material.
class HoleWallFace : public BrelmMeshGeomFaceInterface {
public:
    HoleWallFace(double cx, double cy, double r, double h) : m_cx(cx), m_cy(cy), m_r(r), m_h(h) {}
    void getParameterRangeU(double& lo, double& hi) const override { lo = 0.0; hi = 2.0 * M_PI; }
    void getParameterRangeV(double& lo, double& hi) const override { lo = 0.0; hi = m_h; }
    void evaluate(double u, double v, BrelmPoint3D* p, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                  BrelmVector3D* dvv, BrelmVector3D* duv) const override
    {
        const double c = std::cos(u), s = std::sin(u);
        if (p) *p = BrelmPoint3D(m_cx + m_r * c, m_cy + m_r * s, v);
        if (du) *du = BrelmVector3D(-m_r * s, m_r * c, 0);
        if (dv) *dv = BrelmVector3D(0, 0, 1);
        if (duu) *duu = BrelmVector3D(-m_r * c, -m_r * s, 0);
        if (dvv) *dvv = BrelmVector3D();
        if (duv) *duv = BrelmVector3D();
    }
    int getLoopCount() const override { return 2; }
    bool isInsideParameterSpace(double, double v) const override { return v >= -1e-12 && v <= m_h + 1e-12; }
    bool isUPeriodic() const override { return true; }
    double getUPeriod() const override { return 2.0 * M_PI; }
    bool isOrientationReversed() const override { return true; }
    SurfaceType getSurfaceType() const override { return Cylinder; }

private:
    double m_cx, m_cy, m_r, m_h;
};

// The plate [0, a] x [0, b] x [0, c] with a round hole of radius r through its middle;
// inside and distance queries by the analytic shape.
class PlateWithHoleSolid : public BrelmMeshGeomSolidInterface {
public:
    PlateWithHoleSolid(double a, double b, double c, double r) : m_a(a), m_b(b), m_c(c), m_r(r)
    {
        const BrelmVector3D X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
        m_faces.push_back(std::make_unique<HoledRectFace>(a, b, 0.0, a / 2, b / 2, r, true));
        m_faces.push_back(std::make_unique<HoledRectFace>(a, b, c, a / 2, b / 2, r, false));
        m_faces.push_back(std::make_unique<RectFace>(BrelmPoint3D(0, 0, 0), X, Z, a, c));
        m_faces.push_back(std::make_unique<RectFace>(BrelmPoint3D(0, b, 0), Z, X, c, a));
        m_faces.push_back(std::make_unique<RectFace>(BrelmPoint3D(0, 0, 0), Z, Y, c, b));
        m_faces.push_back(std::make_unique<RectFace>(BrelmPoint3D(a, 0, 0), Y, Z, b, c));
        m_faces.push_back(std::make_unique<HoleWallFace>(a / 2, b / 2, r, c));
    }
    int getFaceCount() const override { return static_cast<int>(m_faces.size()); }
    BrelmMeshGeomFaceInterface* getFace(int i) const override
    {
        return i >= 0 && i < getFaceCount() ? m_faces[static_cast<size_t>(i)].get() : nullptr;
    }
    void getBoundingBox(BrelmPoint3D& lo, BrelmPoint3D& hi) const override
    {
        lo = BrelmPoint3D(0, 0, 0);
        hi = BrelmPoint3D(m_a, m_b, m_c);
    }
    double getVolume() const override { return m_a * m_b * m_c - M_PI * m_r * m_r * m_c; }
    bool isPointInside(const BrelmPoint3D& p, double t) const override
    {
        return p.getX() >= -t && p.getX() <= m_a + t && p.getY() >= -t && p.getY() <= m_b + t && p.getZ() >= -t &&
               p.getZ() <= m_c + t && axisDistance(p) >= m_r - t;
    }
    // Exact inside the material; outside, the distance to the box or to the hole's wall.
    double distanceToSurface(const BrelmPoint3D& p, double) const override
    {
        const double gx = std::max(-p.getX(), p.getX() - m_a), gy = std::max(-p.getY(), p.getY() - m_b),
                     gz = std::max(-p.getZ(), p.getZ() - m_c);
        const double hole = axisDistance(p) - m_r;
        if (gx <= 0 && gy <= 0 && gz <= 0)
            return hole >= 0 ? std::min({-gx, -gy, -gz, hole}) : std::min(-hole, -gz);
        return std::sqrt(std::max(gx, 0.0) * std::max(gx, 0.0) + std::max(gy, 0.0) * std::max(gy, 0.0) +
                         std::max(gz, 0.0) * std::max(gz, 0.0));
    }

private:
    double axisDistance(const BrelmPoint3D& p) const { return std::hypot(p.getX() - m_a / 2, p.getY() - m_b / 2); }
    double m_a, m_b, m_c, m_r;
    std::vector<std::unique_ptr<BrelmMeshGeomFaceInterface>> m_faces;
};

} // namespace generator_test
