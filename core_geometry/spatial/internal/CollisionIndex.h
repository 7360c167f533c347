#pragma once
// The broad-phase indexes of the collision engine. Each is built over the parts' boxes, every
// box enlarged by the run's reach (so a pair the narrow phase would call touching is never
// lost here), and answers the candidate pairs (smaller position first, each pair once). A
// part with a void box is left out of every index.

#include "OvraCollisionEngine.h"

#include <Bnd_Box.hxx>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct OvraCollisionEngine::SpaceIndexBase
{
    virtual ~SpaceIndexBase() = default;
    // The pairs stored at build time; the parts are not read.
    virtual std::vector<std::pair<int, int>> query(const std::vector<OvraModelPart>& parts) = 0;
};

struct CellKey
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t z = 0;
    bool operator==(const CellKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct CellKeyHash
{
    std::size_t operator()(const CellKey& k) const
    {
        const std::uint64_t hx = std::hash<std::int32_t>()(k.x);
        const std::uint64_t hy = std::hash<std::int32_t>()(k.y);
        const std::uint64_t hz = std::hash<std::int32_t>()(k.z);
        return static_cast<std::size_t>(hx ^ (hy << 10) ^ (hz << 20));
    }
};

// The cell of a coordinate, kept inside the 32-bit range.
std::int32_t CellCoordinate(double value, double cellSize);

// Boxes of the parts enlarged by `reach`; a void box for a part without geometry.
std::vector<Bnd_Box> EnlargedPartBoxes(const std::vector<OvraModelPart>& parts, double reach);

struct OvraCollisionEngine::GridIndex : OvraCollisionEngine::SpaceIndexBase
{
    double cellSize = 1.0;
    std::unordered_map<CellKey, std::vector<std::int32_t>, CellKeyHash> cells;

    // Cell size 5 % of the scene diagonal (2 % with `fine`), at least 1.0.
    void build(const std::vector<Bnd_Box>& boxes, double sceneDiagonal, bool fine);
    std::vector<std::pair<int, int>> query(const std::vector<OvraModelPart>& parts) override;
};

struct OvraCollisionEngine::OctreeIndex : OvraCollisionEngine::SpaceIndexBase
{
    struct Node
    {
        Bnd_Box box;
        std::vector<std::int32_t> parts;
        std::unique_ptr<Node> children[8];
    };

    std::unique_ptr<Node> root;
    std::int32_t maxDepth = 6;
    std::int32_t bucketSize = 16;

    void build(const std::vector<Bnd_Box>& boxes, std::int32_t depthLimit, std::int32_t bucket);
    std::vector<std::pair<int, int>> query(const std::vector<OvraModelPart>& parts) override;
};

struct OvraCollisionEngine::RTreeIndex : OvraCollisionEngine::SpaceIndexBase
{
    struct Node
    {
        Bnd_Box box;
        std::vector<std::int32_t> parts;
        std::vector<std::unique_ptr<Node>> children;
    };
    struct Entry
    {
        Bnd_Box box;
        std::int32_t part = 0;
    };

    std::unique_ptr<Node> root;
    std::int32_t leafCapacity = 16;
    std::int32_t depthLimit = 16;

    void build(const std::vector<Bnd_Box>& boxes, std::int32_t bucket);
    std::vector<std::pair<int, int>> query(const std::vector<OvraModelPart>& parts) override;

private:
    std::unique_ptr<Node> buildNode(std::vector<Entry>& entries, std::size_t begin, std::size_t end, int depth,
                                    int axis);
};

// Parts sorted by the Morton code of their box centres, with a bounding-volume hierarchy over
// that order: the query reports every pair whose boxes overlap. The neighbour window is kept
// as a setting only.
struct OvraCollisionEngine::LBVHIndex : OvraCollisionEngine::SpaceIndexBase
{
    struct Node
    {
        Bnd_Box box;
        std::int32_t begin = 0; // range of `entries`
        std::int32_t end = 0;
        std::int32_t left = -1;
        std::int32_t right = -1;
    };

    std::vector<std::pair<std::uint32_t, std::int32_t>> entries;
    std::int32_t neighborWindow = 1;
    std::vector<Bnd_Box> boxes; // by part position
    std::vector<Node> nodes;    // root first

    void build(const std::vector<Bnd_Box>& partBoxes, std::int32_t window);
    std::vector<std::pair<int, int>> query(const std::vector<OvraModelPart>& parts) override;

private:
    std::int32_t buildNode(std::int32_t begin, std::int32_t end);
};

// 30-bit Morton code of three 10-bit numbers, x in the highest bit of each triple.
std::uint32_t MortonCode(std::uint32_t x, std::uint32_t y, std::uint32_t z);
