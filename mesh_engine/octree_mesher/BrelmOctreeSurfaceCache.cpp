// The process-wide cache of surface-mesh triangles and the ray tests against them.

#include "BrelmOctreeSurfaceRays.h"

#include "BrelmMesh.h"
#include "BrelmMeshIndex.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

using Entry = BrelmOctreeTetrahedralizor::SurfaceMeshCacheEntry;

namespace {

// Entries by mesh address. A map entry only refers to the cached triangles; the triangles
// live while some call holds them and the map forgets them when the last one lets go.
struct CacheRegistry {
    // Guards entries for both the lookup in getSurfaceMeshCacheEntry and the erase in the handle's
    // deleter.
    std::mutex mutex;
    // Weak references, so the map never keeps triangles alive on its own.
    std::unordered_map<const BrelmMesh*, std::weak_ptr<const Entry>> entries;
};

// A function-local static is built on first use, and its initialisation is thread-safe under C++11
// and later.
CacheRegistry& registry()
{
    static CacheRegistry instance;
    return instance;
}

// Copies node positions rather than ids. Elements with a missing node are dropped. A quadrilateral
// is split along its 0-2 diagonal into two triangles, and every other element type is ignored. The
// reserve allows one triangle per element, so quads can cause one reallocation.
void fillEntry(const BrelmMesh& mesh, Entry& entry)
{
    entry.bounds = mesh.getBoundingBox();
    entry.triangles.reserve(mesh.getElements().size());
    auto position = [&mesh](int id, BrelmPoint3D& out) {
        const BrelmMeshNode* node = mesh.getNode(id);
        if (!node)
            return false;
        out = node->getPosition();
        return true;
    };
    auto add = [&](int a, int b, int c) {
        std::array<BrelmPoint3D, 3> t;
        if (position(a, t[0]) && position(b, t[1]) && position(c, t[2]))
            entry.triangles.push_back(t);
    };
    for (const BrelmMeshElement* element : mesh.getElements()) {
        if (!element)
            continue;
        const std::vector<int>& ids = element->getNodeIds();
        if (element->getType() == TRIANGLE && ids.size() >= 3) {
            add(ids[0], ids[1], ids[2]);
        } else if (element->getType() == QUADRILATERAL && ids.size() >= 4) {
            add(ids[0], ids[1], ids[2]);
            add(ids[0], ids[2], ids[3]);
        }
    }
    // Built last because SurfaceRayIndex::build reads the entry's triangles and bounds.
    entry.rayIndex = std::make_shared<const brelm_internal::SurfaceRayIndex>(brelm_internal::SurfaceRayIndex::build(entry));
}

} // namespace

// Returns a shared handle to the mesh's triangles. The entry is built under the lock on the first
// request, or again after every earlier handle has been released. Concurrent callers for the same
// mesh share one entry while it lives. The key is the address alone, so the triangles reflect the
// mesh as it was when the entry was built.
BrelmOctreeTetrahedralizor::SurfaceMeshCacheHandle
BrelmOctreeTetrahedralizor::getSurfaceMeshCacheEntry(const BrelmMesh* surfaceMesh)
{
    if (!surfaceMesh)
        return nullptr;
    CacheRegistry& cache = registry();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // operator[] inserts an empty weak_ptr the first time a mesh is seen, and lock() turns that
    // into null.
    std::weak_ptr<const Entry>& slot = cache.entries[surfaceMesh];
    if (SurfaceMeshCacheHandle held = slot.lock())
        return held;
    auto* entry = new Entry();
    // Building happens while the lock is held, so callers for any other mesh wait until it is
    // done.
    fillEntry(*surfaceMesh, *entry);
    // The deleter runs when the last handle drops. It frees the entry, then takes the lock to
    // forget the slot.
    SurfaceMeshCacheHandle handle(entry, [surfaceMesh](const Entry* gone) {
        delete gone;
        CacheRegistry& owner = registry();
        std::lock_guard<std::mutex> guard(owner.mutex);
        const auto it = owner.entries.find(surfaceMesh);
        // A later call may have cached the mesh afresh meanwhile.
        if (it != owner.entries.end() && it->second.expired())
            owner.entries.erase(it);
    });
    slot = handle;
    return handle;
}

namespace brelm_internal {

namespace {

// Axis 0, 1 and 2 read x, y and z through data().
double coordinate(const BrelmPoint3D& p, int axis) { return p.data()[axis]; }

// Maps a coordinate to its bin and clamps it. Anything at or below the origin, including NaN
// (which fails offset > 0), goes to bin 0, and anything past the end goes to count - 1. Example:
// origin 0, cell 0.5, count 4: 1.3 gives offset 2.6 and bin 2, 7 gives 3, and -1 gives 0.
int binOf(double value, double origin, double cell, int count)
{
    const double offset = (value - origin) / cell;
    if (!(offset > 0.0))
        return 0;
    if (offset >= static_cast<double>(count))
        return count - 1;
    return static_cast<int>(offset);
}

} // namespace

// For each axis, builds a grid over the other two coordinates of the bounds. Each bin lists every
// triangle whose widened shadow on that plane overlaps it. The lists are packed: rowStart holds
// each bin's first slot in entries.
SurfaceRayIndex SurfaceRayIndex::build(const Entry& entry)
{
    SurfaceRayIndex index;
    const size_t triangleCount = entry.triangles.size();
    // perSide is ceil(sqrt(n)) kept within 1 to 512, so the bin count tracks the triangle count.
    // Example: 1000 triangles gives sqrt 31.6, hence 32 per side and 1024 bins; 0 triangles gives
    // 1.
    const int perSide =
        std::max(1, std::min(512, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(triangleCount))))));
    const BrelmPoint3D low = entry.bounds.getMinPoint();
    const BrelmPoint3D high = entry.bounds.getMaxPoint();
    for (int axis = 0; axis < 3; ++axis) {
        AxisGrid& grid = index.axes[static_cast<size_t>(axis)];
        // The grid coordinates are cyclic: axis 0 uses (y, z), axis 1 uses (z, x), axis 2 uses (x,
        // y).
        grid.u = (axis + 1) % 3;
        grid.v = (axis + 2) % 3;
        grid.minU = coordinate(low, grid.u);
        grid.minV = coordinate(low, grid.v);
        const double spanU = coordinate(high, grid.u) - grid.minU;
        const double spanV = coordinate(high, grid.v) - grid.minV;
        // A flat extent gets a single bin with a unit cell, so binOf never divides by zero.
        grid.countU = spanU > 0.0 ? perSide : 1;
        grid.countV = spanV > 0.0 ? perSide : 1;
        grid.cellU = spanU > 0.0 ? spanU / grid.countU : 1.0;
        grid.cellV = spanV > 0.0 ? spanV / grid.countV : 1.0;
        // With empty bounds there is one bin at origin 0. With count 1, binOf returns 0 for every
        // value, so all triangles and queries share it.
        if (entry.bounds.isEmpty()) {
            grid.countU = grid.countV = 1;
            grid.minU = grid.minV = 0.0;
        }

        // Bin ranges of every triangle's widened shadow, counted then filled.
        std::vector<std::array<int, 4>> ranges(triangleCount);
        // rowStart first holds per-bin counts. countsToStarts turns them into start offsets and
        // returns the total that sizes entries. The reads of rowStart[bin + 1] rely on one
        // trailing slot past the last bin.
        grid.rowStart.assign(static_cast<size_t>(grid.countU * grid.countV), 0);
        for (size_t t = 0; t < triangleCount; ++t) {
            const auto& tri = entry.triangles[t];
            double lowU = coordinate(tri[0], grid.u), highU = lowU;
            double lowV = coordinate(tri[0], grid.v), highV = lowV;
            double extent = 0.0;
            for (int k = 1; k < 3; ++k) {
                lowU = std::min(lowU, coordinate(tri[static_cast<size_t>(k)], grid.u));
                highU = std::max(highU, coordinate(tri[static_cast<size_t>(k)], grid.u));
                lowV = std::min(lowV, coordinate(tri[static_cast<size_t>(k)], grid.v));
                highV = std::max(highV, coordinate(tri[static_cast<size_t>(k)], grid.v));
            }
            for (int k = 0; k < 3; ++k)
                extent = std::max(extent, tri[static_cast<size_t>(k)].distanceTo(tri[static_cast<size_t>((k + 1) % 3)]));
            // The crossing test accepts barycentric slack of 1e-9; this margin is far wider.
            const double margin = 1e-6 * extent + 1e-12 * (std::fabs(lowU) + std::fabs(lowV) + 1.0);
            std::array<int, 4>& r = ranges[t];
            r[0] = binOf(lowU - margin, grid.minU, grid.cellU, grid.countU);
            r[1] = binOf(highU + margin, grid.minU, grid.cellU, grid.countU);
            r[2] = binOf(lowV - margin, grid.minV, grid.cellV, grid.countV);
            r[3] = binOf(highV + margin, grid.minV, grid.cellV, grid.countV);
            // A triangle is counted in every bin of its range, so a large triangle appears in many
            // bins.
            for (int i = r[0]; i <= r[1]; ++i)
                for (int j = r[2]; j <= r[3]; ++j)
                    ++grid.rowStart[static_cast<size_t>(i * grid.countV + j)];
        }
        grid.entries.resize(countsToStarts(grid.rowStart));
        // Per-bin write cursors, copied from the starts without the trailing total.
        std::vector<uint32_t> fill(grid.rowStart.begin(), grid.rowStart.end() - 1);
        // The second pass walks the same stored ranges, so its writes match the counts exactly.
        for (size_t t = 0; t < triangleCount; ++t) {
            const std::array<int, 4>& r = ranges[t];
            for (int i = r[0]; i <= r[1]; ++i)
                for (int j = r[2]; j <= r[3]; ++j)
                    grid.entries[fill[static_cast<size_t>(i * grid.countV + j)]++] = static_cast<uint32_t>(t);
        }
    }
    return index;
}

// Returns the triangle indices in the bin that holds p's two grid coordinates. A ray along that
// axis can only hit triangles whose shadow covers that point, and they are all in this bin. A
// point outside the bounds clamps to an edge bin, and each candidate is still tested exactly.
std::pair<const uint32_t*, const uint32_t*> SurfaceRayIndex::candidates(int axis, const BrelmPoint3D& p) const
{
    const AxisGrid& grid = axes[static_cast<size_t>(axis)];
    const int i = binOf(coordinate(p, grid.u), grid.minU, grid.cellU, grid.countU);
    const int j = binOf(coordinate(p, grid.v), grid.minV, grid.cellV, grid.countV);
    const size_t bin = static_cast<size_t>(i * grid.countV + j);
    const uint32_t* base = grid.entries.data();
    return {base + grid.rowStart[bin], base + grid.rowStart[bin + 1]};
}

namespace {

// Moller-Trumbore with the mesher's slack; accumulates a crossing ahead of the origin.
void testTriangle(const std::array<BrelmPoint3D, 3>& t, const BrelmPoint3D& origin, const BrelmVector3D& d,
                  RayCrossings& crossings)
{
    const BrelmVector3D edge1(t[0], t[1]);
    const BrelmVector3D edge2(t[0], t[2]);
    const BrelmVector3D h = d.cross(edge2);
    const double a = edge1.dot(h);
    // A near-zero determinant means the ray runs parallel to the triangle's plane, and nothing is
    // counted, even when the ray lies in the plane.
    if (std::fabs(a) < 1e-9)
        return;
    const BrelmVector3D s(t[0], origin);
    const double u = s.dot(h) / a;
    // The 1e-9 slack on both ends means a hit on an edge shared by two triangles can count for
    // both, which flips the parity.
    if (u < -1e-9 || u > 1.000000001)
        return;
    const BrelmVector3D q = s.cross(edge1);
    const double w = d.dot(q) / a;
    if (w < -1e-9 || u + w > 1.000000001)
        return;
    const double along = edge2.dot(q) / a;
    // Since d is normalised, along is a distance. Only hits more than 1e-9 ahead count, and
    // nearest keeps the closest of them.
    if (along > 1e-9) {
        ++crossings.count;
        crossings.nearest = std::min(crossings.nearest, along);
    }
}

// The axis a direction runs along, or -1.
int axisOf(const BrelmVector3D& d)
{
    // Components are compared with exact zero, so a direction with a tiny off-axis part yields -1
    // and the ray is tested against every triangle.
    const bool x = d.x() != 0.0, y = d.y() != 0.0, z = d.z() != 0.0;
    if (x && !y && !z)
        return 0;
    if (!x && y && !z)
        return 1;
    if (!x && !y && z)
        return 2;
    return -1;
}

} // namespace

// Counts the triangles hit by the ray from p moved offset along the direction. Axis-aligned rays
// test only one grid bin; other rays test every triangle. A zero-length direction returns the
// default result with count 0.
RayCrossings countRayCrossings(const Entry& entry, const BrelmPoint3D& p, const BrelmVector3D& direction, double offset)
{
    RayCrossings crossings;
    if (direction.magnitude() < 1e-9)
        return crossings;
    const BrelmVector3D d = direction.normalize();
    // Shifting the origin by offset along the ray skips any hit within offset ahead of p,
    // including one on a triangle that p lies on.
    const BrelmPoint3D origin = p + d * offset;
    const int axis = axisOf(d);
    if (axis >= 0 && entry.rayIndex) {
        const auto range = entry.rayIndex->candidates(axis, origin);
        for (const uint32_t* it = range.first; it != range.second; ++it)
            testTriangle(entry.triangles[*it], origin, d, crossings);
        return crossings;
    }
    for (const auto& t : entry.triangles)
        testTriangle(t, origin, d, crossings);
    return crossings;
}

// Points outside the bounds (with 1e-6 slack) are out without any ray. Otherwise the point is in
// if any of the six axis rays has an odd count. Failing that, it is in when some axis has both
// directions hitting within reach. Example: counts 2 up and 2 down along x, both near, give true.
bool isInsideSurface(const Entry& entry, const BrelmPoint3D& p)
{
    if (!entry.bounds.contains(p, 1e-6))
        return false;
    const double diagonal = entry.bounds.getDiagonalLength();
    // Example: diagonal 10 gives offset 1e-6; diagonals under 1 use the floor of 1e-7.
    const double offset = std::max(1e-7, diagonal * 1e-7);
    const double reach = diagonal > 0.0 ? diagonal : 1.0;
    bool twoSided = false;
    const BrelmVector3D axes[3] = {BrelmVector3D::unitX(), BrelmVector3D::unitY(), BrelmVector3D::unitZ()};
    for (const BrelmVector3D& axis : axes) {
        const RayCrossings up = countRayCrossings(entry, p, axis, offset);
        if (up.count % 2 == 1)
            return true;
        const RayCrossings down = countRayCrossings(entry, p, axis * -1.0, offset);
        if (down.count % 2 == 1)
            return true;
        if (up.count >= 1 && down.count >= 1 && up.nearest <= reach && down.nearest <= reach)
            twoSided = true;
    }
    return twoSided;
}

// The stricter test: one ray per axis and a two-of-three parity vote, with no two-sided fallback.
bool isInsideClosedSurface(const Entry& entry, const BrelmPoint3D& p)
{
    if (!entry.bounds.contains(p, 1e-6))
        return false;
    // Each ray starts a little to the side of the point, by amounts no mesh lays its nodes
    // out by, so that it seldom runs through an edge or a corner of the surface; the
    // majority of the three parities outvotes the one that does.
    const double step = std::max(1e-12, 1e-7 * entry.bounds.getDiagonalLength());
    const BrelmVector3D axes[3] = {BrelmVector3D::unitX(), BrelmVector3D::unitY(), BrelmVector3D::unitZ()};
    // Each offset is zero along its own ray's axis and shorter than step, so it moves the origin
    // only across the ray.
    const BrelmVector3D sideways[3] = {BrelmVector3D(0.0, 0.7071067811, 0.4142135623) * step,
                                       BrelmVector3D(0.3183098861, 0.0, 0.5772156649) * step,
                                       BrelmVector3D(0.2718281828, 0.6180339887, 0.0) * step};
    int odd = 0;
    for (int k = 0; k < 3; ++k)
        if (countRayCrossings(entry, p + sideways[k], axes[k], 0.0).count % 2 == 1)
            ++odd;
    return odd >= 2;
}

namespace {

// Whether the triangle meets the box (separating axes: the box's three, the triangle's
// normal and the nine crosses of their edges).
bool triangleMeetsBox(const std::array<BrelmPoint3D, 3>& t, const BrelmBoundingBox& box)
{
    const BrelmPoint3D c = box.getCenter();
    const BrelmVector3D size = box.getSize();
    const double e[3] = {0.5 * size.x(), 0.5 * size.y(), 0.5 * size.z()};
    // Vertices are taken relative to the box centre, so the box spans ±e and each test compares a
    // projected interval with the radius r.
    const BrelmVector3D v[3] = {BrelmVector3D(c, t[0]), BrelmVector3D(c, t[1]), BrelmVector3D(c, t[2])};
    auto separates = [&](const BrelmVector3D& axis) {
        const double p0 = axis.dot(v[0]), p1 = axis.dot(v[1]), p2 = axis.dot(v[2]);
        const double r = e[0] * std::fabs(axis.x()) + e[1] * std::fabs(axis.y()) + e[2] * std::fabs(axis.z());
        // Separation is strict, so a triangle that only touches the box still meets it. A zero
        // axis (a cross of parallel vectors) gives all zeros and never separates.
        return std::min({p0, p1, p2}) > r || std::max({p0, p1, p2}) < -r;
    };
    const BrelmVector3D boxAxes[3] = {BrelmVector3D::unitX(), BrelmVector3D::unitY(), BrelmVector3D::unitZ()};
    for (const BrelmVector3D& axis : boxAxes)
        if (separates(axis))
            return false;
    const BrelmVector3D edges[3] = {v[1] - v[0], v[2] - v[1], v[0] - v[2]};
    if (separates(edges[0].cross(edges[1])))
        return false;
    for (const BrelmVector3D& axis : boxAxes)
        for (const BrelmVector3D& edge : edges)
            if (separates(axis.cross(edge)))
                return false;
    return true;
}

} // namespace

bool surfaceMeetsBox(const Entry& entry, const BrelmBoundingBox& box)
{
    // Boxes that miss the bounds (within 1e-9) are rejected before any triangle test; without an
    // index every triangle is tested.
    if (!entry.bounds.intersects(box, 1e-9))
        return false;
    if (!entry.rayIndex) {
        for (const auto& t : entry.triangles)
            if (triangleMeetsBox(t, box))
                return true;
        return false;
    }
    // The bins of the rays along z hold every triangle whose shadow on the (x, y) plane
    // touches them.
    const SurfaceRayIndex::AxisGrid& grid = entry.rayIndex->axes[2];
    const BrelmPoint3D low = box.getMinPoint(), high = box.getMaxPoint();
    // The box's corners are clamped into the grid, so a box partly outside still scans the edge
    // bins. A triangle listed in several bins may be tested more than once; the first hit returns.
    const int i0 = binOf(coordinate(low, grid.u), grid.minU, grid.cellU, grid.countU);
    const int i1 = binOf(coordinate(high, grid.u), grid.minU, grid.cellU, grid.countU);
    const int j0 = binOf(coordinate(low, grid.v), grid.minV, grid.cellV, grid.countV);
    const int j1 = binOf(coordinate(high, grid.v), grid.minV, grid.cellV, grid.countV);
    for (int i = i0; i <= i1; ++i)
        for (int j = j0; j <= j1; ++j) {
            const size_t bin = static_cast<size_t>(i * grid.countV + j);
            for (uint32_t k = grid.rowStart[bin]; k < grid.rowStart[bin + 1]; ++k)
                if (triangleMeetsBox(entry.triangles[grid.entries[k]], box))
                    return true;
        }
    return false;
}

} // namespace brelm_internal
