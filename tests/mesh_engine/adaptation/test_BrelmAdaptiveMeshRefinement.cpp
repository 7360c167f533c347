// The refiner: error indicators, marking passes, anisotropy, recorded refinement, the driver
// loop and its statistics, on meshes built in code with counter ids.

#include "BrelmAdaptiveMeshRefinement.h"

#include "AdaptationTestMeshes.h"
#include "BrelmMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Gives the tests reach into the refiner's private helpers and constants; each method forwards one
// call to the wrapped refiner, which is held by reference and so must outlive this object.
class BrelmAdaptiveMeshRefinementTestAccess {
public:
    explicit BrelmAdaptiveMeshRefinementTestAccess(BrelmAdaptiveMeshRefinement& r) : m_r(r) {}
    // The refinement level recorded for the element at index i; the tests read it because refining
    // never changes the mesh itself.
    int level(int i) const { return m_r.getRefinementLevel(i); }
    double ratio(const BrelmMatrix3x3& m) const { return m_r.calculateAnisotropyRatio(m); }
    BrelmMatrix3x3 tensor(const BrelmMesh* mesh, int i) const { return m_r.computeAnisotropyTensor(mesh, i); }
    std::vector<BrelmVector3D> directions(const BrelmMatrix3x3& m) const { return m_r.extractPrincipalDirections(m); }
    // This pass and the ones below edit the caller's marker vector in place, so a test can preset
    // marks and see which ones a pass keeps, raises or clears.
    void errorDriven(const BrelmMesh* mesh, const BrelmErrorEstimationResult& err,
                     const BrelmAdaptiveRefinementParameters& p, std::vector<int>& markers)
    { m_r.applyErrorDrivenMarking(mesh, err, p, markers); }
    void hybrid(const BrelmMesh* mesh, const BrelmErrorEstimationResult& err, const BrelmAdaptiveRefinementParameters& p,
                std::vector<int>& markers)
    { m_r.applyHybridMarking(mesh, err, p, markers); }
    void quality(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& p, std::vector<int>& markers)
    { m_r.applyQualityControlMarking(mesh, p, markers); }
    void user(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& p, std::vector<int>& markers)
    { m_r.applyUserDefinedMarking(mesh, p, markers); }
    void limits(const BrelmMesh* mesh, const BrelmAdaptiveRefinementParameters& p, std::vector<int>& markers)
    { m_r.applyRefinementLevelLimits(mesh, p, markers); }
    void adjust(const BrelmMesh* mesh, std::vector<int>& markers) { m_r.validateAndAdjustMarkers(mesh, markers); }
    void update(const BrelmAdaptiveRefinementResult& r) { m_r.updateStatistics(r); }
    // Sums the four default constants so one equality checks them all: the two counts give 110,
    // and the tolerance and threshold add 1e-6 and 1e-8.
    double constants() const
    {
        return BrelmAdaptiveMeshRefinement::DEFAULT_MAX_REFINEMENT_LEVELS +
               BrelmAdaptiveMeshRefinement::DEFAULT_MAX_ITERATIONS + BrelmAdaptiveMeshRefinement::DEFAULT_ERROR_TOLERANCE +
               BrelmAdaptiveMeshRefinement::DEFAULT_COARSENING_THRESHOLD;
    }

private:
    BrelmAdaptiveMeshRefinement& m_r;
};

namespace test_BrelmAdaptiveMeshRefinement_cpp {

using namespace adaptation_test;

namespace {

// An initialised refiner with its access wrapper; refiner is declared first so it is built before
// access binds to it.
struct Refiner {
    BrelmAdaptiveMeshRefinement refiner;
    BrelmAdaptiveMeshRefinementTestAccess access{refiner};
    // EXPECT rather than ASSERT: a failed initialise is reported but the test still runs on.
    Refiner() { EXPECT_TRUE(refiner.initialize()); }
};

// The tetrahedron with legs 0.2 along the axes at (0.1, 0.2, 0.3).
void addSmallTet(BrelmMesh& mesh) { addTet(mesh, cornerTet(BrelmPoint3D(0.1, 0.2, 0.3), 0.2, 0.2, 0.2)); }

// Sets only the diagonal; the ratio and direction checks treat the result as diag(a, b, c), so the
// other entries come from the default constructor.
BrelmMatrix3x3 diagonal(double a, double b, double c)
{
    BrelmMatrix3x3 m;
    m(0, 0) = a;
    m(1, 1) = b;
    m(2, 2) = c;
    return m;
}

} // namespace

// The default criteria is FEATURE_BASED; initialize may be called again and still reports true,
// and shutdown returns the refiner to uninitialised until the next initialize.
TEST(BrelmAdaptiveMeshRefinement, LifeCycle)
{
    BrelmAdaptiveMeshRefinement refiner;
    EXPECT_FALSE(refiner.isInitialized());
    EXPECT_EQ(refiner.getRefinementCriteria(), FEATURE_BASED);
    refiner.setRefinementCriteria(HYBRID);
    EXPECT_EQ(refiner.getRefinementCriteria(), HYBRID);
    refiner.setGPUAcceleration(true);
    EXPECT_TRUE(refiner.isGPUAccelerationEnabled());
    EXPECT_TRUE(refiner.initialize());
    EXPECT_TRUE(refiner.initialize());
    EXPECT_TRUE(refiner.isInitialized());
    refiner.shutdown();
    EXPECT_FALSE(refiner.isInitialized());
    // Initialising again after shutdown succeeds; LevelsPersistAcrossRunsAndStopAtTheLimit shows
    // it also clears recorded levels.
    EXPECT_TRUE(refiner.initialize());
    BrelmAdaptiveMeshRefinementTestAccess access(refiner);
    EXPECT_DOUBLE_EQ(access.constants(), 110.0 + 1e-6 + 1e-8);
}

// Runs each estimator on the same single tetrahedron and pins its indicator; the cast value 9,
// which names no estimator, gives the same number as GRADIENT_RECOVERY, the parameter default.
TEST(BrelmAdaptiveMeshRefinement, EachEstimatorOnOneTetrahedron)
{
    struct Case {
        BrelmErrorEstimatorType estimator;
        double expected;
    };
    // Legs 0.2 at (0.1, 0.2, 0.3): h = 0.2414, gradient (50, 50, 50), core quality 0.5.
    const Case cases[] = {
        {RESIDUAL_BASED, 0.02654974909544158},
        {GRADIENT_RECOVERY, 0.2385461550431859},
        {HIERARCHICAL_BASIS, 0.002880947248978716},
        {DUAL_WEIGHTED, 0.016476250234810575},
        {ZIENKIEWICZ_ZHU, 0.0482842712474619},
        {static_cast<BrelmErrorEstimatorType>(9), 0.2385461550431859},
    };
    BrelmMesh mesh;
    addSmallTet(mesh);
    // One refiner serves every case, since each case passes its estimator in fresh parameters.
    Refiner r;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.estimator));
        BrelmAdaptiveRefinementParameters p;
        p.errorEstimator = c.estimator;
        const BrelmErrorEstimationResult e = r.refiner.estimateError(&mesh, p);
        ASSERT_TRUE(e.success);
        ASSERT_EQ(e.elementErrors.size(), 1u);
        // With one element the global error, the root of the summed squares, equals that element's
        // error.
        EXPECT_NEAR(e.elementErrors[0], c.expected, 1e-12);
        EXPECT_NEAR(e.globalError, c.expected, 1e-12);
        // Every value here exceeds the default tolerance 1e-6, so the single element is marked for
        // refinement.
        EXPECT_EQ(e.elementMarks, std::vector<int>{1});
        EXPECT_EQ(e.elementsToRefine, 1);
    }
    // GOAL_ORIENTED has no pinned value; only success and a non-negative error are required.
    BrelmAdaptiveRefinementParameters goal;
    goal.errorEstimator = GOAL_ORIENTED;
    const BrelmErrorEstimationResult e = r.refiner.estimateError(&mesh, goal);
    EXPECT_TRUE(e.success);
    EXPECT_GE(e.elementErrors.at(0), 0.0);
}

// Covers the summary fields on empty, triangle-only and mixed meshes, and shows that marking uses
// strict comparisons at both bounds.
TEST(BrelmAdaptiveMeshRefinement, EstimateSummaryAndMarks)
{
    Refiner r;
    BrelmAdaptiveRefinementParameters p;
    {
        BrelmMesh empty;
        const BrelmErrorEstimationResult e = r.refiner.estimateError(&empty, p);
        EXPECT_TRUE(e.success);
        EXPECT_EQ(e.globalError + e.meanError + e.maxError, 0.0);
        // The minimum starts at the largest double and stays there when no element lowers it.
        EXPECT_EQ(e.minError, std::numeric_limits<double>::max());
        EXPECT_TRUE(e.elementMarks.empty());
    }
    {
        // Triangles get no indicator and fall below the coarsening threshold.
        BrelmMesh triangles;
        addTriangle(triangles, 0.0);
        addTriangle(triangles, 5.0);
        const BrelmErrorEstimationResult e = r.refiner.estimateError(&triangles, p);
        // Error 0 is below the 1e-8 coarsening threshold, so both triangles are marked -1 and
        // counted for coarsening.
        EXPECT_EQ(e.elementErrors, std::vector<double>({0.0, 0.0}));
        EXPECT_EQ(e.elementMarks, std::vector<int>({-1, -1}));
        EXPECT_EQ(e.elementsToCoarsen, 2);
    }
    {
        // A flat tetrahedron is as bad as it gets; beside it a small one and a triangle.
        BrelmMesh mixed;
        // A leg of 0 along z puts all four corners in the plane z = 0.
        addTet(mixed, cornerTet(BrelmPoint3D(0, 0, 0), 1.0, 1.0, 0.0));
        addSmallTet(mixed);
        addTriangle(mixed, 4.0);
        const BrelmErrorEstimationResult e = r.refiner.estimateError(&mixed, p);
        ASSERT_EQ(e.elementErrors.size(), 3u);
        EXPECT_DOUBLE_EQ(e.elementErrors[0], 1.0);
        // The flat and the small tetrahedra both exceed 1e-6 and are marked for refinement, while
        // the triangle's 0 is marked for coarsening.
        EXPECT_EQ(e.elementMarks, std::vector<int>({1, 1, -1}));
        EXPECT_DOUBLE_EQ(e.maxError, 1.0);
        // The triangle's zero error is the minimum and still counts in the mean's divisor of
        // three.
        EXPECT_DOUBLE_EQ(e.minError, 0.0);
        EXPECT_NEAR(e.meanError, (1.0 + 0.2385461550431859) / 3.0, 1e-12);
        // Root of the summed squares: sqrt(1 + 0.0569 + 0) is about 1.0281.
        EXPECT_NEAR(e.globalError, std::sqrt(1.0 + 0.2385461550431859 * 0.2385461550431859), 1e-12);
    }
    {
        // Errors exactly at the tolerance or the threshold are kept.
        BrelmMesh mesh;
        addSmallTet(mesh);
        BrelmAdaptiveRefinementParameters atTolerance;
        atTolerance.errorTolerance = 0.2385461550431859;
        // The error is read back so that the next tolerance equals it bit for bit rather than
        // through a rounded literal.
        const double exact = r.refiner.estimateError(&mesh, atTolerance).elementErrors.at(0);
        atTolerance.errorTolerance = exact;
        // An error equal to the tolerance is not above it, so there is no refinement mark.
        EXPECT_EQ(r.refiner.estimateError(&mesh, atTolerance).elementMarks, std::vector<int>{0});
        atTolerance.errorTolerance = 1.0;
        // Tolerance 1.0 rules out refinement; a threshold equal to the error is not below it, so
        // there is no coarsening mark either.
        atTolerance.coarseningThreshold = exact;
        EXPECT_EQ(r.refiner.estimateError(&mesh, atTolerance).elementMarks, std::vector<int>{0});
    }
    // The size estimate gives 1.0 for a null mesh and 0.1 for an empty one.
    EXPECT_DOUBLE_EQ(r.refiner.estimateOptimalElementSize(nullptr, BrelmPoint3D()), 1.0);
    BrelmMesh mesh;
    EXPECT_DOUBLE_EQ(r.refiner.estimateOptimalElementSize(&mesh, BrelmPoint3D()), 0.1);
}

// An uninitialised refiner and a null mesh share the same guard messages, and a rejected run
// leaves the statistics at zero.
TEST(BrelmAdaptiveMeshRefinement, GuardTexts)
{
    BrelmAdaptiveMeshRefinement uninitialised;
    BrelmMesh mesh;
    addSmallTet(mesh);
    BrelmAdaptiveRefinementParameters p;
    EXPECT_EQ(uninitialised.estimateError(&mesh, p).errorMessage, "Invalid mesh or system not initialized");
    const BrelmAdaptiveRefinementResult run = uninitialised.performAdaptiveRefinement(&mesh, p);
    EXPECT_FALSE(run.success);
    EXPECT_EQ(run.errorMessage, "Invalid mesh or refinement system not initialized");
    // The rejected run adds no cycles to the statistics.
    EXPECT_EQ(uninitialised.getStatistics().totalRefinementCycles, 0);
    EXPECT_FALSE(uninitialised.detectAnisotropy(&mesh, p).isAnisotropic);

    Refiner r;
    EXPECT_EQ(r.refiner.estimateError(nullptr, p).errorMessage, "Invalid mesh or system not initialized");
    EXPECT_EQ(r.refiner.performAdaptiveRefinement(nullptr, p).errorMessage,
              "Invalid mesh or refinement system not initialized");
    BrelmErrorEstimationResult failed;
    // A default estimation result has success false, so marking gives back an empty vector instead
    // of one mark per element.
    EXPECT_TRUE(r.refiner.markElementsForRefinement(&mesh, failed, p).empty());
}

// The ratio is the largest over the smallest diagonal entry, 4 / 1 for diag(4, 1, 2); a zero entry
// gives 100 instead of a division by zero.
TEST(BrelmAdaptiveMeshRefinement, AnisotropyRatios)
{
    Refiner r;
    struct Case {
        const char* name;
        BrelmMatrix3x3 m;
        double ratio;
    };
    const Case cases[] = {
        {"identity", diagonal(1, 1, 1), 1.0},
        {"diag 4 1 2", diagonal(4, 1, 2), 4.0},
        {"vanishing eigenvalue", diagonal(1, 1, 0), 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(r.access.ratio(c.m), c.ratio, 1e-9);
    }
    // Tensors from elements: non-tetrahedra and a zero-length leg give the identity.
    BrelmMesh mesh;
    // Element order fixes the expected array: a triangle, a tetrahedron with two coincident
    // corners, one with legs 5, 1, 1, then the small tetrahedron.
    addTriangle(mesh, 0.0);
    addTet(mesh, {BrelmPoint3D(0, 0, 0), BrelmPoint3D(0, 0, 0), BrelmPoint3D(0, 1, 0), BrelmPoint3D(0, 0, 1)});
    addTet(mesh, cornerTet(BrelmPoint3D(0, 0, 0), 5.0, 1.0, 1.0));
    addSmallTet(mesh);
    // The first two fall back to the identity tensor and ratio 1; the 5, 1, 1 tetrahedron gives
    // about 25.6, above the default threshold 10.
    const double expected[] = {1.0, 1.0, 25.64898535616519, 1.9999999692097516};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(r.access.ratio(r.access.tensor(&mesh, i)), expected[i], 1e-7);
    }
    // Directions come back in axis order x, y, z, not sorted by the eigenvalues 4, 1, 2.
    const std::vector<BrelmVector3D> d = r.access.directions(diagonal(4, 1, 2));
    ASSERT_EQ(d.size(), 3u);
    EXPECT_NEAR(d[0].x(), 1.0, 1e-12);
    EXPECT_NEAR(d[1].y(), 1.0, 1e-12);
    EXPECT_NEAR(d[2].z(), 1.0, 1e-12);
}

// Ten tetrahedra 10 apart, the first `elongated` of them stretched to an x leg of 5; one in ten,
// exactly a tenth, does not make the mesh anisotropic, while two do.
TEST(BrelmAdaptiveMeshRefinement, MeshIsAnisotropicOnlyAboveATenth)
{
    struct Case {
        int elongated;
        bool anisotropic;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elongated);
        BrelmMesh mesh;
        for (int i = 0; i < 10; ++i)
            addTet(mesh, cornerTet(BrelmPoint3D(10.0 * i, 0, 0), i < c.elongated ? 5.0 : 1.0, 1.0, 1.0));
        Refiner r;
        const BrelmAnisotropyAnalysisResult a = r.refiner.detectAnisotropy(&mesh, BrelmAdaptiveRefinementParameters());
        EXPECT_EQ(a.isAnisotropic, c.anisotropic);
        // Only the stretched elements pass the default threshold 10, yet ratios, tensors and
        // directions are kept for all ten.
        EXPECT_EQ(a.anisotropicElementCount, c.elongated);
        ASSERT_EQ(a.anisotropyRatios.size(), 10u);
        ASSERT_EQ(a.anisotropyTensors.size(), 10u);
        ASSERT_EQ(a.principalDirections.size(), 10u);
    }
    Refiner r;
    BrelmMesh empty;
    const BrelmAnisotropyAnalysisResult a = r.refiner.detectAnisotropy(&empty, BrelmAdaptiveRefinementParameters());
    EXPECT_FALSE(a.isAnisotropic);
    // With no elements the average stays 0 instead of dividing by zero.
    EXPECT_EQ(a.averageAnisotropyRatio, 0.0);
    EXPECT_TRUE(a.anisotropyRatios.empty());
}

// Errors 0.1 to 1.0 on ten elements; both passes raise only the top element, and the error-driven
// pass leaves a preset coarsening mark in place.
TEST(BrelmAdaptiveMeshRefinement, ErrorDrivenAndHybridPasses)
{
    Refiner r;
    BrelmMesh mesh;
    addCornerTets(mesh, 10);
    BrelmErrorEstimationResult err;
    err.success = true;
    for (int i = 1; i <= 10; ++i)
        err.elementErrors.push_back(0.1 * i);
    err.maxError = 1.0;
    BrelmAdaptiveRefinementParameters p;
    // k = 2: the threshold is the second largest raw error, 0.9; only the largest exceeds it.
    std::vector<int> markers(10, 0);
    // Element 0's coarsening mark, on error 0.1, survives the pass untouched.
    markers[0] = -1;
    r.access.errorDriven(&mesh, err, p, markers);
    EXPECT_EQ(markers, std::vector<int>({-1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    std::vector<int> hybrid(10, 0);
    r.access.hybrid(&mesh, err, p, hybrid);
    EXPECT_EQ(hybrid, std::vector<int>({0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    // With fewer than five elements k is 0 and the tolerance is the threshold.
    BrelmErrorEstimationResult few = err;
    // 1e-7 lies below the default tolerance 1e-6 and 0.5 above it.
    few.elementErrors = {1e-7, 0.5};
    few.maxError = 0.5;
    std::vector<int> two(2, 0);
    r.access.errorDriven(&mesh, few, p, two);
    // The low element stays at 0: this pass only marks for refinement and does not set -1.
    EXPECT_EQ(two, std::vector<int>({0, 1}));
}

// Four identical tetrahedra of leg 0.2, so every element has the same quality.
TEST(BrelmAdaptiveMeshRefinement, QualityUserAndLevelPasses)
{
    Refiner r;
    BrelmMesh mesh;
    addCornerTets(mesh, 4);
    BrelmAdaptiveRefinementParameters p;
    struct Case {
        double minQuality;
        std::vector<int> expected;
    };
    // That quality lies between 0.8 and 0.81: at 0.81 every element not already at 2 is set to 1,
    // overwriting the -1, while the existing 2 is left as it is.
    const Case quality[] = {{0.8, {0, -1, 0, 2}}, {0.81, {1, 1, 1, 2}}};
    for (const Case& c : quality) {
        std::vector<int> markers = {0, -1, 0, 2};
        p.minQuality = c.minQuality;
        r.access.quality(&mesh, p, markers);
        EXPECT_EQ(markers, c.expected);
    }

    std::vector<int> seen;
    // The criterion is called once per element in index order with value 0; true sets the mark to
    // 1, even over -1, and false leaves the mark as it was.
    p.customCriterion = [&seen](int i, double v) {
        EXPECT_EQ(v, 0.0);
        seen.push_back(i);
        return i % 2 == 1;
    };
    std::vector<int> markers = {-1, -1, 0, 0};
    r.access.user(&mesh, p, markers);
    EXPECT_EQ(seen, std::vector<int>({0, 1, 2, 3}));
    EXPECT_EQ(markers, std::vector<int>({-1, 1, 0, 1}));

    // Element 0 at level 3 and element 1 at level 1 after three and one refinements.
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE(r.refiner.refineMarkedElements(&mesh, {1, round == 0 ? 1 : 0, 0, 0}, p));
    // Round 0 refined elements 0 and 1, rounds 1 and 2 only element 0, which gives levels 3, 1 and
    // 0.
    EXPECT_EQ(r.access.level(0), 3);
    EXPECT_EQ(r.access.level(1), 1);
    EXPECT_EQ(r.access.level(2), 0);
    struct Limits {
        int minLevel, maxLevel;
        std::vector<int> expected;
    };
    // Markers {1, 1, 1, -1}: with max level 3, element 0, already at 3, loses its refine mark;
    // element 3 at level 0 may not coarsen at any of these minimums, so its -1 is cleared in every
    // row.
    const Limits limits[] = {
        {0, 3, {0, 1, 1, 0}},
        {0, 10, {1, 1, 1, 0}},
        {1, 10, {1, 1, 1, 0}},
    };
    for (const Limits& l : limits) {
        p.minRefinementLevel = l.minLevel;
        p.maxRefinementLevel = l.maxLevel;
        std::vector<int> m = {1, 1, 1, -1};
        r.access.limits(&mesh, p, m);
        EXPECT_EQ(m, l.expected);
    }
    // A coarsening mark survives only above the lowest level.
    p.minRefinementLevel = 2;
    std::vector<int> coarsen = {-1, -1, -1, -1};
    r.access.limits(&mesh, p, coarsen);
    EXPECT_EQ(coarsen, std::vector<int>({-1, 0, 0, 0}));
}

// Marks are clamped to [-1, 1], refinement is capped at 30 of 100 and coarsening at 10, and the
// marks kept are those at the lowest indices among the ones set.
TEST(BrelmAdaptiveMeshRefinement, CapsKeepTheLowestPositions)
{
    Refiner r;
    BrelmMesh mesh;
    addCornerTets(mesh, 100, 0.5);
    struct Case {
        const char* name;
        int refine, coarsen;
        int keptRefine, keptCoarsen;
    };
    const Case cases[] = {
        {"all refined", 100, 0, 30, 0},
        {"30 refined", 30, 0, 30, 0},
        {"11 coarsened", 0, 11, 0, 10},
        {"10 coarsened", 0, 10, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> markers(100, 0);
        for (int i = 0; i < c.refine; ++i)
            markers[static_cast<size_t>(i)] = 2;
        // Coarsening marks fill from index 99 down, so every kept one lies at or above 100 -
        // coarsen.
        for (int i = 0; i < c.coarsen; ++i)
            markers[static_cast<size_t>(99 - i)] = -1;
        r.access.adjust(&mesh, markers);
        int refine = 0, coarsen = 0;
        for (int i = 0; i < 100; ++i) {
            const int m = markers[static_cast<size_t>(i)];
            EXPECT_TRUE(m >= -1 && m <= 1);
            refine += m == 1;
            coarsen += m == -1;
            if (m == 1)
                EXPECT_LT(i, c.keptRefine);
            if (m == -1)
                EXPECT_GE(i, 100 - c.coarsen);
        }
        EXPECT_EQ(refine, c.keptRefine);
        EXPECT_EQ(coarsen, c.keptCoarsen);
    }
    // The 11 coarsening candidates keep the first ten by position.
    std::vector<int> markers(100, 0);
    for (int i = 0; i < 11; ++i)
        markers[static_cast<size_t>(i)] = -1;
    r.access.adjust(&mesh, markers);
    // Index 10, the eleventh candidate, loses its mark.
    EXPECT_EQ(markers[10], 0);
    EXPECT_EQ(markers[9], -1);
}

// The estimate marks the two triangles -1 and the tetrahedron 1, and marking then clears all
// three.
TEST(BrelmAdaptiveMeshRefinement, DefaultMarkingCoarsensNothing)
{
    Refiner r;
    BrelmMesh mesh;
    addTriangle(mesh, 0.0);
    addTriangle(mesh, 3.0);
    addSmallTet(mesh);
    BrelmAdaptiveRefinementParameters p;
    const BrelmErrorEstimationResult err = r.refiner.estimateError(&mesh, p);
    ASSERT_EQ(err.elementsToCoarsen, 2);
    // The triangles' coarsening marks fall at level 0; the tetrahedron's refinement mark is one
    // of three, above the 30 % cap, which keeps none of them.
    EXPECT_EQ(r.refiner.markElementsForRefinement(&mesh, err, p), std::vector<int>({0, 0, 0}));
    BrelmMesh more;
    addTriangle(more, 0.0);
    for (int i = 0; i < 3; ++i)
        addTriangle(more, 3.0 * (i + 1));
    addSmallTet(more);
    // Five elements raise the cap to one refinement, so the tetrahedron at index 4 keeps its mark
    // while the four triangle marks still fall at level 0.
    EXPECT_EQ(r.refiner.markElementsForRefinement(&more, r.refiner.estimateError(&more, p), p),
              std::vector<int>({0, 0, 0, 0, 1}));
}

// Every strategy, including the unnamed value 42, records one level on the marked element without
// adding elements or nodes; with GPU acceleration on, nothing is recorded.
TEST(BrelmAdaptiveMeshRefinement, RefinementIsRecordedNotGeometric)
{
    BrelmMesh mesh;
    addCornerTets(mesh, 3);
    BrelmAdaptiveRefinementParameters p;
    struct Case {
        BrelmRefinementStrategy strategy;
        bool gpu;
        int expectedLevel;
    };
    const Case cases[] = {{ISOTROPIC, false, 1},  {ANISOTROPIC, false, 1},  {ADAPTIVE_ISOTROPIC, false, 1},
                          {ADAPTIVE_ANISOTROPIC, false, 1}, {HIERARCHICAL, false, 1}, {PATCH_BASED, false, 1},
                          {static_cast<BrelmRefinementStrategy>(42), false, 1}, {ISOTROPIC, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.strategy));
        // A fresh refiner per case starts every level at 0; the mesh can be shared because
        // refining never changes it.
        Refiner r;
        r.refiner.setGPUAcceleration(c.gpu);
        p.enableGPU = c.gpu;
        p.refinementStrategy = c.strategy;
        EXPECT_TRUE(r.refiner.refineMarkedElements(&mesh, {0, 1, 0}, p));
        EXPECT_EQ(r.access.level(1), c.expectedLevel);
        EXPECT_EQ(r.access.level(0), 0);
        EXPECT_EQ(mesh.getElementCount(), 3);
        // Three separate tetrahedra with four nodes each.
        EXPECT_EQ(mesh.getNodeCount(), 12);
    }
    Refiner r;
    p = BrelmAdaptiveRefinementParameters();
    // All-zero markers succeed and change no level.
    EXPECT_TRUE(r.refiner.refineMarkedElements(&mesh, {0, 0, 0}, p));
    EXPECT_EQ(r.access.level(0) + r.access.level(1) + r.access.level(2), 0);
    // An empty marker list or a null mesh makes refinement fail; coarsening below follows the same
    // rules.
    EXPECT_FALSE(r.refiner.refineMarkedElements(&mesh, {}, p));
    EXPECT_FALSE(r.refiner.refineMarkedElements(nullptr, {1}, p));
    EXPECT_TRUE(r.refiner.coarsenMarkedElements(&mesh, {-1, 0, 0}, p));
    EXPECT_FALSE(r.refiner.coarsenMarkedElements(&mesh, {}, p));
    EXPECT_FALSE(r.refiner.coarsenMarkedElements(nullptr, {-1}, p));
    EXPECT_TRUE(r.refiner.identifyHangingNodes(&mesh).empty());
    // Resolving hanging nodes reports success even on a null mesh, unlike validation and repair.
    EXPECT_TRUE(r.refiner.resolveHangingNodes(&mesh, {}));
    EXPECT_TRUE(r.refiner.resolveHangingNodes(nullptr, {}));
    EXPECT_TRUE(r.refiner.validateRefinedMesh(&mesh, 0.0));
    EXPECT_FALSE(r.refiner.validateRefinedMesh(nullptr, 0.0));
    EXPECT_TRUE(r.refiner.repairPoorQualityElements(&mesh, p));
    EXPECT_FALSE(r.refiner.repairPoorQualityElements(nullptr, p));
    // A refiner that was never initialised fails validation and repair even with a valid mesh.
    BrelmAdaptiveMeshRefinement bare;
    EXPECT_FALSE(bare.validateRefinedMesh(&mesh, 0.0));
    EXPECT_FALSE(bare.repairPoorQualityElements(&mesh, p));
}

// Runs on the single small tetrahedron, whose error 0.2385 never changes because refinement is
// only recorded; each case shows one way the loop ends.
TEST(BrelmAdaptiveMeshRefinement, RunEndings)
{
    struct Case {
        const char* name;
        int maxIterations;
        double tolerance;
        bool stopAtFirst;
        int cycles;
    };
    const Case cases[] = {
        {"no iterations", 0, 1e-6, false, 0},
        {"negative iterations", -3, 1e-6, false, 0},
        {"converged at once", 100, 10.0, false, 0},
        {"criterion stops", 100, 1e-6, true, 1},
        {"two iterations", 2, 1e-6, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BrelmMesh mesh;
        addSmallTet(mesh);
        Refiner r;
        BrelmAdaptiveRefinementParameters p;
        p.maxIterations = c.maxIterations;
        p.errorTolerance = c.tolerance;
        std::vector<std::string> events;
        // The progress callback runs once per cycle; the criterion writes to the same list, so its
        // entry follows the first cycle's line.
        p.progressCallback = [&events](const std::string& line) { events.push_back(line); };
        if (c.stopAtFirst)
            p.customCriterion = [&events](int cycle, double error) {
                events.push_back("criterion " + std::to_string(cycle) + (error > 0 ? " +" : " 0"));
                return false;
            };
        const BrelmAdaptiveRefinementResult result = r.refiner.performAdaptiveRefinement(&mesh, p);
        EXPECT_TRUE(result.success);
        EXPECT_EQ(result.refinementCycles, c.cycles);
        EXPECT_EQ(result.elementsRefined, c.cycles);
        EXPECT_EQ(events.size(), static_cast<size_t>(c.cycles + (c.stopAtFirst ? 1 : 0)));
        if (c.stopAtFirst) {
            // The line gives the cycle number, the error in exponent form with six decimals, and
            // the refined count.
            EXPECT_EQ(events[0], "Cycle 1: Error = 2.385462e-01, Elements refined = 1");
            EXPECT_EQ(events[1], "criterion 1 +");
        }
        // With no iterations the initial error and the reduction stay 0, while the final error is
        // still estimated.
        if (c.maxIterations <= 0) {
            EXPECT_EQ(result.initialError, 0.0);
            EXPECT_EQ(result.errorReduction, 0.0);
        } else {
            EXPECT_NEAR(result.initialError, 0.2385461550431859, 1e-12);
        }
        // The final error equals the initial one, since the mesh is not changed.
        EXPECT_NEAR(result.finalError, 0.2385461550431859, 1e-12);
        EXPECT_GT(result.initialQuality, 0.0);
        EXPECT_EQ(result.finalQuality, result.initialQuality);
        // The average time is the total over the cycles, or 0 when no cycle ran.
        EXPECT_EQ(result.averageTimePerCycle, c.cycles == 0 ? 0.0 : result.totalTime / c.cycles);
        EXPECT_EQ(result.finalElementCount, 1);
        EXPECT_EQ(result.finalNodeCount, 4);
        // Eight threads is the parameter default with parallel on.
        EXPECT_EQ(result.threadsUsed, 8);
        EXPECT_FALSE(result.gpuAccelerationUsed);
        EXPECT_EQ(r.refiner.getStatistics().totalRefinementCycles, c.cycles);
    }
}

TEST(BrelmAdaptiveMeshRefinement, LevelsPersistAcrossRunsAndStopAtTheLimit)
{
    BrelmMesh mesh;
    addCornerTets(mesh, 4);
    Refiner r;
    BrelmAdaptiveRefinementParameters p;
    p.criteriaType = USER_DEFINED;
    // Under USER_DEFINED the same callable both marks every element and, by returning true, lets
    // the loop run all four iterations.
    p.customCriterion = [](int, double) { return true; };
    p.maxIterations = 4;
    p.maxRefinementLevel = 6;
    // With parallel off the run reports one thread.
    p.enableParallel = false;
    // Every element is marked; the 30 % cap keeps the first of the four.
    r.refiner.performAdaptiveRefinement(&mesh, p);
    EXPECT_EQ(r.access.level(0), 4);
    EXPECT_EQ(r.access.level(1), 0);
    // The second run goes on from level 4 rather than 0, so levels live in the refiner across
    // runs.
    const BrelmAdaptiveRefinementResult second = r.refiner.performAdaptiveRefinement(&mesh, p);
    EXPECT_TRUE(second.success);
    EXPECT_EQ(second.threadsUsed, 1);
    // Sixteen over four cycles, though only one element's level rises in each cycle.
    EXPECT_EQ(second.elementsRefined, 16);
    // Element 0 stops at level 6; from then on the cap keeps element 1.
    EXPECT_EQ(r.access.level(0), 6);
    // Cycles 1 and 2 raise element 0 to 6; cycles 3 and 4 go to element 1, which gives it 2.
    EXPECT_EQ(r.access.level(1), 2);
    EXPECT_EQ(mesh.getElementCount(), 4);
    const BrelmRefinementStatistics s = r.refiner.getStatistics();
    // Both runs together: 4 + 4 cycles and 16 + 16 elements.
    EXPECT_EQ(s.totalRefinementCycles, 8);
    EXPECT_EQ(s.totalElementsRefined, 32);
    r.refiner.resetStatistics();
    EXPECT_EQ(r.refiner.getStatistics().totalRefinementCycles, 0);
    r.refiner.shutdown();
    ASSERT_TRUE(r.refiner.initialize());
    // shutdown followed by initialize clears the recorded levels.
    EXPECT_EQ(r.access.level(0), 0);
}

// Averages are updated as (old + new) / 2: error reduction goes 0, 25, 17.5 and quality 0, 2, 2; a
// record with no cycles adds its time but leaves the averages alone.
TEST(BrelmAdaptiveMeshRefinement, StatisticsHalfWeightAverages)
{
    Refiner r;
    BrelmAdaptiveRefinementResult run;
    run.refinementCycles = 2;
    run.errorReduction = 50.0;
    run.qualityImprovement = 4.0;
    run.totalTime = 7.0;
    run.elementsRefined = 3;
    r.access.update(run);
    run.errorReduction = 10.0;
    run.qualityImprovement = 2.0;
    run.gpuAccelerationUsed = true;
    r.access.update(run);
    // idle has refinementCycles 0, so its errorReduction of 99 is not averaged in.
    BrelmAdaptiveRefinementResult idle;
    idle.totalTime = 5.0;
    idle.errorReduction = 99.0;
    r.access.update(idle);
    const BrelmRefinementStatistics s = r.refiner.getStatistics();
    EXPECT_DOUBLE_EQ(s.averageErrorReduction, 17.5);
    EXPECT_DOUBLE_EQ(s.averageQualityImprovement, 2.0);
    // 7 + 7 + 5.
    EXPECT_DOUBLE_EQ(s.totalTime, 19.0);
    EXPECT_EQ(s.totalRefinementCycles, 4);
    EXPECT_EQ(s.totalElementsRefined, 6);
    // A run with GPU acceleration sets the speed-up factor to 2; reset restores 1.
    EXPECT_DOUBLE_EQ(s.gpuSpeedupFactor, 2.0);
    r.refiner.resetStatistics();
    EXPECT_DOUBLE_EQ(r.refiner.getStatistics().gpuSpeedupFactor, 1.0);
}

} // namespace test_BrelmAdaptiveMeshRefinement_cpp
