// Named parameters of a surface mesher session: the value kinds, the table's effects,
// the text table, the getter's fallbacks and the size map copy.
#include "ZelsurfTestSupport.h"

#include <cstring>
#include <functional>

namespace test_ZelsurfParameters_cpp {

using namespace zelsurf_test;

namespace {

std::string get(zelsurf_session_t* session, const char* name, int* status = nullptr)
{
    // Filled with '#' and terminated at the last byte, so a getter that writes nothing yields a
    // run of 319 '#' characters, and any text it does write ends at its own terminator.
    char buffer[320];
    std::memset(buffer, '#', sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    // The getter takes no length, so these 320 bytes must hold the longest value: 317 characters
    // plus the terminator, as the tests below check.
    const int s = zelsurf_get_param(session, name, buffer);
    // Status is optional; callers that want only the text pass nothing.
    if (status)
        *status = s;
    return buffer;
}

} // namespace

TEST(ZelsurfParameters, NamesAreCaseBlindValuesTrimmedAndTextsKept)
{
    SessionPtr session(zelsurf_session_new(nullptr));
    // An upper-case name and a padded value: the name matches regardless of case, and the value is
    // trimmed before it is parsed into the record.
    EXPECT_EQ(zelsurf_set_param(session.get(), "HMIN", "  0.5\t"), 0);
    EXPECT_EQ(session->parameters.minElementSize, 0.5);
    EXPECT_EQ(get(session.get(), "hmin"), "0.5");
    // A text that does not parse returns 1 and leaves minElementSize at 0.5, yet the read below
    // shows that the raw text was still stored.
    EXPECT_EQ(zelsurf_set_param(session.get(), "hmin", "fine"), 1);
    EXPECT_EQ(session->parameters.minElementSize, 0.5);
    EXPECT_EQ(get(session.get(), "hMin"), "fine");
    int status = -1;
    // An unknown name is refused with status 1, but its value is kept with its case, and reading
    // it back succeeds with status 0.
    EXPECT_EQ(zelmesh_zelsurf_set_param(session.get(), "no_such_name", "Keep Case"), 1);
    EXPECT_EQ(get(session.get(), "no_such_name", &status), "Keep Case");
    EXPECT_EQ(status, 0);
    // A null session, a null name or a null value each return 1.
    EXPECT_EQ(zelsurf_set_param(nullptr, "h", "1"), 1);
    EXPECT_EQ(zelsurf_set_param(session.get(), nullptr, "1"), 1);
    EXPECT_EQ(zelsurf_set_param(session.get(), "h", nullptr), 1);
}

TEST(ZelsurfParameters, GetterFallsBackToTheRecordForFourGroups)
{
    SessionPtr session(zelsurf_session_new(nullptr));
    // With no stored text, the getter renders the record's value with %f, so it always has six
    // decimals.
    EXPECT_EQ(get(session.get(), "global_size"), "0.000000");
    session->parameters.maxElementSize = 2.5;
    EXPECT_EQ(get(session.get(), "HMAX"), "2.500000");
    session->parameters.chordalError = 0.125;
    EXPECT_EQ(get(session.get(), "chord_error"), "0.125000");
    char buffer[8] = "intact";
    // gradation has no record fallback here, so the call returns 1 and the buffer is left
    // untouched.
    EXPECT_EQ(zelmesh_zelsurf_get_param(session.get(), "gradation", buffer), 1);
    EXPECT_STREQ(buffer, "intact");
    // A null buffer or a null session returns 1.
    EXPECT_EQ(zelsurf_get_param(session.get(), "h", nullptr), 1);
    EXPECT_EQ(zelsurf_get_param(nullptr, "h", buffer), 1);
    // The longest %f rendering of a double still fits the documented buffer.
    session->parameters.elementSize = -1.7976931348623157e308;
    std::string text = get(session.get(), "h");
    // -DBL_MAX prints as a sign, 309 integer digits, a point and six decimals: 1 + 309 + 1 + 6 =
    // 317, which leaves room for the terminator in 320 bytes.
    EXPECT_EQ(text.size(), 317u);
}

TEST(ZelsurfParameters, OverlongTextsAreRefusedAndTheBoundedGetterTruncates)
{
    SessionPtr session(zelsurf_session_new(nullptr));
    // 317 characters is the longest text that is accepted, which matches the getter's fixed
    // buffer.
    const std::string longest(317, 'x');
    // Padding is trimmed before the length is checked, so 321 input characters still store 317.
    EXPECT_EQ(zelsurf_set_param(session.get(), "debug", ("  " + longest + "  ").c_str()), 0);
    EXPECT_EQ(get(session.get(), "debug"), longest);
    // 318 characters are refused, and the earlier value stays.
    EXPECT_EQ(zelsurf_set_param(session.get(), "debug", (longest + "y").c_str()), 1);
    EXPECT_EQ(get(session.get(), "debug"), longest); // nothing stored
    // A refused value on a fresh name leaves no entry, so the later read fails with status 1.
    EXPECT_EQ(zelsurf_set_param(session.get(), "other", (longest + "y").c_str()), 1);
    int status = 0;
    get(session.get(), "other", &status);
    EXPECT_EQ(status, 1);

    char small[5] = {'#', '#', '#', '#', '#'};
    // The bounded getter writes at most size - 1 characters plus a terminator: size 4 gives three
    // x characters, and small[4] keeps its '#'.
    EXPECT_EQ(zelsurf_get_param_n(session.get(), "debug", small, 4), 0);
    EXPECT_STREQ(small, "xxx");
    EXPECT_EQ(small[4], '#');
    // Size 0 leaves no room even for the terminator, so the call returns 1.
    EXPECT_EQ(zelmesh_zelsurf_get_param_n(session.get(), "debug", small, 0), 1);
    // The record fallback is truncated the same way: 0.000000 is cut to four characters.
    EXPECT_EQ(zelsurf_get_param_n(session.get(), "h", small, 5), 0);
    EXPECT_STREQ(small, "0.00");
}

TEST(ZelsurfParameters, ValueKindsAndEffects)
{
    // Each row holds one setter call, its expected status and a predicate over the resulting
    // session.
    struct Case {
        const char* name;
        const char* value;
        int status;
        std::function<bool(const zelsurf_session_t&)> check;
    };
    using S = const zelsurf_session_t&;
    // Each row runs on a fresh session. For example, min_quality 1.5 is clamped to 0.999999 and
    // quality_target -2 to 0. max_iterations 0 becomes 1. Segment counts parse as a double and
    // truncate toward zero, so 7.9 gives 7, -2.9 gives -2 and 1e3 gives 1000. 3e9 is beyond int
    // range and is refused, which leaves 24. An anisotropic ratio below 1 is stored as 1 with
    // anisotropy off.
    const std::vector<Case> cases = {
        {"global_physical_size", "2", 0, [](S s) { return s.parameters.elementSize == 2.0; }},
        {"h", "2.5e", 1, [](S s) { return s.parameters.elementSize == 0.0; }},
        {"min_quality", "1.5", 0, [](S s) { return s.parameters.qualityTarget == 0.999999; }},
        {"quality_target", "-2", 0, [](S s) { return s.parameters.qualityTarget == 0.0; }},
        {"max_iterations", "0", 0, [](S s) { return s.parameters.maxIterations == 1; }},
        {"max_adaptive_iterations", "5", 0, [](S s) { return s.parameters.maxIterations == 5; }},
        {"gradation_iterations", "0", 0, [](S s) { return s.parameters.maxIterations == 10; }},
        {"gradation_iterations", "3", 0, [](S s) { return s.parameters.maxIterations == 3; }},
        {"segments_per_edge", "7.9", 0, [](S s) { return s.parameters.segmentsPerEdge == 7; }},
        {"segments_per_edge", "7x", 1, [](S s) { return s.parameters.segmentsPerEdge == 24; }},
        {"segments_per_edge", "1e3", 0, [](S s) { return s.parameters.segmentsPerEdge == 1000; }},
        {"segments_per_edge", "3e9", 1, [](S s) { return s.parameters.segmentsPerEdge == 24; }},
        {"boundary_min_segments", "-2.9", 0, [](S s) { return s.parameters.boundaryMinSegments == -2; }},
        {"boundary_max_segments", "100", 0, [](S s) { return s.parameters.boundaryMaxSegments == 100; }},
        {"anisotropic_ratio", "0.5", 0,
         [](S s) { return s.parameters.anisotropyRatio == 1.0 && !s.parameters.anisotropic; }},
        {"anisotropic_ratio", "2", 0,
         [](S s) { return s.parameters.anisotropyRatio == 2.0 && s.parameters.anisotropic; }},
        {"metric", "Anisotropic", 0, [](S s) { return s.parameters.anisotropic; }},
        {"metric", "cubic", 1, [](S s) { return !s.parameters.anisotropic; }},
        {"quad_mode", "Quad", 0, [](S s) { return s.quadMode; }},
        {"quad_mode", "square", 1, [](S s) { return !s.quadMode; }},
        {"quad_mode", "none", 0, [](S s) { return !s.quadMode; }},
        {"threads", "3", 0, [](S s) { return s.parameters.numThreads == 3 && s.parameters.enableParallel; }},
        {"max_number_of_threads", "1", 0,
         [](S s) { return s.parameters.numThreads == 1 && !s.parameters.enableParallel; }},
        {"curvature", "YES", 0, [](S s) { return s.parameters.enableCurvatureAdaptation; }},
        {"curvature", "", 1, [](S s) { return !s.parameters.enableCurvatureAdaptation; }},
        {"curvature_influence", "0.25", 0, [](S s) { return s.parameters.curvatureInfluence == 0.25; }},
        {"size_computation", "anything", 0, [](S s) { return !s.parameters.enableCurvatureAdaptation; }},
        {"gradation", "1.5", 0, [](S s) { return s.parameters.growthRate == 1.5; }},
        {"volume_gradation", "abc", 1, [](S s) { return s.parameters.growthRate == 1.3; }},
        {"geometric_approximation_angle", "12", 0,
         [](S s) {
             // A nonzero angle stores the value and turns its use on; the next row shows that 0
             // turns the use off.
             return s.parameters.geometricApproximationAngle == 12.0 && s.parameters.useGeometricApproximationAngle;
         }},
        {"geometric_approximation_angle", "0", 0, [](S s) { return !s.parameters.useGeometricApproximationAngle; }},
        {"physical_size_mode", "LOCAL", 0, [](S s) { return s.physicalSizeMode == "local"; }},
        {"physical_size_mode", "partly", 1, [](S s) { return s.physicalSizeMode == "none"; }},
        {"geometric_size_mode", "Global", 0,
         [](S s) { return s.geometricSizeMode == "global" && s.parameters.useGeometricApproximationAngle; }},
        {"geometric_size_mode", "none", 0, [](S s) { return !s.parameters.useGeometricApproximationAngle; }},
        {"chordal_error", "0.01", 0,
         [](S s) { return s.parameters.chordalError == 0.01 && s.parameters.useChordalError; }},
        {"chord_error", "0.2r", 0,
         [](S s) {
             // A trailing r marks a relative value: the factor 0.2 goes to the relative record,
             // the absolute chordalError stays 0, and the use switch is still turned on.
             return s.parameters.chordalError == 0.0 && s.parameters.useChordalError && s.relativeChordalError.relative &&
                    s.relativeChordalError.factor == 0.2;
         }},
        {"tiny_edge_optimisation_length", "0.001", 0, [](S s) { return s.parameters.tinyEdgeLength == 0.001; }},
        {"tiny_edge_length", "0.01R", 0,
         [](S s) { return s.parameters.tinyEdgeLength == 1e-6 && s.relativeTinyEdgeLength.relative; }},
        {"remove_tiny_edges", "maybe", 1, [](S) { return true; }},
        {"optimise_tiny_edges", "On", 0, [](S) { return true; }},
        {"process_3d_topology", "whatever", 0, [](S) { return true; }},
        {"element_generation", "local", 0, [](S) { return true; }},
        {"element_generation", "mixed", 1, [](S) { return true; }},
        {"tags", "Respect", 0, [](S) { return true; }},
        {"tags", "keep", 1, [](S) { return true; }},
        {"verbose", "", 0, [](S) { return true; }},
        {"h", "r", 1, [](S s) { return !s.relativeGlobalSize.relative; }},
    };
    // Rows whose check simply returns true test only the status; the name=value pair is streamed
    // into each failure message.
    for (const Case& c : cases) {
        SessionPtr session(zelsurf_session_new(nullptr));
        EXPECT_EQ(zelsurf_set_param(session.get(), c.name, c.value), c.status) << c.name << '=' << c.value;
        EXPECT_TRUE(c.check(*session)) << c.name << '=' << c.value;
    }
}

TEST(ZelsurfParameters, RelativeLengthsKeepTheAbsoluteValueUntilAnAbsoluteOneClearsTheMark)
{
    SessionPtr session(zelsurf_session_new(nullptr));
    EXPECT_EQ(zelsurf_set_param(session.get(), "hmax", "2"), 0);
    // 0.1r sets the relative mark and factor but leaves the absolute maxElementSize at 2.
    EXPECT_EQ(zelsurf_set_param(session.get(), "hmax", "0.1r"), 0);
    EXPECT_EQ(session->parameters.maxElementSize, 2.0);
    EXPECT_TRUE(session->relativeHmax.relative);
    EXPECT_EQ(session->relativeHmax.factor, 0.1);
    // global_size_coarse writes the same field as hmax. An absolute value clears the relative mark
    // and overwrites the factor with that value, 3.
    EXPECT_EQ(zelsurf_set_param(session.get(), "global_size_coarse", "3"), 0);
    EXPECT_EQ(session->parameters.maxElementSize, 3.0);
    EXPECT_FALSE(session->relativeHmax.relative);
    EXPECT_EQ(session->relativeHmax.factor, 3.0);
}

TEST(ZelsurfParameters, SizeMapCopiesItsRecordAndItsOwnAnisotropy)
{
    SessionPtr session(zelsurf_session_new(nullptr));
    // A fresh size map's record holds element sizes 1, 0.1 and 10, and the first copy moves them
    // into the session.
    zelmesh_sizemap_t* sizemap = zelmesh_sizemap_new(nullptr, 3, nullptr);
    ASSERT_NE(sizemap, nullptr);
    // A null session is refused with 1.
    EXPECT_EQ(zelsurf_set_sizemap(nullptr, sizemap), 1);
    EXPECT_EQ(zelsurf_set_sizemap(session.get(), sizemap), 0);
    EXPECT_EQ(session->parameters.elementSize, 1.0);
    EXPECT_EQ(session->parameters.minElementSize, 0.1);
    EXPECT_EQ(session->parameters.maxElementSize, 10.0);
    EXPECT_EQ(session->sizemap, sizemap);
    // Each call appends to sizemaps, including the null one below, while sizemap holds only the
    // latest map.
    EXPECT_EQ(session->sizemaps.size(), 1u);

    session->parameters.numThreads = 8;
    session->parameters.enableParallel = true;
    sizemap->parameters.growthRate = 0.0; // not copied
    // The map's record says anisotropic with ratio 5, but the copy takes the map's own fields
    // instead: off, with ratio -1 stored as 1.
    sizemap->parameters.anisotropic = true;
    sizemap->parameters.anisotropyRatio = 5.0;
    sizemap->anisotropic = false;
    sizemap->anisotropyRatio = -1.0;
    EXPECT_EQ(zelmesh_zelsurf_set_sizemap(session.get(), sizemap), 0);
    EXPECT_EQ(session->parameters.growthRate, 1.3);
    EXPECT_FALSE(session->parameters.anisotropic);
    EXPECT_EQ(session->parameters.anisotropyRatio, 1.0);
    EXPECT_EQ(session->parameters.numThreads, 8); // default count with the switch off: kept
    EXPECT_TRUE(session->parameters.enableParallel);
    EXPECT_EQ(session->sizemaps.size(), 2u);

    // A non-default thread count is copied, and the session's parallel switch then follows the
    // map's switch, which is off here.
    sizemap->parameters.numThreads = 2;
    EXPECT_EQ(zelsurf_set_sizemap(session.get(), sizemap), 0);
    EXPECT_EQ(session->parameters.numThreads, 2);
    EXPECT_FALSE(session->parameters.enableParallel);

    // A null map clears sizemap but still adds an entry to sizemaps.
    EXPECT_EQ(zelsurf_set_sizemap(session.get(), nullptr), 0);
    EXPECT_EQ(session->sizemap, nullptr);
    EXPECT_EQ(session->sizemaps.size(), 3u);
    // The test frees the map itself after the session has used it.
    zelmesh_sizemap_delete(sizemap);
}

} // namespace test_ZelsurfParameters_cpp
