// The assembly tree: roots, definitions, the generated-tree test and the editing operations.

#include "AssemblyTreeMgr.h"

#include <gtest/gtest.h>

namespace test_assembly_tree_cpp {

namespace {

// Builds a node from only its id, assembly flag and children (moved in). Every other field keeps
// its default, which IdentityPlacementAndDefaults shows is an identity transform.
AssemblyTreeNode Node(const std::string& id, bool assembly, std::vector<AssemblyTreeNode> children = {})
{
    AssemblyTreeNode node;
    node.id = id;
    node.isAssembly = assembly;
    node.children = std::move(children);
    return node;
}

AssemblyTreeNode Part(const std::string& id)
{
    return Node(id, false);
}

// Collects ids one level deep and in order, so each comparison below checks the sibling order of a
// single level and says nothing about grandchildren.
std::vector<std::string> Ids(const std::vector<AssemblyTreeNode>& nodes)
{
    std::vector<std::string> ids;
    for (const auto& node : nodes)
        ids.push_back(node.id);
    return ids;
}

// A fresh tree in the process-wide manager: root R holding A, B, C and the assembly S (with
// part D), and a second root part E.
class AssemblyTreeTest : public ::testing::Test
{
protected:
    // The manager is a process-wide singleton, so clearing it first keeps a previous test's roots
    // and definitions out of this one.
    void SetUp() override
    {
        Mgr().Clear();
        // The tests rely on these indices: R's children are A 0, B 1, C 2 and S 3, and the roots
        // are R 0 and E 1.
        Mgr().SetRoots({Node("R", true, {Part("A"), Part("B"), Part("C"), Node("S", true, {Part("D")})}),
                        Part("E")});
    }
    // Clearing again leaves the singleton empty for tests elsewhere that expect it empty.
    void TearDown() override { Mgr().Clear(); }

    static AssemblyTreeMgr& Mgr() { return AssemblyTreeMgr::GetInstance(); }
    // at(0) throws when there are no roots. The tests call this afresh after each edit instead of
    // holding the reference across one.
    static const AssemblyTreeNode& Root() { return Mgr().GetRoots().at(0); }
};

// Gives the document root the id and display name that ContainsOnlyGeneratedDocumentNodes accepts
// in GeneratedDocumentTree's passing cases.
AssemblyTreeNode GeneratedRoot(std::vector<AssemblyTreeNode> children)
{
    AssemblyTreeNode root = Node("doc_root::current_document", true, std::move(children));
    root.displayName = "Current Document";
    return root;
}

AssemblyTreeNode GeneratedLeaf(const std::string& entry)
{
    AssemblyTreeNode leaf = Part("doc_occ::" + entry);
    leaf.definitionId = "doc_def::" + entry;
    return leaf;
}

} // namespace

// The matrix holds 16 values indexed r * 4 + c. A default transform and a default node both hold
// the identity, and a default node is a part.
TEST(AssemblyTree, IdentityPlacementAndDefaults)
{
    const AssemblyTransform identity = AssemblyTransform::Identity();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(identity.matrix[r * 4 + c], r == c ? 1.0 : 0.0);
    EXPECT_EQ(AssemblyTransform().matrix, identity.matrix);
    const AssemblyTreeNode node;
    EXPECT_FALSE(node.isAssembly);
    EXPECT_EQ(node.transform.matrix, identity.matrix);
}

TEST_F(AssemblyTreeTest, ClearEmptyAndDefinitions)
{
    EXPECT_FALSE(Mgr().Empty());
    Mgr().SetDefinitions({{"d1", AssemblyPartDefinition{"d1", "Bolt", "Bolt_1"}}});
    // FindDefinition returns a pointer into the definitions, or null for an unknown key such as
    // "d2".
    ASSERT_NE(Mgr().FindDefinition("d1"), nullptr);
    EXPECT_EQ(Mgr().FindDefinition("d1")->shapeName, "Bolt_1");
    EXPECT_EQ(Mgr().FindDefinition("d2"), nullptr);
    // Assigning the manager's own containers changes nothing.
    Mgr().SetRoots(Mgr().GetRoots());
    Mgr().SetDefinitions(Mgr().GetDefinitions());
    EXPECT_EQ(Mgr().GetRoots().size(), 2u);
    EXPECT_EQ(Mgr().GetDefinitions().size(), 1u);
    Mgr().Clear();
    EXPECT_TRUE(Mgr().Empty());
    EXPECT_TRUE(Mgr().GetDefinitions().empty());
    // An empty manager does not count as a generated document, matching the empty-roots case in
    // GeneratedDocumentTree.
    EXPECT_FALSE(Mgr().ContainsOnlyGeneratedDocumentNodes());
}

TEST_F(AssemblyTreeTest, GeneratedDocumentTree)
{
    struct Case
    {
        std::vector<AssemblyTreeNode> roots;
        bool generated;
    };
    // A leaf with a child of its own, so the tree is deeper than a root plus leaves.
    AssemblyTreeNode grandchild = GeneratedLeaf("0:1:1:3");
    grandchild.children.push_back(GeneratedLeaf("0:1:1:4"));
    AssemblyTreeNode assemblyChild = GeneratedLeaf("0:1:1:3");
    assemblyChild.isAssembly = true;
    // A single colon after "doc_occ" fails; the same holds for "doc_def" below.
    AssemblyTreeNode oneColon = GeneratedLeaf("0:1:1:3");
    oneColon.id = "doc_occ:0:1:1:3";
    AssemblyTreeNode badDefinition = GeneratedLeaf("0:1:1:3");
    badDefinition.definitionId = "doc_def:";
    AssemblyTreeNode partRoot = GeneratedRoot({});
    partRoot.isAssembly = false;
    // The two passing cases each have a single assembly root, whose children are childless parts
    // carrying both prefixes, or no children at all.
    const Case cases[] = {
        {{GeneratedRoot({GeneratedLeaf("0:1:1:3"), GeneratedLeaf("0:1:1:4")})}, true},
        {{GeneratedRoot({})}, true},
        {{GeneratedRoot({grandchild})}, false},
        {{GeneratedRoot({assemblyChild})}, false},
        {{GeneratedRoot({oneColon})}, false},
        {{GeneratedRoot({badDefinition})}, false},
        {{partRoot}, false},
        {{GeneratedRoot({}), Node("manual_asm::1", true)}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        Mgr().SetRoots(c.roots);
        EXPECT_EQ(Mgr().ContainsOnlyGeneratedDocumentNodes(), c.generated);
    }
}

TEST_F(AssemblyTreeTest, InsertAssemblyNode)
{
    // These are rejected in turn: a part to insert, an empty id, a part as parent and an unknown
    // parent.
    EXPECT_FALSE(Mgr().InsertAssemblyNode("R", Part("X")));
    EXPECT_FALSE(Mgr().InsertAssemblyNode("R", Node("", true)));
    EXPECT_FALSE(Mgr().InsertAssemblyNode("A", Node("X", true)));
    EXPECT_FALSE(Mgr().InsertAssemblyNode("missing", Node("X", true)));
    EXPECT_TRUE(Mgr().InsertAssemblyNode("S", Node("X", true, {Part("Y")})));
    // X is appended after S's existing child D (S is index 3), and X keeps its own child Y.
    EXPECT_EQ(Ids(Root().children.at(3).children), (std::vector<std::string>{"D", "X"}));
    EXPECT_EQ(Root().children.at(3).children.at(1).children.size(), 1u);
    // An empty parent id appends the node as the new last root.
    EXPECT_TRUE(Mgr().InsertAssemblyNode("", Node("Z", true)));
    EXPECT_EQ(Ids(Mgr().GetRoots()), (std::vector<std::string>{"R", "E", "Z"}));
}

TEST_F(AssemblyTreeTest, GroupingKeepsSiblingOrderAndPlace)
{
    // The ids are given as C then B, and the assembly arrives with a child "old".
    EXPECT_TRUE(Mgr().GroupNodesUnderAssembly("R", {"C", "B"}, Node("G", true, {Part("old")})));
    // G takes the place of the first grouped sibling, B at index 1.
    EXPECT_EQ(Ids(Root().children), (std::vector<std::string>{"A", "G", "S"}));
    // G's children follow the tree's sibling order, not the request order, and the assembly's own
    // child "old" is not kept.
    EXPECT_EQ(Ids(Root().children.at(1).children), (std::vector<std::string>{"B", "C"}));

    EXPECT_TRUE(Mgr().GroupNodesUnderAssembly("", {"E"}, Node("H", true)));
    // With an empty parent the roots are grouped, so E at index 1 becomes H.
    EXPECT_EQ(Ids(Mgr().GetRoots()), (std::vector<std::string>{"R", "H"}));
}

TEST_F(AssemblyTreeTest, GroupingRejectsBadRequestsWithoutChanges)
{
    // A copy taken before any attempt, to show afterwards that no failing call changed the tree.
    const auto before = Mgr().GetRoots();
    struct Case
    {
        std::string parent;
        std::vector<std::string> ids;
        AssemblyTreeNode assembly;
    };
    // Failing cases: a repeated id, D (S's child, not R's), an empty id, no ids, a group that is a
    // part, a group with no id, a part as parent and an unknown parent.
    const Case cases[] = {
        {"R", {"A", "A"}, Node("G", true)},
        {"R", {"A", "D"}, Node("G", true)},
        {"R", {"A", ""}, Node("G", true)},
        {"R", {}, Node("G", true)},
        {"R", {"A"}, Node("G", false)},
        {"R", {"A"}, Node("", true)},
        {"A", {"A"}, Node("G", true)},
        {"nowhere", {"A"}, Node("G", true)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Mgr().GroupNodesUnderAssembly(c.parent, c.ids, c.assembly));
    EXPECT_EQ(Ids(Mgr().GetRoots()), Ids(before));
    EXPECT_EQ(Ids(Root().children), Ids(before.at(0).children));
}

TEST_F(AssemblyTreeTest, MovingKeepsRequestOrder)
{
    // Unlike grouping, moved nodes are appended after S's own D in the order requested: C, then A.
    EXPECT_TRUE(Mgr().MoveNodesToAssembly("R", {"C", "A"}, "S"));
    EXPECT_EQ(Ids(Root().children), (std::vector<std::string>{"B", "S"}));
    EXPECT_EQ(Ids(Root().children.at(1).children), (std::vector<std::string>{"D", "C", "A"}));
    // An empty source moves a root, so E leaves the roots and becomes R's last child.
    EXPECT_TRUE(Mgr().MoveNodesToAssembly("", {"E"}, "R"));
    EXPECT_EQ(Ids(Mgr().GetRoots()), (std::vector<std::string>{"R"}));
    EXPECT_EQ(Ids(Root().children), (std::vector<std::string>{"B", "S", "E"}));
}

TEST_F(AssemblyTreeTest, MovingRejectsBadRequestsWithoutChanges)
{
    struct Case
    {
        std::string source;
        std::vector<std::string> ids;
        std::string target;
    };
    const Case cases[] = {
        {"", {"R"}, "S"},        // into its own descendant
        {"R", {"S"}, "S"},       // onto itself
        {"R", {"A"}, "R"},       // source is the target
        {"R", {"A"}, ""},        // no target
        {"R", {}, "S"},          // nothing to move
        {"R", {"A", "A"}, "S"},  // repeated
        {"R", {"D"}, "S"},       // not a direct member
        {"R", {"A"}, "B"},       // target is a part
        {"R", {"A"}, "nowhere"}, // no such target
        {"B", {"A"}, "S"},       // source is a part
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Mgr().MoveNodesToAssembly(c.source, c.ids, c.target)) << c.target;
    // After all the failed moves, the SetUp tree is as it was.
    EXPECT_EQ(Ids(Root().children), (std::vector<std::string>{"A", "B", "C", "S"}));
    EXPECT_EQ(Ids(Root().children.at(3).children), (std::vector<std::string>{"D"}));
}

TEST_F(AssemblyTreeTest, TheFirstOfEqualIdsInPreOrderWins)
{
    // Two nodes named B: pre-order meets R's own child before S's.
    Mgr().SetRoots({Node("R", true, {Node("B", true), Node("S", true, {Node("B", true)})})});
    // The lookup is pre-order, so X goes under R's direct child B (index 0), not under S's B.
    EXPECT_TRUE(Mgr().InsertAssemblyNode("B", Node("X", true)));
    EXPECT_EQ(Ids(Root().children.at(0).children), (std::vector<std::string>{"X"}));
    EXPECT_TRUE(Root().children.at(1).children.at(0).children.empty());
}

} // namespace test_assembly_tree_cpp
