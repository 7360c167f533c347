/*
 * Tests BrelmMeshSizeField, which turns a base element size, a clamping band and optional
 * curvature, gradient, control-point, custom and electromagnetic rules into a target size at a
 * point or at a (u, v) on a face. TestFace supplies analytic sphere or plane geometry and counts
 * its evaluate calls, so tests can check both the sizes and how often the face is queried. Each
 * test sets BrelmMeshParameters, builds a field from them and compares evaluate or evaluateSurface
 * with values worked out by hand.
 */
#include "BrelmMeshGeomFaceInterface.h"
#include "BrelmMeshSizeField.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_BrelmMeshSizeField_cpp {

namespace {

// A sphere of radius r (u longitude, v latitude) or a plane, reporting its second
// derivatives in the interface's order uu, vv, uv.
class TestFace : public BrelmMeshGeomFaceInterface {
public:
    // The radius is ignored when plane is set; the plane maps (u, v) to (2u, 3v, 0).
    explicit TestFace(double radius, bool plane = false) : m_r(radius), m_plane(plane) {}

    void getParameterRangeU(double& a, double& b) const override { a = 0.0, b = 2.0 * M_PI; }
    // v stays within ±1.5, inside ±π/2, so cos v stays positive and du never vanishes.
    void getParameterRangeV(double& a, double& b) const override { a = -1.5, b = 1.5; }
    void evaluate(double u, double v, BrelmPoint3D* p, BrelmVector3D* du, BrelmVector3D* dv, BrelmVector3D* duu,
                  BrelmVector3D* dvv, BrelmVector3D* duv) const override
    {
        // Counts every query, whatever outputs are requested, so tests can see how often the field
        // asks the face.
        ++calls;
        if (m_plane) {
            if (p)
                *p = BrelmPoint3D(2.0 * u, 3.0 * v, 0.0);
            if (du)
                *du = BrelmVector3D(2.0, 0.0, 0.0);
            if (dv)
                *dv = BrelmVector3D(0.0, 3.0, 0.0);
            // A plane has zero second derivatives, so its curvature is 0.
            for (BrelmVector3D* d : {duu, dvv, duv})
                if (d)
                    *d = BrelmVector3D();
            return;
        }
        const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v), r = m_r;
        if (p)
            *p = BrelmPoint3D(r * cv * cu, r * cv * su, r * sv);
        if (du)
            *du = BrelmVector3D(-r * cv * su, r * cv * cu, 0.0);
        if (dv)
            *dv = BrelmVector3D(-r * sv * cu, -r * sv * su, r * cv);
        // Second derivatives of the sphere map; on radius r they give curvature 1/r, e.g. 2 for r
        // = 0.5.
        if (duu)
            *duu = BrelmVector3D(-r * cv * cu, -r * cv * su, 0.0);
        if (dvv)
            *dvv = BrelmVector3D(-r * cv * cu, -r * cv * su, -r * sv);
        if (duv)
            *duv = BrelmVector3D(r * sv * su, -r * sv * cu, 0.0);
    }
    int getLoopCount() const override { return 1; }
    bool isInsideParameterSpace(double, double) const override { return true; }
    SurfaceType getSurfaceType() const override { return m_plane ? Plane : Sphere; }

    // Mutable so that the const evaluate can count.
    mutable int calls = 0;

private:
    double m_r;
    bool m_plane;
};

} // namespace

TEST(BrelmMeshSizeField, DefaultsEvaluateToTheElementSizeEverywhere)
{
    const BrelmMeshSizeField field;
    TestFace sphere(2.0);
    // Default parameters give base 1.0 and no active rule, so every position and face gives 1.0.
    EXPECT_EQ(field.evaluate({3, -4, 5}), 1.0);
    EXPECT_EQ(field.evaluateSurface(&sphere, 0.3, 0.2), 1.0);
    EXPECT_EQ(field.evaluateSurface(nullptr, 0.3, 0.2), field.evaluate({0, 0, 0}));
    EXPECT_EQ(sphere.calls, 1); // the point only
}

TEST(BrelmMeshSizeField, BaseSizeAndBand)
{
    // A custom evaluator asks for a size; evaluators only lower, the band clamps.
    const struct {
        double element, minimum, maximum, asked, expected;
    } cases[] = {
        {0.0, 0.0, 10.0, 100.0, 1.0},    // base 1.0
        {0.0, 0.0, 0.0, 0.01, 0.25},     // band [0.25, 4.0]
        {0.0, 0.0005, 0.0, 1.0, 0.001},  // base 0.001
        {1.0, 0.1, 0.05, 1.0, 0.101},    // a maximum below the minimum: [0.1, 0.101]
        {1.0, 0.1, 0.05, 0.01, 0.1},
        {1.0, 0.0, 0.0, 1e-9, 0.25},
    };
    // Case 3's expected base 0.001 is twice the minimum 0.0005. Cases 4 and 5 expect a maximum
    // below the minimum to be raised to 1.01 × 0.1 = 0.101. Cases 2 and 6 show zero bounds
    // becoming a quarter and four times the base 1.0.
    for (const auto& c : cases) {
        BrelmMeshParameters p;
        p.elementSize = c.element;
        p.minElementSize = c.minimum;
        p.maxElementSize = c.maximum;
        BrelmMeshSizeField field(p);
        field.addCustomEvaluator([&c](const BrelmSizeEvaluationContext&) { return c.asked; });
        EXPECT_NEAR(field.evaluate({0, 0, 0}), c.expected, 1e-15) << c.element << " " << c.minimum << " " << c.maximum;
    }
}

TEST(BrelmMeshSizeField, CurvatureOnASphereFaceAndAPlane)
{
    BrelmMeshParameters p;
    p.enableCurvatureAdaptation = true;
    p.curvatureInfluence = 1.0;
    p.elementSize = 2.0;
    p.curvatureMinSize = 0.0;
    p.curvatureMaxSize = 0.0;
    p.maxElementSize = 100.0;
    BrelmMeshSizeField field(p);
    double seenCurvature = -1.0, seenSize = -1.0;
    // The evaluator only records the context; its NaN is an unusable value, so it does not change
    // the size.
    field.addCustomEvaluator([&](const BrelmSizeEvaluationContext& c) {
        seenCurvature = c.curvature;
        seenSize = c.curvatureSize;
        return std::numeric_limits<double>::quiet_NaN();
    });
    TestFace sphere(0.5);
    // The curvature size equals the radius (influence 1); the band keeps it.
    EXPECT_NEAR(field.evaluateSurface(&sphere, 0.7, 0.4), 0.5, 1e-12);
    // Curvature 2 is 1/0.5, the sphere's reciprocal radius.
    EXPECT_NEAR(seenCurvature, 2.0, 1e-12);
    EXPECT_NEAR(seenSize, 0.5, 1e-12);
    // Two face queries for one surface evaluation with curvature on, against one in the default
    // test.
    EXPECT_EQ(sphere.calls, 2);

    TestFace plane(0.0, true);
    // The plane has curvature 0, so the curvature size falls back to the element size 2.0.
    EXPECT_EQ(field.evaluateSurface(&plane, 0.1, 0.2), 2.0);
    EXPECT_EQ(seenCurvature, 0.0);
    EXPECT_EQ(seenSize, 2.0);

    // With the default curvature sizes the band becomes [0.05, 2.0], also in space.
    BrelmMeshParameters d;
    d.enableCurvatureAdaptation = true;
    d.elementSize = 5.0;
    BrelmMeshSizeField defaults(d);
    // The element size 5.0 is clamped down to the default curvature band's upper bound 2.0.
    EXPECT_EQ(defaults.evaluate({1, 1, 1}), 2.0);
    defaults.addCustomEvaluator([](const BrelmSizeEvaluationContext&) { return 0.001; });
    EXPECT_EQ(defaults.evaluate({1, 1, 1}), 0.05);
}

TEST(BrelmMeshSizeField, GradientRule)
{
    BrelmMeshParameters p;
    p.enableGradientAdaptation = true;
    p.gradientInfluence = 1.0;
    p.gradientScale = 0.0; // counts as 1
    p.minElementSize = 0.01;
    BrelmMeshSizeField field(p);
    TestFace plane(0.0, true);
    // |Su|^2 + |Sv|^2 = 13: size 1 / (1 + sqrt(13)).
    EXPECT_NEAR(field.evaluateSurface(&plane, 0.0, 0.0), 1.0 / (1.0 + std::sqrt(13.0)), 1e-12);
    // A gradient floor of 0.5 lifts that result; setParameters applies to the existing field.
    p.gradientMinSize = 0.5;
    field.setParameters(p);
    EXPECT_NEAR(field.evaluateSurface(&plane, 0.0, 0.0), 0.5, 1e-12);
}

TEST(BrelmMeshSizeField, ControlPoints)
{
    BrelmMeshSizeField field;
    // A third argument of 0 or −1 is rejected, so the list stays empty.
    field.addControlPoint(BrelmSizeControlPoint({0, 0, 0}, 0.3, 0.0, 2.0));
    field.addControlPoint(BrelmSizeControlPoint({0, 0, 0}, 0.3, -1.0, 2.0));
    EXPECT_TRUE(field.getControlPoints().empty());
    field.addControlPoint(BrelmSizeControlPoint({0, 0, 0}, 0.3, 2.0, 2.0));
    field.addControlPoint(BrelmSizeControlPoint({5, 0, 0}, 3.0, 2.0, 1.0)); // larger target: no effect
    EXPECT_NEAR(field.evaluate({0, 0, 0}), 0.3, 1e-12);
    // At distance 1 from the first point, whose third argument is 2.0, the expected 0.825 blends
    // 0.25 × 0.3 with 0.75 × the base 1.0. At distance 2 the base returns.
    EXPECT_NEAR(field.evaluate({1, 0, 0}), 0.25 * 0.3 + 0.75, 1e-12);
    EXPECT_EQ(field.evaluate({2, 0, 0}), 1.0);
    EXPECT_EQ(field.evaluate({5, 0, 0}), 1.0);
}

TEST(BrelmMeshSizeField, CustomEvaluatorsOnlyLowerWithUsableValues)
{
    BrelmMeshSizeField field;
    // An empty std::function is not stored.
    field.addCustomEvaluator(BrelmMeshSizeField::CustomEvaluator());
    EXPECT_TRUE(field.getCustomEvaluators().empty());
    // Zero, negative, infinite and NaN sizes are all ignored, leaving the base.
    for (const double bad : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        BrelmMeshSizeField f;
        f.addCustomEvaluator([bad](const BrelmSizeEvaluationContext&) { return bad; });
        EXPECT_EQ(f.evaluate({0, 0, 0}), 1.0) << bad;
    }
    field.addCustomEvaluator([](const BrelmSizeEvaluationContext& c) { return c.position.getX(); });
    EXPECT_EQ(field.evaluate({0.5, 0, 0}), 0.5);
    // x = 3.0 asks for more than the base, and evaluators only lower.
    EXPECT_EQ(field.evaluate({3.0, 0, 0}), 1.0);
    field.clearCustomEvaluators();
    EXPECT_EQ(field.evaluate({0.5, 0, 0}), 1.0);
}

TEST(BrelmMeshSizeField, ElectromagneticSettings)
{
    BrelmMeshParameters p;
    p.emFirstLimitEnabled = true;
    p.emFirstSizeLimit = 0.4;
    p.emDirectionalScaling = true;
    p.emDirection = BrelmVector3D(0, 0, 0);
    // With emSizingEnabled left false, the EM settings come out switched off and zeroed, and the
    // zero direction is replaced by +z.
    BrelmMeshSizeField off(p);
    const BrelmElectromagneticSizingSettings& s = off.getElectromagneticSizing();
    EXPECT_FALSE(s.firstLimitEnabled);
    EXPECT_FALSE(s.directionalScaling);
    EXPECT_EQ(s.firstSizeLimit, 0.0);
    EXPECT_EQ(s.direction.z(), 1.0);
    EXPECT_EQ(off.evaluate({0, 0, 0}), 1.0);

    p.emSizingEnabled = true;
    p.emSecondLimitEnabled = true;
    p.emSecondSizeLimit = 0.6;
    // (0, 3, 4) is normalised to (0, 0.6, 0.8), checked through its y component.
    p.emDirection = BrelmVector3D(0, 3, 4);
    const struct {
        double ratio, expected;
    } cases[] = {{1.0, 0.4}, {50.0, 0.1}, {0.01, 1.0}, {2.0, 0.2}};
    for (const auto& c : cases) {
        p.emDirectionalRatio = c.ratio;
        BrelmMeshSizeField on(p);
        EXPECT_NEAR(on.evaluate({0, 0, 0}), c.expected, 1e-12) << c.ratio;
        EXPECT_NEAR(on.getElectromagneticSizing().direction.y(), 0.6, 1e-12);
    }

    BrelmElectromagneticSizingSettings given;
    given.enabled = true;
    given.firstLimitEnabled = true;
    given.firstSizeLimit = 0.7;
    // Settings given directly keep their direction as given, unnormalised, and the first limit 0.7
    // applies.
    given.direction = BrelmVector3D(0, 0, 5);
    BrelmMeshSizeField field;
    field.setElectromagneticSizing(given);
    EXPECT_EQ(field.getElectromagneticSizing().direction.z(), 5.0);
    EXPECT_EQ(field.evaluate({0, 0, 0}), 0.7);
    // Default parameters switch the EM rules off again.
    field.setParameters(BrelmMeshParameters());
    EXPECT_EQ(field.evaluate({0, 0, 0}), 1.0);
}

} // namespace test_BrelmMeshSizeField_cpp
