/*
 * Tests for the default behaviour of the face and solid geometry interfaces, driven through small
 * concrete subclasses. PlaneFace counts calls to evaluate and records whether second derivatives
 * were requested. This shows that evaluatePosition and evaluateNormal each make exactly one
 * first-order call, and that the normal is du x dv normalised. CylinderFace checks curved normals,
 * periodicity and the order of the second-derivative arguments. SilentFace checks what happens
 * when evaluate writes no position and returns parallel tangents, and ThreeFaceSolid exercises the
 * solid's defaults, including face enumeration that skips null faces.
 */
#include "BrelmMeshGeomFaceInterface.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace test_BrelmMeshGeomInterfaces_cpp {

namespace {

// Pi written out to double precision, used as the cylinder's u period.
constexpr double kPi = 3.141592653589793;

// The plane (u, v, 0) over [0, 2] x [0, 1].
class PlaneFace : public BrelmMeshGeomFaceInterface {
public:
    explicit PlaneFace(bool reversed = false) : m_reversed(reversed) {}
    void getParameterRangeU(double& a, double& b) const override { a = 0; b = 2; }
    void getParameterRangeV(double& a, double& b) const override { a = 0; b = 1; }
    void evaluate(double u, double v, BrelmPoint3D* p, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                  BrelmVector3D* dvv, BrelmVector3D* duv) const override
    {
        // m_askedSecond is overwritten on each call, so it reflects only the most recent
        // evaluation.
        ++m_calls;
        if (p)
            *p = BrelmPoint3D(u, v, 0);
        if (du)
            *du = BrelmVector3D(1, 0, 0);
        if (dv)
            *dv = BrelmVector3D(0, 1, 0);
        m_askedSecond = duu || dvv || duv;
    }
    int getLoopCount() const override { return 1; }
    bool isInsideParameterSpace(double u, double v) const override
    {
        // NaN and infinities fail the finiteness checks before any range comparison happens.
        return std::isfinite(u) && std::isfinite(v) && u >= 0 && u <= 2 && v >= 0 && v <= 1;
    }
    bool isOrientationReversed() const override { return m_reversed; }
    SurfaceType getSurfaceType() const override { return Plane; }

    mutable int m_calls = 0;
    mutable bool m_askedSecond = false;
    bool m_reversed;
};

// A cylinder of radius r about z: (r cos u, r sin u, v); periodic in u.
class CylinderFace : public BrelmMeshGeomFaceInterface {
public:
    explicit CylinderFace(double r) : m_r(r) {}
    void getParameterRangeU(double& a, double& b) const override { a = 0; b = 2 * kPi; }
    void getParameterRangeV(double& a, double& b) const override { a = 0; b = 3; }
    void evaluate(double u, double v, BrelmPoint3D* p, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                  BrelmVector3D* dvv, BrelmVector3D* duv) const override
    {
        if (p)
            *p = BrelmPoint3D(m_r * std::cos(u), m_r * std::sin(u), v);
        if (du)
            *du = BrelmVector3D(-m_r * std::sin(u), m_r * std::cos(u), 0);
        if (dv)
            *dv = BrelmVector3D(0, 0, 1);
        if (duu)
            *duu = BrelmVector3D(-m_r * std::cos(u), -m_r * std::sin(u), 0);
        if (dvv)
            *dvv = BrelmVector3D();
        if (duv)
            *duv = BrelmVector3D();
    }
    int getLoopCount() const override { return 2; }
    bool isInsideParameterSpace(double u, double v) const override
    {
        // u is left unbounded because the face is periodic in u; only v is limited to [0, 3].
        return std::isfinite(u) && std::isfinite(v) && v >= 0 && v <= 3;
    }
    bool isUPeriodic() const override { return true; }
    double getUPeriod() const override { return 2 * kPi; }
    SurfaceType getSurfaceType() const override { return Cylinder; }

private:
    double m_r;
};

// A face whose implementation writes nothing; a pole where du x dv vanishes.
class SilentFace : public PlaneFace {
public:
    // No position is written, and du = (1,0,0) and dv = (2,0,0) are parallel, so their cross
    // product is zero.
    void evaluate(double, double, BrelmPoint3D*, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D*, BrelmVector3D*,
                  BrelmVector3D*) const override
    {
        if (du)
            *du = BrelmVector3D(1, 0, 0);
        if (dv)
            *dv = BrelmVector3D(2, 0, 0);
    }
};

class ThreeFaceSolid : public BrelmMeshGeomSolidInterface {
public:
    explicit ThreeFaceSolid(int count) : m_count(count)
    {
        for (int i = 0; i < 3; ++i)
            m_faces.push_back(std::make_unique<PlaneFace>());
    }
    int getFaceCount() const override { return m_count; }
    BrelmMeshGeomFaceInterface* getFace(int index) const override
    {
        // Index 1 returns nullptr even though the face exists, and getFaceCount reports m_count
        // whatever the real face count is. This lets the test probe how getAllFaces handles gaps
        // and non-positive counts.
        if (index < 0 || index >= 3 || index == 1)
            return nullptr;
        return m_faces[static_cast<size_t>(index)].get();
    }
    std::vector<std::unique_ptr<PlaneFace>> m_faces;
    int m_count;
};

} // namespace

TEST(BrelmMeshGeomInterfaces, FaceDefaultsOnAPlane)
{
    PlaneFace plane;
    EXPECT_FALSE(plane.isUPeriodic());
    EXPECT_FALSE(plane.isVPeriodic());
    EXPECT_EQ(plane.getUPeriod(), 0.0);
    EXPECT_EQ(plane.getVPeriod(), 0.0);
    // The qualified call reaches the base implementation directly, bypassing the override, to show
    // its default is false.
    EXPECT_FALSE(static_cast<const BrelmMeshGeomFaceInterface&>(plane).BrelmMeshGeomFaceInterface::isOrientationReversed());
    EXPECT_EQ(plane.getSurfaceType(), BrelmMeshGeomFaceInterface::Plane);
    // These checks pin the numeric values of the last two SurfaceType enumerators.
    EXPECT_EQ(BrelmMeshGeomFaceInterface::Unknown, 6);
    EXPECT_EQ(BrelmMeshGeomFaceInterface::FreeForm, 5);

    std::vector<std::vector<BrelmPoint2D>> uvLoops = {{BrelmPoint2D(7, 7)}};
    // The default returns false and leaves the caller's vector untouched, so the (7,7) sample
    // survives. The edge-loop default likewise keeps its two empty loops.
    EXPECT_FALSE(plane.getBoundaryUVLoops(uvLoops, 8, 1e-6));
    ASSERT_EQ(uvLoops.size(), 1u);
    EXPECT_EQ(uvLoops[0][0].getX(), 7.0);
    std::vector<std::vector<BrelmMeshGeomFaceInterface::BoundaryEdgeSample>> edgeLoops(2);
    EXPECT_FALSE(plane.getBoundaryEdgeLoops(edgeLoops, 0, 1e-6));
    EXPECT_EQ(edgeLoops.size(), 2u);
}

TEST(BrelmMeshGeomInterfaces, PositionAndNormalGoThroughEvaluate)
{
    PlaneFace plane;
    const BrelmPoint3D p = plane.evaluatePosition(1.5, 0.25);
    EXPECT_EQ(p.getX(), 1.5);
    EXPECT_EQ(p.getY(), 0.25);
    EXPECT_FALSE(plane.m_askedSecond);
    // For the plane, du x dv = (1,0,0) x (0,1,0) = (0,0,1). Both calls together are expected to
    // make exactly two evaluate calls, with no second derivatives requested.
    const BrelmVector3D n = plane.evaluateNormal(0.5, 0.5);
    EXPECT_TRUE(n.isEqual(BrelmVector3D(0, 0, 1), 1e-15));
    EXPECT_FALSE(plane.m_askedSecond);
    EXPECT_EQ(plane.m_calls, 2);
    // The orientation flag is the caller's business.
    PlaneFace reversed(true);
    // The normal is not flipped for a reversed face; applying orientation is left to the caller.
    EXPECT_TRUE(reversed.evaluateNormal(0.5, 0.5).isEqual(BrelmVector3D(0, 0, 1), 1e-15));

    SilentFace silent;
    const BrelmPoint3D origin = silent.evaluatePosition(3, 4);
    // With no position written, evaluatePosition returns the default point. The zero cross product
    // gives a zero normal rather than NaN.
    EXPECT_EQ(origin.getX() + origin.getY() + origin.getZ(), 0.0);
    EXPECT_TRUE(silent.evaluateNormal(0, 0).isEqual(BrelmVector3D(), 1e-300));
}

TEST(BrelmMeshGeomInterfaces, CylinderNormalsAndSecondDerivativeOrder)
{
    CylinderFace cylinder(2.0);
    for (double u : {0.0, kPi / 3, kPi, 5.0}) {
        // du x dv = (-r sin u, r cos u, 0) x (0,0,1) = (r cos u, r sin u, 0). Normalised, this
        // gives (cos u, sin u, 0) for any radius.
        const BrelmVector3D n = cylinder.evaluateNormal(u, 1.0);
        EXPECT_TRUE(n.isEqual(BrelmVector3D(std::cos(u), std::sin(u), 0), 1e-12)) << u;
        EXPECT_TRUE(n.isUnit(1e-12));
    }
    BrelmVector3D duu, dvv, duv;
    // At u = 0 with r = 2, duu = (-2, 0, 0). Since dvv and duv are zero, a swap between the three
    // argument positions would show up here.
    cylinder.evaluate(0.0, 1.0, nullptr, nullptr, nullptr, &duu, &dvv, &duv);
    EXPECT_TRUE(duu.isEqual(BrelmVector3D(-2, 0, 0), 1e-15));
    EXPECT_TRUE(dvv.isZero(1e-15));
    EXPECT_TRUE(duv.isZero(1e-15));
    EXPECT_TRUE(cylinder.isUPeriodic());
    EXPECT_DOUBLE_EQ(cylinder.getUPeriod(), 2 * kPi);
    EXPECT_FALSE(cylinder.isVPeriodic());
    EXPECT_TRUE(cylinder.evaluatePosition(kPi / 2, 2).isEqual(BrelmPoint3D(0, 2, 2), 1e-12));
    EXPECT_FALSE(cylinder.isInsideParameterSpace(std::nan(""), 1.0));
}

TEST(BrelmMeshGeomInterfaces, SolidDefaults)
{
    ThreeFaceSolid solid(3);
    // With count 3 and face 1 null, only faces 0 and 2 come back, in index order. Counts of 0 and
    // -1 produce empty lists.
    const std::vector<BrelmMeshGeomFaceInterface*> faces = solid.getAllFaces();
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0], solid.m_faces[0].get());
    EXPECT_EQ(faces[1], solid.m_faces[2].get());
    EXPECT_TRUE(ThreeFaceSolid(0).getAllFaces().empty());
    EXPECT_TRUE(ThreeFaceSolid(-1).getAllFaces().empty());

    // By default a solid is its own single shell, and indices other than 0 return nullptr.
    EXPECT_EQ(solid.getShellCount(), 1);
    EXPECT_EQ(solid.getShell(0), &solid);
    EXPECT_EQ(solid.getShell(1), nullptr);
    EXPECT_EQ(solid.getShell(-1), nullptr);
    // The distance and feature-size defaults return the fallback value passed in. The remaining
    // queries give zero volume, no containment and a centroid at the origin.
    EXPECT_EQ(solid.distanceToSurface(BrelmPoint3D(9, 9, 9), 0.25), 0.25);
    EXPECT_EQ(solid.localFeatureSize(BrelmPoint3D(1, 2, 3), 2.0), 2.0);
    EXPECT_EQ(solid.getVolume(), 0.0);
    EXPECT_FALSE(solid.isPointInside(BrelmPoint3D(), 1.0));
    const BrelmPoint3D c = solid.getCentroid();
    EXPECT_EQ(c.getX() + c.getY() + c.getZ(), 0.0);
    BrelmPoint3D lo(5, 5, 5), hi(6, 6, 6);
    solid.getBoundingBox(lo, hi);
    // The default bounding box overwrites both corners with zeros, replacing the (5,5,5) and
    // (6,6,6) starting values.
    EXPECT_EQ(lo.getX() + lo.getY() + lo.getZ() + hi.getX() + hi.getY() + hi.getZ(), 0.0);
}

TEST(BrelmMeshGeomInterfaces, CopiesCarryNoState)
{
    // Copy construction and assignment both carry over the reversed flag from their source.
    PlaneFace a(true);
    PlaneFace b(a);
    EXPECT_TRUE(b.isOrientationReversed());
    b = PlaneFace(false);
    EXPECT_FALSE(b.isOrientationReversed());
}

} // namespace test_BrelmMeshGeomInterfaces_cpp
