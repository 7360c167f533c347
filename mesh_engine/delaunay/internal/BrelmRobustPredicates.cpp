/*
 * Evaluates the signs of the orientation, in-circle and in-sphere determinants: first in plain
 * doubles, and again exactly when the rounded result lies within an error bound of zero. Each
 * public predicate computes the determinant and a permanent of absolute values. When the
 * determinant is larger than the bound constant times the permanent, it returns the double result.
 * Otherwise it calls the matching exact function, which rebuilds the determinant from exact
 * coordinate differences as Exp values using sum, scale and mul. Those are built on the error-free
 * twoSum, twoDiff and twoProduct. The perturbed forms use the filtered predicates and, only on an
 * exact zero, ask orient2d or orient3d of sub-configurations in falling rank.
 */
#include "BrelmRobustPredicates.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Floating-point expansions: a value is held as a sum of non-overlapping doubles in
// increasing magnitude, so sums and products of doubles are exact. The error bounds of
// the filters are the classic first-stage bounds for these determinant forms; they cover
// the rounding of the coordinate differences as well.

namespace brelm_internal {
namespace predicates {
namespace {

const double kEpsilon = 1.1102230246251565e-16; // 2^-53
const double kSplitter = 134217729.0;           // 2^27 + 1
// Each bound is multiplied by the permanent of its predicate (the sum of the absolute values of
// the terms). A determinant whose magnitude exceeds that product has the sign of its rounded
// value.
const double kOrient2dBound = (3.0 + 16.0 * kEpsilon) * kEpsilon;
const double kOrient3dBound = (7.0 + 56.0 * kEpsilon) * kEpsilon;
const double kIncircleBound = (10.0 + 96.0 * kEpsilon) * kEpsilon;
const double kInsphereBound = (16.0 + 224.0 * kEpsilon) * kEpsilon;

// Gives x = fl(a + b) and y its exact rounding error, so x + y == a + b. This needs |a| >= |b| (or
// a zero), which the call order in sum and scale provides.
inline void fastTwoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    y = b - bv;
}

// Same result as fastTwoSum without the magnitude precondition, at the cost of three more
// operations.
inline void twoSum(double a, double b, double& x, double& y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

// x = fl(a - b) and y its exact error, so x + y == a - b. fromDiff uses this to make every
// coordinate difference exact.
inline void twoDiff(double a, double b, double& x, double& y)
{
    x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    y = (a - av) + (bv - b);
}

// Splits a into hi + lo with few enough significant bits in each half that the products of halves
// in twoProduct are exact in a double.
inline void split(double a, double& hi, double& lo)
{
    const double c = kSplitter * a;
    const double big = c - a;
    hi = c - big;
    lo = a - hi;
}

// The exact error is found by subtracting the four partial products of the split halves from x in
// turn. x + y == a * b holds unless the product overflows or underflows.
inline void twoProduct(double a, double b, double& x, double& y)
{
    x = a * b;
    double ahi, alo, bhi, blo;
    split(a, ahi, alo);
    split(b, bhi, blo);
    const double e1 = x - ahi * bhi;
    const double e2 = e1 - alo * bhi;
    const double e3 = e2 - ahi * blo;
    y = alo * blo - e3;
}

// The components of an expansion. Near-degenerate cases of the predicates (cocircular
// samples of a regular grid above all) come here by the thousand with short expansions: those
// stay in place, only long ones go to the heap.
class Components {
public:
    Components() = default;
    Components(const Components& o) { assign(o); }
    // Moving heap storage swaps the vector. In-place contents are copied, since the array lives
    // inside each object.
    Components(Components&& o) noexcept { take(o); }
    Components& operator=(const Components& o)
    {
        if (this != &o) {
            // Dropping back to in-place storage first means a short source uses the local array
            // again; reserve regrows only when the source is longer than kLocal.
            clearToLocal();
            assign(o);
        }
        return *this;
    }
    Components& operator=(Components&& o) noexcept
    {
        if (this != &o) {
            clearToLocal();
            take(o);
        }
        return *this;
    }
    // Grows only. The live components are copied into the new vector before the swap, and m_data
    // is repointed because the old heap vector ends up in grown and is destroyed with it.
    void reserve(std::size_t n)
    {
        if (n <= m_capacity)
            return;
        std::vector<double> grown(n);
        std::copy(m_data, m_data + m_size, grown.begin());
        m_heap.swap(grown);
        m_data = m_heap.data();
        m_capacity = n;
    }
    void push_back(double v)
    {
        // Capacity starts at kLocal and never drops below it, so doubling always makes room.
        if (m_size == m_capacity)
            reserve(2 * m_capacity);
        m_data[m_size++] = v;
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    double& operator[](std::size_t i) { return m_data[i]; }
    double operator[](std::size_t i) const { return m_data[i]; }
    double back() const { return m_data[m_size - 1]; }
    double* begin() { return m_data; }
    double* end() { return m_data + m_size; }

private:
    // 48 doubles in place cover the short expansions of near-degenerate tests without a heap
    // allocation.
    static constexpr std::size_t kLocal = 48;
    // Empty, on the in-place storage again.
    void clearToLocal()
    {
        m_heap.clear();
        m_data = m_local;
        m_size = 0;
        m_capacity = kLocal;
    }
    void assign(const Components& o)
    {
        reserve(o.m_size);
        std::copy(o.m_data, o.m_data + o.m_size, m_data);
        m_size = o.m_size;
    }
    void take(Components& o)
    {
        // In-place data must be copied, because o's pointer refers into o itself. Heap data
        // changes owner by swapping vectors, which keeps the same buffer, so m_data stays valid.
        if (o.m_data == o.m_local) {
            std::copy(o.m_local, o.m_local + o.m_size, m_local);
        } else {
            m_heap.swap(o.m_heap);
            m_data = m_heap.data();
            m_capacity = o.m_capacity;
        }
        m_size = o.m_size;
        // o is left empty and usable, pointing at its own array again.
        o.clearToLocal();
    }
    double m_local[kLocal];
    // Points at m_local or at m_heap's buffer. The copy and move members exist because the default
    // ones would copy this pointer into the other object's storage.
    double* m_data = m_local;
    std::size_t m_size = 0;
    std::size_t m_capacity = kLocal;
    // Holds data only after growth past kLocal.
    std::vector<double> m_heap;
};

// An exact value; never empty (zero is the single component 0).
struct Exp {
    Components c;
};

// Exact a - b as an expansion in increasing magnitude: the error term, when non-zero, comes before
// the rounded difference. Example: a = 1, b = 2^-60 gives x = 1 and y = -2^-60, two components.
Exp fromDiff(double a, double b)
{
    double x, y;
    twoDiff(a, b, x, y);
    Exp r;
    if (y != 0.0)
        r.c.push_back(y);
    r.c.push_back(x);
    return r;
}

// Merges the components of e and f by magnitude and accumulates them with error-free additions,
// emitting every non-zero rounding error; the running q ends as the largest component. Both inputs
// must be non-empty, since e.c[0] and f.c[0] are read unconditionally.
Exp sum(const Exp& e, const Exp& f)
{
    const int elen = static_cast<int>(e.c.size());
    const int flen = static_cast<int>(f.c.size());
    Exp h;
    h.c.reserve(elen + flen);
    int ei = 0, fi = 0;
    double enow = e.c[0], fnow = f.c[0];
    double q, qnew, hh;
    // Past the end a component reads as 0.0; the loop guards keep it from being consumed.
    auto nextE = [&]() { ++ei; enow = ei < elen ? e.c[ei] : 0.0; };
    auto nextF = [&]() { ++fi; fnow = fi < flen ? f.c[fi] : 0.0; };
    // This holds when |fnow| >= |enow| (ties go to e), so the smaller-magnitude component is
    // always taken next. Example: enow = 1, fnow = -3 gives false == false, so e is taken.
    if ((fnow > enow) == (fnow > -enow)) {
        q = enow;
        nextE();
    } else {
        q = fnow;
        nextF();
    }
    // The first addition may use fastTwoSum, because the next merged component is no smaller in
    // magnitude than q. Later steps use twoSum, since q can outgrow the next input.
    if (ei < elen && fi < flen) {
        if ((fnow > enow) == (fnow > -enow)) {
            fastTwoSum(enow, q, qnew, hh);
            nextE();
        } else {
            fastTwoSum(fnow, q, qnew, hh);
            nextF();
        }
        q = qnew;
        // Zero errors are dropped to keep expansions short; the emitted components stay in
        // increasing magnitude.
        if (hh != 0.0)
            h.c.push_back(hh);
        while (ei < elen && fi < flen) {
            if ((fnow > enow) == (fnow > -enow)) {
                twoSum(q, enow, qnew, hh);
                nextE();
            } else {
                twoSum(q, fnow, qnew, hh);
                nextF();
            }
            q = qnew;
            if (hh != 0.0)
                h.c.push_back(hh);
        }
    }
    while (ei < elen) {
        twoSum(q, enow, qnew, hh);
        nextE();
        q = qnew;
        if (hh != 0.0)
            h.c.push_back(hh);
    }
    while (fi < flen) {
        twoSum(q, fnow, qnew, hh);
        nextF();
        q = qnew;
        if (hh != 0.0)
            h.c.push_back(hh);
    }
    // q is kept even when zero if nothing else was emitted, so a zero result is the single
    // component 0 and estimate can read back().
    if (q != 0.0 || h.c.empty())
        h.c.push_back(q);
    return h;
}

// Negating every component keeps the expansion non-overlapping and ordered, so subtraction is a
// sum with a negated copy.
Exp negate(Exp e)
{
    for (double& v : e.c)
        v = -v;
    return e;
}

// twoProduct splits each component times b into a high and a low part. The low part joins the
// running sum through twoSum and the high part is folded in with fastTwoSum, emitting each
// non-zero error. At most 2 * size components come out, which the reserve covers.
Exp scale(const Exp& e, double b)
{
    Exp h;
    h.c.reserve(2 * e.c.size());
    double q, hh;
    twoProduct(e.c[0], b, q, hh);
    if (hh != 0.0)
        h.c.push_back(hh);
    for (size_t i = 1; i < e.c.size(); ++i) {
        double p1, p0, s;
        twoProduct(e.c[i], b, p1, p0);
        twoSum(q, p0, s, hh);
        if (hh != 0.0)
            h.c.push_back(hh);
        fastTwoSum(p1, s, q, hh);
        if (hh != 0.0)
            h.c.push_back(hh);
    }
    if (q != 0.0 || h.c.empty())
        h.c.push_back(q);
    return h;
}

// Scales the longer expansion by each component of the shorter and sums the partial products, so
// the number of scale calls equals the shorter length.
Exp mul(const Exp& e, const Exp& f)
{
    const Exp& shortOne = e.c.size() <= f.c.size() ? e : f;
    const Exp& longOne = e.c.size() <= f.c.size() ? f : e;
    Exp acc = scale(longOne, shortOne.c[0]);
    for (size_t i = 1; i < shortOne.c.size(); ++i)
        acc = sum(acc, scale(longOne, shortOne.c[i]));
    return acc;
}

inline Exp operator+(const Exp& a, const Exp& b) { return sum(a, b); }
inline Exp operator-(const Exp& a, const Exp& b) { return sum(a, negate(b)); }
inline Exp operator*(const Exp& a, const Exp& b) { return mul(a, b); }

// The last component is the largest and, since the components do not overlap, carries the sign of
// the whole value. It is 0 only for an exact zero.
double estimate(const Exp& e) { return e.c.back(); }

// Same cross product as orient2d, with every difference and product exact.
double orient2dExact(const double* a, const double* b, const double* c)
{
    const Exp acx = fromDiff(a[0], c[0]), acy = fromDiff(a[1], c[1]);
    const Exp bcx = fromDiff(b[0], c[0]), bcy = fromDiff(b[1], c[1]);
    return estimate(acx * bcy - acy * bcx);
}

double orient3dExact(const double* a, const double* b, const double* c, const double* d)
{
    const Exp adx = fromDiff(a[0], d[0]), ady = fromDiff(a[1], d[1]), adz = fromDiff(a[2], d[2]);
    const Exp bdx = fromDiff(b[0], d[0]), bdy = fromDiff(b[1], d[1]), bdz = fromDiff(b[2], d[2]);
    const Exp cdx = fromDiff(c[0], d[0]), cdy = fromDiff(c[1], d[1]), cdz = fromDiff(c[2], d[2]);
    const Exp det = adz * (bdx * cdy - cdx * bdy) + bdz * (cdx * ady - adx * cdy) + cdz * (adx * bdy - bdx * ady);
    return estimate(det);
}

double incircleExact(const double* a, const double* b, const double* c, const double* d)
{
    const Exp adx = fromDiff(a[0], d[0]), ady = fromDiff(a[1], d[1]);
    const Exp bdx = fromDiff(b[0], d[0]), bdy = fromDiff(b[1], d[1]);
    const Exp cdx = fromDiff(c[0], d[0]), cdy = fromDiff(c[1], d[1]);
    // Each lift is the squared distance from d, the paraboloid coordinate that turns the in-circle
    // test into a determinant.
    const Exp alift = adx * adx + ady * ady;
    const Exp blift = bdx * bdx + bdy * bdy;
    const Exp clift = cdx * cdx + cdy * cdy;
    const Exp det = alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady);
    return estimate(det);
}

double insphereExact(const double* a, const double* b, const double* c, const double* d, const double* e)
{
    const Exp aex = fromDiff(a[0], e[0]), aey = fromDiff(a[1], e[1]), aez = fromDiff(a[2], e[2]);
    const Exp bex = fromDiff(b[0], e[0]), bey = fromDiff(b[1], e[1]), bez = fromDiff(b[2], e[2]);
    const Exp cex = fromDiff(c[0], e[0]), cey = fromDiff(c[1], e[1]), cez = fromDiff(c[2], e[2]);
    const Exp dex = fromDiff(d[0], e[0]), dey = fromDiff(d[1], e[1]), dez = fromDiff(d[2], e[2]);
    // The six 2x2 minors of the xy differences are shared by the four 3x3 cofactors, term for term
    // as in the filtered insphere.
    const Exp ab = aex * bey - bex * aey;
    const Exp bc = bex * cey - cex * bey;
    const Exp cd = cex * dey - dex * cey;
    const Exp da = dex * aey - aex * dey;
    const Exp ac = aex * cey - cex * aey;
    const Exp bd = bex * dey - dex * bey;
    const Exp abc = aez * bc - bez * ac + cez * ab;
    const Exp bcd = bez * cd - cez * bd + dez * bc;
    const Exp cda = cez * da + dez * ac + aez * cd;
    const Exp dab = dez * ab + aez * bd + bez * da;
    const Exp alift = aex * aex + aey * aey + aez * aez;
    const Exp blift = bex * bex + bey * bey + bez * bez;
    const Exp clift = cex * cex + cey * cey + cez * cez;
    const Exp dlift = dex * dex + dey * dey + dez * dez;
    const Exp det = (dlift * abc - clift * dab) + (blift * cda - alift * bcd);
    return estimate(det);
}

} // namespace

double orient2d(const double* a, const double* b, const double* c)
{
    // Terms of opposite sign, or a zero term, cannot cancel, so their difference is returned at
    // once. Only same-sign terms, whose difference may lose all its digits, are checked against
    // detsum = |detleft| + |detright|.
    const double detleft = (a[0] - c[0]) * (b[1] - c[1]);
    const double detright = (a[1] - c[1]) * (b[0] - c[0]);
    const double det = detleft - detright;
    double detsum;
    if (detleft > 0.0) {
        if (detright <= 0.0)
            return det;
        detsum = detleft + detright;
    } else if (detleft < 0.0) {
        if (detright >= 0.0)
            return det;
        detsum = -detleft - detright;
    } else {
        return det;
    }
    // Example: detleft = 1 and detright = 1 - 2^-52 give det = 2^-52 (about 2.2e-16) but a bound
    // of about 3 * 2^-53 * 2 (6.7e-16), so the exact path decides.
    const double bound = kOrient2dBound * detsum;
    if (det >= bound || -det >= bound)
        return det;
    return orient2dExact(a, b, c);
}

double orient3d(const double* a, const double* b, const double* c, const double* d)
{
    const double adx = a[0] - d[0], ady = a[1] - d[1], adz = a[2] - d[2];
    const double bdx = b[0] - d[0], bdy = b[1] - d[1], bdz = b[2] - d[2];
    const double cdx = c[0] - d[0], cdy = c[1] - d[1], cdz = c[2] - d[2];
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double det = adz * (bdxcdy - cdxbdy) + bdz * (cdxady - adxcdy) + cdz * (adxbdy - bdxady);
    // The permanent sums the absolute value of every product in det. The rounding error of det is
    // at most kOrient3dBound times it, so a larger |det| has a certain sign.
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * std::fabs(adz) +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * std::fabs(bdz) +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * std::fabs(cdz);
    const double bound = kOrient3dBound * permanent;
    if (det > bound || -det > bound)
        return det;
    return orient3dExact(a, b, c, d);
}

double incircle(const double* a, const double* b, const double* c, const double* d)
{
    const double adx = a[0] - d[0], ady = a[1] - d[1];
    const double bdx = b[0] - d[0], bdy = b[1] - d[1];
    const double cdx = c[0] - d[0], cdy = c[1] - d[1];
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double alift = adx * adx + ady * ady;
    const double blift = bdx * bdx + bdy * bdy;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    // Lifts are sums of squares and already non-negative, so they need no fabs.
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift +
                             (std::fabs(cdxady) + std::fabs(adxcdy)) * blift +
                             (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    const double bound = kIncircleBound * permanent;
    if (det > bound || -det > bound)
        return det;
    return incircleExact(a, b, c, d);
}

double insphere(const double* a, const double* b, const double* c, const double* d, const double* e)
{
    const double aex = a[0] - e[0], aey = a[1] - e[1], aez = a[2] - e[2];
    const double bex = b[0] - e[0], bey = b[1] - e[1], bez = b[2] - e[2];
    const double cex = c[0] - e[0], cey = c[1] - e[1], cez = c[2] - e[2];
    const double dex = d[0] - e[0], dey = d[1] - e[1], dez = d[2] - e[2];
    const double aexbey = aex * bey, bexaey = bex * aey;
    const double bexcey = bex * cey, cexbey = cex * bey;
    const double cexdey = cex * dey, dexcey = dex * cey;
    const double dexaey = dex * aey, aexdey = aex * dey;
    const double aexcey = aex * cey, cexaey = cex * aey;
    const double bexdey = bex * dey, dexbey = dex * bey;
    const double ab = aexbey - bexaey, bc = bexcey - cexbey, cd = cexdey - dexcey;
    const double da = dexaey - aexdey, ac = aexcey - cexaey, bd = bexdey - dexbey;
    const double abc = aez * bc - bez * ac + cez * ab;
    const double bcd = bez * cd - cez * bd + dez * bc;
    const double cda = cez * da + dez * ac + aez * cd;
    const double dab = dez * ab + aez * bd + bez * da;
    const double alift = aex * aex + aey * aey + aez * aez;
    const double blift = bex * bex + bey * bey + bez * bez;
    const double clift = cex * cex + cey * cey + cez * cez;
    const double dlift = dex * dex + dey * dey + dez * dez;
    const double det = (dlift * abc - clift * dab) + (blift * cda - alift * bcd);

    const double aezp = std::fabs(aez), bezp = std::fabs(bez), cezp = std::fabs(cez), dezp = std::fabs(dez);
    const double abP = std::fabs(aexbey) + std::fabs(bexaey);
    const double bcP = std::fabs(bexcey) + std::fabs(cexbey);
    const double cdP = std::fabs(cexdey) + std::fabs(dexcey);
    const double daP = std::fabs(dexaey) + std::fabs(aexdey);
    const double acP = std::fabs(aexcey) + std::fabs(cexaey);
    const double bdP = std::fabs(bexdey) + std::fabs(dexbey);
    // Each cofactor is bounded by the absolute values of its own products, weighted by the lift it
    // multiplies in det.
    const double permanent = (cdP * bezp + bdP * cezp + bcP * dezp) * alift +
                             (daP * cezp + acP * dezp + cdP * aezp) * blift +
                             (abP * dezp + bdP * aezp + daP * bezp) * clift +
                             (bcP * aezp + acP * bezp + abP * cezp) * dlift;
    const double bound = kInsphereBound * permanent;
    if (det > bound || -det > bound)
        return det;
    return insphereExact(a, b, c, d, e);
}

int incirclePerturbed(const double* a, const double* b, const double* c, const double* d, long long ra,
                      long long rb, long long rc, long long rd)
{
    // A non-zero filtered sign stands; only an exact zero goes to the symbolic tie-break.
    const int s = signOf(incircle(a, b, c, d));
    if (s != 0)
        return s;
    // Raising d moves it outward; raising a corner moves the others' circle up over d.
    struct Term {
        long long rank;
        int which;
    } terms[4] = {{ra, 0}, {rb, 1}, {rc, 2}, {rd, 3}};
    // Descending rank: the highest-ranked point's lift dominates all smaller ones, so its
    // coefficient is asked first.
    std::sort(terms, terms + 4, [](const Term& x, const Term& y) { return x.rank > y.rank; });
    // Each case gives the sign change from raising that point. For a, b or c it is orient2d with
    // that point replaced by d; for d it is the negated orient2d of a, b, c. A zero (collinear
    // points) passes on to the next rank.
    for (const Term& t : terms) {
        double v = 0.0;
        switch (t.which) {
        case 0: v = orient2d(d, b, c); break;
        case 1: v = orient2d(a, d, c); break;
        case 2: v = orient2d(a, b, d); break;
        default: v = -orient2d(a, b, c); break;
        }
        if (v != 0.0)
            return signOf(v);
    }
    // This is reached only when all four orientations are zero, for instance when all four points
    // lie on one line.
    return 0;
}

int inspherePerturbed(const double* a, const double* b, const double* c, const double* d, const double* e,
                      long long ra, long long rb, long long rc, long long rd, long long re)
{
    const int s = signOf(insphere(a, b, c, d, e));
    if (s != 0)
        return s;
    struct Term {
        long long rank;
        int which;
    } terms[5] = {{ra, 0}, {rb, 1}, {rc, 2}, {rd, 3}, {re, 4}};
    // Same scheme as incirclePerturbed, with orient3d cofactors for five points in descending
    // rank.
    std::sort(terms, terms + 5, [](const Term& x, const Term& y) { return x.rank > y.rank; });
    for (const Term& t : terms) {
        double v = 0.0;
        switch (t.which) {
        case 0: v = orient3d(e, b, c, d); break;
        case 1: v = orient3d(a, e, c, d); break;
        case 2: v = orient3d(a, b, e, d); break;
        case 3: v = orient3d(a, b, c, e); break;
        default: v = -orient3d(a, b, c, d); break;
        }
        if (v != 0.0)
            return signOf(v);
    }
    // This is reached only when all five orientations are zero, for instance when all five points
    // lie in one plane.
    return 0;
}

// frexp writes largest as m * 2^exponent with m in [0.5, 1), and ldexp by -exponent divides every
// finite value by that power of two. Example: largest 1000 gives exponent 10, so 1000 becomes 1000
// / 1024 = 0.9765625.
void scaleIntoExactRange(std::vector<double>& coords)
{
    double largest = 0.0;
    for (const double v : coords) {
        if (std::isfinite(v))
            largest = std::max(largest, std::fabs(v));
    }
    // All values zero or non-finite leave nothing to scale.
    if (largest == 0.0)
        return;
    int exponent = 0;
    std::frexp(largest, &exponent);
    // An exponent of 0 means the largest value already lies in [0.5, 1).
    if (exponent == 0)
        return;
    for (double& v : coords) {
        if (std::isfinite(v))
            v = std::ldexp(v, -exponent);
    }
}

} // namespace predicates
} // namespace brelm_internal
