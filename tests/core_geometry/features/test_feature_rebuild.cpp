// Rebuild of recorded features with rollback: cascades in history order, suppression,
// the per-thread rebuild stack, and the restoration of shapes, parameter children and
// records when any step fails or throws.

#include "FeatureTestSupport.h"

#include <Standard_ConstructionError.hxx>
#include <TDataStd_Real.hxx>

#include <stdexcept>

namespace test_feature_rebuild_cpp {

using namespace feature_test;

namespace {

// Fixture with a three-feature chain and snapshots of everything a failed rebuild must restore.
class FeatureRebuild : public DocFixture
{
protected:
    FeatureHistoryManager& H() { return FeatureHistoryManager::GetInstance(); }

    // A box feature whose size comes from the "size" parameter; it also writes the size
    // into a parameter child of its label, as primitive rebuilds do.
    FeatureRebuildFunc SizedBox(const std::string& name, std::function<void()> hook = {})
    {
        // Logs its name in m_calls to check call order, writes child 9 before the hook so a hook
        // that throws leaves a change to roll back, then replaces the label's shape.
        return [this, name, hook](const TDF_Label& label, const QVariantMap& params) {
            m_calls.push_back(name);
            const double size = params.value("size").toDouble();
            // FindChild creates child 9 when it is missing.
            TDataStd_Real::Set(label.FindChild(9), size);
            if (hook)
                hook();
            PutShape(label, MakeBox(size, size, size));
            return true;
        };
    }

    // Three features chained through their inputs: a, b consumes a, c consumes b.
    void MakeChain(std::function<void()> hookOfC = {})
    {
        m_a = AddShape(MakeBox(1, 1, 1));
        m_b = AddShape(MakeBox(2, 2, 2));
        m_c = AddShape(MakeBox(3, 3, 3));
        // Child 9 is set on each label before recording, so Capture reads a value even before any
        // rebuild.
        for (const TDF_Label& l : {m_a, m_b, m_c})
            TDataStd_Real::Set(l.FindChild(9), 0.0);
        // The size parameters 1, 2 and 3 match the boxes created above.
        m_idA = H().AddFeature("Box", "A", m_a, {}, QVariantMap{{"size", 1}}, SizedBox("A"));
        m_idB = H().AddFeature("Grow", "B", m_b, {m_a}, QVariantMap{{"size", 2}}, SizedBox("B"));
        m_idC = H().AddFeature("Grow", "C", m_c, {m_b}, QVariantMap{{"size", 3}}, SizedBox("C", hookOfC));
    }

    // Snapshot per label; index 0, 1 and 2 stand for a, b and c.
    struct State
    {
        std::vector<TopoDS_Shape> shapes;
        std::vector<double> children;
        std::vector<std::string> records;
        std::vector<QVariantMap> parameters;
    };

    // Reads shape, child 9, the record at child 9001/2 and the newest item's parameters;
    // GetFeatureByLabel must find an item, so call only after MakeChain.
    State Capture()
    {
        State s;
        for (const TDF_Label& l : {m_a, m_b, m_c}) {
            s.shapes.push_back(ShapeOf(l));
            s.children.push_back(RealOf(l.FindChild(9)));
            s.records.push_back(AsciiOf(l.FindChild(9001).FindChild(2)));
            s.parameters.push_back(H().GetFeatureByLabel(l)->parameters);
        }
        return s;
    }

    void ExpectUnchanged(const State& before, const char* what)
    {
        const State after = Capture();
        for (std::size_t i = 0; i < 3; ++i) {
            // IsSame requires the very shape that was there before, not an equal copy.
            EXPECT_TRUE(after.shapes[i].IsSame(before.shapes[i])) << what << " shape " << i;
            EXPECT_DOUBLE_EQ(after.children[i], before.children[i]) << what << " child " << i;
            EXPECT_EQ(after.records[i], before.records[i]) << what << " record " << i;
            EXPECT_EQ(after.parameters[i], before.parameters[i]) << what << " parameters " << i;
        }
    }

    TDF_Label m_a, m_b, m_c;
    int m_idA = 0, m_idB = 0, m_idC = 0;
    std::vector<std::string> m_calls;
};

} // namespace

TEST_F(FeatureRebuild, CascadeRunsDependentsInOrderAndWritesRecords)
{
    MakeChain();
    // Editing A reruns A, then B consuming a, then C consuming b; the new size 5 gives A a volume
    // of 5^3 = 125.
    ASSERT_TRUE(H().RebuildFeature(m_idA, QVariantMap{{"size", 5}}));
    EXPECT_EQ(m_calls, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_NEAR(VolumeOf(ShapeOf(m_a)), 125.0, 1e-6);
    EXPECT_EQ(H().GetFeature(m_idA)->parameters.value("size").toInt(), 5);
    // The edit is in the document record, so it survives saving.
    EXPECT_EQ(AsciiOf(m_a.FindChild(9001).FindChild(2)), R"({"size":5})");
    // A null label and an unknown id are refused.
    EXPECT_FALSE(H().RebuildFeature(TDF_Label(), QVariantMap()));
    EXPECT_FALSE(H().RebuildFeature(77, QVariantMap()));
}

TEST_F(FeatureRebuild, FailureOrThrowInTheMiddleRestoresEverything)
{
    struct Case
    {
        const char* what;
        std::function<void()> hook;
    };
    // One OCCT exception and one standard exception, each escaping from the middle step.
    const std::vector<Case> cases = {
        {"Standard_Failure", [] { throw Standard_ConstructionError("kernel"); }},
        {"std::exception", [] { throw std::runtime_error("std"); }},
    };
    for (const Case& c : cases) {
        H().RebuildFromLabels({});
        m_calls.clear();
        MakeChain();
        // B fails after it wrote its parameter child; C is never called.
        H().SetFeatureRebuildFunc(m_idB, [this, c](const TDF_Label& label, const QVariantMap& params) {
            m_calls.push_back("B");
            TDataStd_Real::Set(label.FindChild(9), params.value("size").toDouble() * 100);
            PutShape(label, MakeBox(9, 9, 9));
            c.hook();
            return true;
        });
        const State before = Capture();
        // The exception does not escape: the call returns false, and C is never reached.
        EXPECT_FALSE(H().RebuildFeature(m_idA, QVariantMap{{"size", 5}})) << c.what;
        EXPECT_EQ(m_calls, (std::vector<std::string>{"A", "B"})) << c.what;
        ExpectUnchanged(before, c.what);
        // The rebuild stack is empty again after a throw.
        EXPECT_EQ(H().GetCurrentRebuildFeature(), nullptr);
    }
}

TEST_F(FeatureRebuild, FalseFromTheLastStepRestoresTheEarlierOnes)
{
    MakeChain();
    // C fails last, after A and B succeeded, so their changes must be rolled back.
    H().SetFeatureRebuildFunc(m_idC, [](const TDF_Label&, const QVariantMap&) { return false; });
    const State before = Capture();
    m_doc->NewCommand(); // a caller's open command is left open and intact
    EXPECT_FALSE(H().RebuildFeature(m_idA, QVariantMap{{"size", 5}}));
    EXPECT_TRUE(m_doc->HasOpenCommand());
    m_doc->CommitCommand();
    ExpectUnchanged(before, "false");
}

TEST_F(FeatureRebuild, SuppressedProducerOrMissingFunctionRefuses)
{
    MakeChain();
    ASSERT_TRUE(H().SuppressFeature(m_idA));
    // B consumes a, whose producer is suppressed, so no rebuild function runs at all.
    EXPECT_FALSE(H().RebuildFeature(m_idB, QVariantMap{{"size", 4}}));
    EXPECT_TRUE(m_calls.empty());
    const TDF_Label plain = AddShape(MakeBox(1, 1, 1));
    const int id = H().AddFeature("Box", "Plain", plain, {});
    // An item without a rebuild function cannot be rebuilt.
    EXPECT_FALSE(H().RebuildFeature(id, QVariantMap()));
}

TEST_F(FeatureRebuild, RebuildByLabelTakesTheLaterItemAndTheStackNamesIt)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const TDF_Label other = AddShape(MakeBox(1, 1, 1));
    const FeatureHistoryItem* seen = nullptr;
    const FeatureHistoryItem* resolvedOther = nullptr;
    int seenId = 0;
    H().AddFeature("Box", "First", a, {}, QVariantMap{{"n", 1}},
                   [](const TDF_Label&, const QVariantMap&) { return true; });
    H().AddFeature("Box", "Other", other, {});
    // Two items share label a; rebuilding by label picks this later one.
    const int later = H().AddFeature("Fillet", "Second", a, {}, QVariantMap{{"n", 2}},
                                     [&](const TDF_Label& label, const QVariantMap&) {
                                         // Inside the rebuild, resolving the label returns the
                                         // item being rebuilt, and the current-rebuild entry names
                                         // it.
                                         seen = FeatureHistoryManager::GetInstance().ResolveFeatureForRebuild(label);
                                         seenId = FeatureHistoryManager::GetInstance().GetCurrentRebuildFeature()->id;
                                         // A label not being rebuilt resolves to its own item.
                                         resolvedOther = FeatureHistoryManager::GetInstance().ResolveFeatureForRebuild(other);
                                         return true;
                                     });
    EXPECT_EQ(H().GetCurrentRebuildFeature(), nullptr);
    ASSERT_TRUE(H().RebuildFeature(a, QVariantMap{{"n", 3}}));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->id, later);
    EXPECT_EQ(seenId, later);
    ASSERT_NE(resolvedOther, nullptr);
    EXPECT_EQ(resolvedOther->name, "Other");
    // The stack is popped once the rebuild returns.
    EXPECT_EQ(H().GetCurrentRebuildFeature(), nullptr);
}

TEST_F(FeatureRebuild, UnsuppressRebuildsAndShowsOrRestoresAndHides)
{
    MakeChain();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    EXPECT_TRUE(H().UnsuppressFeature(m_idA)); // not suppressed: nothing happens
    EXPECT_TRUE(m_calls.empty());
    // Unknown id.
    EXPECT_FALSE(H().UnsuppressFeature(99));

    ASSERT_TRUE(H().SuppressFeature(m_idA));
    // C consumes b, which consumes a, so suppressing A hides C too.
    EXPECT_FALSE(labels->GetShapeVisibilty(ShapeOf(m_c)));
    // Unsuppressing reruns the whole chain in order and shows the shapes again.
    ASSERT_TRUE(H().UnsuppressFeature(m_idA));
    EXPECT_EQ(m_calls, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_FALSE(H().IsFeatureDirectlySuppressed(m_idA));
    EXPECT_TRUE(labels->GetShapeVisibilty(ShapeOf(m_a)));
    EXPECT_TRUE(labels->GetShapeVisibilty(ShapeOf(m_c)));

    // A failing dependent: everything back, the feature suppressed and hidden again.
    ASSERT_TRUE(H().SuppressFeature(m_idA));
    H().SetFeatureRebuildFunc(m_idC, [](const TDF_Label&, const QVariantMap&) -> bool {
        throw std::runtime_error("no");
    });
    const State before = Capture();
    // C throws during the rebuild, so everything is restored, A is suppressed again and its
    // consumers stay hidden.
    EXPECT_FALSE(H().UnsuppressFeature(m_idA));
    ExpectUnchanged(before, "unsuppress");
    EXPECT_TRUE(H().IsFeatureDirectlySuppressed(m_idA));
    EXPECT_FALSE(labels->GetShapeVisibilty(ShapeOf(m_b)));
}

TEST_F(FeatureRebuild, UnsuppressOfAFeatureWithoutFunctionStillRebuildsDependents)
{
    const TDF_Label a = AddShape(MakeBox(1, 1, 1));
    const TDF_Label b = AddShape(MakeBox(1, 1, 1));
    const int idA = H().AddFeature("Import", "A", a, {});
    H().AddFeature("Grow", "B", b, {a}, QVariantMap{{"size", 2}}, SizedBox("B"));
    ASSERT_TRUE(H().SuppressFeature(idA));
    // A has no rebuild function, yet unsuppressing succeeds and reruns only its consumer B.
    EXPECT_TRUE(H().UnsuppressFeature(idA));
    EXPECT_EQ(m_calls, (std::vector<std::string>{"B"}));

    // A consumer whose producer is still suppressed stays suppressed.
    const TDF_Label c = AddShape(MakeBox(1, 1, 1));
    H().AddFeature("Grow", "C", c, {b}, QVariantMap{{"size", 3}}, SizedBox("C"));
    ASSERT_TRUE(H().SuppressFeature(H().GetFeatureByLabel(c)->id));
    ASSERT_TRUE(H().SuppressFeature(idA));
    // C's own flag cannot be cleared while its producer chain through b back to a is still
    // suppressed, so it stays directly suppressed.
    EXPECT_FALSE(H().UnsuppressFeature(H().GetFeatureByLabel(c)->id));
    EXPECT_TRUE(H().IsFeatureDirectlySuppressed(H().GetFeatureByLabel(c)->id));
}

} // namespace test_feature_rebuild_cpp
