// The surface-quality analysis slots: the early failures with their exact maps, the defaults
// that reach the analyzer, the record lists, and the display slots without a viewer.

#include "PythonCommandManager.h"

#include "ScriptingTestSupport.h"

#include <gtest/gtest.h>

namespace test_surface_analysis_methods_cpp {

using namespace scripting_test;

namespace {

// Each test gets its own fixture, so cad is constructed anew for every test and SetUp runs before
// the test body adds any shape.
class SurfaceAnalysisTest : public ::testing::Test
{
protected:
    void SetUp() override { StartScripting(); }

    PythonCommandManager cad;
};

} // namespace

// EXPECT_EQ compares whole maps, so each early failure must carry exactly ok, the name echoed
// under "shape" or "face", and the error text; one extra key, such as a zeroed count, fails the
// case.
TEST_F(SurfaceAnalysisTest, EarlyFailuresHoldThreeKeys)
{
    AddNamedBox("Box");
    AddNamedEdge("Edge", 0, 0, 0, 1, 0, 0);
    struct Case
    {
        QVariantMap report;
        const char* nameKey;
        QString name;
        const char* error;
    };
    // Edge exists but is not a face, so the face slots answer "face not found" for it just as for
    // Missing; for the zebra map that answer wins over the zero view direction, so the lookup
    // comes first there too.
    const Case cases[] = {
        {cad.analyzeDraft("", 0, 0, 1), "shape", "", "shape name is empty"},
        {cad.analyzeDraft("Box", 0, 0, 0), "shape", "Box", "invalid pull direction"},
        // The lookup comes before the direction check.
        {cad.analyzeDraft("Missing", 0, 0, 0), "shape", "Missing", "shape not found"},
        {cad.analyzeEnvironmentReflection("Box", 0, 0, 0), "shape", "Box", "invalid view direction"},
        {cad.analyzeEnvironmentReflection("", 0, 0, 1), "shape", "", "shape name is empty"},
        {cad.analyzeFaceCurvatureMap(""), "face", "", "face name is empty"},
        {cad.analyzeFaceCurvatureMap("Edge"), "face", "Edge", "face not found"},
        {cad.analyzeFaceCurvatureMap("Missing"), "face", "Missing", "face not found"},
        {cad.analyzeFaceZebraMap("Box", 0, 0, 0), "face", "Box", "invalid view direction"},
        {cad.analyzeFaceZebraMap("Edge", 0, 0, 0), "face", "Edge", "face not found"},
        {cad.analyzeMinRadius("Missing"), "shape", "Missing", "shape not found"},
        {cad.analyzeThickness(""), "shape", "", "shape name is empty"},
    };
    for (const Case& c : cases) {
        // The name is echoed as given, the empty string included, so a script can tell which call
        // failed.
        const QVariantMap expected{{"ok", false}, {c.nameKey, c.name}, {"error", c.error}};
        EXPECT_EQ(c.report, expected) << c.error << " " << c.name.toStdString();
    }
}

// Passing only the pull direction must give the same report as the explicit 3.0, 12, 12, 64, so
// those are the defaults; a pull of length 2 against one of length 1 also shows that the report
// does not change with the direction's length.
TEST_F(SurfaceAnalysisTest, DraftDefaultsReachTheAnalyzer)
{
    AddNamedBox("Box");
    const QVariantMap shortForm = cad.analyzeDraft("Box", 0, 0, 2);
    const QVariantMap longForm = cad.analyzeDraft("Box", 0, 0, 1, 3.0, 12, 12, 64);
    EXPECT_TRUE(shortForm.value("ok").toBool());
    EXPECT_DOUBLE_EQ(shortForm.value("angleToleranceDeg").toDouble(), 3.0);
    EXPECT_EQ(shortForm, longForm);
    // The four side faces stand parallel to the pull: every one of their samples fails.
    EXPECT_FALSE(shortForm.value("pass").toBool());
    EXPECT_GT(shortForm.value("failCount").toInt(), 0);
    const QVariantList hotspots = shortForm.value("hotspots").toList();
    // The list holds as many hotspots as the last argument allows, 64 here and 5 below, so the box
    // has at least 64 failing samples.
    EXPECT_EQ(hotspots.size(), 64);
    const QVariantMap hotspot = hotspots.first().toMap();
    // Types are checked exactly: faceIndex must come out as an int and the sample values as
    // doubles, not as numbers of either kind.
    EXPECT_EQ(hotspot.value("faceIndex").typeId(), QMetaType::Int);
    for (const char* key : {"u", "v", "draftAngleDeg", "normalDotPull"})
        EXPECT_EQ(hotspot.value(key).typeId(), QMetaType::Double) << key;
    EXPECT_EQ(cad.analyzeDraft("Box", 0, 0, 1, 3.0, 12, 12, 5).value("hotspots").toList().size(), 5);
}

// Box is a solid, and the face-map slots accept it; a grid of 4 by 5 gives 4 * 5 = 20 samples, and
// a flat face has zero Gaussian curvature everywhere.
TEST_F(SurfaceAnalysisTest, FaceMapsTakeTheFirstFace)
{
    AddNamedBox("Box");
    const QVariantMap curvature = cad.analyzeFaceCurvatureMap("Box", 4, 5);
    EXPECT_TRUE(curvature.value("ok").toBool());
    EXPECT_EQ(curvature.value("face").toString(), "Box");
    EXPECT_EQ(curvature.value("samples").toList().size(), 20);
    EXPECT_DOUBLE_EQ(curvature.value("maxAbsGaussian").toDouble(), 0.0);
    const QVariantMap zebra = cad.analyzeFaceZebraMap("Box", 1, 0, 0);
    EXPECT_TRUE(zebra.value("ok").toBool());
    // Without grid arguments the zebra map samples a 24 by 24 grid, 576 points.
    EXPECT_EQ(zebra.value("samples").toList().size(), 24 * 24);
    EXPECT_TRUE(zebra.value("samples").toList().first().toMap().contains("zebraValue"));
    const QVariantMap reflection = cad.analyzeEnvironmentReflection("Box", 0, 0, 1, 3, 3);
    EXPECT_TRUE(reflection.value("ok").toBool());
    // The reflection analysis covers all six faces, unlike the single-face maps, and its
    // sampleCount must match the length of the list it returns.
    EXPECT_EQ(reflection.value("faceCount").toInt(), 6);
    EXPECT_EQ(reflection.value("samples").toList().size(), reflection.value("sampleCount").toInt());
}

TEST_F(SurfaceAnalysisTest, RadiusAndThicknessRecords)
{
    AddNamedBox("Box");
    // A density below 2 reaches the analyzer, which refuses it without an error key.
    const QVariantMap refused = cad.analyzeMinRadius("Box", 1);
    // The refused report keeps the full record layout, eight keys with zero values and an empty
    // hotspot list, which sets it apart from the three-key early failures.
    const QVariantMap expected{{"ok", false},        {"shape", "Box"},   {"faceCount", 0},
                               {"sampleCount", 0},   {"minRadius", 0.0}, {"maxRadius", 0.0},
                               {"avgRadius", 0.0},   {"hotspots", QVariantList()}};
    EXPECT_EQ(refused, expected);

    // The box made by AddNamedBox is expected to be 10 thick at its thinnest, and the hotspot list
    // is as long as the second argument, 8.
    const QVariantMap thickness = cad.analyzeThickness("Box", 4, 8);
    EXPECT_TRUE(thickness.value("ok").toBool());
    EXPECT_NEAR(thickness.value("minThickness").toDouble(), 10.0, 1e-6);
    const QVariantList hotspots = thickness.value("hotspots").toList();
    ASSERT_EQ(hotspots.size(), 8);
    for (const QVariant& h : hotspots) {
        EXPECT_TRUE(h.toMap().contains("thickness"));
        EXPECT_EQ(h.toMap().value("faceIndex").typeId(), QMetaType::Int);
    }
}

// No viewer runs in these tests, so each colouring call returns false, whether the name is good,
// empty or missing.
TEST_F(SurfaceAnalysisTest, ColouringNeedsAViewer)
{
    AddNamedBox("Box");
    EXPECT_FALSE(cad.applyAnalysisColoring("Box", "draft"));
    EXPECT_FALSE(cad.applyAnalysisColoring("", "draft"));
    EXPECT_FALSE(cad.clearAnalysisColoring("Box"));
    EXPECT_FALSE(cad.clearAnalysisColoring("Missing"));
    // The analyses run all the same.
    EXPECT_TRUE(cad.analyzeDraft("Box", 0, 0, 1).value("ok").toBool());
}

} // namespace test_surface_analysis_methods_cpp
