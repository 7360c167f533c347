// BrelmMeshRepair: the object, the refused repair request, the conversion between a mesh
// and point and face arrays, and the geometric routines the passes share.
#include "BrelmMeshRepair.h"

#include "BrelmElementQuality.h"
#include "BrelmMesh.h"
#include "BrelmMeshIdTable.h"
#include "BrelmMeshUtils.h"
#include "BrelmRepairGeometry.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace brelm_internal {

// Takes half the magnitude of the summed cross products of consecutive corners, which gives a
// planar polygon's area wherever it lies. The unit square (0,0,0),(1,0,0),(1,1,0),(0,1,0) sums to
// (0,0,2) and so gives 1. Fewer than three points give 0.
double polygonArea(const std::vector<BrelmPoint3D>& points)
{
    const size_t n = points.size();
    if (n < 3)
        return 0.0;
    BrelmVector3D sum;
    for (size_t i = 0; i < n; ++i) {
        const BrelmPoint3D& a = points[i];
        const BrelmPoint3D& b = points[(i + 1) % n];
        sum = sum + BrelmVector3D(a.getX(), a.getY(), a.getZ()).cross(BrelmVector3D(b.getX(), b.getY(), b.getZ()));
    }
    return 0.5 * sum.magnitude();
}

double faceArea(const std::vector<BrelmPoint3D>& points)
{
    // Triangles use the shared triangle formula; every other corner count goes through the polygon
    // sum.
    if (points.size() == 3)
        return BrelmMeshUtils::calculateTriangleArea(points[0], points[1], points[2]);
    return polygonArea(points);
}

} // namespace brelm_internal

namespace {

std::int64_t repairSteadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

BrelmMeshRepair::BrelmMeshRepair() = default;
BrelmMeshRepair::BrelmMeshRepair(const BrelmMeshRepair& other) = default;
BrelmMeshRepair& BrelmMeshRepair::operator=(const BrelmMeshRepair& other) = default;
BrelmMeshRepair::~BrelmMeshRepair() = default;

// No repair runs, whatever the mesh and options. The timer brackets nothing, so processingTime is
// near zero, and the message tells a null mesh apart from a refused request.
BrelmMeshRepairStatistics BrelmMeshRepair::rejectRepairRequest(BrelmMesh* mesh, const BrelmMeshRepairOptions&)
{
    startTimer();
    BrelmMeshRepairStatistics statistics;
    statistics.processingTime = stopTimer();
    statistics.success = false;
    statistics.message = mesh ? "BrelmMeshRepair::rejectRepairRequest is disabled in strict mode"
                              : "Invalid mesh pointer";
    // The record is stored so that getLastRepairStatistics returns it until the next request.
    m_lastStatistics = statistics;
    return m_lastStatistics;
}

void BrelmMeshRepair::setProgressCallback(ProgressCallback callback) { m_progressCallback = std::move(callback); }

void BrelmMeshRepair::setVerboseLogging(bool enable) { m_verboseLogging = enable; }

void BrelmMeshRepair::startTimer() { m_startTime = repairSteadyNanoseconds(); }

// Returns elapsed seconds since the last startTimer, computed from steady-clock nanoseconds.
// Without a prior startTimer it measures from m_startTime's initial 0.
double BrelmMeshRepair::stopTimer() { return static_cast<double>(repairSteadyNanoseconds() - m_startTime) / 1e9; }

// Arrays --------------------------------------------------------------------------------

void BrelmMeshRepair::meshToArrays(const BrelmMesh* mesh, PointArray& points, FaceArray& faces) const
{
    // Both arrays are emptied first, so a null mesh yields two empty arrays.
    points.clear();
    faces.clear();
    if (!mesh)
        return;
    // Point index i is the i-th node present; ids map to the last node carrying them.
    brelm_internal::IdTable pointOf;
    points.reserve(mesh->getNodes().size());
    for (const BrelmMeshNode* node : mesh->getNodes()) {
        // Null node slots are skipped, so point indices stay dense and need not match node
        // positions in the mesh's list.
        if (!node)
            continue;
        pointOf.assign(node->getId(), static_cast<int>(points.size()));
        points.push_back(node->getPosition());
    }
    faces.reserve(mesh->getElements().size());
    for (const BrelmMeshElement* element : mesh->getElements()) {
        if (!element)
            continue;
        Face face;
        face.reserve(element->getNodeIds().size());
        bool complete = true;
        for (int id : element->getNodeIds()) {
            const int index = pointOf.find(id);
            // An element naming an id that no node carries is dropped whole rather than shortened.
            // Faces can therefore be fewer than elements, and every stored index is valid into
            // points.
            if (index < 0) {
                complete = false;
                break;
            }
            face.push_back(index);
        }
        if (complete)
            faces.push_back(std::move(face));
    }
}

void BrelmMeshRepair::arraysToMesh(const PointArray& points, const FaceArray& faces, BrelmMesh* mesh) const
{
    if (!mesh)
        return;
    // Elements and edges are cleared before the nodes they refer to. The old ids are lost, since
    // node i gets id i.
    mesh->clearElements();
    mesh->clearEdges();
    mesh->clearNodes();
    for (size_t i = 0; i < points.size(); ++i) {
        auto* node = new BrelmMeshNode(points[i]);
        node->setId(static_cast<int>(i));
        mesh->addNode(node);
    }
    for (const Face& face : faces) {
        // Faces with fewer than three indices are dropped. Four indices make a quadrilateral, and
        // every other count is typed TRIANGLE.
        if (face.size() < 3)
            continue;
        auto* element = new BrelmMeshElement(face.size() == 4 ? QUADRILATERAL : TRIANGLE, face);
        // The element takes the id that addElement returns, not its face's position in the array.
        element->setId(mesh->addElement(element));
    }
    // Connectivity and edges are rebuilt once, after all nodes and elements exist.
    mesh->buildConnectivity();
    mesh->buildEdges();
}

// Geometry ------------------------------------------------------------------------------

double BrelmMeshRepair::calculateEdgeLength(const BrelmPoint3D& a, const BrelmPoint3D& b) const
{
    return a.distanceTo(b);
}

double BrelmMeshRepair::calculateTriangleArea(const BrelmPoint3D& a, const BrelmPoint3D& b,
                                              const BrelmPoint3D& c) const
{
    return BrelmMeshUtils::calculateTriangleArea(a, b, c);
}

bool BrelmMeshRepair::isFaceDegenerate(const Face& face, const PointArray& points, double areaTolerance,
                                       double edgeTolerance) const
{
    // Fewer than three corners, or any index outside points, counts as degenerate.
    if (face.size() < 3)
        return true;
    std::vector<BrelmPoint3D> corners;
    corners.reserve(face.size());
    for (std::int32_t index : face) {
        if (index < 0 || static_cast<size_t>(index) >= points.size())
            return true;
        corners.push_back(points[static_cast<size_t>(index)]);
    }
    // Tolerances below 1e-20 for area and 1e-12 for edge length are raised to those floors, so a
    // zero tolerance still catches exactly flat or collapsed faces.
    if (brelm_internal::faceArea(corners) < std::max(1e-20, areaTolerance))
        return true;
    double shortest = std::numeric_limits<double>::max();
    // The scan includes the closing edge from the last corner back to the first.
    for (size_t i = 0; i < corners.size(); ++i)
        shortest = std::min(shortest, corners[i].distanceTo(corners[(i + 1) % corners.size()]));
    return shortest < std::max(1e-12, edgeTolerance);
}

bool BrelmMeshRepair::isPointInTriangle(const BrelmPoint3D& p, const BrelmPoint3D& a, const BrelmPoint3D& b,
                                        const BrelmPoint3D& c) const
{
    // Computes barycentric weights from dot products, u on the edge toward c and v on the edge
    // toward b. For a=(0,0,0), b=(1,0,0), c=(0,1,0) and p=(0.25,0.25,0), the denominator is 1 and
    // u = v = 0.25, so p is inside. A point off the plane is judged by its projection onto it.
    const BrelmVector3D ca(a, c), ba(a, b), pa(a, p);
    const double d00 = ca.dot(ca), d01 = ca.dot(ba), d02 = ca.dot(pa), d11 = ba.dot(ba), d12 = ba.dot(pa);
    const double denominator = d00 * d11 - d01 * d01;
    // A collinear or collapsed triangle has a near-zero denominator and is treated as containing
    // no point.
    if (std::fabs(denominator) < 1e-18)
        return false;
    const double u = (d11 * d02 - d01 * d12) / denominator;
    const double v = (d00 * d12 - d01 * d02) / denominator;
    // The 1e-9 slack counts points lying on an edge or a corner as inside.
    return u >= -1e-9 && v >= -1e-9 && u + v <= 1.000000001;
}

BrelmVector3D BrelmMeshRepair::calculateFaceNormal(const Face& face, const PointArray& points,
                                                   bool normalizeAtEnd) const
{
    BrelmVector3D sum;
    const size_t n = face.size();
    if (n < 3)
        return sum;
    // Out-of-range indices contribute the zero vector instead of failing.
    const auto at = [&](size_t i) {
        const std::int32_t index = face[i];
        if (index < 0 || static_cast<size_t>(index) >= points.size())
            return BrelmVector3D();
        const BrelmPoint3D& p = points[static_cast<size_t>(index)];
        return BrelmVector3D(p.getX(), p.getY(), p.getZ());
    };
    for (size_t i = 0; i < n; ++i) {
        // The sum of cross products of consecutive corner vectors points along the polygon's
        // vector area. With normalizeAtEnd false, the running sum is rescaled to unit length
        // before each next term is added.
        sum = sum + at(i).cross(at((i + 1) % n));
        if (!normalizeAtEnd)
            sum.normalizeInPlace();
    }
    // A sum near zero, as for a collapsed face, is returned unnormalised rather than divided by
    // almost nothing.
    if (!sum.isZero(1e-9))
        sum.normalizeInPlace();
    return sum;
}

double BrelmMeshRepair::computeLoopArea(const std::vector<std::int32_t>& loop, const PointArray& points) const
{
    std::vector<BrelmPoint3D> corners;
    corners.reserve(loop.size());
    // Indices outside points are skipped, so the area is that of the remaining corners.
    for (std::int32_t index : loop)
        if (index >= 0 && static_cast<size_t>(index) < points.size())
            corners.push_back(points[static_cast<size_t>(index)]);
    return brelm_internal::polygonArea(corners);
}

double evaluateMeshQuality(const BrelmMesh* mesh)
{
    // A null mesh, or one with no elements, gives 0.
    if (!mesh || mesh->getElements().empty())
        return 0.0;
    double sum = 0.0;
    std::vector<BrelmPoint3D> scratch;
    // One scratch buffer is lent to every elementQuality call, and the total is divided by
    // getElementCount.
    for (const BrelmMeshElement* element : mesh->getElements())
        if (element)
            sum += brelm_internal::elementQuality(*mesh, *element, ASPECT_RATIO, scratch);
    return sum / static_cast<double>(mesh->getElementCount());
}
