// Structured quadrilaterals over a face's parameter rectangle by transfinite (Coons)
// interpolation of its four sides, and hexahedral layers swept from them along the face's
// mean normal with geometrically growing thickness.

#include "BrelmMeshGenerator.h"

#include "BrelmMesh.h"
#include "BrelmMeshElement.h"
#include "BrelmMeshGeomFaceInterface.h"
#include "BrelmMeshNode.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>

namespace {

// Length of the image of the straight parameter segment (ua, va)-(ub, vb), by chords.
double parameterLineLength(const BrelmMeshGeomFaceInterface& face, double ua, double va, double ub, double vb,
                           int samples)
{
    const int n = samples < 2 ? 8 : samples;
    BrelmPoint3D p = face.evaluatePosition(ua, va);
    double length = 0.0;
    for (int k = 1; k <= n; ++k) {
        const double t = static_cast<double>(k) / n;
        const BrelmPoint3D q = face.evaluatePosition(ua + (ub - ua) * t, va + (vb - va) * t);
        length += p.distanceTo(q);
        p = q;
    }
    return length;
}

// Rounds the division count up and keeps it in [1, cap]; for example a length of 10 with h = 3
// gives ceil(3.33) = 4, and a length of 0 gives 1. A NaN ratio fails the comparison below and
// returns cap.
int divisionsOf(double length, double h, int cap)
{
    const double n = std::ceil(length / h);
    // Guards the conversion: a huge or undefined ratio is simply capped.
    if (!(n < static_cast<double>(cap)))
        return cap;
    return std::max(static_cast<int>(n), 1);
}

} // namespace

// Rebuilds the target mesh as an nu-by-nv grid of quads. The four sides are sampled at evenly
// spaced parameters, the interior is blended from them, and the quads are indexed through the grid
// of node ids.
bool BrelmMeshGenerator::generateQuadMeshOnFace(BrelmMeshGeomFaceInterface* face, BrelmMesh* mesh,
                                                const BrelmMeshParameters& parameters)
{
    if (!face || !mesh)
        return false;
    double u0 = 0.0, u1 = 1.0, v0 = 0.0, v1 = 1.0;
    face->getParameterRangeU(u0, u1);
    face->getParameterRangeV(v0, v1);
    // Written as negated comparisons so that NaN bounds are also refused, along with empty or
    // reversed ranges.
    if (!(u0 < u1) || !(v0 < v1))
        return false;
    const double um = (u0 + u1) / 2.0, vm = (v0 + v1) / 2.0;
    // Lengths along the two middle iso-lines set the division counts. A chord sum can only
    // underestimate a curved line.
    const double lu = parameterLineLength(*face, u0, vm, u1, vm, 16);
    const double lv = parameterLineLength(*face, um, v0, um, v1, 16);
    double h = parameters.elementSize;
    // With no usable element size, a tenth of the longer middle line is used. A face whose lines
    // measure zero falls back to 1.0.
    if (!(h > 0.0)) {
        h = std::max(lu, lv) / 10.0;
        if (!(h > 0.0))
            h = 1.0;
    }
    // A value below 1 means no cap was given, so 50 divisions per direction is the limit.
    const int cap = parameters.uvMaxSamplesPerDimension >= 1 ? parameters.uvMaxSamplesPerDimension : 50;
    const int nu = divisionsOf(lu, h, cap), nv = divisionsOf(lv, h, cap);

    // The corners are sampled twice, once by a u-side and once by a v-side, with identical
    // parameters. The corner terms of the blend therefore agree with the sides.
    std::vector<BrelmPoint3D> bottom(static_cast<std::size_t>(nu) + 1), top(bottom.size());
    std::vector<BrelmPoint3D> left(static_cast<std::size_t>(nv) + 1), right(left.size());
    for (int i = 0; i <= nu; ++i) {
        const double u = u0 + (u1 - u0) * i / nu;
        bottom[static_cast<std::size_t>(i)] = face->evaluatePosition(u, v0);
        top[static_cast<std::size_t>(i)] = face->evaluatePosition(u, v1);
    }
    for (int j = 0; j <= nv; ++j) {
        const double v = v0 + (v1 - v0) * j / nv;
        left[static_cast<std::size_t>(j)] = face->evaluatePosition(u0, v);
        right[static_cast<std::size_t>(j)] = face->evaluatePosition(u1, v);
    }

    // Elements and edges are cleared before the nodes they refer to.
    mesh->clearElements();
    mesh->clearEdges();
    mesh->clearNodes();
    std::vector<std::vector<int>> grid(static_cast<std::size_t>(nv) + 1,
                                       std::vector<int>(static_cast<std::size_t>(nu) + 1, -1));
    const BrelmPoint3D& b0 = bottom.front();
    const BrelmPoint3D& b1 = bottom.back();
    const BrelmPoint3D& t0 = top.front();
    const BrelmPoint3D& t1 = top.back();
    for (int j = 0; j <= nv; ++j) {
        const double t = static_cast<double>(j) / nv;
        for (int i = 0; i <= nu; ++i) {
            const double s = static_cast<double>(i) / nu;
            const std::size_t si = static_cast<std::size_t>(i), sj = static_cast<std::size_t>(j);
            // Boundary rows and columns copy the side samples exactly. Interior points use the
            // Coons sum of the side blends minus the bilinear corner blend. On the unit square at
            // s = t = 0.5, the sides give (1,1) and the corners give (0.5,0.5), so the point is
            // (0.5,0.5).
            BrelmPoint3D p;
            if (j == 0)
                p = bottom[si];
            else if (j == nv)
                p = top[si];
            else if (i == 0)
                p = left[sj];
            else if (i == nu)
                p = right[sj];
            else
                p = bottom[si] * (1.0 - t) + top[si] * t + left[sj] * (1.0 - s) + right[sj] * s -
                    (b0 * ((1.0 - s) * (1.0 - t)) + b1 * (s * (1.0 - t)) + t0 * ((1.0 - s) * t) + t1 * (s * t));
            // Boundary nodes get boundary id 1 and interior nodes get 0.
            const bool boundary = j == 0 || j == nv || i == 0 || i == nu;
            auto* node = new BrelmMeshNode(p);
            node->setOnBoundary(boundary);
            node->setBoundaryId(boundary ? 1 : 0);
            // grid[j][i] holds the id returned by addNode, not the loop index.
            grid[sj][si] = mesh->addNode(node);
        }
    }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            const std::size_t si = static_cast<std::size_t>(i), sj = static_cast<std::size_t>(j);
            // Corners are ordered (i,j), (i+1,j), (i+1,j+1), (i,j+1), which walks the cell in
            // increasing-u, then increasing-v order.
            const int a = grid[sj][si], b = grid[sj][si + 1], c = grid[sj + 1][si + 1], d = grid[sj + 1][si];
            if (a < 0 || b < 0 || c < 0 || d < 0)
                continue;
            mesh->addElement(new BrelmMeshElement(QUADRILATERAL, {a, b, c, d}));
        }
    mesh->buildEdges();
    mesh->buildConnectivity();
    // The method succeeds only if at least one quad was added.
    return mesh->getElementCount() > 0;
}

// Averages unit normals sampled at the centres of a 3-by-3 split of the parameter rectangle; a
// range of 0..1 samples 1/6, 1/2 and 5/6. Any degenerate case falls back to +z.
BrelmVector3D BrelmMeshGenerator::computeSweepDirection(BrelmMeshGeomFaceInterface* face,
                                                        const BrelmMeshParameters&) const
{
    if (!face)
        return BrelmVector3D(0.0, 0.0, 1.0);
    double u0 = 0.0, u1 = 1.0, v0 = 0.0, v1 = 1.0;
    face->getParameterRangeU(u0, u1);
    face->getParameterRangeV(v0, v1);
    BrelmVector3D sum(0.0, 0.0, 0.0);
    int count = 0;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const double u = u0 + (a + 0.5) / 3.0 * (u1 - u0);
            const double v = v0 + (b + 0.5) / 3.0 * (v1 - v0);
            const BrelmVector3D n = face->evaluateNormal(u, v);
            const double length = n.magnitude();
            // Normals too short to normalise are skipped rather than counted as zero.
            if (length > 1e-12) {
                sum = sum + n * (1.0 / length);
                ++count;
            }
        }
    if (count == 0)
        return BrelmVector3D(0.0, 0.0, 1.0);
    const BrelmVector3D mean = sum * (1.0 / count);
    const double length = mean.magnitude();
    // Normals that cancel out, as on a closed or folded face, leave no usable mean.
    if (length < 1e-12)
        return BrelmVector3D(0.0, 0.0, 1.0);
    return mean * (1.0 / length);
}

BrelmPoint3D BrelmMeshGenerator::computeSweepPosition(const BrelmPoint3D& base, const BrelmVector3D& direction,
                                                      double distance) const
{
    return base + direction * distance;
}

bool BrelmMeshGenerator::generateSweptHexMeshPublic(BrelmMeshGeomFaceInterface* face, BrelmMesh* mesh,
                                                    const BrelmMeshParameters& parameters)
{
    return generateSweptHexMesh(face, mesh, parameters);
}

bool BrelmMeshGenerator::generateSweptHexMesh(BrelmMeshGeomFaceInterface* face, BrelmMesh* mesh,
                                              const BrelmMeshParameters& parameters)
{
    if (!face || !mesh)
        return false;
    // The quad grid is built in a temporary mesh that is freed on every return.
    auto grid = std::make_unique<BrelmMesh>();
    if (!generateQuadMeshOnFace(face, grid.get(), parameters))
        return false;
    const std::vector<BrelmMeshNode*>& baseNodes = grid->getNodes();
    const int n = grid->getNodeCount();
    if (n <= 0 || grid->getElementCount() < 1)
        return false;
    const BrelmVector3D d = computeSweepDirection(face, parameters);

    // A layer count below 1 falls back to 5 layers. The first thickness falls back to 0.2 times
    // the element size, then to 0.1. A growth rate at or below 1 becomes 1.3.
    const int layers = parameters.boundaryLayerCount >= 1 ? parameters.boundaryLayerCount : 5;
    double t = parameters.firstLayerThickness;
    if (!(t > 0.0)) {
        t = 0.2 * parameters.elementSize;
        if (!(t > 0.0))
            t = 0.1;
    }
    const double g = parameters.growthRate > 1.0 ? parameters.growthRate : 1.3;
    std::vector<double> offsets(static_cast<std::size_t>(layers) + 1, 0.0);
    // offsets[k] is the cumulative height of layer k. For t = 0.1 and g = 1.3 the offsets are 0,
    // 0.1, 0.23, 0.399, and so on.
    for (int k = 0; k < layers; ++k) {
        offsets[static_cast<std::size_t>(k) + 1] = offsets[static_cast<std::size_t>(k)] + t;
        t *= g;
    }

    // Grid node id to its place in the grid's node order. The grid's ids need not be
    // consecutive: another thread may create nodes while it is built.
    std::unordered_map<int, std::size_t> place;
    // The lookup maps each grid node id to its index in base, which is also its index in every
    // layerIds row.
    place.reserve(baseNodes.size());
    std::vector<BrelmPoint3D> base;
    base.reserve(baseNodes.size());
    for (const BrelmMeshNode* node : baseNodes) {
        place.emplace(node->getId(), base.size());
        base.push_back(node->getPosition());
    }

    // The target mesh is cleared only after the grid has been read out, because the grid lives in
    // a separate mesh.
    mesh->clearElements();
    mesh->clearEdges();
    mesh->clearNodes();
    // layerIds[k][i]: the id addNode gave the copy of grid node i on layer k.
    std::vector<std::vector<int>> layerIds(static_cast<std::size_t>(layers) + 1);
    // Layer 0 sits on the face itself and is the only layer flagged as boundary. Upper layers,
    // including the top cap, are not flagged.
    for (int k = 0; k <= layers; ++k) {
        std::vector<int>& ids = layerIds[static_cast<std::size_t>(k)];
        ids.reserve(base.size());
        for (const BrelmPoint3D& p : base) {
            auto* node = new BrelmMeshNode(computeSweepPosition(p, d, offsets[static_cast<std::size_t>(k)]));
            node->setOnBoundary(k == 0);
            node->setBoundaryId(k == 0 ? 1 : 0);
            ids.push_back(mesh->addNode(node));
        }
    }
    for (int k = 0; k < layers; ++k) {
        const std::vector<int>& lower = layerIds[static_cast<std::size_t>(k)];
        const std::vector<int>& upper = layerIds[static_cast<std::size_t>(k) + 1];
        // Each quad becomes one hexahedron per layer. The lower face keeps the quad's corner order
        // and the upper face repeats it one layer up.
        for (const BrelmMeshElement* quad : grid->getElements()) {
            if (!quad || quad->getType() != QUADRILATERAL || quad->getNodeCount() != 4)
                continue;
            std::size_t at[4];
            bool complete = true;
            for (int c = 0; c < 4; ++c) {
                // Once a corner is missing, complete stays false and later corners are not read;
                // the quad is skipped.
                const auto it = place.find(quad->getNodeId(c));
                complete = complete && it != place.end();
                if (complete)
                    at[c] = it->second;
            }
            if (!complete)
                continue;
            mesh->addElement(new BrelmMeshElement(HEXAHEDRON, {lower[at[0]], lower[at[1]], lower[at[2]], lower[at[3]],
                                                               upper[at[0]], upper[at[1]], upper[at[2]], upper[at[3]]}));
        }
    }
    mesh->buildEdges();
    mesh->buildConnectivity();
    // As with the quads, the method succeeds only if at least one hexahedron was made.
    return mesh->getElementCount() > 0;
}
