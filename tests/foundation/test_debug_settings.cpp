/*
 * Tests the process-wide debug settings object, which writes every field to a compact JSON object
 * in a fixed key order and reads one back. Saving the defaults must give exactly kDefaults.
 * Loading sets only the keys that are present and of a usable type, and returns false, changing
 * nothing, for a file that cannot be read or parsed as an object. Reading a missing key leaves its
 * current value. A save and reload must give back the same doubles and byte-identical text.
 */
#include "OvraDebugSettings.h"
#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <string>

namespace test_debug_settings_cpp {

namespace {

// The expected text has no spaces and the keys in a fixed order. Double fields are written with a
// decimal part ("1.0", "40.0"), while integer fields such as invisibilityThreshold are written as
// plain "0".
const char* const kDefaults =
    R"({"showPerformanceStats":false,"enableVtkLOD":false,"invisibilityThreshold":0,"edgeColor":[0,0,0],)"
    R"("highlightedEdgeColor":[255,255,255],"lineWidth":1.0,"importOnly":false,"enableLighting":true,)"
    R"("enableOctreeAcceleration":false,"enableFrustumCulling":false,"NoRenderPixel":0,"ShapeKDTreeFaceNum":0,)"
    R"("meshDeflection":0.005,"meshAngle":0.15,"edgeSegmentAngle":5.0,"lightKeyIntensity":1.0,)"
    R"("lightFillIntensity":0.6,"lightBackIntensity":0.3,"lightHeadIntensity":0.5,"lightTopIntensity":0.3,)"
    R"("matAmbient":0.25,"matDiffuse":0.65,"matSpecular":0.5,"matSpecularPower":40.0,"normalFeatureAngle":25.0})";

} // namespace

// Each case runs in a process of its own, so the process-wide settings start at the defaults.
TEST(DebugSettings, SavingDefaultsWritesTheExactObject)
{
    ASSERT_TRUE(OvraDebugSettings::GetInstance().SaveToFile("debug_settings.json"));
    EXPECT_EQ(ovra_test::ReadFile("debug_settings.json"), kDefaults);
}

TEST(DebugSettings, SavedNumbersIgnoreTheLocale)
{
    // A decimal comma locale must not leak into the file.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        std::setlocale(LC_ALL, "C.UTF-8");
    // If the German locale is not installed, the C.UTF-8 fallback keeps the case running. Either
    // way, the saved numbers must use '.' and match the defaults byte for byte.
    ASSERT_TRUE(OvraDebugSettings::GetInstance().SaveToFile("debug_settings.json"));
    // The C locale is restored before comparing, so the changed locale does not affect later code.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(ovra_test::ReadFile("debug_settings.json"), kDefaults);
}

TEST(DebugSettings, SaveAndLoadKeepEveryValue)
{
    auto& s = OvraDebugSettings::GetInstance();
    s.SetShowPerformanceStats(true);
    s.SetEnableVtkLOD(true);
    s.SetInvisibilityThreshold(7);
    s.SetEdgeColor({1, 2, 3});
    s.SetHighlightedEdgeColor({4, 5, 6});
    s.SetLineWidth(2.5);
    s.SetImportOnly(true);
    s.SetEnableLighting(false);
    s.SetEnableOctreeAcceleration(true);
    s.SetEnableFrustumCulling(true);
    // 0.1 + 0.2 is the double just above 0.3, which needs 17 significant digits. It reads back
    // exactly only if the writer emits a form that round-trips.
    s.SetMeshDeflection(0.1 + 0.2);
    s.SetMeshAngle(0.3);
    s.SetEdgeSegmentAngle(7.5);
    s.SetLightKeyIntensity(0.9);
    s.SetLightFillIntensity(0.8);
    s.SetLightBackIntensity(0.7);
    s.SetLightHeadIntensity(0.6);
    s.SetLightTopIntensity(0.5);
    s.SetMatAmbient(0.4);
    s.SetMatDiffuse(0.3);
    s.SetMatSpecular(0.2);
    s.SetMatSpecularPower(12.0);
    s.SetNormalFeatureAngle(33.0);
    ASSERT_TRUE(s.SaveToFile("settings.json"));
    const std::string first = ovra_test::ReadFile("settings.json");

    // Scramble, then load back.
    s.SetEnableLighting(true);
    // Only a few fields are scrambled. The reload must restore them, and the re-save below proves
    // that the untouched fields still match too.
    s.SetEdgeColor({9, 9, 9});
    s.SetMeshDeflection(1.0);
    s.SetNormalFeatureAngle(1.0);
    ASSERT_TRUE(s.LoadFromFile("settings.json"));
    EXPECT_FALSE(s.EnableLighting());
    EXPECT_EQ(s.EdgeColor(), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(s.MeshDeflection(), 0.1 + 0.2); // exact: the shortest form reads back the same double
    EXPECT_EQ(s.NormalFeatureAngle(), 33.0);
    // A re-save after the load must be byte-identical to the first file, so every field took its
    // value from the file.
    ASSERT_TRUE(s.SaveToFile("again.json"));
    EXPECT_EQ(ovra_test::ReadFile("again.json"), first);
}

TEST(DebugSettings, PartialFileChangesOnlyWhatItHolds)
{
    auto& s = OvraDebugSettings::GetInstance();
    // These values are set before loading a file that lacks them, so they must survive. The
    // remaining checks expect defaults because the process started fresh.
    s.SetEdgeColor({10, 20, 30});
    s.SetMeshAngle(0.2);
    ASSERT_TRUE(ovra_test::WriteFile("partial.json", R"({"meshDeflection":0.01})"));
    ASSERT_TRUE(s.LoadFromFile("partial.json"));
    EXPECT_DOUBLE_EQ(s.MeshDeflection(), 0.01);
    EXPECT_DOUBLE_EQ(s.MeshAngle(), 0.2);
    EXPECT_TRUE(s.EnableLighting());
    EXPECT_DOUBLE_EQ(s.LineWidth(), 1.0);
    EXPECT_EQ(s.InvisibilityThreshold(), 0);
    EXPECT_EQ(s.EdgeColor(), (std::array<int, 3>{10, 20, 30}));
    EXPECT_EQ(s.HighlightedEdgeColor(), (std::array<int, 3>{255, 255, 255}));
    EXPECT_DOUBLE_EQ(s.MatSpecularPower(), 40.0);
}

TEST(DebugSettings, IntegerValuesConvertToDoubles)
{
    auto& s = OvraDebugSettings::GetInstance();
    // JSON integers are accepted for double fields and converted, so 1 becomes 1.0 and 3 becomes
    // 3.0.
    ASSERT_TRUE(ovra_test::WriteFile("ints.json", R"({"meshAngle":1,"lineWidth":3})"));
    ASSERT_TRUE(s.LoadFromFile("ints.json"));
    EXPECT_EQ(s.MeshAngle(), 1.0);
    EXPECT_EQ(s.LineWidth(), 3.0);
}

TEST(DebugSettings, WrongTypesLeaveValuesUnchanged)
{
    auto& s = OvraDebugSettings::GetInstance();
    // Each value has the wrong type: a string for a bool, a fraction for an int, a two-element
    // array or a string for a colour, a string for a double, and a bool for an int.
    ASSERT_TRUE(ovra_test::WriteFile(
        "wrong.json",
        R"({"enableLighting":"no","invisibilityThreshold":2.5,"edgeColor":[1,2],)"
        R"("highlightedEdgeColor":"red","meshDeflection":"0.5","NoRenderPixel":true})"));
    // The load still succeeds, because a type mismatch skips that key rather than failing the
    // file. Every affected field keeps its default.
    ASSERT_TRUE(s.LoadFromFile("wrong.json"));
    EXPECT_TRUE(s.EnableLighting());
    EXPECT_EQ(s.InvisibilityThreshold(), 0);
    EXPECT_EQ(s.EdgeColor(), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(s.HighlightedEdgeColor(), (std::array<int, 3>{255, 255, 255}));
    EXPECT_DOUBLE_EQ(s.MeshDeflection(), 0.005);
    EXPECT_EQ(s.GetNoRenderPixel(), 0);
}

TEST(DebugSettings, InvalidOrMissingFilesAreRefused)
{
    auto& s = OvraDebugSettings::GetInstance();
    s.SetMeshDeflection(0.02);
    struct Case {
        const char* name;
        const char* contents; // null: no file written
    };
    // These cases are a syntax error, a top-level array, an empty file and a missing file. The
    // syntax case holds a valid meshDeflection before its error, yet 0.02 must survive, so nothing
    // is applied unless the whole file parses as an object.
    const Case cases[] = {
        {"syntax.json", R"({"meshDeflection":0.5,)"},
        {"array.json", R"([{"meshDeflection":0.5}])"},
        {"empty.json", ""},
        {"missing.json", nullptr},
    };
    for (const Case& c : cases) {
        if (c.contents)
            ASSERT_TRUE(ovra_test::WriteFile(c.name, c.contents));
        EXPECT_FALSE(s.LoadFromFile(c.name)) << c.name;
        EXPECT_DOUBLE_EQ(s.MeshDeflection(), 0.02) << c.name;
    }
    // A directory path is refused like a missing file.
    EXPECT_FALSE(s.LoadFromFile(ovra_test::CaseFolder())); // a directory
}

TEST(DebugSettings, SaveFailuresReturnFalse)
{
    const auto& s = OvraDebugSettings::GetInstance();
    // The three paths are a missing folder, a directory and /dev/full. /dev/full opens fine but
    // every write fails with no space, so success requires a write that actually completes, not
    // just a successful open.
    EXPECT_FALSE(s.SaveToFile("no_such_folder/debug_settings.json"));
    EXPECT_FALSE(s.SaveToFile(ovra_test::CaseFolder()));
    EXPECT_FALSE(s.SaveToFile("/dev/full"));
}

} // namespace test_debug_settings_cpp
