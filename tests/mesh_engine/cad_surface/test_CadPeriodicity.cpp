// Periodicity relations and their compute-time warnings, the forwarders of the session
// interface, and the environment switches.
#include "ZelsurfTestSupport.h"

#include <cstdlib>

namespace test_CadPeriodicity_cpp {

using namespace zelsurf_test;

namespace {

// A transformation that does nothing and returns 0. The tests only check that it was registered,
// not what it does.
int transformation(const double*, double*, void*)
{
    return 0;
}

} // namespace

// A side with count 0, null ids or a null cad each make the call return 1 and add nothing, so the
// count stays 0.
TEST(CadPeriodicity, RelationsAreCopiedAndRefusedWhenASideIsEmpty)
{
    CadPtr cad(cad_new(nullptr));
    int a[2] = {3, -1};
    int b[1] = {5};
    EXPECT_EQ(cad_add_face_periodicity_relation(cad.get(), a, 2, b, 0, &transformation, nullptr), 1);
    EXPECT_EQ(cad_add_face_periodicity_relation(cad.get(), nullptr, 2, b, 1, &transformation, nullptr), 1);
    EXPECT_EQ(cad_add_face_periodicity_relation(nullptr, a, 2, b, 1, &transformation, nullptr), 1);
    EXPECT_EQ(cad_get_face_periodicity_relation_count(cad.get()), 0);
    EXPECT_EQ(cad_add_face_periodicity_relation(cad.get(), a, 2, b, 1, &transformation, nullptr), 0);
    // Changing the caller's array after the call does not change the stored id 3.
    a[0] = 99; // the relation holds a copy
    EXPECT_EQ(cad_get_face_periodicity_relation_count(cad.get()), 1);
    // A side index of 2 or a missing relation 1 both give size 0. The stored ids keep the -1, and
    // reading an id past the end gives 0.
    EXPECT_EQ(cad_get_face_periodicity_relation_set_size(cad.get(), 0, 0), 2);
    EXPECT_EQ(cad_get_face_periodicity_relation_set_size(cad.get(), 0, 1), 1);
    EXPECT_EQ(cad_get_face_periodicity_relation_set_size(cad.get(), 0, 2), 0);
    EXPECT_EQ(cad_get_face_periodicity_relation_set_size(cad.get(), 1, 0), 0);
    EXPECT_EQ(cad_get_face_periodicity_relation_face_id(cad.get(), 0, 0, 0), 3);
    EXPECT_EQ(cad_get_face_periodicity_relation_face_id(cad.get(), 0, 0, 1), -1);
    EXPECT_EQ(cad_get_face_periodicity_relation_face_id(cad.get(), 0, 0, 2), 0);
    EXPECT_EQ(cad_get_face_periodicity_relation_face_id(cad.get(), 0, 1, 0), 5);

    // The `zelmesh_` forwarders follow the same rules: an empty side or a null cad gives 1. The
    // edge relation was added after `a[0]` became 99, so it stores 99.
    EXPECT_EQ(zelmesh_cad_add_edge_multiple_periodicity_with_transformation_function(cad.get(), b, 1, a, 2,
                                                                                     &transformation, nullptr),
              0);
    EXPECT_EQ(zelmesh_cad_add_edge_multiple_periodicity_with_transformation_function(cad.get(), b, 0, a, 2,
                                                                                     &transformation, nullptr),
              1);
    EXPECT_EQ(zelmesh_cad_add_face_multiple_periodicity_with_transformation_function(nullptr, b, 1, a, 2,
                                                                                     &transformation, nullptr),
              1);
    EXPECT_EQ(cad_get_edge_periodicity_relation_count(cad.get()), 1);
    EXPECT_EQ(cad_get_edge_periodicity_relation_set_size(cad.get(), 0, 2), 0);
    EXPECT_EQ(cad_get_edge_periodicity_relation_set_size(cad.get(), 0, 1), 2);
    EXPECT_EQ(cad_get_edge_periodicity_relation_edge_id(cad.get(), 0, 1, 0), 99);
    EXPECT_EQ(cad_get_edge_periodicity_relation_count(nullptr), 0);
}

// Message data starts with an ordinal counted from 1, followed by each side as its count and then
// its positive ids. The -1 is left out while the count 2 stays. Face 5 is u-periodic but gets no
// separate warning because it belongs to the relation. The other periodic faces continue the
// ordinals at 2 to 4, while edge messages start again at 1.
TEST(CadPeriodicity, WarningsCarryOrdinalsAndThePositiveIds)
{
    MessageLog log;
    CadPtr cad(cad_new(log.context()));
    std::vector<Segment> sides = squareSides();
    cad_face_t* f1 = addPlaneFace(cad.get(), 1, sides);
    cad_face_t* f2 = addPlaneFace(cad.get(), 2, sides);
    cad_face_t* f3 = addPlaneFace(cad.get(), 5, sides);
    cad_face_t* f4 = addPlaneFace(cad.get(), 6, sides);
    cad_face_set_surface_periodicity(f1, 1, 1, 1.0, 1.0);
    cad_face_set_surface_periodicity(f2, 1, 0, 1.0, 0.0);
    cad_face_set_surface_periodicity(f3, 1, 0, 1.0, 0.0); // in side 1 of the relation
    cad_face_set_surface_periodicity(f4, 0, 1, 0.0, 1.0);
    int a[2] = {3, -1};
    int b[1] = {5};
    cad_add_face_periodicity_relation(cad.get(), a, 2, b, 1, &transformation, nullptr);
    cad_add_edge_periodicity_relation(cad.get(), b, 1, a, 2, &transformation, nullptr);
    cad_add_edge_periodicity_relation(cad.get(), a, 1, b, 1, &transformation, nullptr);
    SessionPtr session(zelsurf_session_new(log.context()));
    brelm::reportFacePeriodicity(session.get(), cad.get());
    brelm::reportEdgePeriodicity(session.get(), cad.get());

    const std::string head = "zelmesh_zelsurf_compute: face periodicity cannot be respected on ";
    struct Expected {
        int code;
        std::string text;
        std::vector<int32_t> data;
    };
    const std::vector<Expected> expected = {
        {8005,
         "zelmesh_zelsurf_compute: registered face periodicity with transformation is not respected by the current "
         "compat surface mesher\n",
         {1, 2, 3, 1, 5}},
        {8005, head + "uv-periodic CAD face\n", {2, 1, 1, 1, 1}},
        {8005, head + "u-periodic CAD face\n", {3, 1, 2, 1, 2}},
        {8005, head + "v-periodic CAD face\n", {4, 1, 6, 1, 6}},
        {8006,
         "zelmesh_zelsurf_compute: registered edge periodicity with transformation is not respected by the current "
         "compat surface mesher\n",
         {1, 1, 5, 2, 3}},
        {8006,
         "zelmesh_zelsurf_compute: registered edge periodicity with transformation is not respected by the current "
         "compat surface mesher\n",
         {2, 1, 3, 1, 5}},
    };
    ASSERT_EQ(log.all().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Message& m = log.all()[i];
        EXPECT_EQ(m.kind, 5) << i;
        EXPECT_EQ(m.code, expected[i].code) << i;
        EXPECT_EQ(m.text, expected[i].text) << i;
        EXPECT_EQ(m.sender, "zelmesh_zelsurf_compute") << i;
        EXPECT_EQ(m.integers, expected[i].data) << i;
        EXPECT_TRUE(m.reals.empty()) << i;
    }
}

// The cad has no faces and the relation has no transformation, so nothing is logged.
TEST(CadPeriodicity, NoFaceNoFaceWarning)
{
    MessageLog log;
    CadPtr cad(cad_new(nullptr));
    int a[1] = {1};
    cad_add_face_periodicity_relation(cad.get(), a, 1, a, 1, nullptr, nullptr);
    SessionPtr session(zelsurf_session_new(log.context()));
    brelm::reportFacePeriodicity(session.get(), cad.get());
    EXPECT_TRUE(log.all().empty());
}

// Accepted words are matched in any case: YES, 1, True and on turn the switch on. Surrounding
// spaces, 0, false, 2 and an empty value all leave it off. One name is reused across iterations
// with different results, which shows the value is read at each call.
TEST(ZelsurfEnvironment, SwitchWordsInAnyCaseUntrimmedAndReadAtEveryCall)
{
    const char* name = "BRELM_SURF_TEST_SWITCH";
    struct Case {
        const char* value;
        bool on;
    };
    for (const Case& c : {Case{"YES", true}, Case{"1", true}, Case{"True", true}, Case{"on", true},
                          Case{" yes", false}, Case{"yes ", false}, Case{"0", false}, Case{"false", false},
                          Case{"2", false}, Case{"", false}}) {
        setenv(name, c.value, 1);
        EXPECT_EQ(brelm::isEnvironmentSwitchOn(name), c.on) << '"' << c.value << '"';
    }
    // An unset variable and a null name both read as off.
    unsetenv(name);
    EXPECT_FALSE(brelm::isEnvironmentSwitchOn(name));
    EXPECT_FALSE(brelm::isEnvironmentSwitchOn(nullptr));
}

} // namespace test_CadPeriodicity_cpp
