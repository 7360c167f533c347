/*
 * Builds and checks knot vectors, finds the knot span holding a parameter, and evaluates B-spline
 * basis values and their derivatives, with helpers for curve-fitting parameters and rational
 * points. A caller finds the span with findSpanRobust, passes it with u to coxDeBoorBasisFunctions
 * or coxDeBoorBasisDerivatives, and can weight the results through evaluateRationalPoint.
 * Throughout, with U the knot vector and p the degree, n = U.size() - p - 2 and spans lie in [p,
 * n]. A negative degree or an unreadable span gives empty or zero-filled output rather than an
 * error.
 */
#include "BrelmMathUtils.h"

#include <algorithm>
#include <cmath>
#include <utility>

std::vector<double> BrelmMathUtils::generateUniformKnots(int a, int b)
{
    std::vector<double> knots;
    // a=2, b=1 gives four knots: 0, 1, 2, 3.
    const int count = a + b + 1;
    if (count < 1)
        return knots;
    knots.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        knots.push_back(static_cast<double>(i));
    return knots;
}

std::vector<double> BrelmMathUtils::generateClampedKnots(int count, int p)
{
    std::vector<double> knots;
    // count=4, p=2 gives three 0s, then inner=2 adds 0.5, then three 1s: [0,0,0,0.5,1,1,1], of
    // length count+p+1=7. When count equals p+1 there are no interior knots. A negative p skips
    // both end runs.
    if (p >= 0)
        knots.insert(knots.end(), static_cast<size_t>(p + 1), 0.0);
    const int inner = count - p;
    for (int i = 1; i <= inner - 1; ++i)
        knots.push_back(static_cast<double>(i) / static_cast<double>(inner));
    if (p >= 0)
        knots.insert(knots.end(), static_cast<size_t>(p + 1), 1.0);
    return knots;
}

bool BrelmMathUtils::isValidKnotVector(const std::vector<double>& U, int p, int count)
{
    // Length must equal count+p+1, summed in long long so large arguments cannot overflow.
    if (U.empty() || static_cast<long long>(U.size()) != static_cast<long long>(count) + p + 1)
        return false;
    for (size_t i = 1; i < U.size(); ++i) {
        if (U[i] < U[i - 1])
            return false;
    }
    int first = 0;
    int last = 0;
    // Counts knots within 1e-9 of each end, and both counts must reach p+1. For [0,0,0,0.5,1,1,1]
    // with p=2, first=last=3, so the vector passes.
    for (double k : U) {
        if (isEqual(k, U.front(), 1e-9))
            ++first;
        if (isEqual(k, U.back(), 1e-9))
            ++last;
    }
    return first >= p + 1 && last >= p + 1;
}

double BrelmMathUtils::computeKnotMultiplicity(const std::vector<double>& U, double u, double t)
{
    int count = 0;
    for (double k : U) {
        // Strict comparison, so a knot exactly t from u is not counted.
        if (std::fabs(k - u) < t)
            ++count;
    }
    return static_cast<double>(count);
}

void BrelmMathUtils::optimizeKnotVector(std::vector<double>& U, double t)
{
    if (U.size() < 2)
        return;
    std::vector<double> kept;
    kept.reserve(U.size());
    kept.push_back(U.front());
    for (size_t i = 1; i < U.size(); ++i) {
        // Compares each knot with the last kept one, not its neighbour, so small steps that add up
        // past t eventually keep a knot. Every repeat is dropped, which also removes the end
        // multiplicities: [0,0,0,0.5,1,1,1] becomes [0,0.5,1].
        if (std::fabs(U[i] - kept.back()) > t)
            kept.push_back(U[i]);
    }
    U.swap(kept);
}

int BrelmMathUtils::findSpanLinear(double u, int p, const std::vector<double>& U)
{
    const int n = static_cast<int>(U.size()) - p - 2;
    // With p >= n+1 there is no span to scan, so n is returned.
    if (p >= n + 1)
        return n;
    // Returns the first span from p upward whose right knot exceeds u. For U=[0,0,0,0.5,1,1,1],
    // p=2, n=3, u=0.7: U[3]=0.5 fails, U[4]=1 succeeds, giving 3. u=1 finds none and returns n=3,
    // and u below U[p] returns p.
    for (int i = p; i < n + 1; ++i) {
        if (U[static_cast<size_t>(i) + 1] > u)
            return i;
    }
    return n;
}

int BrelmMathUtils::findSpanBinarySearch(double u, int p, const std::vector<double>& U)
{
    const int n = static_cast<int>(U.size()) - p - 2;
    int low = p;
    int high = n + 1;
    int mid = (low + high) / 2;
    // Outside U[p] <= u < U[n + 1] plain bisection would not end; answer the nearest span.
    if (p < 0 || n < p || u < U[static_cast<size_t>(p)])
        return p;
    if (u >= U[static_cast<size_t>(n) + 1])
        return n;
    // Halves [low, high] until U[mid] <= u < U[mid+1]. In the example above, low=2, high=4, mid=3
    // satisfies this at once.
    while (u < U[static_cast<size_t>(mid)] || u >= U[static_cast<size_t>(mid) + 1]) {
        if (u < U[static_cast<size_t>(mid)])
            high = mid;
        else
            low = mid;
        mid = (low + high) / 2;
    }
    return mid;
}

int BrelmMathUtils::findSpanRobust(double u, int p, const std::vector<double>& U, double)
{
    // Rejects NaN, infinities and magnitudes of 1e12 or more with -1, the only failure value.
    if (!std::isfinite(u) || std::fabs(u) >= 1e12)
        return -1;
    const int n = static_cast<int>(U.size()) - p - 2;
    if (p < 0 || n < 0 || static_cast<size_t>(p) >= U.size())
        return -1;
    // A u at or below U[p] goes to the first span, so the start knot itself needs no search.
    if (U[static_cast<size_t>(p)] >= u)
        return p;
    if (u >= U[static_cast<size_t>(n) + 1])
        return n;
    // Vectors of 32 knots or fewer use the linear scan, longer ones bisection. For a nondecreasing
    // knot vector both return the same span for u inside (U[p], U[n+1]).
    if (U.size() <= 32)
        return findSpanLinear(u, p, U);
    return findSpanBinarySearch(u, p, U);
}

double BrelmMathUtils::coxDeBoorBasisFunction(int i, int p, double u, const std::vector<double>& U)
{
    const int m = static_cast<int>(U.size());
    // The recursion reads up to U[i+p+1], so that index must exist; otherwise the function is 0.
    if (i < 0 || p < 0 || i + p + 1 > m - 1)
        return 0.0;
    if (p == 0) {
        if (U[i] <= u && u < U[i + 1])
            return 1.0;
        // The half-open test never includes the last knot, so the function with i = m-2 also gives
        // 1 when u is within 1e-9 of U[m-1].
        if (std::fabs(u - U[i + 1]) < 1e-9 && i == m - 2)
            return 1.0;
        return 0.0;
    }
    double value = 0.0;
    const double leftDen = U[i + p] - U[i];
    // Terms whose knot difference is below 1e-9 are dropped, treating 0/0 as 0 at repeated knots.
    // Each level recurses twice, so one value costs about 2^p calls.
    if (std::fabs(leftDen) >= 1e-9)
        value += (u - U[i]) / leftDen * coxDeBoorBasisFunction(i, p - 1, u, U);
    const double rightDen = U[i + p + 1] - U[i + 1];
    if (std::fabs(rightDen) >= 1e-9)
        value += (U[i + p + 1] - u) / rightDen * coxDeBoorBasisFunction(i + 1, p - 1, u, U);
    return value;
}

namespace {
// The triangular schemes read U[i - p + 1] .. U[i + p]; a span outside the knot vector
// would read past it, so such a call gets zero values instead.
bool spanReadable(int i, int p, const std::vector<double>& U)
{
    return p >= 0 && i - p + 1 >= 0 && static_cast<long long>(i) + p < static_cast<long long>(U.size()) &&
           (p > 0 || i >= 0);
}
} // namespace

void BrelmMathUtils::coxDeBoorBasisFunctions(int i, double u, int p, const std::vector<double>& U,
                                             std::vector<double>& N)
{
    if (p < 0) {
        N.clear();
        return;
    }
    // Output is resized and zeroed before the span check, so a rejected span returns zeros, not
    // stale values.
    N.assign(static_cast<size_t>(p + 1), 0.0);
    if (!spanReadable(i, p, U))
        return;
    std::vector<double> left(static_cast<size_t>(p + 1), 0.0), right(static_cast<size_t>(p + 1), 0.0);
    N[0] = 1.0;
    // After step j, N[0..j] hold the degree-j functions nonzero on span i. With
    // U=[0,0,0,0.5,1,1,1], i=3, p=1, u=0.7: left[1]=0.2, right[1]=0.3, temp=1/0.5=2, so
    // N=[0.6,0.4].
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[i + 1 - j];
        right[j] = U[i + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            // The denominator equals the knot difference U[i+r+1] - U[i+r+1-j]. It stays nonzero
            // while U[i] < U[i+1].
            const double temp = N[r] / (right[r + 1] + left[j - r]);
            N[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        N[j] = saved;
    }
}

void BrelmMathUtils::coxDeBoorBasisDerivatives(int i, double u, int p, const std::vector<double>& U, int k,
                                               std::vector<std::vector<double>>& D)
{
    // A negative derivative count is treated as 0, giving only the basis values in row 0.
    const int kk = k < 0 ? 0 : k;
    if (p < 0) {
        D.clear();
        return;
    }
    // D always gets kk+1 rows of p+1 zeros, so rows above p, and every row for a rejected span,
    // read as zero.
    D.assign(static_cast<size_t>(kk + 1), std::vector<double>(static_cast<size_t>(p + 1), 0.0));
    if (!spanReadable(i, p, U))
        return;
    // Rows above the degree are zero; the coefficient recursion only runs up to p.
    const int kc = kk > p ? p : kk;
    // ndu keeps basis values in its upper triangle, ndu[r][j], and knot differences in its lower
    // triangle, ndu[j][r], which the derivative pass divides by.
    std::vector<std::vector<double>> ndu(static_cast<size_t>(p + 1), std::vector<double>(static_cast<size_t>(p + 1), 0.0));
    std::vector<double> left(static_cast<size_t>(p + 1), 0.0), right(static_cast<size_t>(p + 1), 0.0);
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[i + 1 - j];
        right[j] = U[i + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        D[0][j] = ndu[j][p];

    // Two coefficient rows swapped through s1 and s2 let row q be built from row q-1 without
    // copying.
    std::vector<std::vector<double>> a(2, std::vector<double>(static_cast<size_t>(p + 1), 0.0));
    for (int r = 0; r <= p; ++r) {
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int q = 1; q <= kc; ++q) {
            double d = 0.0;
            const int rk = r - q;
            const int pk = p - q;
            if (r >= q) {
                a[s2][0] = a[s1][0] / ndu[pk + 1][rk];
                d = a[s2][0] * ndu[rk][pk];
            }
            // j1 and j2 limit j to coefficients whose ndu entries exist for this r and q. The
            // first and last terms come from the r >= q and r <= pk branches.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? q - 1 : p - r;
            for (int j = j1; j <= j2; ++j) {
                a[s2][j] = (a[s1][j] - a[s1][j - 1]) / ndu[pk + 1][rk + j];
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk) {
                a[s2][q] = -a[s1][q - 1] / ndu[pk + 1][r];
                d += a[s2][q] * ndu[r][pk];
            }
            D[q][r] = d;
            std::swap(s1, s2);
        }
    }
    // The recursion leaves out the factor p!/(p-q)!. Multiplying row q by f, which runs p, p(p-1),
    // and so on, applies it: with p=3, rows 1, 2 and 3 are scaled by 3, 6 and 6.
    int f = p;
    for (int q = 1; q <= kc; ++q) {
        for (int j = 0; j <= p; ++j)
            D[q][j] *= f;
        f *= (p - q);
    }
}

void BrelmMathUtils::precomputeBasisCache(int i, double u, int p, const std::vector<double>& U,
                                          std::vector<double>& C)
{
    std::vector<double> N;
    // Basis values come first, so a rejected span still yields a cache, with zero basis entries.
    coxDeBoorBasisFunctions(i, u, p, U, N);
    if (p < 0) {
        C.clear();
        return;
    }
    C.assign(static_cast<size_t>(p + 4), 0.0);
    C[0] = static_cast<double>(i);
    C[1] = u;
    C[2] = static_cast<double>(p);
    for (int j = 0; j <= p; ++j)
        C[static_cast<size_t>(j) + 3] = N[static_cast<size_t>(j)];
}

std::vector<double> BrelmMathUtils::computeChordLengthParameters(const std::vector<double>& L)
{
    std::vector<double> t;
    t.reserve(L.size() + 1);
    t.push_back(0.0);
    // Always yields L.size()+1 parameters starting at 0. Empty input gives just [0].
    if (L.empty())
        return t;
    double total = 0.0;
    for (double l : L)
        total += l;
    const size_t n = L.size();
    // A total under 1e-9 falls back to even spacing: two zero segments give [0, 0.5, 1]. Otherwise
    // L=[1,3] gives [0, 0.25, 1].
    if (total < 1e-9) {
        for (size_t i = 1; i <= n; ++i)
            t.push_back(static_cast<double>(i) / static_cast<double>(n));
        return t;
    }
    double running = 0.0;
    for (double l : L) {
        running += l;
        // running repeats the same additions as total, so the final parameter is exactly 1.
        t.push_back(running / total);
    }
    return t;
}

std::vector<double> BrelmMathUtils::computeCentripetalParameters(const std::vector<double>& L, double a)
{
    std::vector<double> powered;
    powered.reserve(L.size());
    // With exponent 0.5, L=[1,4] becomes [1,2], which gives [0, 1/3, 1].
    for (double l : L)
        powered.push_back(std::pow(l, a));
    return computeChordLengthParameters(powered);
}

void BrelmMathUtils::convertToHomogeneous(const std::vector<double>& w, const std::vector<double>& X,
                                          std::vector<double>& H)
{
    H.clear();
    const size_t n = w.size();
    if (n == 0)
        return;
    // Coordinates per point come from X.size()/n: w=[2], X=[1,2,3] gives d=3 and H=[2,4,6,2].
    // Coordinates beyond n*d are not read.
    const size_t d = X.size() / n;
    H.assign(n * (d + 1), 0.0);
    for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < d; ++k)
            H[i * (d + 1) + k] = w[i] * X[i * d + k];
        H[i * (d + 1) + d] = w[i];
    }
}

void BrelmMathUtils::convertFromHomogeneous(const std::vector<double>& H, std::vector<double>& w,
                                            std::vector<double>& X)
{
    // Reads H in groups of four (x, y, z, weight). Trailing values that do not fill a group are
    // ignored.
    const size_t n = H.size() / 4;
    w.assign(n, 0.0);
    X.assign(3 * n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double wi = H[4 * i + 3];
        w[i] = wi;
        // A weight within 1e-9 of zero leaves that point's coordinates at 0 instead of dividing.
        if (std::fabs(wi) > 1e-9) {
            X[3 * i] = H[4 * i] / wi;
            X[3 * i + 1] = H[4 * i + 1] / wi;
            X[3 * i + 2] = H[4 * i + 2] / wi;
        }
    }
}

double BrelmMathUtils::evaluateRationalPoint(const std::vector<double>& P, const std::vector<double>& N,
                                             const std::vector<double>& W)
{
    double num = 0.0;
    double den = 0.0;
    // Uses only the shortest of the three lengths. P=[0,10], N=[0.5,0.5], W=[1,3] gives 15/2 =
    // 7.5, and a denominator of magnitude 1e-9 or less gives 0.
    const size_t n = std::min({P.size(), N.size(), W.size()});
    for (size_t i = 0; i < n; ++i) {
        num += N[i] * W[i] * P[i];
        den += N[i] * W[i];
    }
    if (std::fabs(den) <= 1e-9)
        return 0.0;
    return num / den;
}
