// The structured grid of a four-sided planar patch.

#include "PlanarQuadPatch.h"

#include "BrelmMesh.h"
#include "BrelmMeshUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace brelm {

namespace {

// Seventeen significant digits, general notation, shortest exponent; never the locale's.
std::string formatParameter(double value)
{
    // Meshes a four-sided planar patch as a structured grid of triangles, replacing the mesh's
    // contents. Grid parameters U and V come from the mean length of opposite sides over h, merged
    // with the parameters of any given side nodes so boundary nodes land where those sides already
    // have them. Each grid node is placed by bilinear interpolation of the 3D corners, stores its
    // 2D position and face parameters as attributes, and takes corner and side tags. Each cell is
    // split along the diagonal with better quality, triangles are turned toward frame.normal, and
    // after edges are built each side's boundary edges take that side's tag.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::string(buffer, result.ptr);
}

// Corners c0..c3 sit at (u, v) = (0,0), (1,0), (1,1), (0,1), so they run around the quad, not
// across it.
template <typename Point>
Point bilinear(const Point& c0, const Point& c1, const Point& c2, const Point& c3, double u, double v);

template <>
BrelmPoint2D bilinear(const BrelmPoint2D& c0, const BrelmPoint2D& c1, const BrelmPoint2D& c2, const BrelmPoint2D& c3,
                      double u, double v)
{
    // The four weights sum to 1; u = v = 0.5 gives each corner 0.25, the mean of the corners.
    const double w0 = (1 - u) * (1 - v), w1 = u * (1 - v), w2 = u * v, w3 = (1 - u) * v;
    return BrelmPoint2D(w0 * c0.getX() + w1 * c1.getX() + w2 * c2.getX() + w3 * c3.getX(),
                        w0 * c0.getY() + w1 * c1.getY() + w2 * c2.getY() + w3 * c3.getY());
}

template <>
BrelmPoint3D bilinear(const BrelmPoint3D& c0, const BrelmPoint3D& c1, const BrelmPoint3D& c2, const BrelmPoint3D& c3,
                      double u, double v)
{
    const double w0 = (1 - u) * (1 - v), w1 = u * (1 - v), w2 = u * v, w3 = (1 - u) * v;
    return BrelmPoint3D(w0 * c0.getX() + w1 * c1.getX() + w2 * c2.getX() + w3 * c3.getX(),
                        w0 * c0.getY() + w1 * c1.getY() + w2 * c2.getY() + w3 * c3.getY(),
                        w0 * c0.getZ() + w1 * c1.getZ() + w2 * c2.getZ() + w3 * c3.getZ());
}

// The grid parameter of a side node: sides 2 and 3 run against the grid direction.
double sideGridParameter(size_t side, double t) { return side >= 2 ? 1.0 - t : t; }

} // namespace

// E.g. edge tag 7 gives geom.edge.7.t.
std::string boundaryEdgeParameterKey(int edgeTag) { return "geom.edge." + std::to_string(edgeTag) + ".t"; }

std::string faceParameterKey(int faceTag, const char* suffix)
{
    return "geom.face." + std::to_string(faceTag) + "." + suffix;
}

// Clamps t to [0, 1]; a value within tolerance of an entry is merged by averaging, e.g. 0.5 and
// 0.5 + 4e-10 become 0.5 + 2e-10, so an entry moves at most half the tolerance. The list is left
// unsorted.
void insertGridParameter(std::vector<double>& list, double t, double tolerance)
{
    t = std::clamp(t, 0.0, 1.0);
    for (double& value : list) {
        if (std::fabs(value - t) <= tolerance) {
            value = (value + t) / 2.0;
            return;
        }
    }
    list.push_back(t);
}

void tagNodeWithBoundaryEdge(BrelmMeshNode* node, int tag, double t)
{
    if (!node || tag <= 0)
        return;
    // Once a node has a boundary id of 1 or more, later sides do not replace it; the edge_id
    // attribute ends with the last side applied, while each tag's parameter key is kept
    // separately.
    if (node->getBoundaryId() < 1)
        node->setBoundaryId(tag);
    node->setAttribute("geom.boundary.edge_id", std::to_string(tag));
    node->setAttribute(boundaryEdgeParameterKey(tag), formatParameter(t));
}

void tagNodeWithPlanarSample(BrelmMeshNode* node, const BrelmPoint2D& point, int faceTag)
{
    if (!node)
        return;
    const std::string u = formatParameter(point.getX());
    const std::string v = formatParameter(point.getY());
    node->setAttribute("debug.sample.u", u);
    node->setAttribute("debug.sample.v", v);
    // Face-scoped keys are written only for a positive face tag; the debug pair is always written.
    if (faceTag > 0) {
        node->setAttribute(faceParameterKey(faceTag, "u"), u);
        node->setAttribute(faceParameterKey(faceTag, "v"), v);
    }
}

bool meshFourSidedPlanarPatch(BrelmMesh* mesh, const std::vector<BrelmPoint2D>& corners2D,
                              const std::vector<BrelmPoint3D>& corners3D, const PlanarFrame& frame, double h,
                              const QuadCornerTags& cornerTags, const std::array<QuadSide, 4>* sides, int faceTag)
{
    if (!mesh || corners2D.size() != 4 || corners3D.size() != 4 || !(h > 0.0))
        return false;
    const BrelmPoint3D& P0 = corners3D[0];
    const BrelmPoint3D& P1 = corners3D[1];
    const BrelmPoint3D& P2 = corners3D[2];
    const BrelmPoint3D& P3 = corners3D[3];
    // Counts use the mean of opposite side lengths; e.g. sides of 10 and 6 with h = 2 give ceil(16
    // / 2 / 2) = 4 columns, and never fewer than 1.
    const int nu = std::max(1, static_cast<int>(std::ceil((P0.distanceTo(P1) + P3.distanceTo(P2)) / 2.0 / h)));
    const int nv = std::max(1, static_cast<int>(std::ceil((P0.distanceTo(P3) + P1.distanceTo(P2)) / 2.0 / h)));

    std::vector<double> U, V;
    for (int k = 0; k <= nu; ++k)
        insertGridParameter(U, static_cast<double>(k) / nu, 1e-9);
    for (int k = 0; k <= nv; ++k)
        insertGridParameter(V, static_cast<double>(k) / nv, 1e-9);
    // Sides 0 and 2 lie along v = 0 and v = 1 and are parametrised by u; sides 1 and 3 lie along u
    // = 1 and u = 0 by v. Sides 2 and 3 run against the grid, hence 1 - t, and a side node within
    // 1e-9 of a grid line moves that line instead of adding one.
    if (sides) {
        for (const QuadSideNode& node : (*sides)[0].nodes)
            insertGridParameter(U, node.t, 1e-9);
        for (const QuadSideNode& node : (*sides)[2].nodes)
            insertGridParameter(U, 1.0 - node.t, 1e-9);
        for (const QuadSideNode& node : (*sides)[1].nodes)
            insertGridParameter(V, node.t, 1e-9);
        for (const QuadSideNode& node : (*sides)[3].nodes)
            insertGridParameter(V, 1.0 - node.t, 1e-9);
    }
    // Sorting after all insertions makes U and V increasing, which the row and column indexing
    // below relies on.
    std::sort(U.begin(), U.end());
    std::sort(V.begin(), V.end());

    mesh->clearElements();
    mesh->clearEdges();
    mesh->clearNodes();

    const size_t columns = U.size(), rows = V.size();
    const size_t lastColumn = columns - 1, lastRow = rows - 1;
    // table maps grid position (i, j) to the id returned by addNode, row-major at j * columns + i.
    std::vector<int> table(rows * columns, -1);
    for (size_t j = 0; j < rows; ++j) {
        for (size_t i = 0; i < columns; ++i) {
            const double u = U[i], v = V[j];
            auto* node = new BrelmMeshNode(bilinear(P0, P1, P2, P3, u, v));
            const BrelmPoint2D planar = bilinear(corners2D[0], corners2D[1], corners2D[2], corners2D[3], u, v);
            const bool onBoundary = i == 0 || i == lastColumn || j == 0 || j == lastRow;
            node->setOnBoundary(onBoundary);
            // Corner numbers follow the order of corners2D and corners3D, so cornerTags[k] goes to
            // the node at corner k.
            int corner = -1;
            if (i == 0 && j == 0)
                corner = 0;
            else if (i == lastColumn && j == 0)
                corner = 1;
            else if (i == lastColumn && j == lastRow)
                corner = 2;
            else if (i == 0 && j == lastRow)
                corner = 3;
            if (corner >= 0) {
                const QuadCornerTag& tag = cornerTags[static_cast<size_t>(corner)];
                if (tag.cadTag > 0)
                    node->setCadTag(tag.cadTag);
                if (tag.subdomainId > 0)
                    node->setSubdomainId(tag.subdomainId);
            }
            if (onBoundary) {
                // Without sides, every boundary node gets boundary id 1 and no edge or cad tags.
                if (!sides) {
                    node->setBoundaryId(1);
                } else {
                    // Corner nodes satisfy two entries here and are tagged by both sides, in order
                    // 0 to 3.
                    const bool applies[4] = {j == 0, i == lastColumn, j == lastRow, i == 0};
                    const double parameter[4] = {u, v, u, v};
                    for (size_t s = 0; s < 4; ++s) {
                        if (!applies[s])
                            continue;
                        const QuadSide& side = (*sides)[s];
                        tagNodeWithBoundaryEdge(node, side.tag, parameter[s]);
                        const QuadSideNode* match = nullptr;
                        for (const QuadSideNode& sideNode : side.nodes) {
                            // sideGridParameter maps the side's t into grid direction; the 1e-8
                            // tolerance covers the at most 5e-10 shift of merged grid values.
                            if (std::fabs(sideGridParameter(s, sideNode.t) - parameter[s]) <= 1e-8) {
                                match = &sideNode;
                                break;
                            }
                        }
                        if (match) {
                            if (match->cadTag > 0)
                                node->setCadTag(match->cadTag);
                            if (match->subdomainId > 0)
                                node->setSubdomainId(match->subdomainId);
                        } else if (node->getCadTag() < 1 && side.tag > 0) {
                            node->setCadTag(side.tag);
                        }
                    }
                }
            }
            tagNodeWithPlanarSample(node, planar, faceTag);
            table[j * columns + i] = mesh->addNode(node);
        }
    }

    int nextElementId = 1;
    // position reads back through the mesh, so each table entry must be a node id from addNode.
    const auto position = [&](int id) { return mesh->getNode(id)->getPosition(); };
    const auto quality = [&](int a, int b, int c) {
        return BrelmMeshUtils::calculateTriangleQuality(position(a), position(b), position(c),
                                                        static_cast<BrelmMeshQualityMetric>(0));
    };
    const auto addTriangle = [&](int p, int q, int r) {
        const BrelmPoint3D pp = position(p);
        const BrelmVector3D n = BrelmVector3D(pp, position(q)).cross(BrelmVector3D(pp, position(r)));
        // A triangle facing against frame.normal has q and r swapped; one whose normal is zero
        // within 1e-12 keeps the given order.
        if (!n.isZero(1e-12) && n.dot(frame.normal) < 0.0)
            std::swap(q, r);
        auto* element = new BrelmMeshElement(TRIANGLE, std::vector<int>{p, q, r});
        element->setId(nextElementId++);
        mesh->addElement(element);
    };
    // In each cell a and b are the lower corners and c and d the upper ones; split A uses diagonal
    // a-d, split B uses b-c.
    for (size_t j = 0; j + 1 < rows; ++j) {
        for (size_t i = 0; i + 1 < columns; ++i) {
            const int a = table[j * columns + i], b = table[j * columns + i + 1];
            const int c = table[(j + 1) * columns + i], d = table[(j + 1) * columns + i + 1];
            const double qa1 = quality(a, b, d), qa2 = quality(a, d, c);
            const double qb1 = quality(a, b, c), qb2 = quality(b, d, c);
            const double minA = std::min(qa1, qa2), meanA = 0.5 * (qa1 + qa2);
            const double minB = std::min(qb1, qb2), meanB = 0.5 * (qb1 + qb2);
            // Split B wins by the same rule as flipImprovesTriangles: min or mean quality rises by
            // more than 1e-9 while the other does not fall by more than 1e-9.
            bool splitB = (minB > minA + 1e-9 && meanB >= meanA - 1e-9) || (meanB > meanA + 1e-9 && minB >= minA - 1e-9);
            // Neither split better by quality: the diagonal nearer the mean squared side wins, a-d on a tie.
            if (!splitB) {
                const BrelmPoint3D pa = position(a), pb = position(b), pc = position(c), pd = position(d);
                const double s = (pa.distanceSquaredTo(pb) + pb.distanceSquaredTo(pd) + pd.distanceSquaredTo(pc) +
                                  pc.distanceSquaredTo(pa)) *
                                 0.25;
                // s is the mean squared side length; B is chosen only when b-c is strictly closer
                // to it, so a rectangular cell, whose diagonals are equal, is split along a-d.
                splitB = !(std::fabs(pb.distanceSquaredTo(pc) - s) >= std::fabs(pa.distanceSquaredTo(pd) - s));
            }
            if (splitB) {
                addTriangle(a, b, c);
                addTriangle(b, d, c);
            } else {
                addTriangle(a, b, d);
                addTriangle(a, d, c);
            }
        }
    }
    // Edges must exist before findEdge is used below.
    mesh->buildEdges();
    mesh->buildConnectivity();

    if (sides) {
        const auto markRun = [&](int tag, const std::vector<int>& run) {
            if (tag <= 0)
                return;
            // Pairs in a run with no mesh edge between them are skipped.
            for (size_t k = 0; k + 1 < run.size(); ++k) {
                BrelmMeshEdge* edge = mesh->findEdge(run[k], run[k + 1]);
                if (!edge)
                    continue;
                edge->setOnBoundary(true);
                edge->setBoundaryId(tag);
            }
        };
        // The first and last rows belong to sides 0 and 2, the last and first columns to sides 1
        // and 3; each run lists node ids in increasing grid order, so consecutive ids are
        // neighbours.
        std::vector<int> firstRow(table.begin(), table.begin() + static_cast<long>(columns));
        std::vector<int> lastRowIds(table.begin() + static_cast<long>(lastRow * columns), table.end());
        std::vector<int> firstColumn, lastColumnIds;
        for (size_t j = 0; j < rows; ++j) {
            firstColumn.push_back(table[j * columns]);
            lastColumnIds.push_back(table[j * columns + lastColumn]);
        }
        markRun((*sides)[0].tag, firstRow);
        markRun((*sides)[2].tag, lastRowIds);
        markRun((*sides)[1].tag, lastColumnIds);
        markRun((*sides)[3].tag, firstColumn);
    }
    // Success means at least one triangle was added.
    return mesh->getElementCountByType(TRIANGLE) > 0;
}

} // namespace brelm
