// BrelmMeshValidationFramework: the topology, geometry and element-quality validations and
// the checks beneath them. Each validation builds one node lookup and makes single passes
// over the element list.
#include "BrelmMeshValidationFramework.h"

#include "BrelmElementQuality.h"
#include "BrelmMesh.h"
#include "BrelmMeshUtils.h"
#include "BrelmQualityKeys.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

// Node id to node, the first node in list order winning among repeated ids.
class BrelmMeshValidationFramework::NodeLookup {
public:
    // Null entries in the node list are skipped. emplace leaves an existing entry untouched, so
    // for a repeated id the first node in list order is kept and later ones are ignored.
    explicit NodeLookup(const BrelmMesh& mesh)
    {
        m_nodes.reserve(mesh.getNodes().size());
        for (const BrelmMeshNode* node : mesh.getNodes())
            if (node)
                m_nodes.emplace(node->getId(), node);
    }

    // Counts distinct ids among non-null nodes. validateConnectivity reports this as nodeCount, so
    // it can be smaller than the length of the mesh's node list.
    size_t size() const { return m_nodes.size(); }
    bool contains(int id) const { return m_nodes.count(id) != 0; }

    // Positions of the element's nodes in order; false for a null element or a missing node.
    bool positions(const BrelmMeshElement* element, std::vector<BrelmPoint3D>& out) const
    {
        // The buffer is emptied before any early return, so a caller that reuses one vector across
        // elements never sees the previous element's positions after a failure.
        out.clear();
        if (!element)
            return false;
        // The resolver returns null for an id absent from the map; resolvePositions is given only
        // this lookup, never the mesh itself.
        return brelm_internal::resolvePositions(*element, [this](int id) -> const BrelmMeshNode* {
            const auto it = m_nodes.find(id);
            return it == m_nodes.end() ? nullptr : it->second;
        }, out);
    }

private:
    std::unordered_map<int, const BrelmMeshNode*, brelm_internal::IdHash> m_nodes;
};

namespace {

template <typename T>
std::string text(const T& value)
{
    std::ostringstream out;
    // The classic locale keeps numbers free of locale-specific digit grouping or decimal marks.
    // For example, 1234 is always written as "1234" in the warning texts.
    out.imbue(std::locale::classic());
    out << value;
    return out.str();
}

// Local edges of an element whose positions resolved: triangles, quadrilaterals and
// tetrahedra with their own number of positions; no edges for anything else.
const std::vector<std::pair<int, int>>& localEdges(const BrelmMeshElement& element, size_t positions)
{
    // Function-local statics let the function return references that outlive each call. A type
    // whose position count does not match its shape, such as a triangle with four positions, gets
    // the empty list.
    static const std::vector<std::pair<int, int>> none;
    static const std::vector<std::pair<int, int>> triangle{{0, 1}, {1, 2}, {2, 0}};
    static const std::vector<std::pair<int, int>> quadrilateral{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    static const std::vector<std::pair<int, int>> tetrahedron{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    switch (element.getType()) {
    case TRIANGLE: return positions == 3 ? triangle : none;
    case QUADRILATERAL: return positions == 4 ? quadrilateral : none;
    case TETRAHEDRON: return positions == 4 ? tetrahedron : none;
    default: return none;
    }
}

double triangleArea(const std::vector<BrelmPoint3D>& p)
{
    // Any count other than three gives an area of 0. validateElementShapes then counts the element
    // as degenerate whenever the tolerance is not negative.
    return p.size() == 3 ? BrelmMeshUtils::calculateTriangleArea(p[0], p[1], p[2]) : 0.0;
}

// One sixth of (p1 - p0) . ((p2 - p0) x (p3 - p0)): positive for a positive tetrahedron.
double signedTetrahedronVolume(const std::vector<BrelmPoint3D>& p)
{
    // Any count other than four gives 0. Example: p0=(0,0,0), p1=(1,0,0), p2=(0,1,0), p3=(0,0,1)
    // gives (1,0,0)·(1,0,0)/6 = 1/6.
    if (p.size() != 4)
        return 0.0;
    return BrelmVector3D(p[0], p[1]).dot(BrelmVector3D(p[0], p[2]).cross(BrelmVector3D(p[0], p[3]))) / 6.0;
}

void meanAndDeviation(const std::vector<double>& values, double& mean, double& deviation)
{
    double sum = 0.0;
    for (double v : values)
        sum += v;
    // Callers pass only non-empty vectors; an empty one would make the mean 0/0.
    mean = sum / static_cast<double>(values.size());
    // An infinite ratio makes the mean infinite. Copying it into the deviation avoids inf − inf,
    // which would turn the squared sum into NaN.
    if (!std::isfinite(mean)) {
        deviation = mean;
        return;
    }
    double squares = 0.0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    // This is the population deviation, dividing by n. Example: {1, 3} gives mean 2, squares 2 and
    // deviation sqrt(2/2) = 1.
    deviation = std::sqrt(squares / static_cast<double>(values.size()));
}

// Runs a validation: a null mesh is refused, and a standard exception becomes `failure`
// followed by its text.
template <typename Body>
BrelmMeshValidationResult guarded(const BrelmMesh* mesh, const char* failure, Body&& body)
{
    // isValid starts false, so a null mesh or a body that returns early without setting it yields
    // an invalid result.
    BrelmMeshValidationResult result;
    if (!mesh) {
        result.errorMessage = "空网格指针";
        return result;
    }
    try {
        body(result);
    } catch (const std::exception& e) {
        // Counts and warnings the body wrote before throwing stay in the result; only the message
        // is replaced. Exceptions not derived from std::exception pass through.
        result.errorMessage = std::string(failure) + e.what();
        result.isValid = false;
    }
    return result;
}

} // namespace

// Element measure -------------------------------------------------------------------------

double BrelmMeshValidationFramework::calculateAspectRatio(const BrelmMeshElement* element,
                                                          const NodeLookup& lookup) const
{
    // A null element measures 1.0, unlike an unmeasurable one.
    if (!element)
        return 1.0;
    std::vector<BrelmPoint3D> p;
    if (!lookup.positions(element, p))
        return std::numeric_limits<double>::infinity();
    const std::vector<std::pair<int, int>>& edges = localEdges(*element, p.size());
    // Unsupported element types and mismatched position counts have no edges and measure infinite,
    // which later fails validateAspectRatios.
    if (edges.empty())
        return std::numeric_limits<double>::infinity();
    std::vector<double> lengths;
    lengths.reserve(edges.size());
    for (const auto& e : edges)
        lengths.push_back(p[static_cast<size_t>(e.first)].distanceTo(p[static_cast<size_t>(e.second)]));
    return BrelmMeshUtils::calculateAspectRatio(lengths);
}

// Checks ----------------------------------------------------------------------------------

bool BrelmMeshValidationFramework::validateConnectivity(const BrelmMesh* mesh, const NodeLookup& lookup,
                                                        BrelmMeshValidationResult& result) const
{
    // Only errors on ids that no node carries. Null elements are skipped and a mesh with no
    // elements passes.
    result.nodeCount = static_cast<std::int32_t>(lookup.size());
    result.elementCount = mesh->getElementCount();
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        for (int id : element->getNodeIds())
            if (!lookup.contains(id))
                return false;
    }
    return true;
}

bool BrelmMeshValidationFramework::validateManifoldness(const BrelmMesh* mesh,
                                                        BrelmMeshValidationResult& result) const
{
    // Edges are keyed by their sorted id pair, and faces by their sorted id triple. This makes the
    // winding of each element irrelevant to the match.
    std::unordered_map<std::array<std::int32_t, 2>, std::int32_t, brelm_internal::IdTupleHash<2>> edges;
    std::unordered_map<std::array<std::int32_t, 3>, std::int32_t, brelm_internal::IdTupleHash<3>> faces;
    static const int tetFaces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        const BrelmMeshElementType type = element->getType();
        if ((type == TRIANGLE || type == QUADRILATERAL) && ids.size() >= 2) {
            for (size_t i = 0; i < ids.size(); ++i) {
                const int a = ids[i];
                // The modulo closes the loop from the last node back to the first, giving three
                // edges for a triangle and four for a quadrilateral.
                const int b = ids[(i + 1) % ids.size()];
                ++edges[{std::min(a, b), std::max(a, b)}];
            }
        } else if (type == TETRAHEDRON && ids.size() == 4) {
            for (const auto& f : tetFaces) {
                std::array<std::int32_t, 3> key{ids[static_cast<size_t>(f[0])], ids[static_cast<size_t>(f[1])],
                                                ids[static_cast<size_t>(f[2])]};
                std::sort(key.begin(), key.end());
                ++faces[key];
            }
        }
    }
    // An edge used once (boundary) or twice (interior) counts as manifold. Each edge used three or
    // more times adds exactly 1 to nonManifoldCount.
    for (const auto& e : edges) {
        if (e.second <= 2)
            ++result.manifoldEdgeCount;
        else
            ++result.nonManifoldCount;
    }
    // Faces add their excess instead. A face shared by three tetrahedra adds 1, and one shared by
    // four adds 2.
    for (const auto& f : faces)
        if (f.second > 2)
            result.nonManifoldCount += f.second - 2;
    if (result.nonManifoldCount >= 1)
        result.warnings.push_back("存在 " + text(result.nonManifoldCount) + " 个非流形邻接");
    // The warning and the counts are recorded even when non-manifold adjacency is allowed; only
    // the return value depends on the setting.
    return m_allowNonManifold || result.nonManifoldCount == 0;
}

bool BrelmMeshValidationFramework::validateOrientations(const BrelmMesh* mesh, const NodeLookup& lookup,
                                                        BrelmMeshValidationResult& result) const
{
    std::vector<BrelmPoint3D> p;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        // Only tetrahedra whose nodes all resolve are examined; other elements can never fail this
        // check.
        if (!element || element->getType() != TETRAHEDRON || !lookup.positions(element, p))
            continue;
        // The check stops at the first tetrahedron whose volume is below −tolerance, so at most
        // one element is named. Slightly negative volumes within the tolerance pass.
        if (signedTetrahedronVolume(p) < -m_geometryTolerance) {
            result.warnings.push_back("元素 " + text(element->getId()) + " 方向反转");
            return false;
        }
    }
    return true;
}

bool BrelmMeshValidationFramework::validateBoundaryConsistency(const BrelmMesh* mesh,
                                                               BrelmMeshValidationResult& result) const
{
    result.boundaryNodeCount = 0;
    // The mesh's own node list is walked, not the lookup, so nodes with repeated ids are each
    // counted. The check never fails.
    for (const BrelmMeshNode* node : mesh->getNodes())
        if (node && node->isOnBoundary())
            ++result.boundaryNodeCount;
    return true;
}

bool BrelmMeshValidationFramework::validateElementShapes(const BrelmMesh* mesh, const NodeLookup& lookup,
                                                         BrelmMeshValidationResult& result) const
{
    const double t = m_geometryTolerance;
    std::int32_t count = 0;
    std::vector<BrelmPoint3D> p;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        // An element with an unresolved node counts as degenerate and also gets its own warning.
        if (!lookup.positions(element, p)) {
            result.warnings.push_back("元素 " + text(element->getId()) + " 引用无效节点");
            ++count;
            continue;
        }
        switch (element->getType()) {
        case TRIANGLE:
            // The comparison is inclusive: a measure equal to the tolerance still counts as
            // degenerate.
            count += t >= triangleArea(p) ? 1 : 0;
            break;
        case QUADRILATERAL:
            // The quadrilateral is measured as two triangles split along the p0–p2 diagonal. A
            // quadrilateral without exactly four positions is not counted at all.
            if (p.size() == 4)
                count += t >= BrelmMeshUtils::calculateTriangleArea(p[0], p[1], p[2]) +
                                      BrelmMeshUtils::calculateTriangleArea(p[0], p[2], p[3])
                             ? 1
                             : 0;
            break;
        case TETRAHEDRON:
            count += t >= std::fabs(signedTetrahedronVolume(p)) ? 1 : 0;
            break;
        // Types other than triangle, quadrilateral and tetrahedron are never counted as
        // degenerate.
        default:
            break;
        }
    }
    if (count >= 1) {
        result.warnings.push_back("发现 " + text(count) + " 个退化元素");
        return false;
    }
    return true;
}

bool BrelmMeshValidationFramework::validateEdgeLengths(const BrelmMesh* mesh, const NodeLookup& lookup,
                                                       BrelmMeshValidationResult& result) const
{
    double smallest = std::numeric_limits<double>::max();
    double largest = 0.0;
    double sum = 0.0;
    long long count = 0;
    std::vector<BrelmPoint3D> p;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        // positions() is false for a null element, so the dereference below is only reached with a
        // resolved element. An edge shared by two elements is counted once for each.
        if (!lookup.positions(element, p))
            continue;
        for (const auto& e : localEdges(*element, p.size())) {
            const double length = p[static_cast<size_t>(e.first)].distanceTo(p[static_cast<size_t>(e.second)]);
            smallest = std::min(smallest, length);
            largest = std::max(largest, length);
            sum += length;
            ++count;
        }
    }
    // No measurable edge at all is reported as a failure, with the lengths left at 0. Lengths that
    // are merely extreme never fail this check.
    if (count == 0) {
        result.minEdgeLength = result.maxEdgeLength = result.averageEdgeLength = 0.0;
        return false;
    }
    result.minEdgeLength = smallest;
    result.maxEdgeLength = largest;
    result.averageEdgeLength = sum / static_cast<double>(count);
    return true;
}

bool BrelmMeshValidationFramework::validateAspectRatios(const BrelmMesh* mesh, const NodeLookup& lookup,
                                                        BrelmMeshValidationResult& result) const
{
    std::vector<double> ratios;
    std::vector<BrelmPoint3D> p;
    for (const BrelmMeshElement* element : mesh->getElements())
        if (element && lookup.positions(element, p))
            ratios.push_back(calculateAspectRatio(element, lookup));
    // A mesh with no resolvable elements passes, with the ratio fields left at 0.
    if (ratios.empty())
        return true;
    result.minAspectRatio = *std::min_element(ratios.begin(), ratios.end());
    result.maxAspectRatio = *std::max_element(ratios.begin(), ratios.end());
    meanAndDeviation(ratios, result.averageAspectRatio, result.aspectRatioStdDev);
    // The ratios are shortest over longest edge: the worst element's longest over shortest
    // edge is 1 / minAspectRatio. An element without measurable edges fails the check.
    if (!std::isfinite(result.maxAspectRatio))
        return false;
    // Example: a minimum of 0.002 gives 500 and passes, 0.0005 gives 2000 and fails. A minimum of
    // 0 gives infinity and fails.
    return 1.0 / result.minAspectRatio < 1000.0;
}

bool BrelmMeshValidationFramework::validateVolumePositivity(const BrelmMesh* mesh, const NodeLookup& lookup,
                                                            BrelmMeshValidationResult& result) const
{
    std::vector<BrelmPoint3D> p;
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element || element->getType() != TETRAHEDRON)
            continue;
        // Here an unresolved tetrahedron fails the whole check immediately. validateElementShapes
        // already warns about the same element, so the warning text can appear twice.
        if (!lookup.positions(element, p)) {
            result.warnings.push_back("元素 " + text(element->getId()) + " 引用无效节点");
            return false;
        }
        // This uses a fixed −1e-12 margin, not m_geometryTolerance, so it can fail where
        // validateOrientations, which uses the setting, passes.
        if (signedTetrahedronVolume(p) < -1e-12)
            return false;
    }
    return true;
}

// Validations -----------------------------------------------------------------------------

BrelmMeshValidationResult BrelmMeshValidationFramework::validateMeshTopology(const BrelmMesh* mesh) const
{
    return guarded(mesh, "拓扑验证异常: ", [&](BrelmMeshValidationResult& result) {
        const NodeLookup lookup(*mesh);
        // Only a connectivity failure makes topology invalid, and it skips the remaining checks.
        // Manifold and orientation failures add warnings but leave the result valid.
        if (!validateConnectivity(mesh, lookup, result)) {
            result.errorMessage = "网格连接性验证失败";
            return;
        }
        // validateManifoldness has already added its own count warning, so a non-manifold mesh
        // gets two warnings.
        if (!validateManifoldness(mesh, result))
            result.warnings.push_back("网格包含非流形边");
        if (!validateOrientations(mesh, lookup, result))
            result.warnings.push_back("网格元素定向不一致");
        // The boundary check always succeeds; it is run only to fill boundaryNodeCount.
        validateBoundaryConsistency(mesh, result);
        result.isValid = true;
    });
}

BrelmMeshValidationResult BrelmMeshValidationFramework::validateMeshGeometry(const BrelmMesh* mesh) const
{
    return guarded(mesh, "几何验证异常: ", [&](BrelmMeshValidationResult& result) {
        const NodeLookup lookup(*mesh);
        bool ok = true;
        // Shape, edge-length and aspect-ratio failures all run and each clears ok, so all their
        // figures and warnings are collected.
        if (!validateElementShapes(mesh, lookup, result)) {
            result.warnings.push_back("网格包含退化元素");
            ok = false;
        }
        if (!validateEdgeLengths(mesh, lookup, result)) {
            result.warnings.push_back("网格边长存在极值");
            ok = false;
        }
        if (!validateAspectRatios(mesh, lookup, result)) {
            result.warnings.push_back("网格长宽比超出推荐范围");
            ok = false;
        }
        // A negative volume is the only geometry failure that sets an error message, and it
        // overrides ok.
        if (!validateVolumePositivity(mesh, lookup, result)) {
            result.errorMessage = "网格包含负体积元素";
            result.isValid = false;
            return;
        }
        result.isValid = ok;
    });
}

BrelmMeshValidationResult BrelmMeshValidationFramework::validateElementQuality(const BrelmMesh* mesh,
                                                                               double threshold) const
{
    return guarded(mesh, "质量验证异常: ", [&](BrelmMeshValidationResult& result) {
        const NodeLookup lookup(*mesh);
        std::int32_t unresolved = 0;
        std::int32_t low = 0;
        std::vector<double> qualities;
        qualities.reserve(mesh->getElements().size());
        std::vector<BrelmPoint3D> p;
        for (const BrelmMeshElement* element : mesh->getElements()) {
            if (!element)
                continue;
            if (!lookup.positions(element, p)) {
                ++unresolved;
                continue;
            }
            // Only elements whose positions all resolve are scored. A null element is neither
            // scored nor counted as invalid.
            const double q = brelm_internal::elementQuality(*element, true, p, ASPECT_RATIO);
            qualities.push_back(q);
            if (q < threshold)
                ++low;
        }
        if (!qualities.empty()) {
            result.minQuality = *std::min_element(qualities.begin(), qualities.end());
            result.maxQuality = *std::max_element(qualities.begin(), qualities.end());
            meanAndDeviation(qualities, result.averageQuality, result.qualityStdDev);
            // Unresolved elements take precedence over low quality when choosing the message, but
            // both kinds go into invalidElementCount.
            if (unresolved >= 1) {
                result.errorMessage = "网格包含无效节点引用的元素";
                result.suggestions.push_back("检查拓扑数据或重新构建网格节点索引");
                result.isValid = false;
            } else if (low >= 1 || !(result.minQuality >= threshold)) {
                result.errorMessage = "网格包含低质量元素";
                result.suggestions.push_back("建议使用质量优化算法改善网格质量");
                result.isValid = false;
            } else {
                result.isValid = true;
            }
        } else {
            // When nothing could be scored, the quality figures stay 0 and the mesh is invalid.
            result.errorMessage = "网格不包含有效元素";
            result.isValid = false;
        }
        result.invalidElementCount = low + unresolved;
        result.elementCount = mesh->getElementCount();
    });
}

BrelmMeshValidationResult BrelmMeshValidationFramework::validateMeshComprehensive(const BrelmMesh* mesh) const
{
    BrelmMeshValidationResult result;
    // The null check is made here so that one message appears, instead of three prefixed copies
    // from the parts.
    if (!mesh) {
        result.errorMessage = "空网格指针";
        return result;
    }
    // Each part builds its own node lookup and walks the elements again. This is three full
    // passes, and any part's exception stays inside that part's result.
    const BrelmMeshValidationResult topology = validateMeshTopology(mesh);
    const BrelmMeshValidationResult geometry = validateMeshGeometry(mesh);
    const BrelmMeshValidationResult quality = validateElementQuality(mesh, m_qualityThreshold);
    result.isValid = topology.isValid && geometry.isValid && quality.isValid;
    const std::pair<const char*, const BrelmMeshValidationResult*> parts[] = {
        {"拓扑: ", &topology}, {"几何: ", &geometry}, {"质量: ", &quality}};
    for (const auto& part : parts) {
        if (!part.second->errorMessage.empty())
            result.errorMessage += part.first + part.second->errorMessage + "; ";
        result.warnings.insert(result.warnings.end(), part.second->warnings.begin(), part.second->warnings.end());
        result.suggestions.insert(result.suggestions.end(), part.second->suggestions.begin(),
                                  part.second->suggestions.end());
    }
    // Taken from the mesh, not from the lookup's distinct ids that topology's nodeCount uses, so
    // the two counts can differ.
    result.nodeCount = mesh->getNodeCount();
    result.elementCount = mesh->getElementCount();
    result.invalidElementCount = quality.invalidElementCount;
    result.minQuality = quality.minQuality;
    result.maxQuality = quality.maxQuality;
    result.averageQuality = quality.averageQuality;
    result.qualityStdDev = quality.qualityStdDev;
    // The figures of the topology and geometry parts travel with the verdict.
    result.boundaryNodeCount = topology.boundaryNodeCount;
    result.manifoldEdgeCount = topology.manifoldEdgeCount;
    result.nonManifoldCount = topology.nonManifoldCount;
    result.minEdgeLength = geometry.minEdgeLength;
    result.maxEdgeLength = geometry.maxEdgeLength;
    result.averageEdgeLength = geometry.averageEdgeLength;
    result.minAspectRatio = geometry.minAspectRatio;
    result.maxAspectRatio = geometry.maxAspectRatio;
    result.averageAspectRatio = geometry.averageAspectRatio;
    result.aspectRatioStdDev = geometry.aspectRatioStdDev;
    return result;
}
