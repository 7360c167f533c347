// Whole-mesh operations of BrelmMeshUtils: merging, splitting into slabs, display arrays
// and the printed statistics report.
#include "BrelmMeshUtils.h"

#include "BrelmElementQuality.h"

#include "BrelmMesh.h"
#include "BrelmPointWelder.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <locale>
#include <memory>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace {

// Position in the node list of the first node carrying each identifier, as a scan from
// the front would find it.
std::unordered_map<int, size_t> firstNodeIndexById(const BrelmMesh& mesh)
{
    std::unordered_map<int, size_t> index;
    const std::vector<BrelmMeshNode*>& nodes = mesh.getNodes();
    index.reserve(nodes.size());
    // Null entries are skipped but still counted, so a stored value indexes getNodes() directly.
    // emplace never overwrites, which keeps the first node when two share an identifier.
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i])
            index.emplace(nodes[i]->getId(), i);
    }
    return index;
}

// A copy of a node without the source mesh's adjacency: those pointers name objects of
// another mesh, which may be gone before the copy is used.
BrelmMeshNode* detachedCopy(const BrelmMeshNode& node)
{
    auto* copy = new BrelmMeshNode(node);
    copy->clearTopology();
    return copy;
}

// A copy of the mesh's nodes and elements with their identifiers (no boundary sets, no
// connectivity).
BrelmMesh* plainCopy(const BrelmMesh& source)
{
    // The unique_ptr frees the partial copy if an allocation or add call throws; release hands the
    // finished mesh to the caller.
    auto copy = std::make_unique<BrelmMesh>();
    for (const BrelmMeshNode* node : source.getNodes()) {
        if (node)
            copy->addNode(detachedCopy(*node));
    }
    for (const BrelmMeshElement* element : source.getElements()) {
        if (element)
            copy->addElement(new BrelmMeshElement(*element));
    }
    return copy.release();
}

} // namespace

// --- Merging ---------------------------------------------------------------------------

BrelmMesh* BrelmMeshUtils::mergeMeshes(const std::vector<BrelmMesh*>& meshes, double tolerance)
{
    // No inputs give nullptr. A single input gives a plain copy, or nullptr if that pointer is
    // null; this path does no welding and carries no boundary sets, unlike the loop below.
    if (meshes.empty())
        return nullptr;
    if (meshes.size() == 1)
        return meshes[0] ? plainCopy(*meshes[0]) : nullptr;

    // Kept as a raw pointer so the catch block can delete it.
    BrelmMesh* merged = new BrelmMesh;
    try {
        // Nodes closer than the tolerance weld to the first such node already merged; a
        // grid keeps this from scanning every merged node.
        BrelmPointWelder welded(tolerance);
        // Parallel to the welder: add and push_back always happen together, so the k-th welded
        // point's merged id is weldedIds[k]. A non-negative answer from findFirstWithin is used as
        // that k.
        std::vector<int> weldedIds;

        for (size_t i = 0; i < meshes.size(); ++i) {
            const BrelmMesh* mesh = meshes[i];
            if (!mesh)
                continue;
            const std::vector<BrelmMeshNode*>& nodes = mesh->getNodes();
            // Merged id for each position in this input's node list. Entries for null nodes stay
            // -1 and are never read, because byId holds only non-null nodes.
            std::vector<int> mappedId(nodes.size(), -1);
            for (size_t n = 0; n < nodes.size(); ++n) {
                const BrelmMeshNode* node = nodes[n];
                if (!node)
                    continue;
                const BrelmPoint3D p = node->getPosition();
                // Welding works across inputs and inside one input alike. With tolerance 0.01, a
                // node at (0.005, 0, 0) that arrives after one at (0, 0, 0) takes the earlier
                // node's merged id and adds no node.
                const int existing = welded.findFirstWithin(p);
                if (existing >= 0) {
                    mappedId[n] = weldedIds[static_cast<size_t>(existing)];
                } else {
                    // Only the position is taken over into the merged node.
                    auto* fresh = new BrelmMeshNode(p);
                    merged->addNode(fresh);
                    welded.add(p);
                    weldedIds.push_back(fresh->getId());
                    mappedId[n] = fresh->getId();
                }
            }

            const std::unordered_map<int, size_t> byId = firstNodeIndexById(*mesh);
            for (const BrelmMeshElement* element : mesh->getElements()) {
                if (!element)
                    continue;
                std::vector<int> ids;
                ids.reserve(element->getNodeIds().size());
                bool complete = true;
                for (int id : element->getNodeIds()) {
                    const auto it = byId.find(id);
                    if (it == byId.end()) {
                        complete = false;
                        break;
                    }
                    ids.push_back(mappedId[it->second]);
                }
                // An element naming any id absent from its own mesh is dropped whole, not copied
                // with fewer nodes.
                if (!complete)
                    continue;
                // Rebuilt from type, remapped ids and material id. Welded corners can leave two
                // ids of one element equal.
                auto* copy = new BrelmMeshElement(element->getType(), ids);
                copy->setMaterialId(element->getMaterialId());
                merged->addElement(copy);
            }

            // Boundary ids are offset by the input's position in the vector, null entries
            // included, so sets from different inputs stay apart: boundary 5 of meshes[2] becomes
            // 2005.
            for (int boundary : mesh->getAllBoundaryIds()) {
                for (int id : mesh->getBoundaryNodes(boundary)) {
                    const auto it = byId.find(id);
                    if (it != byId.end())
                        merged->addBoundaryNode(mappedId[it->second], static_cast<int>(i) * 1000 + boundary);
                }
            }
        }
        merged->buildConnectivity();
        return merged;
    } catch (const std::exception& e) {
        // Only std::exception is caught; the half-built mesh is freed and nullptr returned.
        std::cout << "Mesh merging failed: " << e.what() << std::endl;
        delete merged;
        return nullptr;
    }
}

// --- Splitting -------------------------------------------------------------------------

std::vector<BrelmMesh*> BrelmMeshUtils::splitMesh(const BrelmMesh* mesh, int numParts)
{
    std::vector<BrelmMesh*> parts;
    // A null mesh or fewer than one part gives an empty vector. One part gives a plain copy, even
    // of an empty mesh. Several parts of a mesh with no elements give an empty vector.
    if (!mesh || numParts < 1)
        return parts;
    if (numParts == 1) {
        parts.push_back(plainCopy(*mesh));
        return parts;
    }
    if (mesh->getElementCount() == 0)
        return parts;

    try {
        const std::vector<BrelmMeshNode*>& nodes = mesh->getNodes();
        // The x range covers non-null nodes only. The first flag seeds both ends from the first
        // such node; if there is none, both stay 0.
        double xmin = 0.0, xmax = 0.0;
        bool first = true;
        for (const BrelmMeshNode* node : nodes) {
            if (!node)
                continue;
            const double x = node->getPosition().getX();
            if (first || x < xmin)
                xmin = x;
            if (first || x > xmax)
                xmax = x;
            first = false;
        }
        // Parts are equal-width slabs along x. width is 0 when every node shares one x, and then
        // every element goes to part 0.
        const double width = (xmax - xmin) / numParts;

        for (int p = 0; p < numParts; ++p)
            parts.push_back(new BrelmMesh);

        const std::unordered_map<int, size_t> byId = firstNodeIndexById(*mesh);
        // For each part, the source nodes already copied into it.
        std::vector<std::vector<char>> copied(static_cast<size_t>(numParts), std::vector<char>(nodes.size(), 0));
        std::vector<std::unordered_set<int>> copiedIds(static_cast<size_t>(numParts));

        for (const BrelmMeshElement* element : mesh->getElements()) {
            if (!element)
                continue;
            std::vector<size_t> found;
            double cx = 0.0;
            // Centroid x uses only the ids that resolve; an element with none is skipped.
            for (int id : element->getNodeIds()) {
                const auto it = byId.find(id);
                if (it == byId.end())
                    continue;
                found.push_back(it->second);
                cx += nodes[it->second]->getPosition().getX();
            }
            if (found.empty())
                continue;
            cx /= static_cast<double>(found.size());

            // With xmin 0, xmax 10 and 4 parts, width is 2.5. cx 6 gives slab 2.4 and part 2. cx 8
            // (slab 3.2) and cx 10 (slab 4) both clamp to the last part, 3. A slab at or below 0
            // stays in part 0.
            int part = 0;
            if (width > 0.0) {
                const double slab = (cx - xmin) / width;
                if (slab >= numParts - 1)
                    part = numParts - 1;
                else if (slab > 0.0)
                    part = static_cast<int>(slab);
            }

            BrelmMesh* target = parts[static_cast<size_t>(part)];
            std::vector<int> ids;
            // A node used by elements in several parts is copied once into each of them. Ids that
            // do not resolve are left out, so the new element can carry fewer nodes than its type
            // has. The ids kept are the source ids, not renumbered.
            for (int id : element->getNodeIds()) {
                const auto it = byId.find(id);
                if (it == byId.end())
                    continue;
                char& done = copied[static_cast<size_t>(part)][it->second];
                if (!done) {
                    target->addNode(detachedCopy(*nodes[it->second]));
                    copiedIds[static_cast<size_t>(part)].insert(id);
                    done = 1;
                }
                ids.push_back(id);
            }
            auto* copy = new BrelmMeshElement(element->getType(), ids);
            copy->setMaterialId(element->getMaterialId());
            target->addElement(copy);
        }

        // Boundary sets keep their source ids and hold, per part, only nodes copied into that
        // part. Connectivity is built per part at the end.
        for (size_t p = 0; p < parts.size(); ++p) {
            for (int boundary : mesh->getAllBoundaryIds()) {
                for (int id : mesh->getBoundaryNodes(boundary)) {
                    if (copiedIds[p].count(id) > 0)
                        parts[p]->addBoundaryNode(id, boundary);
                }
            }
            parts[p]->buildConnectivity();
        }
        return parts;
    } catch (const std::exception& e) {
        // Every part made so far, filled or not, is freed and an empty vector returned.
        std::cout << "Mesh splitting failed: " << e.what() << std::endl;
        for (BrelmMesh* part : parts)
            delete part;
        return std::vector<BrelmMesh*>();
    }
}

// --- Display arrays --------------------------------------------------------------------

BrelmMeshUtils::VisualizationData BrelmMeshUtils::extractVisualizationData(const BrelmMesh* mesh,
                                                                            BrelmMeshQualityMetric metric)
{
    VisualizationData data;
    if (!mesh)
        return data;
    try {
        // Maps node id to vertex index. operator[] lets a later node with the same id overwrite
        // the earlier entry, though both positions stay in vertices.
        std::unordered_map<int, int> vertexOf;
        int k = 0;
        for (const BrelmMeshNode* node : mesh->getNodes()) {
            if (!node)
                continue;
            const BrelmPoint3D p = node->getPosition();
            data.vertices.push_back(p.getX());
            data.vertices.push_back(p.getY());
            data.vertices.push_back(p.getZ());
            vertexOf[node->getId()] = k++;
        }

        // Hexahedra give two triangles per face, with faces taken from corners 0 to 3, 4 to 7 and
        // the four sides. Quadrilaterals split along corners 0 and 2. Tetrahedron faces are each
        // set of three of its four corners.
        static const int hexTriangles[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                                {2, 3, 7}, {2, 7, 6}, {0, 3, 7}, {0, 7, 4}, {1, 2, 6}, {1, 6, 5}};
        static const int tetFaces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
        static const int quadTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};

        std::vector<int> v;
        std::vector<BrelmPoint3D> scratch;
        for (const BrelmMeshElement* element : mesh->getElements()) {
            if (!element)
                continue;
            // Computed once per element, before the type check, and shared by every triangle that
            // element emits. scratch is passed to every call.
            const double q = brelm_internal::elementQuality(*mesh, *element, metric, scratch);
            int expected = 0;
            switch (element->getType()) {
            case TRIANGLE: expected = 3; break;
            case QUADRILATERAL: expected = 4; break;
            case TETRAHEDRON: expected = 4; break;
            case HEXAHEDRON: expected = 8; break;
            default: continue;
            }
            // Only the four listed types are drawn, and only with exactly their corner count.
            // Prisms, pyramids and malformed elements are skipped.
            if (element->getNodeCount() != expected)
                continue;
            v.clear();
            bool complete = true;
            for (int id : element->getNodeIds()) {
                const auto it = vertexOf.find(id);
                if (it == vertexOf.end()) {
                    complete = false;
                    break;
                }
                v.push_back(it->second);
            }
            // One unknown id drops the whole element, which keeps every index within vertices.
            if (!complete)
                continue;

            // Each triangle adds one quality value, so a quadrilateral adds two equal values and a
            // hexahedron twelve.
            auto addTriangle = [&](const int corners[3]) {
                for (int c = 0; c < 3; ++c)
                    data.triangleIndices.push_back(v[static_cast<size_t>(corners[c])]);
                data.qualityValues.push_back(q);
            };
            switch (element->getType()) {
            case TRIANGLE: {
                const int corners[3] = {0, 1, 2};
                addTriangle(corners);
                break;
            }
            case QUADRILATERAL:
                for (const auto& t : quadTriangles)
                    addTriangle(t);
                break;
            case TETRAHEDRON:
                // A tetrahedron adds four vertex indices and one quality value, then four face
                // triangles with one value each: five values in all. With tetrahedra present,
                // qualityValues is therefore longer than triangleIndices / 3.
                data.tetrahedronIndices.insert(data.tetrahedronIndices.end(), v.begin(), v.end());
                data.qualityValues.push_back(q);
                for (const auto& t : tetFaces)
                    addTriangle(t);
                break;
            case HEXAHEDRON:
                for (const auto& t : hexTriangles)
                    addTriangle(t);
                break;
            default:
                break;
            }
        }
        return data;
    } catch (const std::exception& e) {
        std::cout << "Visualization data extraction failed: " << e.what() << std::endl;
        return VisualizationData();
    }
}

// --- Printed statistics ----------------------------------------------------------------

void BrelmMeshUtils::printMeshStatistics(const BrelmMesh* mesh)
{
    if (!mesh)
        return;
    // The report always uses the ASPECT_RATIO scores.
    const BrelmMesh::MeshStatistics s = mesh->getStatistics(ASPECT_RATIO);
    std::ostringstream out;
    // The classic locale prints numbers with a point and no digit grouping, whatever the global
    // locale. The text reaches std::cout in one write at the end.
    out.imbue(std::locale::classic());
    out << "Mesh Statistics:\n";
    out << "  Nodes: " << s.nodeCount << "\n";
    out << "  Elements: " << s.elementCount << "\n";
    out << "    Triangles: " << s.triangleCount << "\n";
    out << "    Quadrilaterals: " << s.quadrilateralCount << "\n";
    out << "    Tetrahedra: " << s.tetrahedronCount << "\n";
    out << "    Hexahedra: " << s.hexahedronCount << "\n";
    out << "    Prisms: " << s.prismCount << "\n";
    out << "    Pyramids: " << s.pyramidCount << "\n";
    out << "  Quality:\n";
    out << "    Min: " << s.minQuality << "\n";
    out << "    Max: " << s.maxQuality << "\n";
    out << "    Average: " << s.averageQuality << "\n";
    std::cout << out.str() << std::flush;
}
