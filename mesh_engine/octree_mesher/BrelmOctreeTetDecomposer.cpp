// The five ways of cutting a cube into tetrahedra, and writing a cut into a mesh.

#include "BrelmOctreeTetDecomposer.h"

#include "BrelmMesh.h"
#include "BrelmOctreeCubeObjects.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

using Tetrahedron = BrelmOctreeTetDecomposer::Tetrahedron;
using CornerMap = BrelmOctreeTetDecomposer::CornerMap;

// Maps each corner to itself, used when the rows need no renaming.
constexpr CornerMap kIdentity = {0, 1, 2, 3, 4, 5, 6, 7};

// The six wedges around the diagonal 0-6. Every cube face is halved along its diagonal
// through corner 0 or corner 6.
constexpr Tetrahedron kDiagonal06[6] = {{0, 1, 2, 6}, {0, 2, 3, 6}, {0, 3, 7, 6},
                                        {0, 7, 4, 6}, {0, 4, 5, 6}, {0, 5, 1, 6}};

// A quarter turn about z: corners 0->1->2->3->0 and 4->5->6->7->4. It carries the diagonal
// 0-6 onto 1-7, 2-4 and 3-5 in turn and keeps orientation, so the wedges of the other
// diagonals are the 0-6 wedges turned.
constexpr int kQuarterTurn[8] = {1, 2, 3, 0, 5, 6, 7, 4};

// The order matters: entry i is where i quarter turns carry 0-6, so a diagonal's index doubles as
// its turn count.
const std::pair<int, int> kDiagonals[4] = {{0, 6}, {1, 7}, {2, 4}, {3, 5}};

// The centre split: each face halved along its diagonal through corner 0 or 6, each half
// joined to the centre (entry 8).
constexpr Tetrahedron kCenterSplit[12] = {{0, 2, 3, 8}, {0, 1, 2, 8}, {4, 6, 5, 8}, {4, 7, 6, 8},
                                          {0, 5, 1, 8}, {0, 4, 5, 8}, {2, 1, 6, 8}, {6, 1, 5, 8},
                                          {3, 6, 7, 8}, {3, 2, 6, 8}, {0, 7, 4, 8}, {0, 3, 7, 8}};

// Kuhn's six tetrahedra around the diagonal 2-4.
constexpr Tetrahedron kKuhn[6] = {{0, 1, 2, 4}, {1, 2, 4, 5}, {2, 4, 5, 6},
                                  {0, 2, 3, 4}, {2, 3, 4, 7}, {2, 4, 6, 7}};

// Index of the diagonal (in kDiagonals) the pair names in either order, or -1.
int diagonalIndex(const std::pair<int, int>& pair)
{
    for (int i = 0; i < 4; ++i) {
        const auto& d = kDiagonals[i];
        if ((pair.first == d.first && pair.second == d.second) || (pair.first == d.second && pair.second == d.first))
            return i;
    }
    return -1;
}

// Largest over smallest extent of the box around the eight points.
double extentRatio(const BrelmOctreeTetDecomposer::Cube& cube)
{
    // Example: corners of a 1 by 2 by 4 box give a ratio of 4.
    BrelmBoundingBox box;
    for (const BrelmPoint3D& p : cube)
        box.expandToInclude(p);
    const BrelmVector3D size = box.getSize();
    const double extents[3] = {size.x(), size.y(), size.z()};
    const double largest = *std::max_element(extents, extents + 3);
    const double smallest = *std::min_element(extents, extents + 3);
    return largest / smallest;
}

} // namespace

// Turns index rows into coordinates: 0 to 7 pick cube corners and 8 or more pick newVertices. An
// index in neither range leaves that point default-constructed.
std::vector<BrelmOctreeTetDecomposer::TetrahedronPoints>
BrelmOctreeTetDecomposer::resolve(const Cube& cube, const TetrahedronList& tetrahedra,
                                  const std::vector<BrelmPoint3D>& newVertices)
{
    std::vector<TetrahedronPoints> points;
    points.reserve(tetrahedra.size());
    for (const Tetrahedron& t : tetrahedra) {
        TetrahedronPoints p;
        for (int i = 0; i < 4; ++i) {
            const int index = t[static_cast<size_t>(i)];
            if (index >= 0 && index < 8)
                p[static_cast<size_t>(i)] = cube[static_cast<size_t>(index)];
            else if (index >= 8 && static_cast<size_t>(index - 8) < newVertices.size())
                p[static_cast<size_t>(i)] = newVertices[static_cast<size_t>(index - 8)];
        }
        points.push_back(p);
    }
    return points;
}

// Clears both outputs, counts the attempt and dispatches. An unlisted method falls to the diagonal
// split. A below-threshold quality only prints a warning and still returns true.
bool BrelmOctreeTetDecomposer::decomposeCube(const Cube& cube, BrelmCubeDecompositionMethod method,
                                             TetrahedronList& tetrahedra, std::vector<BrelmPoint3D>& newVertices)
{
    tetrahedra.clear();
    newVertices.clear();
    ++decompositionCount;

    bool ok = false;
    switch (method) {
    case CENTER_SPLIT:
        ok = decomposeCenterSplit(cube, tetrahedra, newVertices);
        break;
    case KUHN_TRIANGULATION:
        ok = decomposeKuhnTriangulation(cube, tetrahedra);
        break;
    case DELAUNAY_OPTIMAL:
        ok = decomposeDelaunayOptimal(cube, tetrahedra, newVertices);
        break;
    case ADAPTIVE:
        ok = decomposeAdaptive(cube, tetrahedra, newVertices);
        break;
    case DIAGONAL_SPLIT:
    default:
        ok = decomposeDiagonalSplit(cube, tetrahedra);
        break;
    }
    if (!ok)
        return false;
    ++successfulDecompositions;

    // When the check is off, lastQuality keeps the statistics of the last checked decomposition,
    // and decomposeCubeToMesh still copies those into its result.
    if (qualityCheckEnabled) {
        calculateQualityStatistics(resolve(cube, tetrahedra, newVertices), lastQuality);
        if (minDihedralAngleThreshold > lastQuality.minDihedralAngle ||
            lastQuality.maxAspectRatio > maxAspectRatioThreshold)
            std::cout << "Warning: Decomposition quality below threshold" << std::endl;
    }
    return true;
}

// Decomposes the cube, then adds to the mesh the nodes and elements makeCubeObjects builds from
// the index rows, the new vertices and the corner node ids. New vertices such as the centre are
// added directly, without welding. A null mesh or a failed decomposition is reported through
// hasInvalidTetrahedra with nothing added.
BrelmDecompositionQuality BrelmOctreeTetDecomposer::decomposeCubeToMesh(const Cube& cube,
                                                                        const std::array<int, 8>& cornerNodeIds,
                                                                        BrelmMesh* mesh,
                                                                        BrelmCubeDecompositionMethod method)
{
    BrelmDecompositionQuality quality;
    if (!mesh) {
        quality.hasInvalidTetrahedra = true;
        return quality;
    }
    TetrahedronList tetrahedra;
    std::vector<BrelmPoint3D> newVertices;
    if (!decomposeCube(cube, method, tetrahedra, newVertices)) {
        quality.hasInvalidTetrahedra = true;
        return quality;
    }
    const brelm_internal::CubeObjects objects = brelm_internal::makeCubeObjects(tetrahedra, newVertices, cornerNodeIds);
    for (BrelmMeshNode* node : objects.nodes)
        mesh->addNode(node);
    for (BrelmMeshElement* element : objects.elements)
        mesh->addElement(element);
    quality = lastQuality;
    quality.tetrahedraCount = static_cast<int32_t>(tetrahedra.size());
    return quality;
}

// Single methods ---------------------------------------------------------------------

void BrelmOctreeTetDecomposer::generateKuhnTetrahedra(const CornerMap& map, TetrahedronList& tetrahedra) const
{
    tetrahedra.clear();
    for (const Tetrahedron& row : kKuhn)
        tetrahedra.push_back({map[static_cast<size_t>(row[0])], map[static_cast<size_t>(row[1])],
                              map[static_cast<size_t>(row[2])], map[static_cast<size_t>(row[3])]});
}

void BrelmOctreeTetDecomposer::generateDiagonalTetrahedra(const CornerMap& map, const std::pair<int, int>& diagonal,
                                                          TetrahedronList& tetrahedra) const
{
    tetrahedra.clear();
    // The diagonal's index is the number of quarter turns. Example: (2, 4) means two turns, so row
    // {0, 1, 2, 6} becomes {2, 3, 0, 4}.
    const int turns = diagonalIndex(diagonal);
    // A pair that is not a main diagonal leaves the list empty.
    if (turns < 0)
        return;
    for (const Tetrahedron& row : kDiagonal06) {
        Tetrahedron t{};
        for (int i = 0; i < 4; ++i) {
            int corner = row[static_cast<size_t>(i)];
            for (int k = 0; k < turns; ++k)
                corner = kQuarterTurn[corner];
            t[static_cast<size_t>(i)] = map[static_cast<size_t>(corner)];
        }
        tetrahedra.push_back(t);
    }
}

void BrelmOctreeTetDecomposer::generateCenterSplitTetrahedra(const CornerMap& map, int centerIndex,
                                                             TetrahedronList& tetrahedra) const
{
    // Unlike the other two generators, this one appends without clearing.
    for (const Tetrahedron& row : kCenterSplit)
        tetrahedra.push_back({map[static_cast<size_t>(row[0])], map[static_cast<size_t>(row[1])],
                              map[static_cast<size_t>(row[2])], centerIndex});
}

BrelmPoint3D BrelmOctreeTetDecomposer::calculateCubeCenter(const Cube& cube) const
{
    double x = 0.0, y = 0.0, z = 0.0;
    for (const BrelmPoint3D& p : cube) {
        x += p.getX();
        y += p.getY();
        z += p.getZ();
    }
    // The centre is the mean of the eight corners, which also holds for points that are not a box.
    return BrelmPoint3D(x * 0.125, y * 0.125, z * 0.125);
}

bool BrelmOctreeTetDecomposer::decomposeCenterSplit(const Cube& cube, TetrahedronList& tetrahedra,
                                                    std::vector<BrelmPoint3D>& newVertices)
{
    const BrelmPoint3D center = calculateCubeCenter(cube);
    // The centre's index counts on from 8 past the vertices already present; decomposeCube clears
    // the list first, so there it is 8.
    const int centerIndex = 8 + static_cast<int>(newVertices.size());
    newVertices.push_back(center);
    for (const Tetrahedron& row : kCenterSplit) {
        Tetrahedron t = {row[0], row[1], row[2], centerIndex};
        // Eight points that are not a box may turn a row inside out.
        if (isTetrahedronInverted(cube[static_cast<size_t>(t[0])], cube[static_cast<size_t>(t[1])],
                                  cube[static_cast<size_t>(t[2])], center))
            std::swap(t[1], t[2]);
        tetrahedra.push_back(t);
    }
    return true;
}

bool BrelmOctreeTetDecomposer::decomposeDiagonalSplit(const Cube& cube, TetrahedronList& tetrahedra)
{
    TetrahedronList rows;
    // Appends the six wedges around whichever diagonal scores best for this cube.
    generateDiagonalTetrahedra(kIdentity, selectOptimalDiagonal(cube), rows);
    tetrahedra.insert(tetrahedra.end(), rows.begin(), rows.end());
    return true;
}

bool BrelmOctreeTetDecomposer::decomposeKuhnTriangulation(const Cube& cube, TetrahedronList& tetrahedra)
{
    (void)cube;
    TetrahedronList rows;
    generateKuhnTetrahedra(kIdentity, rows);
    tetrahedra.insert(tetrahedra.end(), rows.begin(), rows.end());
    return true;
}

// Builds both splits into fresh lists, scores each, and keeps the diagonal split when
// compareDecompositionQuality returns true, and the centre split otherwise.
bool BrelmOctreeTetDecomposer::decomposeDelaunayOptimal(const Cube& cube, TetrahedronList& tetrahedra,
                                                        std::vector<BrelmPoint3D>& newVertices)
{
    TetrahedronList diagonal;
    decomposeDiagonalSplit(cube, diagonal);
    TetrahedronList centre;
    std::vector<BrelmPoint3D> centreVertices;
    decomposeCenterSplit(cube, centre, centreVertices);

    BrelmDecompositionQuality diagonalQuality, centreQuality;
    calculateQualityStatistics(resolve(cube, diagonal, {}), diagonalQuality);
    calculateQualityStatistics(resolve(cube, centre, centreVertices), centreQuality);
    if (compareDecompositionQuality(diagonalQuality, centreQuality)) {
        tetrahedra = diagonal;
        newVertices.clear();
    } else {
        tetrahedra = centre;
        newVertices = centreVertices;
    }
    return true;
}

bool BrelmOctreeTetDecomposer::decomposeAdaptive(const Cube& cube, TetrahedronList& tetrahedra,
                                                 std::vector<BrelmPoint3D>& newVertices)
{
    // Example: a 1 by 1 by 3 box has ratio 3 and takes the Delaunay-optimal branch; a 1 by 1 by
    // 1.5 box takes the diagonal split.
    const double ratio = extentRatio(cube);
    if (ratio < 2.0)
        return decomposeDiagonalSplit(cube, tetrahedra);
    if (ratio < 5.0)
        return decomposeDelaunayOptimal(cube, tetrahedra, newVertices);
    return decomposeCenterSplit(cube, tetrahedra, newVertices);
}

// Diagonal choice ----------------------------------------------------------------------

std::vector<std::pair<int, int>> BrelmOctreeTetDecomposer::getCubeDiagonals() const
{
    return {kDiagonals[0], kDiagonals[1], kDiagonals[2], kDiagonals[3]};
}

// The average quality over the six wedges, or 0 for a pair that is not a diagonal.
double BrelmOctreeTetDecomposer::evaluateDiagonalDecomposition(const Cube& cube,
                                                               const std::pair<int, int>& diagonal) const
{
    TetrahedronList rows;
    generateDiagonalTetrahedra(kIdentity, diagonal, rows);
    if (rows.empty())
        return 0.0;
    double sum = 0.0;
    for (const Tetrahedron& t : rows)
        sum += evaluateTetrahedronQuality(cube[static_cast<size_t>(t[0])], cube[static_cast<size_t>(t[1])],
                                          cube[static_cast<size_t>(t[2])], cube[static_cast<size_t>(t[3])]);
    return sum / static_cast<double>(rows.size());
}

std::pair<int, int> BrelmOctreeTetDecomposer::selectOptimalDiagonal(const Cube& cube) const
{
    std::pair<int, int> best = kDiagonals[0];
    // Starting from 0-6 with a strict comparison means ties keep the lowest index.
    double bestScore = evaluateDiagonalDecomposition(cube, best);
    for (int i = 1; i < 4; ++i) {
        const double score = evaluateDiagonalDecomposition(cube, kDiagonals[i]);
        // Rounding separates the scores of mirror-equal diagonals; only a real gain counts.
        const double margin = 1e-12 * std::max(std::fabs(score), std::fabs(bestScore));
        if (score > bestScore + margin) {
            best = kDiagonals[i];
            bestScore = score;
        }
    }
    return best;
}

// Free functions -----------------------------------------------------------------------

namespace BrelmOctreeTetUtils {

// These two report what CENTER_SPLIT gives, 12 tetrahedra and one new vertex; every other method
// is reported as 6 and 0.
int getExpectedNewVertexCount(BrelmCubeDecompositionMethod method) { return method == CENTER_SPLIT ? 1 : 0; }

int getExpectedTetrahedraCount(BrelmCubeDecompositionMethod method) { return method == CENTER_SPLIT ? 12 : 6; }

bool quickDecomposeCube(const BrelmOctreeTetDecomposer::Cube& cube, BrelmOctreeTetDecomposer::TetrahedronList& tetrahedra,
                        std::vector<BrelmPoint3D>& newVertices)
{
    // A fresh decomposer per call, so counters and lastQuality are not shared between calls.
    BrelmOctreeTetDecomposer decomposer;
    return decomposer.decomposeCube(cube, ADAPTIVE, tetrahedra, newVertices);
}

BrelmCubeDecompositionMethod recommendDecompositionMethod(const BrelmOctreeTetDecomposer::Cube& cube)
{
    const double ratio = extentRatio(cube);
    // These thresholds are 1.5 and 3, while decomposeAdaptive uses 2 and 5. So a ratio of 1.8 is
    // recommended DELAUNAY_OPTIMAL, while ADAPTIVE would use the diagonal split.
    if (ratio < 1.5)
        return DIAGONAL_SPLIT;
    if (ratio < 3.0)
        return DELAUNAY_OPTIMAL;
    return CENTER_SPLIT;
}

} // namespace BrelmOctreeTetUtils
