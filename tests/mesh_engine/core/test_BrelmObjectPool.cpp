// Nodes, elements and edges come from pools of fixed-size slots: objects freed one by one in
// any order leave the others intact and their slots are used again; a class derived with
// members of its own still gets (and gives back) memory of its size; a pool that empties
// starts over cleanly. The fields few objects set (seed, attributes) live apart from the
// object and keep their own answers.
#include "BrelmMesh.h"
#include "BrelmObjectPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace test_BrelmObjectPool_cpp {

namespace {

TEST(BrelmObjectPool, SlotsAreDistinctAlignedAndUsedAgainAfterRelease)
{
    struct Slot {
        double values[5];
    };
    brelm_internal::ObjectPool pool(sizeof(Slot), alignof(Slot));
    std::vector<Slot*> slots;
    std::set<std::uintptr_t> addresses;
    // Enough slots to span several chunks.
    for (int i = 0; i < 100000; ++i) {
        auto* slot = static_cast<Slot*>(pool.allocate());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slot) % alignof(Slot), 0u);
        EXPECT_TRUE(addresses.insert(reinterpret_cast<std::uintptr_t>(slot)).second);
        for (double& v : slot->values)
            v = i;
        slots.push_back(slot);
    }
    for (size_t i = 0; i < slots.size(); ++i)
        EXPECT_EQ(slots[i]->values[4], static_cast<double>(i));

    // Every other slot freed: the next allocations reuse exactly those.
    std::set<std::uintptr_t> freed;
    for (size_t i = 0; i < slots.size(); i += 2) {
        freed.insert(reinterpret_cast<std::uintptr_t>(slots[i]));
        pool.release(slots[i]);
    }
    for (size_t i = 0; i < slots.size(); i += 2) {
        slots[i] = static_cast<Slot*>(pool.allocate());
        EXPECT_EQ(freed.erase(reinterpret_cast<std::uintptr_t>(slots[i])), 1u);
    }
    for (size_t i = 1; i < slots.size(); i += 2)
        EXPECT_EQ(slots[i]->values[0], static_cast<double>(i));

    // Emptied, the pool hands out fresh slots again.
    for (Slot* slot : slots)
        pool.release(slot);
    auto* again = static_cast<Slot*>(pool.allocate());
    again->values[0] = 7.0;
    EXPECT_EQ(again->values[0], 7.0);
    pool.release(again);
}

TEST(BrelmObjectPool, MeshObjectsFreedInAnyOrderLeaveTheOthersIntact)
{
    std::mt19937 random(11);
    std::vector<std::unique_ptr<BrelmMeshNode>> nodes;
    std::vector<std::unique_ptr<BrelmMeshElement>> elements;
    std::vector<std::unique_ptr<BrelmMeshEdge>> edges;
    auto add = [&](int i) {
        nodes.push_back(std::make_unique<BrelmMeshNode>(i, 2.0 * i, 3.0 * i));
        nodes.back()->setCadTag(i);
        elements.push_back(std::make_unique<BrelmMeshElement>(TETRAHEDRON, std::vector<int>{i, i + 1, i + 2, i + 3}));
        elements.back()->setMaterialId(i);
        edges.push_back(std::make_unique<BrelmMeshEdge>(i, i + 1));
        edges.back()->setBoundaryId(i);
    };
    for (int i = 0; i < 30000; ++i)
        add(i);
    for (int round = 0; round < 3; ++round) {
        for (auto* list : {&nodes}) {
            std::shuffle(list->begin(), list->end(), random);
            list->resize(list->size() / 2);
        }
        std::shuffle(elements.begin(), elements.end(), random);
        elements.resize(elements.size() / 2);
        std::shuffle(edges.begin(), edges.end(), random);
        edges.resize(edges.size() / 2);
        for (int i = 0; i < 10000; ++i)
            add(100000 * (round + 1) + i);
    }
    for (const auto& node : nodes) {
        const int i = node->getCadTag();
        EXPECT_EQ(node->getPosition().getX(), i);
        EXPECT_EQ(node->getPosition().getZ(), 3.0 * i);
    }
    for (const auto& element : elements) {
        const int i = element->getMaterialId();
        EXPECT_EQ(element->getNodeIds(), (std::vector<int>{i, i + 1, i + 2, i + 3}));
    }
    for (const auto& edge : edges) {
        const int i = edge->getBoundaryId();
        EXPECT_EQ(edge->getNode1Id(), i);
        EXPECT_EQ(edge->getNode2Id(), i + 1);
    }
}

// A derived node with a member of its own is larger than a slot: it must come from (and go
// back to) the general heap, whole, and a mesh deleting it through the base class must free
// it correctly.
class TaggedNode : public BrelmMeshNode {
public:
    TaggedNode(double x, double tag) : BrelmMeshNode(x, 0.0, 0.0), m_tag{tag, tag, tag, tag} {}
    double tag() const { return m_tag[3]; }

private:
    double m_tag[4];
};

class PlainNode : public BrelmMeshNode {
public:
    using BrelmMeshNode::BrelmMeshNode;
};

TEST(BrelmObjectPool, DerivedObjectsOfAnySizeAreMadeAndDeletedWhole)
{
    static_assert(sizeof(TaggedNode) > sizeof(BrelmMeshNode), "the derived node must be larger");
    std::vector<TaggedNode*> tagged;
    auto mesh = std::make_unique<BrelmMesh>();
    for (int i = 0; i < 1000; ++i) {
        auto* node = new TaggedNode(i, 0.5 * i);
        tagged.push_back(node);
        mesh->addNode(node);
        mesh->addNode(new PlainNode(i, 1.0, 1.0));
        mesh->addNode(new BrelmMeshNode(i, 2.0, 2.0));
    }
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(tagged[static_cast<size_t>(i)]->tag(), 0.5 * i);
    std::vector<int> doomed;
    for (size_t i = 0; i < tagged.size(); i += 2)
        doomed.push_back(tagged[i]->getId());
    mesh->removeNodes(doomed);
    EXPECT_EQ(mesh->getNodeCount(), 2500);
    for (size_t i = 1; i < tagged.size(); i += 2)
        EXPECT_EQ(tagged[i]->tag(), 0.5 * static_cast<double>(i));
    mesh.reset();
}

// Seed and attributes share the block a node or element makes on first need: each keeps its
// own value through the other's changes and through copies.
template <typename Object>
void checkSeedAndAttributesApart(Object& object)
{
    object.setSeedType(-1);
    EXPECT_EQ(object.getSeedType(), -1);
    EXPECT_TRUE(object.getAttributes().empty());
    object.setSeedIndex(42);
    EXPECT_TRUE(object.getAttributes().empty());
    EXPECT_FALSE(object.hasAttribute("k"));
    object.setAttribute("k", "v");
    object.clearAttributes();
    EXPECT_EQ(object.getSeedIndex(), 42);
    EXPECT_EQ(object.getSeedType(), -1);
    object.setAttributes({{"a", "1"}});
    object.setSeedType(3);
    EXPECT_EQ(object.getAttribute("a"), "1");

    Object copy(object);
    object.setSeedIndex(-1);
    object.setAttributes({});
    EXPECT_EQ(copy.getSeedType(), 3);
    EXPECT_EQ(copy.getSeedIndex(), 42);
    EXPECT_EQ(copy.getAttributes(), (typename Object::AttributeMap{{"a", "1"}}));
    EXPECT_EQ(object.getSeedIndex(), -1);
    EXPECT_TRUE(object.getAttributes().empty());
    copy = object;
    EXPECT_EQ(copy.getSeedType(), 3);
    EXPECT_EQ(copy.getSeedIndex(), -1);
    EXPECT_TRUE(copy.getAttributes().empty());
}

TEST(BrelmObjectPool, SeedAndAttributesKeepTheirOwnValues)
{
    BrelmMeshNode node(1.0, 2.0, 3.0);
    checkSeedAndAttributesApart(node);
    BrelmMeshElement element(TRIANGLE, {1, 2, 3});
    checkSeedAndAttributesApart(element);
}

} // namespace

} // namespace test_BrelmObjectPool_cpp
