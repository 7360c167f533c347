// Parametric registry: keys, the environment switch, registration, expressions and dirty
// marking, and forgetting features whose shape or document is gone.

#include "FeatureTestSupport.h"

#include <TDataStd_Real.hxx>

#include <cstdlib>

namespace test_parametric_registry_cpp {

using namespace feature_test;

namespace {

// Builds a FeatureInfo of type Test with the given key, input keys and parameter keys, plus a
// callable that always succeeds. Tests replace the callable when they need to count runs.
ParametricFeatureManager::FeatureInfo Info(const std::string& key, std::vector<std::string> inputs = {},
                                           std::vector<std::string> params = {})
{
    ParametricFeatureManager::FeatureInfo info;
    info.featureType = "Test";
    info.featureKey = key;
    info.inputFeatureKeys = std::move(inputs);
    info.paramKeys = std::move(params);
    info.rebuildFunc = [] { return true; };
    return info;
}

} // namespace

TEST(ParametricRegistry, LabelKeyIsTheEntryTextAndNullHasItsOwnKey)
{
    // A null label has a fixed key of its own instead of an entry text.
    EXPECT_EQ(ParametricFeatureManager::MakeLabelKey(TDF_Label()), "__null_label__");
    EXPECT_EQ(ParametricFeatureManager::LabelKey(TDF_Label()), "__null_label__");
    // A standalone TDF_Data with no document is enough: entries come from the tag path, root 0 and
    // then tags 1, 1, 3.
    Handle(TDF_Data) data = new TDF_Data();
    const TDF_Label label = data->Root().FindChild(1).FindChild(1).FindChild(3);
    EXPECT_EQ(ParametricFeatureManager::MakeLabelKey(label), "0:1:1:3");
    EXPECT_EQ(ParametricFeatureManager::LabelKey(label), ParametricFeatureManager::MakeLabelKey(label));
}

struct EnvCase
{
    const char* value; // nullptr: unset
    // The IsEnabled result expected for this setting.
    bool enabled;
};

class ParametricRegistryEnv : public ::testing::TestWithParam<EnvCase>
{
};

TEST_P(ParametricRegistryEnv, SwitchIsReadOnceAtFirstUse)
{
    const EnvCase c = GetParam();
    // A nullptr value removes the variable. Otherwise it is set, overwriting any earlier value.
    if (c.value)
        ::setenv("TIRVEL_ENABLE_PARAMETRIC", c.value, 1);
    else
        ::unsetenv("TIRVEL_ENABLE_PARAMETRIC");
    EXPECT_EQ(ParametricFeatureManager::GetInstance().IsEnabled(), c.enabled);
    // Later changes of the variable are not read again.
    ::setenv("TIRVEL_ENABLE_PARAMETRIC", c.enabled ? "0" : "1", 1);
    EXPECT_EQ(ParametricFeatureManager::GetInstance().IsEnabled(), c.enabled);
}

// Only "0" disables the mode. Unset, empty, "1", "true" and "01" all enable it.
INSTANTIATE_TEST_SUITE_P(ParametricEnv, ParametricRegistryEnv,
                         ::testing::Values(EnvCase{nullptr, true}, EnvCase{"1", true}, EnvCase{"true", true},
                                           EnvCase{"01", true}, EnvCase{"", true}, EnvCase{"0", false}));

TEST(ParametricRegistry, ModeOffMarksNothingButStillRegisters)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    registry.SetEnabled(false);
    // Registration works with the mode off, here under a null label and so under the key
    // __null_label__.
    registry.RegisterFeature(TDF_Label(), Info("0:1:1:1"));
    EXPECT_TRUE(registry.IsRegistered("__null_label__"));
    // With the mode off, MarkDirty marks nothing.
    registry.MarkDirty("0:1:1:1");
    EXPECT_FALSE(registry.IsDirty("0:1:1:1"));
    registry.SetEnabled(true);
    registry.MarkDirty("0:1:1:1");
    EXPECT_TRUE(registry.IsDirty("0:1:1:1"));
}

TEST(ParametricRegistry, MarkDirtyWalksDependentsAndEndsOnCycles)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    Handle(TDF_Data) data = new TDF_Data();
    auto label = [&](int tag) { return data->Root().FindChild(1).FindChild(1).FindChild(tag); };
    registry.RegisterFeature(label(1), Info("0:1:1:1"));
    registry.RegisterFeature(label(2), Info("0:1:1:2", {"0:1:1:1"}));          // A of F
    registry.RegisterFeature(label(3), Info("0:1:1:3", {"0:1:1:1", "0:1:1:4"})); // B of F and C
    registry.RegisterFeature(label(4), Info("0:1:1:4", {"0:1:1:3"}));          // C of B: a cycle B-C
    registry.RegisterFeature(label(5), Info("0:1:1:5"));                       // unrelated

    // The walk goes from 1 to 2 and 3, then to 4, and back to 3 through the cycle, where it stops
    // because 3 is already dirty.
    registry.MarkDirty("0:1:1:1");
    for (const char* key : {"0:1:1:1", "0:1:1:2", "0:1:1:3", "0:1:1:4"})
        EXPECT_TRUE(registry.IsDirty(key)) << key;
    EXPECT_FALSE(registry.IsDirty("0:1:1:5"));
    // An empty key marks nothing.
    registry.MarkDirty("");
    EXPECT_FALSE(registry.IsDirty(""));
}

TEST(ParametricRegistry, ReRegistrationReplacesTheRecordAndKeepsOldEdges)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    Handle(TDF_Data) data = new TDF_Data();
    const TDF_Label shape = data->Root().FindChild(1).FindChild(1).FindChild(1);
    const TDF_Label p1 = shape.FindChild(9);
    const TDF_Label p2 = shape.FindChild(10);
    registry.RegisterFeature(shape, Info("0:1:1:1", {}, {Entry(p1)}));
    // The second registration replaces the record, but p1 still leads to the feature, so its old
    // edge is kept.
    registry.RegisterFeature(shape, Info("0:1:1:1", {}, {Entry(p2)}));
    registry.MarkDirtyFromParam(p1);
    EXPECT_TRUE(registry.IsDirty("0:1:1:1"));
    // The recompute clears the dirty flag before the next check.
    registry.RecomputeAllDirty(false);
    registry.MarkDirtyFromParam(p2);
    EXPECT_TRUE(registry.IsDirty("0:1:1:1"));
    registry.RecomputeAllDirty(false);
    registry.MarkDirtyFromParam(shape.FindChild(11)); // listed by no feature
    EXPECT_FALSE(registry.IsDirty("0:1:1:1"));
    // A null parameter label marks nothing.
    registry.MarkDirtyFromParam(TDF_Label());
    EXPECT_FALSE(registry.IsDirty("0:1:1:1"));
}

TEST(ParametricRegistry, ExpressionsAreStoredAndRemoved)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    Handle(TDF_Data) data = new TDF_Data();
    const TDF_Label param = data->Root().FindChild(1).FindChild(1).FindChild(1).FindChild(11);
    registry.SetParamExpressionRaw(param, "2*Width");
    EXPECT_EQ(registry.GetParamExpression(param), "2*Width");
    // An empty expression removes the stored one. A missing expression reads back as empty text.
    registry.SetParamExpressionRaw(param, "");
    EXPECT_EQ(registry.GetParamExpression(param), "");
    // A null label is ignored, so nothing is stored for it.
    registry.SetParamExpressionRaw(TDF_Label(), "1");
    EXPECT_EQ(registry.GetParamExpression(TDF_Label()), "");
}

TEST(ParametricRegistry, ClearKeepsModeAndEmptiesEverything)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    registry.SetEnabled(false);
    registry.RegisterFeature(TDF_Label(), Info(""));
    // Clears registrations and any pending transaction, but keeps the mode switched off.
    registry.ClearRegisteredState();
    EXPECT_FALSE(registry.IsRegistered("__null_label__"));
    EXPECT_FALSE(registry.IsEnabled());
    EXPECT_FALSE(registry.HasPendingParametricTransaction());
}

class ParametricRegistryDoc : public DocFixture
{
};

TEST_F(ParametricRegistryDoc, LabelFromKeyFindsOnlyExistingLabelsOfTheHeldDocument)
{
    const TDF_Label label = AddShape(MakeBox(1, 2, 3));
    const std::string key = ParametricFeatureManager::MakeLabelKey(label);
    // The key parses back to the same label of the document currently held.
    EXPECT_EQ(ParametricFeatureManager::LabelFromKey(key), label);
    // No such label exists, and the lookup gives null instead of creating one.
    EXPECT_TRUE(ParametricFeatureManager::LabelFromKey("0:1:1:999").IsNull());
    EXPECT_TRUE(ParametricFeatureManager::LabelFromKey("__null_label__").IsNull());
    EXPECT_TRUE(ParametricFeatureManager::LabelFromKey("").IsNull());
    // A malformed entry gives a null label.
    EXPECT_TRUE(ParametricFeatureManager::LabelFromKey("0:x").IsNull());
    // With no document held, even a valid key gives a null label.
    ShapeDocMgr::GetInstance()->SetDoc(Handle(TDocStd_Document)());
    EXPECT_TRUE(ParametricFeatureManager::LabelFromKey(key).IsNull());
}

TEST_F(ParametricRegistryDoc, SetParamValueWritesMarksAndRecomputesInItsOwnTransaction)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    const TDF_Label shape = AddShape(MakeBox(1, 1, 1));
    const TDF_Label length = shape.FindChild(11);
    int runs = 0;
    ParametricFeatureManager::FeatureInfo info = Info(Entry(shape), {}, {Entry(length)});
    info.rebuildFunc = [&] { ++runs; return true; };
    registry.RegisterFeature(shape, info);

    // Writes 7.5, marks the feature that lists the child as dirty, and recomputes it in a
    // transaction of its own.
    registry.SetParamValue(length, 7.5);
    EXPECT_DOUBLE_EQ(RealOf(length), 7.5);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(registry.HasPendingParametricTransaction());
    ASSERT_EQ(registry.GetLastRebuiltFeatureKeys().size(), 1u);
    registry.ClearPendingParametricTransaction();
    EXPECT_FALSE(registry.HasPendingParametricTransaction());

    // A parameter no feature lists: written, nothing rebuilt, no transaction.
    registry.SetParamValue(shape.FindChild(12), 3.0);
    EXPECT_DOUBLE_EQ(RealOf(shape.FindChild(12)), 3.0);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(registry.HasPendingParametricTransaction());
    EXPECT_TRUE(registry.GetLastRebuiltFeatureKeys().empty());

    // A stored expression is evaluated again after the value is written.
    TDataStd_AsciiString::Set(length, "Length");
    ParametricFeatureManager::FeatureInfo named = Info(Entry(shape), {}, {Entry(length)});
    named.paramKeyByName["Length"] = Entry(length);
    named.rebuildFunc = [&] { ++runs; return true; };
    registry.RegisterFeature(shape, named);
    registry.SetParamExpressionRaw(length, "Length+1");
    // 2.0 is written first, then Length+1 is evaluated against it, giving 3.0, and the feature
    // runs again.
    registry.SetParamValue(length, 2.0);
    EXPECT_DOUBLE_EQ(RealOf(length), 3.0);
    EXPECT_EQ(runs, 2);

    // Mode off: nothing is written at all.
    registry.SetEnabled(false);
    // With the mode off the value stays 3.0.
    registry.SetParamValue(length, 9.0);
    EXPECT_DOUBLE_EQ(RealOf(length), 3.0);
}

TEST_F(ParametricRegistryDoc, UnregisteredAndDeletedShapesAreNeverRebuiltBack)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const TDF_Label b = AddShape(MakeBox(2, 2, 2));
    int runsA = 0;
    int runsB = 0;
    ParametricFeatureManager::FeatureInfo infoA = Info(Entry(a));
    infoA.rebuildFunc = [&] { ++runsA; return true; };
    ParametricFeatureManager::FeatureInfo infoB = Info(Entry(b), {Entry(a)});
    infoB.rebuildFunc = [&] { ++runsB; return true; };
    registry.RegisterFeature(a, infoA);
    registry.RegisterFeature(b, infoB);

    // Deleting b's shape (through the history's removal by label) forgets it.
    ASSERT_TRUE(ShapeLabelMgr::GetInstance()->RemoveShapeByLabel(b));
    // Removing b through the history also drops its registration.
    FeatureHistoryManager::GetInstance().RemoveFeaturesByLabel(b);
    EXPECT_FALSE(registry.IsRegistered(Entry(b)));
    registry.MarkDirty(Entry(a));
    // b is no longer registered, so walking a's dependents cannot reach it.
    EXPECT_FALSE(registry.IsDirty(Entry(b)));
    registry.RecomputeAllDirty(false);
    EXPECT_EQ(runsA, 1);
    EXPECT_EQ(runsB, 0);
    // b's shape stays gone, because no rebuild brought it back.
    EXPECT_TRUE(ShapeOf(b).IsNull());

    // A registration whose label lost its shape some other way (an undone creation) is
    // skipped, not run.
    ASSERT_TRUE(ShapeLabelMgr::GetInstance()->RemoveShapeByLabel(a));
    registry.MarkDirty(Entry(a));
    registry.RecomputeAllDirty(false);
    EXPECT_EQ(runsA, 1);
    // The skipped feature does not appear in the trace.
    EXPECT_TRUE(registry.GetLastRebuiltFeatureKeys().empty());
}

TEST_F(ParametricRegistryDoc, ReplacingTheDocumentForgetsRegistrations)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    registry.RegisterFeature(a, Info(Entry(a)));
    ASSERT_TRUE(registry.IsRegistered(Entry(a)));
    // Replacing the document drops every registration made for the old one.
    registry.OnDocumentReplaced();
    EXPECT_FALSE(registry.IsRegistered(Entry(a)));
}

} // namespace test_parametric_registry_cpp
