// Single-point insertion into a tetrahedral mesh: locate, gather the cavity of tetrahedra
// whose circumsphere holds the point, fan the cavity's boundary out to the new node, and
// legalise the new tetrahedra with 2-3 flips. Works on mesh nodes and elements directly.

#include "BrelmDelaunay3D.h"
#include "BrelmDelaunayKeys.h"
#include "BrelmMesh.h"
#include "BrelmRobustPredicates.h"

#include <algorithm>
#include <deque>
#include <unordered_map>
#include <unordered_set>

using brelm_internal::TripleKey;
using brelm_internal::TripleKeyHash;
namespace predicates = brelm_internal::predicates;

namespace {

// Faces of a tetrahedron by local vertex, each with the vertex opposite it.
const int kFaces[4][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
// Face f of kFaces leaves out exactly local vertex f, so the vertex opposite face f is vertex f
// itself.
const int kOpposite[4] = {0, 1, 2, 3};

// Guards every later ids[0..3] access: null pointers, other element types and elements with a node
// count other than four are rejected.
bool isCavityTetrahedron(const BrelmMeshElement* e)
{
    return e && e->getType() == TETRAHEDRON && e->getNodeCount() == 4;
}

// Positions of the element's four nodes; false when the mesh lacks one.
bool cornerPositions(const BrelmMeshElement* e, const BrelmMesh* mesh, BrelmPoint3D p[4])
{
    if (!mesh || !isCavityTetrahedron(e))
        return false;
    for (int i = 0; i < 4; ++i) {
        const BrelmMeshNode* n = mesh->getNode(e->getNodeIds()[i]);
        // Stops at the first missing node, leaving p partly filled; every caller then ignores p.
        if (!n)
            return false;
        p[i] = n->getPosition();
    }
    return true;
}

// Three-valued sign, so a product s * r below zero means strictly opposite sides of a plane.
int sign(double v) { return predicates::signOf(v); }

} // namespace

bool BrelmDelaunay3D::hasPositiveOrientation(const std::vector<int>& nodeIds, BrelmMesh* mesh)
{
    // A null mesh, a count other than four or a missing node gives false, which createTetrahedron
    // treats as negative.
    if (!mesh || nodeIds.size() != 4)
        return false;
    BrelmPoint3D p[4];
    for (int i = 0; i < 4; ++i) {
        const BrelmMeshNode* n = mesh->getNode(nodeIds[i]);
        if (!n)
            return false;
        p[i] = n->getPosition();
    }
    // The mesh's sense: ((p1 - p0) x (p2 - p0)) . (p3 - p0), the opposite of orient3d.
    return predicates::orient3d(p[0].data(), p[1].data(), p[2].data(), p[3].data()) <= 0.0;
}

bool BrelmDelaunay3D::isPointInCircumsphere(const BrelmPoint3D& point, BrelmMeshElement* element, BrelmMesh* mesh)
{
    BrelmPoint3D p[4];
    // Missing corners make the answer false, so such an element never joins a cavity and never
    // counts as illegal.
    if (!cornerPositions(element, mesh, p))
        return false;
    // Strictly inside, for a tetrahedron positive in the mesh's sense.
    return predicates::insphere(p[0].data(), p[1].data(), p[2].data(), p[3].data(), point.data()) < 0.0;
}

bool BrelmDelaunay3D::isPointInsideTetrahedron(const BrelmPoint3D& point, BrelmMeshElement* element, BrelmMesh* mesh)
{
    BrelmPoint3D p[4];
    if (!cornerPositions(element, mesh, p))
        return false;
    // Each face plane compares the point with the fourth vertex instead of assuming one
    // orientation, so either vertex order works. Zero signs pass, so points on a face, edge or
    // corner count as inside; a face whose opposite vertex lies in its plane rejects nothing.
    for (int f = 0; f < 4; ++f) {
        const double* a = p[kFaces[f][0]].data();
        const double* b = p[kFaces[f][1]].data();
        const double* c = p[kFaces[f][2]].data();
        const int s = sign(predicates::orient3d(a, b, c, point.data()));
        const int r = sign(predicates::orient3d(a, b, c, p[kOpposite[f]].data()));
        if (s * r < 0)
            return false;
    }
    return true;
}

int BrelmDelaunay3D::getOppositeNode(BrelmMeshElement* element, int k)
{
    // Node at local index k, which is the vertex opposite face k of kFaces; -1 for a bad element
    // or index.
    if (!isCavityTetrahedron(element) || k < 0 || k > 3)
        return -1;
    return element->getNodeIds()[k];
}

std::array<int, 3> BrelmDelaunay3D::normalizeFace(int a, int b, int c) const
{
    // Sorting makes every permutation of a triangle give the same triple: (7, 2, 5) and (5, 7, 2)
    // both become (2, 5, 7).
    std::array<int, 3> f{{a, b, c}};
    std::sort(f.begin(), f.end());
    return f;
}

int BrelmDelaunay3D::createTetrahedron(BrelmMesh* mesh, int a, int b, int c, int d)
{
    std::vector<int> ids{a, b, c, d};
    // Swapping the first two nodes reverses the orientation; a flat set of corners counts as
    // positive and keeps its order.
    if (!hasPositiveOrientation(ids, mesh))
        std::swap(ids[0], ids[1]);
    // Returns the id assigned by the mesh.
    return mesh->addElement(new BrelmMeshElement(TETRAHEDRON, ids));
}

BrelmMeshElement* BrelmDelaunay3D::locateTetrahedron(const BrelmPoint3D& point, BrelmMesh* mesh,
                                                     BrelmMeshElement* hint)
{
    if (!mesh || mesh->getElementCount() == 0)
        return nullptr;
    // The hint is only tested, not walked from; on a miss every element is scanned and the first
    // containing one in element order wins, so a point on a shared face goes to whichever comes
    // first.
    if (hint && isPointInsideTetrahedron(point, hint, mesh))
        return hint;
    for (BrelmMeshElement* e : mesh->getElements()) {
        if (isCavityTetrahedron(e) && isPointInsideTetrahedron(point, e, mesh))
            return e;
    }
    return nullptr;
}

BrelmMeshElement* BrelmDelaunay3D::findNextTetrahedronTowardsPoint(const BrelmPoint3D& point,
                                                                   BrelmMeshElement* current, BrelmMesh* mesh)
{
    BrelmPoint3D p[4];
    if (!cornerPositions(current, mesh, p))
        return nullptr;
    const std::vector<int>& ids = current->getNodeIds();
    // Takes the first face whose plane separates the point from the opposite vertex.
    for (int f = 0; f < 4; ++f) {
        const double* a = p[kFaces[f][0]].data();
        const double* b = p[kFaces[f][1]].data();
        const double* c = p[kFaces[f][2]].data();
        const int s = sign(predicates::orient3d(a, b, c, point.data()));
        const int r = sign(predicates::orient3d(a, b, c, p[kOpposite[f]].data()));
        if (s * r >= 0)
            continue;
        const int f0 = ids[kFaces[f][0]], f1 = ids[kFaces[f][1]], f2 = ids[kFaces[f][2]];
        // The neighbour is found by scanning all elements for one holding the face's three nodes;
        // a face with no such element moves the search to the next separating face, and null means
        // none led anywhere.
        for (BrelmMeshElement* e : mesh->getElements()) {
            if (e == current || !isCavityTetrahedron(e))
                continue;
            const std::vector<int>& o = e->getNodeIds();
            auto has = [&o](int id) { return std::find(o.begin(), o.end(), id) != o.end(); };
            if (has(f0) && has(f1) && has(f2))
                return e;
        }
    }
    return nullptr;
}

void BrelmDelaunay3D::findDelaunayCavity(const BrelmPoint3D& point, BrelmMeshElement* seed, BrelmMesh* mesh,
                                         std::vector<BrelmMeshElement*>& cavity)
{
    cavity.clear();
    if (!mesh || !seed)
        return;
    // Rebuilt on every call, mapping each face key to the tetrahedra that carry it; this costs a
    // pass over all elements.
    std::unordered_map<TripleKey, std::vector<BrelmMeshElement*>, TripleKeyHash> faceIndex;
    faceIndex.reserve(4 * static_cast<size_t>(mesh->getElementCount()));
    for (BrelmMeshElement* e : mesh->getElements()) {
        if (!isCavityTetrahedron(e))
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        for (const auto& f : kFaces)
            faceIndex[TripleKey::of(ids[f[0]], ids[f[1]], ids[f[2]])].push_back(e);
    }
    std::deque<BrelmMeshElement*> queue{seed};
    // Elements are marked when enqueued, so each is tested once. The seed is tested like the rest:
    // if the point is not inside its circumsphere the cavity stays empty.
    std::unordered_set<int> visited{seed->getId()};
    while (!queue.empty()) {
        BrelmMeshElement* e = queue.front();
        queue.pop_front();
        // Only elements that pass extend the search, so the cavity stays connected through shared
        // faces.
        if (!isPointInCircumsphere(point, e, mesh))
            continue;
        cavity.push_back(e);
        const std::vector<int>& ids = e->getNodeIds();
        for (const auto& f : kFaces) {
            const auto found = faceIndex.find(TripleKey::of(ids[f[0]], ids[f[1]], ids[f[2]]));
            if (found == faceIndex.end())
                continue;
            for (BrelmMeshElement* other : found->second) {
                if (other != e && visited.insert(other->getId()).second)
                    queue.push_back(other);
            }
        }
    }
}

std::vector<std::array<int, 3>> BrelmDelaunay3D::extractCavityBoundaryFaces(
    const std::vector<BrelmMeshElement*>& cavity, BrelmMesh* mesh)
{
    (void)mesh;
    // Boundary faces come out in first-seen order, each in the vertex order of the cavity
    // tetrahedron it came from.
    std::vector<std::array<int, 3>> firstSeen;
    std::unordered_map<TripleKey, std::pair<int, int>, TripleKeyHash> counts; // key -> (first position, count)
    for (const BrelmMeshElement* e : cavity) {
        if (!isCavityTetrahedron(e))
            continue;
        const std::vector<int>& ids = e->getNodeIds();
        for (const auto& f : kFaces) {
            const std::array<int, 3> face{{ids[f[0]], ids[f[1]], ids[f[2]]}};
            auto inserted = counts.emplace(TripleKey::of(face[0], face[1], face[2]),
                                           std::make_pair(static_cast<int>(firstSeen.size()), 0));
            if (inserted.second)
                firstSeen.push_back(face);
            ++inserted.first->second.second;
        }
    }
    std::vector<std::array<int, 3>> boundary;
    for (const auto& face : firstSeen) {
        // A face counted twice is shared by two cavity tetrahedra and lies inside; count one means
        // it borders the rest of the mesh. Two cavity tetrahedra sharing a face give eight face
        // entries, seven keys and six boundary faces.
        if (counts[TripleKey::of(face[0], face[1], face[2])].second == 1)
            boundary.push_back(face);
    }
    return boundary;
}

bool BrelmDelaunay3D::retriangulateDelaunayCavity(int newNodeId, const std::vector<BrelmMeshElement*>& cavity,
                                                  BrelmMesh* mesh, std::vector<int>& newElementIds)
{
    newElementIds.clear();
    if (!mesh || cavity.empty())
        return false;
    // Faces and ids are read from the cavity before any element is removed, so no cavity element
    // is read after the mesh has dropped it.
    const std::vector<std::array<int, 3>> faces = extractCavityBoundaryFaces(cavity, mesh);
    std::vector<int> removed;
    for (const BrelmMeshElement* e : cavity) {
        if (e)
            removed.push_back(e->getId());
    }
    for (const int id : removed)
        mesh->removeElement(id);
    // Faces keep the vertex order of the tetrahedron they came from, so about half of
    // them face the new node the other way: createTetrahedron turns those round.
    for (const auto& f : faces)
        newElementIds.push_back(createTetrahedron(mesh, f[0], f[1], f[2], newNodeId));
    // False when legalisation met an illegal pair it could not flip; the new tetrahedra stay
    // either way.
    return legalizeNewTetrahedra(mesh, newElementIds);
}

bool BrelmDelaunay3D::legalizeNewTetrahedra(BrelmMesh* mesh, std::vector<int>& elementIds)
{
    if (!mesh || elementIds.empty())
        return true;
    // Neighbour queries by face need connectivity for the current elements; it is rebuilt after
    // each flip as well.
    mesh->buildConnectivity();
    std::vector<int> stack = elementIds;
    // Caps the work at 64 pops or 16 per new tetrahedron, whichever is more, so 5 new ones allow
    // 80. When the cap is hit the rest of the stack goes unchecked and the result stays as it is.
    const size_t budget = std::max<size_t>(64, 16 * elementIds.size());
    size_t steps = 0;
    bool result = true;
    while (!stack.empty() && steps < budget) {
        const int id = stack.back();
        stack.pop_back();
        ++steps;
        BrelmMeshElement* element = mesh->getElement(id);
        if (!isCavityTetrahedron(element))
            continue;
        for (int k = 0; k < 4; ++k) {
            const std::vector<int> faceNodes = mesh->getElementFaceNodes(id, k);
            BrelmMeshElement* neighbor = mesh->getNeighborThroughFace(id, k);
            if (faceNodes.size() != 3 || !neighbor || neighbor == element || !isCavityTetrahedron(neighbor))
                continue;
            // Returns the first node of e not on the shared face, i.e. its apex.
            auto outside = [&faceNodes](const BrelmMeshElement* e) {
                for (const int n : e->getNodeIds()) {
                    if (std::find(faceNodes.begin(), faceNodes.end(), n) == faceNodes.end())
                        return n;
                }
                return -1;
            };
            const int a = outside(element), b = outside(neighbor);
            if (a < 0 || b < 0 || !mesh->getNode(a) || !mesh->getNode(b))
                continue;
            // The pair is illegal when either apex lies strictly inside the other tetrahedron's
            // circumsphere.
            const bool illegal = isPointInCircumsphere(mesh->getNode(b)->getPosition(), element, mesh) ||
                                 isPointInCircumsphere(mesh->getNode(a)->getPosition(), neighbor, mesh);
            if (!illegal)
                continue;
            std::vector<int> created;
            const int neighborId = neighbor->getId();
            const std::array<int, 3> face{{faceNodes[0], faceNodes[1], faceNodes[2]}};
            // After a flip the two old ids leave elementIds and the three new ones join both
            // lists; the face loop stops because this element no longer exists.
            if (performTwoToThreeFlip(mesh, element, neighbor, face, a, b, created)) {
                mesh->buildConnectivity();
                elementIds.erase(std::remove_if(elementIds.begin(), elementIds.end(),
                                                [&](int e) { return e == id || e == neighborId; }),
                                 elementIds.end());
                for (const int c : created) {
                    stack.push_back(c);
                    elementIds.push_back(c);
                }
                break;
            }
            // An illegal pair that cannot be flipped marks the result false, but the remaining
            // faces and the stack are still processed.
            result = false;
        }
    }
    return result;
}

bool BrelmDelaunay3D::performTwoToThreeFlip(BrelmMesh* mesh, BrelmMeshElement* first, BrelmMeshElement* second,
                                            const std::array<int, 3>& face, int a, int b, std::vector<int>& createdIds)
{
    if (!mesh || !first || !second)
        return false;
    const BrelmMeshNode* na = mesh->getNode(a);
    const BrelmMeshNode* nb = mesh->getNode(b);
    const BrelmMeshNode* nf[3] = {mesh->getNode(face[0]), mesh->getNode(face[1]), mesh->getNode(face[2])};
    if (!na || !nb || !nf[0] || !nf[1] || !nf[2])
        return false;
    // The two tetrahedra form a convex pair exactly when the segment ab passes through the
    // inside of their shared face; otherwise three tetrahedra round ab would overlap the
    // neighbourhood.
    const BrelmPoint3D pa = na->getPosition(), pb = nb->getPosition();
    const BrelmPoint3D f[3] = {nf[0]->getPosition(), nf[1]->getPosition(), nf[2]->getPosition()};
    int s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = sign(predicates::orient3d(f[i].data(), f[(i + 1) % 3].data(), pa.data(), pb.data()));
    // All three signs equal and nonzero means the segment ab crosses the face's interior; a zero
    // sign, with ab meeting the plane through a side of the face, refuses the flip as well.
    if (s[0] == 0 || s[0] != s[1] || s[1] != s[2])
        return false;
    // Removal happens only after every check has passed, so a refused flip leaves the mesh and
    // createdIds as they were.
    mesh->removeElement(first->getId());
    mesh->removeElement(second->getId());
    createdIds.clear();
    // One tetrahedron per side of the face, all sharing edge ab; createTetrahedron sets each one's
    // orientation.
    createdIds.push_back(createTetrahedron(mesh, a, b, face[0], face[1]));
    createdIds.push_back(createTetrahedron(mesh, a, b, face[1], face[2]));
    createdIds.push_back(createTetrahedron(mesh, a, b, face[2], face[0]));
    return true;
}

bool BrelmDelaunay3D::insertPointDelaunay(const BrelmPoint3D& point, BrelmMesh* mesh, std::vector<int>& newElementIds)
{
    newElementIds.clear();
    if (!mesh)
        return false;
    // The node is added before the search because the fan out of the cavity needs its id.
    const int nodeId = mesh->addNode(new BrelmMeshNode(point));
    BrelmMeshElement* seed = nullptr;
    // Scans elements in order like locateTetrahedron without a hint; a point outside every
    // tetrahedron leaves seed null.
    for (BrelmMeshElement* e : mesh->getElements()) {
        if (isCavityTetrahedron(e) && isPointInsideTetrahedron(point, e, mesh)) {
            seed = e;
            break;
        }
    }
    std::vector<BrelmMeshElement*> cavity;
    if (seed)
        findDelaunayCavity(point, seed, mesh, cavity);
    if (cavity.empty()) {
        // Nothing was connected to the node: it goes again.
        mesh->removeNode(nodeId);
        return false;
    }
    return retriangulateDelaunayCavity(nodeId, cavity, mesh, newElementIds);
}
