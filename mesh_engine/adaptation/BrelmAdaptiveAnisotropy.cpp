// Anisotropy of elements: a metric tensor from each tetrahedron's edges at node 0, its
// dominant direction, and a ratio of its extreme eigenvalue estimates. The eigen-analysis is a
// small fixed-iteration scheme (power iteration, a diagonally scaled inverse iteration and the
// trace), kept as it is so ratios stay comparable between runs.

#include "BrelmAdaptiveMeshRefinement.h"

#include "BrelmAdaptiveElementAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <iostream>

using namespace brelm_adaptation;

namespace {

// Matrix-vector product: each output component is one row of m dotted with v.
BrelmVector3D times(const BrelmMatrix3x3& m, const BrelmVector3D& v)
{
    const double c[3] = {v.x(), v.y(), v.z()};
    double r[3];
    for (int row = 0; row < 3; ++row)
        r[row] = m(row, 0) * c[0] + m(row, 1) * c[1] + m(row, 2) * c[2];
    return BrelmVector3D(r[0], r[1], r[2]);
}

// Index 0 gives x, 1 gives y, and any other index gives z.
double component(const BrelmVector3D& v, int i) { return i == 0 ? v.x() : (i == 1 ? v.y() : v.z()); }

// The fallback tensor. Its dominant direction comes out as the x axis and its ratio as 1.
BrelmMatrix3x3 identity()
{
    BrelmMatrix3x3 m;
    m.setIdentity();
    return m;
}

} // namespace

// Averages the outer products d·dᵀ of the three unit edge directions from corner 0. Each is
// weighted by the square of its length over the mean edge length. Example: edges of length 2, 1
// and 1 along x, y and z give mean 4/3, weights 2.25, 0.5625 and 0.5625, and the tensor diag(0.75,
// 0.1875, 0.1875).
BrelmMatrix3x3 BrelmAdaptiveMeshRefinement::computeAnisotropyTensor(const BrelmMesh* mesh, int elementIndex) const
{
    const BrelmMeshElement* e = validTetrahedron(mesh, elementIndex);
    if (!e)
        return identity();
    const TetCorners c = tetCorners(mesh, e);
    const std::array<BrelmVector3D, 3> edges = {BrelmVector3D(c.p[0], c.p[1]), BrelmVector3D(c.p[0], c.p[2]),
                                                BrelmVector3D(c.p[0], c.p[3])};
    std::array<double, 3> lengths;
    for (int k = 0; k < 3; ++k) {
        lengths[k] = edges[k].magnitude();
        // A near-zero edge would divide by zero when normalised below, so the whole element falls
        // back to the identity.
        if (lengths[k] < 1e-12)
            return identity();
    }
    const double mean = (lengths[0] + lengths[1] + lengths[2]) / 3.0;
    BrelmMatrix3x3 m;
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) {
                const BrelmVector3D d = edges[k] * (1.0 / lengths[k]);
                const double s = lengths[k] / mean;
                sum += s * s * component(d, r) * component(d, col);
            }
            m(r, col) = sum / 3.0;
        }
    }
    // Adds 0.2·n·nᵀ along the unit element gradient. A flat element's gradient is zero and adds
    // nothing.
    const BrelmVector3D g = computeElementGradient(mesh, elementIndex);
    const double gm = g.magnitude();
    if (gm > 1e-12) {
        const BrelmVector3D n = g * (1.0 / gm);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                m(r, col) += 0.2 * component(n, r) * component(n, col);
    }
    return m;
}

// Power iteration from the x axis runs at most 50 steps. It ends when the normalised product moves
// less than 1e-8, or when the product vanishes, which returns the start vector. For diag(0.75,
// 0.1875, 0.1875) the first step already returns x.
std::vector<BrelmVector3D> BrelmAdaptiveMeshRefinement::extractPrincipalDirections(const BrelmMatrix3x3& m) const
{
    std::vector<BrelmVector3D> directions;
    BrelmVector3D v(1.0, 0.0, 0.0);
    for (int it = 0; it < 50; ++it) {
        BrelmVector3D w = times(m, v);
        const double wm = w.magnitude();
        if (wm < 1e-12)
            break;
        w = w * (1.0 / wm);
        if ((w - v).magnitude() < 1e-8)
            break;
        v = w;
    }
    directions.push_back(v);

    // The second direction starts from y, or from z when the first lies within about 26 degrees of
    // the y axis. The first direction's component is then projected out.
    BrelmVector3D u = std::fabs(v.dot(BrelmVector3D(0.0, 1.0, 0.0))) > 0.9 ? BrelmVector3D(0.0, 0.0, 1.0)
                                                                          : BrelmVector3D(0.0, 1.0, 0.0);
    u = u - v * v.dot(u);
    if (u.magnitude() > 1e-12) {
        u = u * (1.0 / u.magnitude());
        // Each product has the first direction projected out again, so u heads for the dominant
        // direction within the remaining plane. The cross product then completes the set.
        for (int it = 0; it < 25; ++it) {
            BrelmVector3D w = times(m, u);
            w = w - v * v.dot(w);
            const double wm = w.magnitude();
            if (wm < 1e-12)
                break;
            u = w * (1.0 / wm);
        }
        directions.push_back(u);
        const BrelmVector3D t = v.cross(u);
        if (t.magnitude() > 1e-12)
            directions.push_back(t * (1.0 / t.magnitude()));
    } else {
        // When the projected start vanished, an orthonormal pair built from a fixed axis completes
        // the set instead.
        BrelmVector3D t = std::fabs(v.dot(BrelmVector3D(0.0, 1.0, 0.0))) > 0.9 ? BrelmVector3D(1.0, 0.0, 0.0)
                                                                              : BrelmVector3D(0.0, 1.0, 0.0);
        t = (t - v * v.dot(t)).normalize();
        directions.push_back(t);
        directions.push_back(v.cross(t).normalize());
    }
    return directions;
}

// λ1 is the power iteration's Rayleigh quotient, stopping when it changes by less than 1e-8. For
// diag(0.75, 0.1875, 0.1875) it settles at 0.75 on the second step.
double BrelmAdaptiveMeshRefinement::calculateAnisotropyRatio(const BrelmMatrix3x3& m) const
{
    BrelmVector3D v(1.0, 0.0, 0.0);
    double lambda1 = 0.0, previous = 0.0;
    for (int it = 0; it < 50; ++it) {
        const BrelmVector3D w = times(m, v);
        const double lambda = v.dot(w) / v.dot(v);
        const double wm = w.magnitude();
        if (wm < 1e-12)
            break;
        const BrelmVector3D next = w * (1.0 / wm);
        lambda1 = lambda;
        if (std::fabs(lambda - previous) < 1e-8)
            break;
        v = next;
        previous = lambda;
    }

    // λ2 comes from 25 steps on m shifted by 0.1·λ1, each dividing u's components by the absolute
    // shifted diagonal (floored at 1e-12). It is then the Rayleigh quotient of m at u. When d is
    // at most 1e-10 a step only halves u, which the normalisation undoes.
    BrelmMatrix3x3 b = m;
    for (int k = 0; k < 3; ++k)
        b(k, k) -= 0.1 * lambda1;
    BrelmVector3D u(0.0, 1.0, 0.0);
    for (int it = 0; it < 25; ++it) {
        const double d = std::fabs((b(2, 2) * b(1, 1) - b(1, 2) * b(2, 1)) * b(0, 0));
        BrelmVector3D next;
        if (d > 1e-10)
            next = BrelmVector3D(u.x() / std::max(std::fabs(b(0, 0)), 1e-12), u.y() / std::max(std::fabs(b(1, 1)), 1e-12),
                                 u.z() / std::max(std::fabs(b(2, 2)), 1e-12));
        else
            next = u * 0.5;
        const double nm = next.magnitude();
        if (nm < 1e-12)
            break;
        u = next * (1.0 / nm);
    }
    const double lambda2 = u.dot(times(m, u)) / u.dot(u);
    // λ3 follows from the trace. In the example the shifted diagonal 0.675, 0.1125, 0.1125 keeps u
    // on y, so λ2 = 0.1875 and λ3 = 1.125 − 0.75 − 0.1875 = 0.1875. The ratio is then 0.75/0.1875
    // = 4.
    const double lambda3 = m(0, 0) + m(1, 1) + m(2, 2) - lambda1 - lambda2;
    std::array<double, 3> e = {lambda1, lambda2, lambda3};
    std::sort(e.begin(), e.end());
    // After sorting, a smallest value near zero gives the fixed ratio 100. Otherwise the result is
    // largest over smallest, in absolute value, held to 1 through 1000.
    if (std::fabs(e[0]) < 1e-12)
        return 100.0;
    return std::clamp(std::fabs(e[2] / e[0]), 1.0, 1000.0);
}

// A null mesh or an uninitialised refiner returns the default result. Elements that are not valid
// tetrahedra carry the identity and ratio 1, and still count in the average.
BrelmAnisotropyAnalysisResult BrelmAdaptiveMeshRefinement::detectAnisotropy(const BrelmMesh* mesh,
                                                                            const BrelmAdaptiveRefinementParameters& params)
{
    BrelmAnisotropyAnalysisResult result;
    if (!mesh || !m_initialized)
        return result;
    try {
        const int n = mesh->getElementCount();
        result.principalDirections.resize(static_cast<size_t>(n));
        result.anisotropyRatios.resize(static_cast<size_t>(n));
        result.anisotropyTensors.resize(static_cast<size_t>(n));
        double sum = 0.0;
        int count = 0;
        for (int i = 0; i < n; ++i) {
            const BrelmMatrix3x3 t = computeAnisotropyTensor(mesh, i);
            result.anisotropyTensors[static_cast<size_t>(i)] = t;
            const std::vector<BrelmVector3D> directions = extractPrincipalDirections(t);
            if (!directions.empty())
                result.principalDirections[static_cast<size_t>(i)] = directions.front();
            const double ratio = calculateAnisotropyRatio(t);
            result.anisotropyRatios[static_cast<size_t>(i)] = ratio;
            sum += ratio;
            if (ratio > params.anisotropyThreshold)
                ++count;
        }
        result.averageAnisotropyRatio = n > 0 ? sum / n : 0.0;
        result.anisotropicElementCount = count;
        // The mesh is anisotropic when more than a tenth of its elements exceed the threshold.
        // With 100 elements 11 are needed; with none it stays false.
        result.isAnisotropic = count > 0.1 * n;
    } catch (const std::exception& e) {
        std::cerr << "Exception during anisotropy detection: " << e.what() << std::endl;
        result.isAnisotropic = false;
    }
    return result;
}
