// Carrying what a caller attached to an input mesh (vertex tags, boundary groups, subdomain
// ids, edge ids, tag definitions) onto a mesh a mesher generated from it: nodes are matched
// by position, edges by their matched ends or by lying along a tagged input edge.

#include "ZelmeshSessionsInternal.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace brelm {
namespace {

double distance(const BrelmPoint3D& a, const BrelmPoint3D& b)
{
    // Euclidean distance between two points.
    const double dx = a.getX() - b.getX(), dy = a.getY() - b.getY(), dz = a.getZ() - b.getZ();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

BrelmBoundingBox nodeBoundingBox(const BrelmMesh& mesh)
{
    // Only non-null nodes widen the box; a mesh with no nodes leaves it reset, which the caller
    // tests with isEmpty.
    BrelmBoundingBox box;
    box.reset();
    for (const BrelmMeshNode* node : mesh.getNodes())
        if (node)
            box.expandToInclude(node->getPosition());
    return box;
}

// Each coordinate is multiplied by scale and rounded to the nearest integer, so with scale 1e7 an
// x of 0.5 gives "5000000". Two points closer than 1/scale can still round to different keys,
// which is why the caller falls back to a nearest-node search.
std::string quantizedPositionKey(const BrelmPoint3D& p, double scale)
{
    const auto whole = [scale](double v) { return std::to_string(static_cast<long long>(std::llround(v * scale))); };
    return whole(p.getX()) + "|" + whole(p.getY()) + "|" + whole(p.getZ());
}

// A linear scan over all output nodes. Only unclaimed nodes strictly closer than within count, and
// a boundary node is preferred even over a closer interior one: with within 0.1, an interior node
// at 0.01 and a boundary node at 0.05 gives the boundary node.
BrelmMeshNode* findNearestFreeNode(const BrelmMesh& mesh, const BrelmPoint3D& point,
                                   const std::unordered_set<int>& claimed, double within)
{
    if (within <= 0.0)
        return nullptr;
    BrelmMeshNode* best = nullptr;
    BrelmMeshNode* bestBoundary = nullptr;
    double bestDistance = 0.0, bestBoundaryDistance = 0.0;
    for (BrelmMeshNode* node : mesh.getNodes()) {
        if (!node || claimed.count(node->getId()))
            continue;
        const double d = distance(node->getPosition(), point);
        if (d >= within)
            continue;
        if (!best || d < bestDistance) {
            best = node;
            bestDistance = d;
        }
        if (node->isOnBoundary() && (!bestBoundary || d < bestBoundaryDistance)) {
            bestBoundary = node;
            bestBoundaryDistance = d;
        }
    }
    return bestBoundary ? bestBoundary : best;
}

// Distance from p to the nearest point of segment ab, with the projection clamped to the ends; a
// segment of squared length up to 1e-30 is treated as the point a. The bound is inclusive.
bool isPointNearSegment(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b, double within)
{
    const double dx = b.getX() - a.getX(), dy = b.getY() - a.getY(), dz = b.getZ() - a.getZ();
    const double length2 = dx * dx + dy * dy + dz * dz;
    if (length2 <= 1e-30)
        return distance(p, a) <= within;
    double t = ((p.getX() - a.getX()) * dx + (p.getY() - a.getY()) * dy + (p.getZ() - a.getZ()) * dz) / length2;
    t = std::clamp(t, 0.0, 1.0);
    return distance(p, BrelmPoint3D(a.getX() + t * dx, a.getY() + t * dy, a.getZ() + t * dz)) <= within;
}

// A tag below 1 gives an empty list. When the tag has no composite definition, or the query fails,
// the list holds just the tag; otherwise a second call fills the member list sized by the first.
std::vector<int32_t> expandTagMembers(zelmesh_mesh_t* input, int32_t tag)
{
    if (!input || tag < 1)
        return {};
    int32_t count = 0;
    if (zelmesh_mesh_get_composite_tag_definition(input, tag, &count, nullptr) != kOk || count < 1)
        return {tag};
    std::vector<int32_t> members(static_cast<size_t>(count));
    zelmesh_mesh_get_composite_tag_definition(input, tag, &count, members.data());
    return members;
}

// Keeps first-seen order, skipping values of 0 or below and values already present.
void appendPositiveUnique(std::vector<int32_t>& list, const std::vector<int32_t>& values)
{
    for (int32_t v : values)
        if (v > 0 && std::find(list.begin(), list.end(), v) == list.end())
            list.push_back(v);
}

// Registers the tag when it is absent; members are merged only into definitions that are not
// explicit, so an explicit definition keeps its own member list.
void registerTransferredTag(zelmesh_mesh_t* output, int32_t tag, int32_t kind, int32_t second,
                            const std::vector<int32_t>& members)
{
    if (!output || tag < 1 || members.empty())
        return;
    registerTagIfAbsent(output, tag, kind, tag, second);
    const auto found = output->tagSystem.find(tag);
    if (found != output->tagSystem.end() && !found->second.isExplicit)
        appendPositiveUnique(found->second.members, members);
}

void ensureEdges(BrelmMesh& mesh)
{
    // Edges are built only when there are none yet and elements exist to derive them from.
    if (mesh.getEdgeCount() == 0 && mesh.getElementCount() > 0) {
        mesh.buildEdges();
        mesh.buildConnectivity();
    }
}

} // namespace

zelmesh_mesh_t* wrapGeneratedMesh(BrelmMesh* mesh, zelmesh_context_t* context)
{
    // Holding the mesh in a unique_ptr first means it is freed if allocating the handle throws.
    std::unique_ptr<BrelmMesh> owned(mesh);
    auto handle = std::make_unique<zelmesh_mesh_t>();
    handle->context = context;
    handle->mesh = owned.release();
    if (handle->mesh) {
        handle->mesh->buildEdges();
        handle->mesh->buildConnectivity();
    }
    // Default volume tags are assigned before tags are registered, and subdomain descriptions are
    // completed with the new handle as its own source.
    assignDefaultVolumeTags(handle->mesh);
    registerTagsFromMesh(handle.get());
    completeSubdomainDescriptions(handle.get(), handle.get());
    return handle.release();
}

// Matches every input node to at most one output node, copies its tags and flags, copies input
// triangles when the output has none, and spreads tagged input edges onto the output edges lying
// along them.
void transferInputAttributes(zelmesh_mesh_t* output, zelmesh_mesh_t* input)
{
    if (!output || !output->mesh || !input || !input->mesh)
        return;
    BrelmMesh& out = *output->mesh;
    BrelmMesh& in = *input->mesh;
    const BrelmBoundingBox outBox = nodeBoundingBox(out), inBox = nodeBoundingBox(in);
    const double diagonal = std::max(outBox.isEmpty() ? 0.0 : outBox.getDiagonalLength(),
                                     inBox.isEmpty() ? 0.0 : inBox.getDiagonalLength());
    // Base tolerance: 1e-8 of the larger bounding-box diagonal, never below 1e-9; a diagonal of 10
    // gives t = 1e-7.
    const double t = std::max(diagonal * 1e-8, 1e-9);
    // Building the input's edges here modifies the input mesh when it had none.
    ensureEdges(in);
    double shortest = 0.0;
    for (const BrelmMeshEdge* edge : in.getEdges()) {
        if (!edge)
            continue;
        const BrelmMeshNode* a = in.getNode(edge->getNode1Id());
        const BrelmMeshNode* b = in.getNode(edge->getNode2Id());
        if (!a || !b)
            continue;
        const double length = distance(a->getPosition(), b->getPosition());
        if (length > 0.0 && (shortest == 0.0 || length < shortest))
            shortest = length;
    }
    // With a shortest input edge of 0.2 and t = 1e-7, snap = max(0.02, 1e-4) = 0.02 and along =
    // max(0.01, 1e-5) = 0.01; with no positive edge the diagonal sets them instead.
    const double snap = std::max(shortest > 0.0 ? shortest * 0.1 : diagonal * 0.001, t * 1000.0);
    const double along = std::max(shortest > 0.0 ? shortest * 0.05 : diagonal * 1e-6, t * 100.0);
    // Keys therefore quantise positions in steps of t.
    const double scale = 1.0 / t;

    std::unordered_map<std::string, int> keyTable;
    for (const BrelmMeshNode* node : out.getNodes())
        if (node)
            keyTable.emplace(quantizedPositionKey(node->getPosition(), scale), node->getId());

    std::unordered_map<int, int> nodeMap;
    std::unordered_set<int> claimed;
    std::unordered_map<int, int32_t> vertexTags;
    // An exact key hit is taken only if it is unclaimed and within t; otherwise the nearest free
    // node within snap is used. Since matched output nodes are claimed, a second input node at the
    // same spot gets another node or none.
    for (const BrelmMeshNode* a : in.getNodes()) {
        if (!a)
            continue;
        BrelmMeshNode* b = nullptr;
        const auto key = keyTable.find(quantizedPositionKey(a->getPosition(), scale));
        if (key != keyTable.end()) {
            BrelmMeshNode* candidate = out.getNode(key->second);
            if (candidate && !claimed.count(candidate->getId()) &&
                distance(candidate->getPosition(), a->getPosition()) <= t)
                b = candidate;
        }
        if (!b)
            b = findNearestFreeNode(out, a->getPosition(), claimed, snap);
        if (!b)
            continue;
        claimed.insert(b->getId());
        // A vertex tag is written only onto an output node not yet tagged, and is registered as a
        // vertex tag carrying the input node's subdomain id.
        if (a->getCadTag() > 0) {
            int32_t& entry = vertexTags[b->getId()];
            if (entry < 1) {
                entry = a->getCadTag();
                b->setCadTag(entry);
            }
            registerTransferredTag(output, entry, TagVertex, a->getSubdomainId(), expandTagMembers(input, a->getCadTag()));
        }
        if (a->getSubdomainId() > 0)
            b->setSubdomainId(a->getSubdomainId());
        if (a->isOnBoundary())
            b->setOnBoundary(true);
        if (a->getBoundaryId() > 0) {
            b->setBoundaryId(a->getBoundaryId());
            // The output mesh also records the node under its boundary id.
            out.addBoundaryNode(b->getId(), a->getBoundaryId());
        }
        nodeMap[a->getId()] = b->getId();
    }

    // Only when the output has no triangles: each input triangle whose three nodes all matched is
    // copied with its attributes, and a triangle with any unmatched node is skipped.
    if (out.getElementCountByType(TRIANGLE) == 0) {
        bool added = false;
        for (const BrelmMeshElement* element : in.getElements()) {
            if (!element || element->getType() != TRIANGLE || element->getNodeCount() < 3)
                continue;
            std::vector<int> ids;
            for (int k = 0; k < 3; ++k) {
                const auto found = nodeMap.find(element->getNodeIds()[static_cast<size_t>(k)]);
                if (found == nodeMap.end())
                    break;
                ids.push_back(found->second);
            }
            if (ids.size() != 3)
                continue;
            auto* triangle = new BrelmMeshElement(TRIANGLE, ids);
            triangle->setMaterialId(element->getMaterialId());
            triangle->setCadTag(element->getCadTag());
            triangle->setSubdomainId(element->getSubdomainId());
            triangle->setSeedType(element->getSeedType());
            triangle->setSeedIndex(element->getSeedIndex());
            triangle->setAttributes(element->getAttributes());
            out.addElement(triangle);
            added = true;
        }
        if (added || out.getEdgeCount() == 0) {
            out.buildEdges();
            out.buildConnectivity();
            // Rebuilding edges marks the handle's derived tables as stale.
            output->tablesStale = true;
        }
    }

    // For each tagged input edge with both ends matched, the direct output edge plus every output
    // edge whose two ends lie within along of the segment are tagged, so an input edge split at a
    // midpoint tags both output halves.
    std::unordered_map<int, int32_t> edgeTags;
    for (const BrelmMeshEdge* edge : in.getEdges()) {
        if (!edge || edge->getBoundaryId() < 1)
            continue;
        const auto a = nodeMap.find(edge->getNode1Id());
        const auto b = nodeMap.find(edge->getNode2Id());
        if (a == nodeMap.end() || b == nodeMap.end())
            continue;
        const BrelmMeshNode* na = out.getNode(a->second);
        const BrelmMeshNode* nb = out.getNode(b->second);
        if (!na || !nb)
            continue;
        const BrelmPoint3D p = na->getPosition(), q = nb->getPosition();
        std::vector<BrelmMeshEdge*> collected;
        if (BrelmMeshEdge* direct = out.findEdge(a->second, b->second))
            collected.push_back(direct);
        for (BrelmMeshEdge* candidate : out.getEdges()) {
            if (!candidate || std::find(collected.begin(), collected.end(), candidate) != collected.end())
                continue;
            const BrelmMeshNode* c1 = out.getNode(candidate->getNode1Id());
            const BrelmMeshNode* c2 = out.getNode(candidate->getNode2Id());
            if (c1 && c2 && isPointNearSegment(c1->getPosition(), p, q, along) &&
                isPointNearSegment(c2->getPosition(), p, q, along))
                collected.push_back(candidate);
        }
        for (BrelmMeshEdge* target : collected) {
            int32_t& entry = edgeTags[target->getId()];
            // The first tag to reach an output edge is kept; later input edges still register
            // their tag with the kept value.
            if (entry < 1) {
                entry = edge->getBoundaryId();
                target->setBoundaryId(entry);
            }
            registerTransferredTag(output, entry, TagEdge, -1, expandTagMembers(input, edge->getBoundaryId()));
        }
    }
}

// Assumes node i of the input corresponds to node i of the output, and does nothing when the node
// counts differ; unlike the positional transfer it also copies the on-boundary flag.
void transferEdgeTagsByNodeOrder(zelmesh_mesh_t* output, zelmesh_mesh_t* input)
{
    if (!output || !output->mesh || !input || !input->mesh)
        return;
    BrelmMesh& out = *output->mesh;
    BrelmMesh& in = *input->mesh;
    if (out.getNodeCount() != in.getNodeCount())
        return;
    std::unordered_map<int, int> nodeMap;
    for (size_t i = 0; i < in.getNodes().size(); ++i)
        if (in.getNodes()[i] && out.getNodes()[i])
            nodeMap[in.getNodes()[i]->getId()] = out.getNodes()[i]->getId();
    std::unordered_map<int, int32_t> edgeTags;
    for (const BrelmMeshEdge* edge : in.getEdges()) {
        if (!edge || edge->getBoundaryId() < 1)
            continue;
        const auto a = nodeMap.find(edge->getNode1Id());
        const auto b = nodeMap.find(edge->getNode2Id());
        if (a == nodeMap.end() || b == nodeMap.end())
            continue;
        BrelmMeshEdge* target = out.findEdge(a->second, b->second);
        if (!target)
            continue;
        int32_t& entry = edgeTags[target->getId()];
        if (entry < 1) {
            entry = edge->getBoundaryId();
            target->setBoundaryId(entry);
            target->setOnBoundary(edge->isOnBoundary());
        }
        registerTransferredTag(output, entry, TagEdge, -1, expandTagMembers(input, edge->getBoundaryId()));
    }
}

void copyTagDefinitions(zelmesh_mesh_t* output, zelmesh_mesh_t* input)
{
    if (!output || !input)
        return;
    for (const auto& entry : input->tagSystem) {
        const auto existing = output->tagSystem.find(entry.first);
        // An explicit input definition overwrites an existing output one; a non-explicit input
        // definition is added only when the output lacks that tag.
        if (existing != output->tagSystem.end() && !entry.second.isExplicit)
            continue;
        output->tagSystem[entry.first] = entry.second;
    }
}

void copyMeshTagTables(zelmesh_mesh_t* output, zelmesh_mesh_t* input)
{
    if (!output || !input)
        return;
    // The input's quadrangles replace the output's, skipped when both handles are the same.
    if (output != input)
        output->quadrangles = input->quadrangles;
    copyTagDefinitions(output, input);
    if (output == input)
        return;
    // An output with no subdomain descriptions takes the input's whole list; otherwise each input
    // description whose positive tag is missing is appended, and descriptions with a tag of 0 or
    // below are always appended.
    if (output->subdomains.empty()) {
        output->subdomains = input->subdomains;
        return;
    }
    for (const ZelmeshSubdomain& description : input->subdomains) {
        const bool present =
            description.tag > 0 && std::any_of(output->subdomains.begin(), output->subdomains.end(),
                                               [&](const ZelmeshSubdomain& s) { return s.tag == description.tag; });
        if (!present)
            output->subdomains.push_back(description);
    }
}

} // namespace brelm
