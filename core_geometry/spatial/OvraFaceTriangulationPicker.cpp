/*
 * Caches triangle pick data per shape identity and answers ray picks against it, forgetting the
 * least recently used shapes once the cached triangle count passes a budget. Use finds or builds
 * an entry and moves its shape to the back of the recency list. Trim then evicts from the front
 * while over budget, but never the shape just used. The map and the list hold the same set of
 * shapes, and m_cachedTriangles is the sum of the triangle counts of the map's entries. Pick
 * queries the shape's tree for candidate triangles, tests each one exactly and keeps the nearest
 * hit.
 */
#include "OvraFaceTriangulationPicker.h"

#include "OvraDebugLogFile.h"
#include "OvraPTimer.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

OvraFaceTriangulationPicker::OvraFaceTriangulationPicker() = default;

OvraFaceTriangulationPicker::~OvraFaceTriangulationPicker() = default;

// A function-local static, so the single instance is built on the first call and lives until
// program exit.
OvraFaceTriangulationPicker* OvraFaceTriangulationPicker::GetInstance()
{
    static OvraFaceTriangulationPicker m_ins;
    return &m_ins;
}

std::size_t OvraFaceTriangulationPicker::IdentityHash::operator()(const TopoDS_Shape& shape) const
{
    // Only the TShape pointer and the location are hashed, the same parts IsSame compares, so
    // shapes that differ only in orientation reach the same entry, as IdentityEqual requires.
    const std::size_t tshape = std::hash<const void*>()(shape.TShape().get());
    const std::size_t location = static_cast<std::size_t>(shape.Location().HashCode(INT_MAX));
    return tshape ^ (location + 0x9e3779b97f4a7c15ULL + (tshape << 6) + (tshape >> 2));
}

void OvraFaceTriangulationPicker::Initialize(const std::vector<TopoDS_Shape>& shapes)
{
    for (const TopoDS_Shape& shape : shapes)
        Initialize(shape);
}

void OvraFaceTriangulationPicker::Initialize(const TopoDS_Shape& shape)
{
    // A known shape is neither rebuilt nor marked as recently used here.
    if (m_pickDataMap.count(shape))
        return;
    Use(shape);
    // Trim runs after Use, so a newly built shape can push older ones out; the new shape itself
    // always stays, even when it alone exceeds the budget.
    Trim(shape);
}

const OvraPickShapeData* OvraFaceTriangulationPicker::Find(const TopoDS_Shape& shape) const
{
    const auto it = m_pickDataMap.find(shape);
    return it == m_pickDataMap.end() ? nullptr : it->second.data.get();
}

OvraFaceTriangulationPicker::Entry& OvraFaceTriangulationPicker::Use(const TopoDS_Shape& shape)
{
    const auto it = m_pickDataMap.find(shape);
    if (it != m_pickDataMap.end()) {
        // splice relinks the node without copying it, so the iterator stored in the entry stays
        // valid and now points at the back.
        m_recency.splice(m_recency.end(), m_recency, it->second.recency);
        return it->second;
    }
    auto data = std::make_unique<OvraPickShapeData>(shape);
    data->Initialize();
    Entry entry;
    entry.key = shape;
    // The count is taken before the data moves into the entry; Trim subtracts the same size when
    // it evicts.
    m_cachedTriangles += data->GetTriangles().size();
    entry.data = std::move(data);
    entry.recency = m_recency.insert(m_recency.end(), shape);
    // The stored key is the first shape seen with this identity, so a later lookup with another
    // orientation returns this entry and its original key.
    return m_pickDataMap.emplace(shape, std::move(entry)).first->second;
}

void OvraFaceTriangulationPicker::Trim(const TopoDS_Shape& keep)
{
    while (m_cachedTriangles > m_triangleBudget && !m_recency.empty()) {
        const TopoDS_Shape oldest = m_recency.front();
        // Use has just moved keep to the back, so finding it at the front means no other shape is
        // left to evict.
        if (oldest.IsSame(keep))
            break; // only the shape in use is left
        // Every list element has a map entry, so the result is not checked against end.
        const auto it = m_pickDataMap.find(oldest);
        m_cachedTriangles -= it->second.data->GetTriangles().size();
        m_recency.pop_front();
        m_pickDataMap.erase(it);
    }
}

void OvraFaceTriangulationPicker::Clear()
{
    m_pickDataMap.clear();
    m_recency.clear();
    m_cachedTriangles = 0;
}

void OvraFaceTriangulationPicker::OnDocumentReplaced()
{
    Clear();
}

bool OvraFaceTriangulationPicker::rayTriangleIntersect(const gp_Pnt& origin, const gp_Dir& direction,
                                                       const OvraTriangleData& triangle, gp_Pnt& hit)
{
    const gp_Vec e1(triangle.p1, triangle.p2);
    const gp_Vec e2(triangle.p1, triangle.p3);
    const gp_Vec n = e1.Crossed(e2);
    const double length = n.Magnitude();
    // Half the cross product's length is the triangle's area; a near-zero area means a degenerate
    // triangle with no usable normal.
    if (length / 2.0 < 1e-7)
        return false;
    const gp_Vec unit = n / length;
    const gp_Vec d(direction);
    const double den = unit.Dot(d);
    // A near-zero dot product means the ray runs parallel to the triangle's plane.
    if (std::abs(den) < 1e-7)
        return false;
    // This is the distance along the unit direction to the triangle's plane; the check below
    // rejects hits behind the origin or at it.
    const double t = (unit.Dot(gp_Vec(triangle.p1.XYZ())) - unit.Dot(gp_Vec(origin.XYZ()))) / den;
    if (t < 1e-7)
        return false;
    const gp_Pnt p = origin.Translated(d * t);
    const gp_Vec w(triangle.p1, p);
    // Solves for barycentric weights, b1 for p2 and b2 for p3. With p1=(0,0,0), p2=(1,0,0),
    // p3=(0,1,0) and a ray from (0.25,0.25,1) along -Z: t=1, p=(0.25,0.25,0), den2=1, b1=b2=0.25,
    // so the ray hits inside.
    const double d00 = e1.Dot(e1), d01 = e1.Dot(e2), d11 = e2.Dot(e2);
    const double d20 = w.Dot(e1), d21 = w.Dot(e2);
    const double den2 = d11 * d00 - d01 * d01;
    if (std::abs(den2) < 1e-10)
        return false;
    const double b1 = (d11 * d20 - d01 * d21) / den2;
    const double b2 = (d00 * d21 - d01 * d20) / den2;
    // The small tolerances let hits on edges and corners count.
    if (b1 < -1e-7 || b2 < -1e-7 || b1 + b2 > 1.0000001)
        return false;
    hit = p;
    return true;
}

PickResultsOutput OvraFaceTriangulationPicker::Pick(const TopoDS_Shape& shape, const gp_Pnt& origin,
                                                    const gp_Dir& direction)
{
    PickResultsOutput output;
    Entry& entry = Use(shape);
    // owner is the stored key, whose orientation may differ from that of the shape passed in.
    const TopoDS_Shape owner = entry.key;
    const std::vector<OvraTriangleData> candidates =
        entry.data->GetKDTree() ? entry.data->GetKDTree()->QueryRay(origin, direction) : std::vector<OvraTriangleData>();
    // Trim runs after the query has copied out the candidates, and it never drops owner.
    Trim(owner);

    OvraPTimer timer;
    timer.start();
    OvraDebugLogFile::GetInstance()->dumpToFile("Start Pick(candidate trianglues number): "
                                                + std::to_string(candidates.size()));
    // The maximum double means no hit yet; the check after the loop uses it to tell whether any
    // triangle was hit.
    double best = std::numeric_limits<double>::max();
    gp_Pnt bestPoint;
    TopoDS_Shape bestFace;
    try {
        for (const OvraTriangleData& triangle : candidates) {
            gp_Pnt hit;
            if (!rayTriangleIntersect(origin, direction, triangle, hit))
                continue;
            const double d = origin.Distance(hit);
            // The strict comparison keeps the first of several equally near hits.
            if (d < best) {
                best = d;
                bestPoint = hit;
                bestFace = triangle.face;
            }
        }
    } catch (...) {
        // A failing test ends the scan; the best hit so far stands.
    }
    timer.stop();
    OvraDebugLogFile::GetInstance()->dumpToFile("Picking time is (seconds): " + timer.elapsedTimeAsString());

    if (best < std::numeric_limits<double>::max()) {
        output.isPicked = true;
        output.point = bestPoint;
        // The direction is a unit vector, so this distance equals the ray parameter t.
        output.parameter = best;
        output.subShape = bestFace;
        output.hitFace = bestFace;
        output.ownerShape = owner;
        output.pickedLevel = PickingLevel::Face;
    }
    return output;
}
