// Mesh statistics: counts and totals, and eight distributions over triangles and
// tetrahedra reported as texts with message code 6.

#include "ZelmeshInternal.h"

#include "BrelmMeshUtils.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace brelm {
namespace {

// Multiplying by this converts radians to degrees (π becomes 180).
constexpr double kDegrees = 57.29577951308232;

// One measured value, with the element id and node ids printed beside the minimum and maximum.
struct StatisticsSample {
    double value = 0.0;
    int elementId = 0;
    std::vector<int> nodeIds;
};

// Indexes both the per-section sample arrays and kTitles. SectionCount sizes both, so the two
// lists must keep the same order.
enum Section { TriAspect, TriAngles, TriArea, TriEdges, TetAspect, TetAngles, TetVolume, TetEdges, SectionCount };

// The filtered entry points at the end repeat these titles as literal text to select sections, so
// renaming a title here stops its filter from matching.
const char* const kTitles[SectionCount] = {
    "triangle aspect ratio",      "triangle angles",           "triangle area",
    "triangle elements edges length", "tetrahedron aspect ratio", "tetrahedron diedral angles",
    "tetrahedron volume",         "tetrahedron elements edges length",
};

// Twelve significant digits, always with '.' as the decimal point.
std::string formatStatisticsNumber(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(12);
    out << value;
    return out.str();
}

struct Totals {
    int vertices = 0;
    int triangles = 0;
    int tetrahedra = 0;
    double volume = 0.0;
    double area = 0.0;
};

// Fails when the element has fewer than `corners` node ids or any id does not resolve to a node.
// The caller then skips the element entirely. ids may be null when only positions are needed.
bool resolve(const BrelmMesh& mesh, const BrelmMeshElement* element, int corners, BrelmPoint3D* points, int* ids)
{
    if (element->getNodeCount() < corners)
        return false;
    for (int i = 0; i < corners; ++i) {
        const int id = element->getNodeIds()[static_cast<size_t>(i)];
        const BrelmMeshNode* node = nodeByIdOrPosition(&mesh, id);
        if (!node)
            return false;
        points[i] = node->getPosition();
        if (ids)
            ids[i] = node->getId();
    }
    return true;
}

double distance(const BrelmPoint3D& a, const BrelmPoint3D& b)
{
    const double dx = a.getX() - b.getX(), dy = a.getY() - b.getY(), dz = a.getZ() - b.getZ();
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The length of (b-a)×(c-a), which is twice the triangle's area. For example, (0,0,0), (1,0,0),
// (0,1,0) gives 1, an area of 0.5.
double crossLength(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c)
{
    const double ux = b.getX() - a.getX(), uy = b.getY() - a.getY(), uz = b.getZ() - a.getZ();
    const double vx = c.getX() - a.getX(), vy = c.getY() - a.getY(), vz = c.getZ() - a.getZ();
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return std::sqrt(cx * cx + cy * cy + cz * cz);
}

// Counts come from the mesh's own counters, but area and volume only from elements whose nodes
// resolve. An unresolved triangle is therefore counted without adding any area. Volumes are taken
// as absolute values, so orientation does not matter.
Totals countsAndTotals(const BrelmMesh& mesh)
{
    Totals totals;
    totals.vertices = mesh.getNodeCount();
    totals.triangles = mesh.getElementCountByType(TRIANGLE);
    totals.tetrahedra = mesh.getElementCountByType(TETRAHEDRON);
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element)
            continue;
        BrelmPoint3D p[4];
        if (element->getType() == TETRAHEDRON && resolve(mesh, element, 4, p, nullptr))
            totals.volume += std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(p[0], p[1], p[2], p[3]));
        else if (element->getType() == TRIANGLE && resolve(mesh, element, 3, p, nullptr))
            totals.area += 0.5 * crossLength(p[0], p[1], p[2]);
    }
    return totals;
}

// The angle at edge a-b between faces abc and abd. It is 0 when either face is degenerate.
double tetrahedronDihedralAngle(const BrelmPoint3D& a, const BrelmPoint3D& b, const BrelmPoint3D& c,
                                const BrelmPoint3D& d)
{
    const double ex = b.getX() - a.getX(), ey = b.getY() - a.getY(), ez = b.getZ() - a.getZ();
    const double ux = c.getX() - a.getX(), uy = c.getY() - a.getY(), uz = c.getZ() - a.getZ();
    const double wx = d.getX() - a.getX(), wy = d.getY() - a.getY(), wz = d.getZ() - a.getZ();
    // The normals e x u and e x w of the two faces at the edge: the angle between them is the
    // interior angle (90 degrees at the corner of a right tetrahedron, about 70.53 on a
    // regular one). Taking w x e instead would give its supplement.
    const double n1x = ey * uz - ez * uy, n1y = ez * ux - ex * uz, n1z = ex * uy - ey * ux;
    const double n2x = ey * wz - ez * wy, n2y = ez * wx - ex * wz, n2z = ex * wy - ey * wx;
    const double l1 = std::sqrt(n1x * n1x + n1y * n1y + n1z * n1z);
    const double l2 = std::sqrt(n2x * n2x + n2y * n2y + n2z * n2z);
    if (l1 <= 1e-12 || l2 <= 1e-12)
        return 0.0;
    // Clamped because rounding can push the cosine just outside [-1, 1], where acos is undefined.
    const double cosine = std::clamp((n1x * n2x + n1y * n2y + n1z * n2z) / (l1 * l2), -1.0, 1.0);
    return std::acos(cosine) * kDegrees;
}

std::string formatStatisticsSection(const char* title, const std::vector<StatisticsSample>& samples)
{
    // Empty sections produce no text, and the caller skips them.
    if (samples.empty())
        return std::string();
    const StatisticsSample* low = &samples.front();
    const StatisticsSample* high = &samples.front();
    double sum = 0.0;
    for (const StatisticsSample& sample : samples) {
        // Strict comparisons keep the earliest sample when values tie.
        if (sample.value < low->value)
            low = &sample;
        if (sample.value > high->value)
            high = &sample;
        sum += sample.value;
    }
    const double count = static_cast<double>(samples.size());
    const double average = sum / count;
    double variance = 0.0;
    for (const StatisticsSample& sample : samples)
        variance += (sample.value - average) * (sample.value - average);
    // Population variance, divided by the count rather than count - 1. For example, 1, 2, 3 gives
    // an average of 2 and a variance of 2/3.
    variance /= count;

    // Formats lines such as "min for 12: 3 7 9", the element id followed by its node ids.
    const auto where = [](const char* prefix, const StatisticsSample& sample) {
        std::string line = prefix;
        line += std::to_string(sample.elementId);
        line += ':';
        for (int id : sample.nodeIds) {
            line += ' ';
            line += std::to_string(id);
        }
        return line + '\n';
    };
    std::string text = title;
    text += '\n';
    text += "min: " + formatStatisticsNumber(low->value) + '\n';
    text += "max: " + formatStatisticsNumber(high->value) + '\n';
    text += "average: " + formatStatisticsNumber(average) + '\n';
    text += "variance: " + formatStatisticsNumber(variance) + '\n';
    text += where("min for ", *low);
    text += where("max for ", *high);
    return text;
}

void measureTriangle(const BrelmPoint3D* p, const int* id, int elementId, std::vector<StatisticsSample>* sections)
{
    const double d01 = distance(p[0], p[1]), d12 = distance(p[1], p[2]), d20 = distance(p[2], p[0]);
    const double shortest = std::min({d01, d12, d20});
    const double longest = std::max({d01, d12, d20});
    // Aspect ratio is longest edge over shortest edge: a 3-4-5 triangle gives 5/3. A shortest edge
    // of 1e-12 or less reports 0.
    sections[TriAspect].push_back({shortest <= 1e-12 ? 0.0 : longest / shortest, elementId, {id[0], id[1], id[2]}});
    const std::vector<double> angles = BrelmMeshUtils::getTriangleAngles(p[0], p[1], p[2]);
    // At most three angles are used, and each is paired with id[k].
    for (size_t k = 0; k < angles.size() && k < 3; ++k)
        sections[TriAngles].push_back({angles[k] * kDegrees, elementId, {id[k]}});
    sections[TriArea].push_back(
        {BrelmMeshUtils::calculateTriangleArea(p[0], p[1], p[2]), elementId, {id[0], id[1], id[2]}});
    // Every triangle adds its own three edges, so an edge shared by two triangles is sampled
    // twice.
    sections[TriEdges].push_back({d01, elementId, {id[0], id[1]}});
    sections[TriEdges].push_back({d12, elementId, {id[1], id[2]}});
    sections[TriEdges].push_back({d20, elementId, {id[2], id[0]}});
}

void measureTetrahedron(const BrelmPoint3D* p, const int* id, int elementId, std::vector<StatisticsSample>* sections)
{
    // Each row gives an edge (a, b) followed by the two remaining nodes (c, d). The dihedral angle
    // at that edge is measured between faces abc and abd.
    static constexpr int edges[6][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 1, 2},
                                        {1, 2, 0, 3}, {1, 3, 0, 2}, {2, 3, 0, 1}};
    double shortest = 0.0, longest = 0.0;
    for (int e = 0; e < 6; ++e) {
        const int a = edges[e][0], b = edges[e][1], c = edges[e][2], d = edges[e][3];
        const double length = distance(p[a], p[b]);
        shortest = e == 0 ? length : std::min(shortest, length);
        longest = e == 0 ? length : std::max(longest, length);
        sections[TetEdges].push_back({length, elementId, {id[a], id[b]}});
        sections[TetAngles].push_back({tetrahedronDihedralAngle(p[a], p[b], p[c], p[d]), elementId, {id[a], id[b]}});
    }
    sections[TetAspect].push_back({shortest <= 1e-12 ? 0.0 : longest / shortest, elementId, {id[0], id[1], id[2], id[3]}});
    sections[TetVolume].push_back({std::fabs(BrelmMeshUtils::calculateTetrahedronVolume(p[0], p[1], p[2], p[3])),
                                   elementId, {id[0], id[1], id[2], id[3]}});
}

zelmesh_status_t computeStatistics(zelmesh_mesh_t* mesh)
{
    // The caller has checked that mesh->mesh is non-null.
    BrelmMesh& engine = *mesh->mesh;
    // Edges and connectivity are built only when none exist yet and there are elements, so the
    // edge count below reflects them. tablesStale records that the build happened.
    if (engine.getEdgeCount() == 0 && engine.getElementCount() > 0) {
        engine.buildEdges();
        engine.buildConnectivity();
        mesh->tablesStale = true;
    }
    const Totals totals = countsAndTotals(engine);
    std::string header = "Mesh statistics :\n";
    header += "vertices: " + std::to_string(totals.vertices) + '\n';
    header += "edges: " + std::to_string(engine.getEdgeCount()) + '\n';
    header += "triangles: " + std::to_string(totals.triangles) + '\n';
    header += "tetrahedra: " + std::to_string(totals.tetrahedra) + '\n';
    header += "total surface area: " + formatStatisticsNumber(totals.area) + '\n';
    header += "total tetrahedron volume: " + formatStatisticsNumber(totals.volume) + '\n';
    // The header goes out as one message with code 6, before any section text.
    report_context_message(mesh->context, 6, header);

    std::vector<StatisticsSample> sections[SectionCount];
    for (const BrelmMeshElement* element : engine.getElements()) {
        if (!element)
            continue;
        BrelmPoint3D p[4];
        int id[4];
        if (element->getType() == TRIANGLE && resolve(engine, element, 3, p, id))
            measureTriangle(p, id, element->getId(), sections);
        else if (element->getType() == TETRAHEDRON && resolve(engine, element, 4, p, id))
            measureTetrahedron(p, id, element->getId(), sections);
    }
    // Sections are reported in enum order, one message each, skipping those with no samples.
    for (int s = 0; s < SectionCount; ++s) {
        const std::string text = formatStatisticsSection(kTitles[s], sections[s]);
        if (!text.empty())
            report_context_message(mesh->context, 6, text);
    }
    return kOk;
}

// The title to match, plus the caller's callback and user data to forward to and later restore.
struct StatisticsFilter {
    const char* title = nullptr;
    zelmesh_message_callback_t saved = nullptr;
    void* savedUserData = nullptr;
};

zelmesh_status_t filterMessage(zelmesh_message_t* message, void* userData)
{
    const auto* filter = static_cast<const StatisticsFilter*>(userData);
    const char* description = message && message->description ? message->description : "";
    // Matching is by substring: a null or empty description matches nothing, and an empty title
    // matches everything. The header contains "total tetrahedron volume", so the "tetrahedron
    // volume" filter passes it as well.
    if (std::string(description).find(filter->title) == std::string::npos)
        return kOk;
    return filter->saved(message, filter->savedUserData);
}

zelmesh_status_t computeFilteredStatistics(zelmesh_mesh_t* mesh, const char* title)
{
    if (!mesh || !mesh->mesh || !title)
        return kBadCall;
    zelmesh_context_t* context = mesh->context;
    // Without a callback there is nothing to filter, so the statistics run unfiltered.
    if (!context || !context->messageCallback)
        return barrier([&] { return computeStatistics(mesh); });

    StatisticsFilter filter{title, context->messageCallback, context->messageUserData};
    // filter lives on this stack frame, so the callback must be restored before returning, which
    // happens on every path below.
    context->messageCallback = &filterMessage;
    context->messageUserData = &filter;
    const zelmesh_status_t status = barrier([&] { return computeStatistics(mesh); });
    // Every path comes back here: the caller's callback is put back whatever happened.
    context->messageCallback = filter.saved;
    context->messageUserData = filter.savedUserData;
    return status;
}

} // namespace
} // namespace brelm

using namespace brelm;

extern "C" zelmesh_status_t zelmesh_mesh_get_statistics(zelmesh_mesh_t* mesh, int32_t* vertex_count,
                                                        int32_t* triangle_count, int32_t* tetrahedron_count,
                                                        double* total_volume, double* total_area) noexcept
{
    if (!mesh || !mesh->mesh)
        return kBadCall;
    // Unlike mesh_compute_statistics, this builds no edges and reports nothing. Each output
    // pointer is optional, and a null one is skipped.
    return barrier([&] {
        const Totals totals = countsAndTotals(*mesh->mesh);
        if (vertex_count)
            *vertex_count = totals.vertices;
        if (triangle_count)
            *triangle_count = totals.triangles;
        if (tetrahedron_count)
            *tetrahedron_count = totals.tetrahedra;
        if (total_volume)
            *total_volume = totals.volume;
        if (total_area)
            *total_area = totals.area;
        return kOk;
    });
}

extern "C" zelmesh_status_t mesh_compute_statistics(zelmesh_mesh_t* mesh) noexcept
{
    if (!mesh || !mesh->mesh)
        return kBadCall;
    // Reports the header and every non-empty section through the context's callback.
    return barrier([&] { return computeStatistics(mesh); });
}

// Defines one C entry point per title, each running the full computation but delivering only
// messages that contain the title.
#define ZELMESH_FILTERED_STATISTICS(NAME, TITLE)                   \
    extern "C" zelmesh_status_t NAME(zelmesh_mesh_t* mesh) noexcept \
    {                                                              \
        return computeFilteredStatistics(mesh, TITLE);             \
    }

// The surface and volume edge-length entries reuse the triangle and tetrahedron edge titles, so
// each pair delivers the same text.
ZELMESH_FILTERED_STATISTICS(zelmesh_mesh_compute_statistics_element_count, "Mesh statistics :")
ZELMESH_FILTERED_STATISTICS(zelmesh_mesh_compute_statistics_triangle_aspect_ratio, "triangle aspect ratio")
ZELMESH_FILTERED_STATISTICS(zelmesh_mesh_compute_statistics_triangle_angles, "triangle angles")
ZELMESH_FILTERED_STATISTICS(zelmesh_mesh_compute_statistics_triangle_area, "triangle area")
ZELMESH_FILTERED_STATISTICS(zelmesh_mesh_compute_statistics_triangle_edge_length, "triangle elements edges length")
ZELMESH_FILTERED_STATISTICS(zelmesh_mesh_compute_statistics_surface_edge_length, "triangle elements edges length")
ZELMESH_FILTERED_STATISTICS(zelmesh_mesh_compute_statistics_tetrahedron_aspect_ratio, "tetrahedron aspect ratio")
ZELMESH_FILTERED_STATISTICS(zelmesh_mesh_compute_statistics_tetrahedron_angles, "tetrahedron diedral angles")
ZELMESH_FILTERED_STATISTICS(zelmesh_mesh_compute_statistics_tetrahedron_volume, "tetrahedron volume")
ZELMESH_FILTERED_STATISTICS(zelmesh_mesh_compute_statistics_tetrahedron_edge_length,
                            "tetrahedron elements edges length")
ZELMESH_FILTERED_STATISTICS(zelmesh_mesh_compute_statistics_volume_edge_length, "tetrahedron elements edges length")

#undef ZELMESH_FILTERED_STATISTICS
