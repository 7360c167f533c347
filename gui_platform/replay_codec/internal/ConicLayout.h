#pragma once
// The circle and ellipse layouts of an edge's "curve3d" payload: centre, normal, then either
// the radii and the range (short form) or an X direction, the radii and the range (long form).

#include "ReplayCodecSupport.h"

#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <Precision.hxx>

#include <QDebug>

#include <cmath>

#include <vector>

namespace Ovra {
namespace ReplayCodec {
namespace detail {

struct ConicEdgeLayout
{
    Handle(Geom_Curve) curve;
    double first = 0.0;
    double last = 0.0;
};

// False for too few values, an unusable normal, a range longer than one turn (the kernel folds
// such a range onto a sliver of the conic, which no p-curve of the full turn then follows) or a
// range that does not run forward (the kernel would move its end on by a turn: the arc the other
// way round, or a whole turn for an empty range, neither of them the edge that was written);
// kernel construction errors (negative radii, an X direction along the normal) are thrown to
// the caller's guard.
inline bool readConicEdgeLayout(const std::vector<double>& p, bool circle, ConicEdgeLayout& out)
{
    const std::size_t n = p.size();
    if (n < (circle ? 9u : 10u) || !usable(xyzAt(p, 3)))
        return false;
    gp_Ax2 frame(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)));
    std::size_t at = 6;
    if (n >= (circle ? 12u : 13u)) {
        if (usable(xyzAt(p, 6)))
            frame = gp_Ax2(gp_Pnt(xyzAt(p, 0)), gp_Dir(xyzAt(p, 3)), gp_Dir(xyzAt(p, 6)));
        at = 9;
    }
    if (circle) {
        out.curve = new Geom_Circle(gp_Circ(frame, p[at]));
        out.first = p[at + 1];
        out.last = p[at + 2];
    } else {
        out.curve = new Geom_Ellipse(gp_Elips(frame, p[at], p[at + 1]));
        out.first = p[at + 2];
        out.last = p[at + 3];
    }
    if (!(out.first < out.last)) {
        qDebug() << "readConicEdgeLayout: the range does not run forward; the edge is refused";
        return false;
    }
    if (!(out.last - out.first <= 2 * M_PI + Precision::PConfusion())) {
        qDebug() << "readConicEdgeLayout: the range runs past one turn; the edge is refused";
        return false;
    }
    return true;
}

} // namespace detail
} // namespace ReplayCodec
} // namespace Ovra
