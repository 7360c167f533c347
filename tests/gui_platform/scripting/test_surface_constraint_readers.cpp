// How scripts give continuity levels and filling constraints: the accepted spellings, the
// defaults, and the single bad element that invalidates a whole list.

#include "SurfaceConstraintReaders.h"

#include <QString>
#include <QVariantMap>

#include <gtest/gtest.h>

namespace test_surface_constraint_readers_cpp {

using namespace ScriptingDispatch;

// Text is trimmed and read without regard to case, with G and C as equal prefixes; numbers are
// clamped, so -4 gives G0 and 7 gives G2, while a double 1.0 counts as 1 and true counts as 1.
TEST(SurfaceConstraintReaders, ContinuityLevelFromTextAndNumbers)
{
    struct Case
    {
        QVariant value;
        bool ok;
        SurfaceContinuityLevel level;
    };
    const Case cases[] = {
        {QString("G0"), true, SurfaceContinuityG0},   {QString("c0"), true, SurfaceContinuityG0},
        {QString(" g1 "), true, SurfaceContinuityG1}, {QString("C1"), true, SurfaceContinuityG1},
        {QString("g2 "), true, SurfaceContinuityG2},  {QString("C2"), true, SurfaceContinuityG2},
        {-4, true, SurfaceContinuityG0},              {0, true, SurfaceContinuityG0},
        {1, true, SurfaceContinuityG1},               {2, true, SurfaceContinuityG2},
        {7, true, SurfaceContinuityG2},               {1.0, true, SurfaceContinuityG1},
        {true, true, SurfaceContinuityG1},
        // Texts are read as names only: neither a digit nor an unknown level is accepted.
        {QString("G3"), false, SurfaceContinuityG1},  {QString("2"), false, SurfaceContinuityG1},
        {QString(""), false, SurfaceContinuityG1},    {QVariant(), false, SurfaceContinuityG1},
        {QVariantList{1}, false, SurfaceContinuityG1}, {QVariantMap{}, false, SurfaceContinuityG1},
    };
    // On a failing case the level starts at -7, so any write by the failed parse would show up in
    // the second check.
    for (const Case& c : cases) {
        SurfaceContinuityLevel level = SurfaceContinuityG1;
        if (!c.ok)
            level = static_cast<SurfaceContinuityLevel>(-7); // untouched on failure
        EXPECT_EQ(parseContinuityLevel(c.value, level), c.ok) << c.value.toString().toStdString();
        EXPECT_EQ(level, c.ok ? c.level : static_cast<SurfaceContinuityLevel>(-7)) << c.value.toString().toStdString();
    }
}

// The output starts with three entries to show that the reader clears it first: an empty list
// gives true and an empty vector.
TEST(SurfaceConstraintReaders, FillHoleConstraintsKeysDefaultsAndWeights)
{
    std::vector<FillHoleEdgeConstraint> out(3);
    EXPECT_TRUE(parseFillHoleEdgeConstraints({}, out));
    EXPECT_TRUE(out.empty());

    // Traced: entry 0 has both keys and takes edge 2 over edgeIndex 0, with the default weight
    // 1.0; entry 1 gets the default G1, and its weight of -2.5 is raised to 0.0; entry 2 reads the
    // text "4" as index 4, reads continuity 0 as G0, and keeps its weight of 0.25.
    const QVariantList list{
        QVariantMap{{"edge", 2}, {"edgeIndex", 0}, {"continuity", "g2 "}},
        QVariantMap{{"edgeIndex", 3}, {"weight", -2.5}},
        QVariantMap{{"edge", "4"}, {"continuity", 0}, {"weight", 0.25}},
    };
    ASSERT_TRUE(parseFillHoleEdgeConstraints(list, out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].edgeIndex, 2);
    EXPECT_EQ(out[0].continuity, SurfaceContinuityG2);
    EXPECT_DOUBLE_EQ(out[0].weight, 1.0);
    EXPECT_EQ(out[1].edgeIndex, 3);
    EXPECT_EQ(out[1].continuity, SurfaceContinuityG1);
    EXPECT_DOUBLE_EQ(out[1].weight, 0.0);
    EXPECT_EQ(out[2].edgeIndex, 4);
    EXPECT_EQ(out[2].continuity, SurfaceContinuityG0);
    EXPECT_DOUBLE_EQ(out[2].weight, 0.25);
}

// Index 0 and negative indices are refused, as are a missing index, an unknown level and elements
// that are not maps.
TEST(SurfaceConstraintReaders, OneBadElementInvalidatesTheList)
{
    const QVariantMap good{{"edge", 1}};
    const QVariantList bad[] = {
        {good, QVariantMap{{"edgeIndex", 0}}},
        {good, QVariantMap{{"weight", 1.0}}}, // no index at all
        {good, QVariantMap{{"edge", -1}}},
        {good, QVariantMap{{"edge", 2}, {"continuity", "G3"}}},
        {good, QString("edge 2")},
        {good, 5},
    };
    for (const QVariantList& list : bad) {
        std::vector<FillHoleEdgeConstraint> out;
        EXPECT_FALSE(parseFillHoleEdgeConstraints(list, out));
        // What was read before the bad element stays; callers discard it.
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].edgeIndex, 1);
    }
    // The short key wins even when it is the invalid one.
    std::vector<FillHoleEdgeConstraint> out;
    // The valid edgeIndex 2 is not used as a fallback when edge is present.
    EXPECT_FALSE(parseFillHoleEdgeConstraints({QVariantMap{{"edge", 0}, {"edgeIndex", 2}}}, out));
}

// The network reader keeps the fill-hole rules under the keys boundary and boundaryIndex: boundary
// wins, the level defaults to G1 and the weight to 1.0.
TEST(SurfaceConstraintReaders, NetworkConstraintsUseBoundaryKeys)
{
    std::vector<SurfaceNetworkBoundaryConstraint> out;
    const QVariantList list{
        QVariantMap{{"boundary", 2}, {"boundaryIndex", 0}, {"continuity", "C0"}, {"weight", 3.5}},
        QVariantMap{{"boundaryIndex", 1}},
    };
    ASSERT_TRUE(parseSurfaceNetworkBoundaryConstraints(list, out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].boundaryIndex, 2);
    EXPECT_EQ(out[0].continuity, SurfaceContinuityG0);
    EXPECT_DOUBLE_EQ(out[0].weight, 3.5);
    EXPECT_EQ(out[1].boundaryIndex, 1);
    EXPECT_EQ(out[1].continuity, SurfaceContinuityG1);
    EXPECT_DOUBLE_EQ(out[1].weight, 1.0);

    // The fill-hole keys name no boundary.
    EXPECT_FALSE(parseSurfaceNetworkBoundaryConstraints({QVariantMap{{"edge", 2}}}, out));
    // The vector held two entries from the call above, yet it comes back empty after failing on
    // the first element, because the reader clears it before reading.
    EXPECT_TRUE(out.empty());
    // An unknown continuity text fails here as it does for fill-hole constraints.
    EXPECT_FALSE(parseSurfaceNetworkBoundaryConstraints({QVariantMap{{"boundary", 1}, {"continuity", "x"}}}, out));
}

} // namespace test_surface_constraint_readers_cpp
