#pragma once
// Analytic faces for the generator's tests and benchmark: a plane rectangle and a
// cylinder wall, periodic in u.

#include "BrelmMeshGeomFaceInterface.h"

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

} // namespace generator_test
