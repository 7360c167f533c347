// The face adapter over a cad object's callbacks.
#include "CadFaceAdapter.h"

namespace brelm {

// Stores the face's surface callback with its user data, the edge samples and the parameter range.
// No method changes them afterwards, so every query answers from what was given here.
BrelmCadFaceAdapter::BrelmCadFaceAdapter(int faceId, cad_surf_fn surface, void* userData,
                                         const std::vector<BrelmCadEdgeSample>& edges,
                                         const BrelmCadFaceParamRange& range)
    : m_faceId(faceId)
    , m_surface(surface)
    , m_userData(userData)
    , m_edges(edges)
    , m_range(range)
{
}

// Returns the stored range unchanged. When the adapter comes from buildCadFaceAdapters, this is
// the caller's range or the padded range derived from edge samples.
void BrelmCadFaceAdapter::getParameterRangeU(double& min, double& max) const
{
    min = m_range.umin;
    max = m_range.umax;
}

void BrelmCadFaceAdapter::getParameterRangeV(double& min, double& max) const
{
    min = m_range.vmin;
    max = m_range.vmax;
}

// Makes one surface callback for all requested quantities. Row k of d feeds output k in the order
// du, dv, duu, dvv, duv. A null output pointer is skipped. With no surface callback, every output
// is left untouched.
void BrelmCadFaceAdapter::evaluate(double u, double v, BrelmPoint3D* point, BrelmVector3D* du, BrelmVector3D* dv,
                                   BrelmVector3D* duu, BrelmVector3D* dvv, BrelmVector3D* duv) const
{
    if (!m_surface)
        return;
    double xyz[3] = {0.0, 0.0, 0.0};
    double d[5][3] = {};
    const double uv[2] = {u, v};
    // First derivatives are asked together, and so are the second ones.
    const bool first = du || dv;
    const bool second = duu || dvv || duv;
    // The status is not examined: what the callback did not write stays zero.
    m_surface(uv, point ? xyz : nullptr, first ? d[0] : nullptr, first ? d[1] : nullptr, second ? d[2] : nullptr,
              second ? d[3] : nullptr, second ? d[4] : nullptr, m_userData);
    if (point)
        *point = BrelmPoint3D(xyz[0], xyz[1], xyz[2]);
    // This order must match the order of the d rows passed to the callback above, or derivatives
    // land in the wrong outputs.
    BrelmVector3D* outputs[5] = {du, dv, duu, dvv, duv};
    for (int k = 0; k < 5; ++k)
        if (outputs[k])
            *outputs[k] = BrelmVector3D(d[k][0], d[k][1], d[k][2]);
}

// Reports one loop as soon as any non-internal edge exists, because getBoundaryEdgeLoops puts all
// bounding edges into a single loop. A face whose edges are all internal reports zero loops.
int BrelmCadFaceAdapter::getLoopCount() const
{
    for (const BrelmCadEdgeSample& edge : m_edges)
        if (!edge.internal)
            return 1;
    return 0;
}

// Each side of the range gets a slack of 1e-10. With u in [0, 1], u = 1 + 5e-11 is inside and u =
// 1 + 2e-10 is not.
bool BrelmCadFaceAdapter::isInsideParameterSpace(double u, double v) const
{
    return m_range.umin - 1e-10 <= u && u <= m_range.umax + 1e-10 && m_range.vmin - 1e-10 <= v &&
           v <= m_range.vmax + 1e-10;
}

// Builds one loop from the non-internal edges, in the order the edges were stored. The tolerance
// argument is ignored. On success the vector is replaced. On failure the caller's vector is left
// as it was.
bool BrelmCadFaceAdapter::getBoundaryEdgeLoops(std::vector<std::vector<BoundaryEdgeSample>>& loops, int samples,
                                               double) const
{
    if (m_edges.empty())
        return false;
    // samples counts intervals, so the default of 10 gives 11 points per sampled edge.
    const int n = samples > 0 ? samples : 10;
    std::vector<BoundaryEdgeSample> loop;
    for (const BrelmCadEdgeSample& edge : m_edges) {
        if (edge.internal)
            continue;
        BoundaryEdgeSample record;
        record.edgeId = edge.id;
        record.startVertexId = 0;
        record.endVertexId = 0;
        record.firstParameter = edge.tmin;
        record.lastParameter = edge.tmax;
        // A stored discretisation wins over sampling the curve. An edge with neither still adds a
        // record, but with no points and no parameters.
        if (!edge.samples.empty()) {
            for (const CadDiscretizationSample& sample : edge.samples) {
                record.uvPoints.emplace_back(sample.u, sample.v);
                record.parameters.push_back(sample.t);
            }
        } else if (edge.curve) {
            // The interval is split evenly. For tmin 0, tmax 2 and n 4 this gives t = 0, 0.5, 1,
            // 1.5, 2. The curve status is not read, so a point the callback leaves unwritten is
            // recorded as (0, 0).
            for (int i = 0; i <= n; ++i) {
                const double t = edge.tmin + (edge.tmax - edge.tmin) * static_cast<double>(i) / n;
                double uv[2] = {0.0, 0.0};
                edge.curve(t, uv, nullptr, edge.userData);
                record.uvPoints.emplace_back(uv[0], uv[1]);
                record.parameters.push_back(t);
            }
        }
        loop.push_back(std::move(record));
    }
    // Fewer than three bounding edges cannot close a loop here. buildCadFaceAdapters uses the same
    // three-edge threshold when it discards faces.
    if (loop.size() < 3)
        return false;
    loops.clear();
    loops.push_back(std::move(loop));
    return true;
}

BrelmMeshGeomFaceInterface::SurfaceType BrelmCadFaceAdapter::getSurfaceType() const
{
    // Unknown keeps the generator's plane, cylinder and cone shortcuts away from a face
    // it can only see through callbacks.
    return Unknown;
}

} // namespace brelm
