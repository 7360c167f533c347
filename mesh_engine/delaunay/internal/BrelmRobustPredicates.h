#pragma once
// Orientation, in-circle and in-sphere tests whose sign is always right: a floating-point
// evaluation with an error bound decides whenever it can, and an exact evaluation in
// floating-point expansions decides the rest. The returned value has the correct sign (and
// is exactly 0 only for exactly degenerate input); its magnitude is approximate.
//
// Sign conventions:
//   orient2d(a, b, c)      > 0 when a, b, c run counter-clockwise.
//   incircle(a, b, c, d)   > 0 when d lies inside the circle through a, b, c, taken
//                          counter-clockwise (the sign flips for clockwise a, b, c).
//   orient3d(a, b, c, d)   = sign of (a - d) . ((b - d) x (c - d)).
//   insphere(a, b, c, d, e) has the sign of orient3d(a, b, c, d) when e lies inside the
//                          sphere through a, b, c, d, the opposite sign outside.
//
// The perturbed forms break exact ties by lifting every point very slightly above the
// paraboloid, a point with a larger rank more than all points of smaller rank. A point on
// the circle or sphere is then inside exactly when some corner outranks it (the first
// corner in falling rank whose lift moves the answer decides); a point that repeats a
// corner behaves as if it were that corner raised or lowered.

#include <vector>

namespace brelm_internal {
namespace predicates {

double orient2d(const double* a, const double* b, const double* c);
double incircle(const double* a, const double* b, const double* c, const double* d);
double orient3d(const double* a, const double* b, const double* c, const double* d);
double insphere(const double* a, const double* b, const double* c, const double* d, const double* e);

// Signs (-1, 0, +1) of the perturbed tests; ranks are distinct for distinct points.
int incirclePerturbed(const double* a, const double* b, const double* c, const double* d,
                      long long ra, long long rb, long long rc, long long rd);
int inspherePerturbed(const double* a, const double* b, const double* c, const double* d, const double* e,
                      long long ra, long long rb, long long rc, long long rd, long long re);

inline int signOf(double v) { return v > 0.0 ? 1 : (v < 0.0 ? -1 : 0); }

// The exact evaluations hold while their products of up to five coordinates neither
// overflow nor underflow, that is for magnitudes of roughly 1e-50 to 1e60. Multiplying
// every coordinate by one power of two is exact and keeps every sign, so a point set is
// brought to a largest finite magnitude in [0.5, 1) before it is triangulated. Non-finite
// values stay as they are.
void scaleIntoExactRange(std::vector<double>& coords);

} // namespace predicates
} // namespace brelm_internal
