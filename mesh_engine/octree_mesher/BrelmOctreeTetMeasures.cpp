// Shape measures of one tetrahedron and the statistics of a decomposition.

#include "BrelmOctreeTetDecomposer.h"

#include <algorithm>
#include <cmath>

namespace {

// Converts the radians from std::acos into the degrees that all angle measures here use.
constexpr double kPi = 3.14159265358979323846;

// Vertex pairs of the six edges, and for each the other two vertices in ascending order.
constexpr int kEdgeEnds[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
// With kEdgeEnds, each row names all four vertices once, so the angle at edge e lies between the
// faces through its ends and each other vertex; which of the two comes first does not change it.
constexpr int kEdgeOthers[6][2] = {{2, 3}, {1, 3}, {1, 2}, {0, 3}, {0, 2}, {0, 1}};

} // namespace

double BrelmOctreeTetDecomposer::calculateTetrahedronVolume(const BrelmPoint3D& p0, const BrelmPoint3D& p1,
                                                            const BrelmPoint3D& p2, const BrelmPoint3D& p3) const
{
    const BrelmVector3D a(p0, p1), b(p0, p2), c(p0, p3);
    // The triple product of the edges from p0 is six times the signed volume; its absolute value
    // is taken, so an inverted tetrahedron still reports a positive volume. For the unit corner
    // tetrahedron (0,0,0),(1,0,0),(0,1,0),(0,0,1) it is 1, giving 1/6.
    return std::fabs(a.dot(b.cross(c))) / 6.0;
}

bool BrelmOctreeTetDecomposer::isTetrahedronInverted(const BrelmPoint3D& p0, const BrelmPoint3D& p1,
                                                     const BrelmPoint3D& p2, const BrelmPoint3D& p3) const
{
    const BrelmVector3D a(p0, p1), b(p0, p2), c(p0, p3);
    // Here the same triple product keeps its sign: it is 1 for the unit corner tetrahedron and
    // negative when inverted. A flat tetrahedron gives 0 and is not counted as inverted.
    return a.dot(b.cross(c)) < 0.0;
}

double BrelmOctreeTetDecomposer::calculateAspectRatio(const BrelmPoint3D& p0, const BrelmPoint3D& p1,
                                                      const BrelmPoint3D& p2, const BrelmPoint3D& p3) const
{
    const BrelmPoint3D* p[4] = {&p0, &p1, &p2, &p3};
    double shortest = 0.0, longest = 0.0;
    for (int e = 0; e < 6; ++e) {
        const double length = p[kEdgeEnds[e][0]]->distanceTo(*p[kEdgeEnds[e][1]]);
        if (e == 0) {
            shortest = longest = length;
        } else {
            shortest = std::min(shortest, length);
            longest = std::max(longest, length);
        }
    }
    // A zero-length edge would divide by zero, so 1000 is returned instead, the value
    // minAspectRatio starts at. Otherwise the result is longest over shortest edge, e.g. 1.414 for
    // the unit corner tetrahedron with edges 1 and sqrt 2.
    if (shortest <= 1e-12)
        return 1000.0;
    return longest / shortest;
}

double BrelmOctreeTetDecomposer::calculateDihedralAngle(const BrelmPoint3D& p0, const BrelmPoint3D& p1,
                                                        const BrelmPoint3D& p2, const BrelmPoint3D& p3,
                                                        int edgeIndex) const
{
    if (edgeIndex < 0 || edgeIndex > 5)
        return 0.0;
    const BrelmPoint3D* p[4] = {&p0, &p1, &p2, &p3};
    const BrelmPoint3D& pi = *p[kEdgeEnds[edgeIndex][0]];
    const BrelmPoint3D& pj = *p[kEdgeEnds[edgeIndex][1]];
    const BrelmPoint3D& pk = *p[kEdgeOthers[edgeIndex][0]];
    const BrelmPoint3D& pl = *p[kEdgeOthers[edgeIndex][1]];
    const BrelmVector3D edge(pi, pj);
    // Both face normals are crossed from the same edge direction, so the angle between them equals
    // the interior dihedral angle. Unit corner tetrahedron, edge 0: u = x cross y = (0,0,1), w = x
    // cross z = (0,-1,0), dot 0, so 90 degrees.
    const BrelmVector3D u = edge.cross(BrelmVector3D(pi, pk)).normalize();
    const BrelmVector3D w = edge.cross(BrelmVector3D(pi, pl)).normalize();
    // The clamp keeps rounding slightly past plus or minus 1 from making acos return NaN.
    const double cosine = std::max(-1.0, std::min(1.0, u.dot(w)));
    return std::acos(cosine) * 180.0 / kPi;
}

double BrelmOctreeTetDecomposer::evaluateTetrahedronQuality(const BrelmPoint3D& p0, const BrelmPoint3D& p1,
                                                            const BrelmPoint3D& p2, const BrelmPoint3D& p3) const
{
    double smallest = 180.0;
    for (int e = 0; e < 6; ++e)
        smallest = std::min(smallest, calculateDihedralAngle(p0, p1, p2, p3, e));
    const double ratio = calculateAspectRatio(p0, p1, p2, p3);
    // A regular tetrahedron has smallest angle 70.53 and ratio 1, so 0.705 + 0.4 = 1.105. The unit
    // corner one has 54.74 and 1.414, so 0.547 + 0.283 = 0.830. Scores are therefore not capped at
    // 1.
    return 0.6 * (smallest / 60.0) + 0.4 * (1.0 / ratio);
}

bool BrelmOctreeTetDecomposer::compareDecompositionQuality(const BrelmDecompositionQuality& a,
                                                           const BrelmDecompositionQuality& b) const
{
    // The smallest dihedral angle decides when the two differ by more than 1 degree, then the
    // largest aspect ratio when they differ by more than 0.1, else the higher mean angle. For
    // example, 35.2 against 35.9 degrees falls through to the aspect ratio.
    if (std::fabs(a.minDihedralAngle - b.minDihedralAngle) > 1.0)
        return a.minDihedralAngle > b.minDihedralAngle;
    if (std::fabs(a.maxAspectRatio - b.maxAspectRatio) > 0.1)
        return a.maxAspectRatio < b.maxAspectRatio;
    return a.averageDihedralAngle > b.averageDihedralAngle;
}

void BrelmOctreeTetDecomposer::calculateQualityStatistics(const std::vector<TetrahedronPoints>& tetrahedra,
                                                          BrelmDecompositionQuality& quality) const
{
    // Resetting first makes the min fields start at 180, 1000 and 1e30. With an empty list they
    // stay so, averages stay 0 and nothing is flagged.
    quality = BrelmDecompositionQuality();
    quality.tetrahedraCount = static_cast<int32_t>(tetrahedra.size());
    quality.hasInvalidTetrahedra = false;
    double aspectSum = 0.0;
    double angleSum = 0.0;
    for (const TetrahedronPoints& t : tetrahedra) {
        const double volume = calculateTetrahedronVolume(t[0], t[1], t[2], t[3]);
        quality.totalVolume += volume;
        quality.minVolume = std::min(quality.minVolume, volume);
        quality.maxVolume = std::max(quality.maxVolume, volume);

        const double ratio = calculateAspectRatio(t[0], t[1], t[2], t[3]);
        aspectSum += ratio;
        quality.minAspectRatio = std::min(quality.minAspectRatio, ratio);
        quality.maxAspectRatio = std::max(quality.maxAspectRatio, ratio);

        double smallest = 180.0;
        for (int e = 0; e < 6; ++e) {
            const double angle = calculateDihedralAngle(t[0], t[1], t[2], t[3], e);
            angleSum += angle;
            smallest = std::min(smallest, angle);
        }
        quality.minDihedralAngle = std::min(quality.minDihedralAngle, smallest);
        quality.maxDihedralAngle = std::max(quality.maxDihedralAngle, smallest);
        if (isTetrahedronInverted(t[0], t[1], t[2], t[3]))
            quality.hasInvalidTetrahedra = true;
    }
    if (!tetrahedra.empty()) {
        const double count = static_cast<double>(tetrahedra.size());
        quality.averageAspectRatio = aspectSum / count;
        // Each tetrahedron added six angles to angleSum.
        quality.averageDihedralAngle = angleSum / (6.0 * count);
    }
}

bool BrelmOctreeTetDecomposer::validateTetrahedra(const std::vector<TetrahedronPoints>& tetrahedra) const
{
    for (const TetrahedronPoints& t : tetrahedra) {
        // The 1e-12 bound is absolute, in cubed model units: a cell of edge 1e-4 has volume 1e-12,
        // so every piece of it fails.
        if (calculateTetrahedronVolume(t[0], t[1], t[2], t[3]) < 1e-12 ||
            isTetrahedronInverted(t[0], t[1], t[2], t[3]))
            return false;
    }
    return true;
}

void BrelmOctreeTetDecomposer::setQualityThresholds(double minDihedralAngle, double maxAspectRatio)
{
    // Stored as given, with no range check.
    minDihedralAngleThreshold = minDihedralAngle;
    maxAspectRatioThreshold = maxAspectRatio;
}
