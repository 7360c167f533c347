// Parametric recompute: dependency order, failures, cycles, expressions over a feature's
// own and the global parameters, transactions and the rebuild trace.

#include "FeatureTestSupport.h"

#include "GlobalParaMeterMgr.h"
#include "ParametersDef.h"

#include <Standard_DomainError.hxx>
#include <TopoDS_TShape.hxx>

#include <sstream>
#include <stdexcept>

namespace test_parametric_recompute_cpp {

using namespace feature_test;

namespace {

// Fixture whose features are registered directly with ParametricFeatureManager, each on its own
// box label. The rebuild callables record into m_order, so tests can check which features ran and
// in what order.
class ParametricRecompute : public DocFixture
{
protected:
    // A feature on its own shape label with real parameter children named as given.
    TDF_Label AddFeature(const std::string& name, std::vector<std::string> inputs,
                         std::function<bool()> rebuild,
                         const std::vector<std::pair<std::string, double>>& params = {})
    {
        const TDF_Label label = AddShape(MakeBox(1, 1, 1));
        ParametricFeatureManager::FeatureInfo info;
        info.featureType = name;
        // The key is the label's entry text, which is also how other features list it as an input.
        info.featureKey = Entry(label);
        info.inputFeatureKeys = std::move(inputs);
        // Parameters go on children from tag 9 upwards. Each child holds its name as ASCII text
        // and its value as a real, and paramKeyByName maps the name to the child's entry.
        int tag = 9;
        for (const auto& param : params) {
            const TDF_Label child = label.FindChild(tag++);
            TDataStd_AsciiString::Set(child, TCollection_AsciiString(param.first.c_str()));
            TDataStd_Real::Set(child, param.second);
            info.paramKeys.push_back(Entry(child));
            info.paramKeyByName[param.first] = Entry(child);
        }
        info.rebuildFunc = std::move(rebuild);
        // Registered under the label. The same key given as info.featureKey is what the trace
        // reports.
        ParametricFeatureManager::GetInstance().RegisterFeature(label, info);
        return label;
    }

    TDF_Label Param(const TDF_Label& shape, const std::string& name)
    {
        // Searches tags 9 to 19 for a child whose text equals the name, so only the first 11
        // parameter children can be found. It returns a null label when none matches.
        for (int tag = 9; tag < 20; ++tag) {
            const TDF_Label child = shape.FindChild(tag, Standard_False);
            if (!child.IsNull() && AsciiOf(child) == name)
                return child;
        }
        return TDF_Label();
    }

    // Feature names appended by the rebuild callables in the order they run. It shows both which
    // features ran and in what order.
    std::vector<std::string> m_order;
};

} // namespace

TEST_F(ParametricRecompute, ChainRebuildsInDependencyOrderWhateverTheHashOrder)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    // Register consumers before producers so that registration order does not help.
    std::string keyA, keyB, keyC;
    // C names entry 0:1:1:2 as its input before that label exists. The asserts below confirm B
    // gets it, and A gets 0:1:1:3.
    const TDF_Label c = AddFeature("C", {"0:1:1:2"}, [&] { m_order.push_back("C"); return true; });
    const TDF_Label b = AddFeature("B", {"0:1:1:3"}, [&] { m_order.push_back("B"); return true; });
    const TDF_Label a = AddFeature("A", {}, [&] { m_order.push_back("A"); return true; });
    ASSERT_EQ(Entry(c), "0:1:1:1");
    ASSERT_EQ(Entry(b), "0:1:1:2");
    ASSERT_EQ(Entry(a), "0:1:1:3");

    // Marking A dirty also marks the features that depend on it, B and then C.
    registry.MarkDirty(Entry(a));
    registry.RecomputeAllDirty(false);
    // Rebuild order follows the inputs, A then B then C, not the order of registration.
    EXPECT_EQ(m_order, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(registry.GetLastRebuiltFeatureKeys(), (std::vector<std::string>{Entry(a), Entry(b), Entry(c)}));
    // Old shape identities of every feature of the recompute.
    const auto handles = registry.GetOldTShapeHandles();
    EXPECT_EQ(handles.size(), 3u);
    // The callables change no shape, so the handle saved for A equals its current TShape pointer.
    // All three features of the recompute have a handle.
    EXPECT_EQ(handles.at(Entry(a)), reinterpret_cast<std::uintptr_t>(ShapeOf(a).TShape().get()));
    EXPECT_FALSE(registry.IsDirty(Entry(a)));
    // Clearing empties both the rebuilt keys and the saved handles.
    registry.ClearLastRebuildTrace();
    EXPECT_TRUE(registry.GetLastRebuiltFeatureKeys().empty());
    EXPECT_TRUE(registry.GetOldTShapeHandles().empty());
}

TEST_F(ParametricRecompute, FailedOrThrowingFeatureIsLeftOutAndOthersGoOn)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    struct Case
    {
        const char* what;
        std::function<void()> fail;
    };
    // Three ways to fail: returning false, throwing a Standard_Failure subclass, or throwing a
    // std::exception.
    const std::vector<Case> cases = {
        {"false", [] {}},
        {"Standard_Failure", [] { throw Standard_DomainError("kernel"); }},
        {"std::exception", [] { throw std::runtime_error("std"); }},
    };
    for (const Case& c : cases) {
        // Starts each case from an empty registry, so labels and keys from earlier cases do not
        // interfere.
        registry.ClearRegisteredState();
        m_order.clear();
        const TDF_Label a = AddFeature("A", {}, [&] { m_order.push_back("A"); return true; });
        const TDF_Label b = AddFeature("B", {Entry(a)}, [&] {
            m_order.push_back("B");
            c.fail();
            return false;
        }, {{"Length", 4.0}});
        // C depends on B, to show that a feature after a failure still runs.
        const TDF_Label bc = AddFeature("C", {Entry(b)}, [&] { m_order.push_back("C"); return true; });
        // B's expression is evaluated before its rebuild fails: the value must not stay.
        registry.SetParamExpressionRaw(Param(b, "Length"), "Length*10");

        std::ostringstream captured;
        // Swaps std::cerr's buffer to capture the log and puts the old buffer back right after the
        // recompute.
        std::streambuf* old = std::cerr.rdbuf(captured.rdbuf());
        registry.MarkDirty(Entry(a));
        registry.RecomputeAllDirty(true);
        std::cerr.rdbuf(old);

        // All three callables ran: B's failure does not stop C.
        EXPECT_EQ(m_order, (std::vector<std::string>{"A", "B", "C"})) << c.what;
        // The trace keeps only the features that succeeded, so B is left out.
        EXPECT_EQ(registry.GetLastRebuiltFeatureKeys(), (std::vector<std::string>{Entry(a), Entry(bc)})) << c.what;
        // Length stays 4.0 instead of 40 from Length*10, because the value the expression wrote is
        // rolled back when B fails.
        EXPECT_DOUBLE_EQ(RealOf(Param(b, "Length")), 4.0) << c.what;
        // A failed feature is not left dirty.
        EXPECT_FALSE(registry.IsDirty(Entry(b))) << c.what;
        const std::string line = "ParametricFeatureManager: exception during rebuild for feature " + Entry(b) + "\n";
        // Returning false logs nothing. Only a thrown exception writes this line, and it names the
        // feature's entry.
        if (std::string(c.what) == "false")
            EXPECT_EQ(captured.str(), "") << c.what;
        else
            EXPECT_EQ(captured.str(), line) << c.what;
    }
}

TEST_F(ParametricRecompute, CycleMembersAndTheirDependentsAreNotRebuilt)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    // A's input 0:1:1:2 is B's entry, so A and B form a cycle and C hangs off B.
    const TDF_Label a = AddFeature("A", {"0:1:1:2"}, [&] { m_order.push_back("A"); return true; });
    const TDF_Label b = AddFeature("B", {Entry(a)}, [&] { m_order.push_back("B"); return true; });
    const TDF_Label c = AddFeature("C", {Entry(b)}, [&] { m_order.push_back("C"); return true; });
    const TDF_Label d = AddFeature("D", {}, [&] { m_order.push_back("D"); return true; });
    const TopoDS_Shape before = ShapeOf(c);
    registry.MarkDirty(Entry(a));
    registry.MarkDirty(Entry(d));
    registry.RecomputeAllDirty(false);
    // Only D runs. A, B and C are skipped, yet none of them stays dirty.
    EXPECT_EQ(m_order, (std::vector<std::string>{"D"}));
    EXPECT_FALSE(registry.IsDirty(Entry(a)));
    EXPECT_FALSE(registry.IsDirty(Entry(c)));
    // C's shape keeps its identity because its callable never ran.
    EXPECT_TRUE(ShapeOf(c).IsSame(before));
}

TEST_F(ParametricRecompute, NothingDirtyOrModeOffClearsTraceAndOpensNoTransaction)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    const TDF_Label a = AddFeature("A", {}, [] { return true; });
    registry.MarkDirty(Entry(a));
    // A first recompute with transactions enabled leaves one pending. Its undo count is the
    // baseline.
    registry.RecomputeAllDirty(true);
    ASSERT_TRUE(registry.HasPendingParametricTransaction());
    const int undos = m_doc->GetAvailableUndos();

    // Nothing is dirty now, so the call only clears the pending transaction and the trace and adds
    // no undo step.
    registry.RecomputeAllDirty(true);
    EXPECT_FALSE(registry.HasPendingParametricTransaction());
    EXPECT_TRUE(registry.GetLastRebuiltFeatureKeys().empty());
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos);

    registry.MarkDirty(Entry(a));
    registry.RecomputeAllDirty(false);
    ASSERT_FALSE(registry.GetLastRebuiltFeatureKeys().empty());
    registry.MarkDirty(Entry(a));
    // A is dirty when the mode is turned off, yet the recompute below runs nothing and opens no
    // transaction.
    registry.SetEnabled(false);
    registry.RecomputeAllDirty(true);
    EXPECT_TRUE(registry.GetLastRebuiltFeatureKeys().empty());
    EXPECT_FALSE(registry.HasPendingParametricTransaction());
    EXPECT_EQ(m_doc->GetAvailableUndos(), undos);
}

TEST_F(ParametricRecompute, ExpressionsSeeOldValuesOwnParametersAndGlobals)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    ParametersDef def;
    def.m_name = "Width"; // shadowed by the feature's own "Width"
    def.m_valueText = "100";
    def.m_realValue = 100.0;
    GlobalParaMeterMgr::AddParameter("Width", def);
    ParametersDef g;
    g.m_name = "G";
    g.m_valueText = "3";
    g.m_realValue = 3.0;
    GlobalParaMeterMgr::AddParameter("G", g);

    const TDF_Label box = AddFeature("Box", {}, [] { return true; },
                                     {{"Length", 1.0}, {"Width", 10.0}, {"Height", 1.0}, {"Bottom Radius", 2.0}});
    // Every expression sees the values held before this recompute: Length = 2*10 = 20, not 2*15.
    registry.SetParamExpressionRaw(Param(box, "Length"), "2*Width");
    // The feature's own Width is 10, not the global 100, so the result is 10+5 = 15.
    registry.SetParamExpressionRaw(Param(box, "Width"), "Width+5");
    // Bottom_Radius stands for the parameter named "Bottom Radius", with the space written as an
    // underscore. So Height = G*2 = 3*2 = 6.
    registry.SetParamExpressionRaw(Param(box, "Height"), "G*Bottom_Radius");
    // Division by zero fails this one evaluation and leaves 2.0, without failing the feature.
    registry.SetParamExpressionRaw(Param(box, "Bottom Radius"), "1/0");
    registry.MarkDirty(Entry(box));
    registry.RecomputeAllDirty(false);
    EXPECT_DOUBLE_EQ(RealOf(Param(box, "Length")), 20.0); // the old Width
    EXPECT_DOUBLE_EQ(RealOf(Param(box, "Width")), 15.0);
    EXPECT_DOUBLE_EQ(RealOf(Param(box, "Height")), 6.0);
    EXPECT_DOUBLE_EQ(RealOf(Param(box, "Bottom Radius")), 2.0); // failed: unchanged
    // The feature is still rebuilt once despite the failed expression.
    ASSERT_EQ(registry.GetLastRebuiltFeatureKeys().size(), 1u);
}

TEST_F(ParametricRecompute, SetParamExpressionEvaluatesAGlobalExpressionAndRebuildsDependents)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    ParametersDef w;
    w.m_name = "W";
    w.m_valueText = "4";
    w.m_realValue = 4.0;
    GlobalParaMeterMgr::AddParameter("W", w);
    const TDF_Label a = AddFeature("A", {}, [&] { m_order.push_back("A"); return true; }, {{"Length", 1.0}});
    AddFeature("B", {Entry(a)}, [&] { m_order.push_back("B"); return true; });
    // Stores and evaluates at once: W*2.5 = 4*2.5 = 10. A and its dependent B are then rebuilt,
    // with a transaction left pending.
    registry.SetParamExpression(Param(a, "Length"), "W*2.5");
    EXPECT_DOUBLE_EQ(RealOf(Param(a, "Length")), 10.0);
    EXPECT_EQ(m_order, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(registry.HasPendingParametricTransaction());
    // The recompute is one undo step.
    m_doc->Undo();
    // One Undo brings back 1.0, so the value write and the rebuild form a single undo step.
    EXPECT_DOUBLE_EQ(RealOf(Param(a, "Length")), 1.0);
}

TEST_F(ParametricRecompute, AllRegisteredFeaturesAreRecomputed)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    AddFeature("A", {}, [&] { m_order.push_back("A"); return true; });
    AddFeature("B", {}, [&] { m_order.push_back("B"); return true; });
    // Runs every registered feature without marking anything dirty first.
    registry.RecomputeAllRegisteredFeatures(false);
    EXPECT_EQ(m_order.size(), 2u);
    registry.SetEnabled(false);
    // With the mode off nothing runs, so the count stays at 2.
    registry.RecomputeAllRegisteredFeatures(false);
    EXPECT_EQ(m_order.size(), 2u);
}

TEST(ParametricRecomputeNoDoc, CallablesRunWithoutADocument)
{
    auto& registry = ParametricFeatureManager::GetInstance();
    int runs = 0;
    ParametricFeatureManager::FeatureInfo info;
    info.featureKey = "0:1:1:1";
    info.paramKeyByName["Length"] = "0:1:1:1:9";
    info.rebuildFunc = [&] { ++runs; return true; };
    // Registered under a null label, so the registry key is __null_label__ while info.featureKey
    // is 0:1:1:1.
    registry.RegisterFeature(TDF_Label(), info);
    // Marking by the null key dirties this feature.
    registry.MarkDirty("__null_label__");
    registry.MarkDirty("0:1:1:7"); // dirty, not registered: counted failed
    registry.RecomputeAllDirty(true);
    EXPECT_EQ(runs, 1);
    // The trace reports info.featureKey, not the registry key.
    EXPECT_EQ(registry.GetLastRebuiltFeatureKeys(), (std::vector<std::string>{"0:1:1:1"}));
    // Without a document no transaction is left pending, even though true was passed.
    EXPECT_FALSE(registry.HasPendingParametricTransaction());
    // The unregistered key is dropped from the dirty set too.
    EXPECT_FALSE(registry.IsDirty("0:1:1:7"));
}

} // namespace test_parametric_recompute_cpp
