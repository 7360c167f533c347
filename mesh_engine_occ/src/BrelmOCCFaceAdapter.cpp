// Face set-up, evaluation, inside test and the process-wide identity registry.
#include "BrelmOCCFaceAdapter.h"

#include <BRepTools.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <TopAbs_State.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_TShape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Just below 1e-9: the floor of the face tolerance and of the periodic wrap's slack.
const double kTinyTolerance = 9.999999999999999e-10;

// Only the analytic kinds the interface names are kept; Bezier, B-spline, revolution, extrusion,
// offset and other surfaces all become FreeForm.
BrelmMeshGeomFaceInterface::SurfaceType kindOf(GeomAbs_SurfaceType type)
{
    switch (type) {
    case GeomAbs_Plane: return BrelmMeshGeomFaceInterface::Plane;
    case GeomAbs_Cylinder: return BrelmMeshGeomFaceInterface::Cylinder;
    case GeomAbs_Sphere: return BrelmMeshGeomFaceInterface::Sphere;
    case GeomAbs_Cone: return BrelmMeshGeomFaceInterface::Cone;
    case GeomAbs_Torus: return BrelmMeshGeomFaceInterface::Torus;
    default: return BrelmMeshGeomFaceInterface::FreeForm;
    }
}

// A null target is skipped, so evaluate's callers ask only for the outputs they want.
void write(BrelmVector3D* out, const gp_Vec& v)
{
    if (out != nullptr) {
        out->setX(v.X());
        out->setY(v.Y());
        out->setZ(v.Z());
    }
}

} // namespace

BrelmOCCFaceAdapter::BrelmOCCFaceAdapter(const TopoDS_Face& face) : m_face(face) {}

BrelmOCCFaceAdapter::~BrelmOCCFaceAdapter() = default;

const BrelmOCCFaceAdapter::Info& BrelmOCCFaceAdapter::info() const
{
    // call_once runs the set-up once even when threads race; later calls return the cached m_info.
    // A null face keeps the default range [0,1] x [0,1] and no surface.
    std::call_once(m_setUp, [this] {
        Info in;
        if (m_face.IsNull()) {
            m_info = in;
            return;
        }
        TopLoc_Location location;
        // Without a surface the face has no parameter range to measure.
        if (!BRep_Tool::Surface(m_face, location).IsNull()) {
            BRepTools::UVBounds(m_face, in.uMin, in.uMax, in.vMin, in.vMax);
            // The one-argument form gives the surface placed by the face's location, so evaluate
            // returns points in the shape's frame.
            in.surface = BRep_Tool::Surface(m_face);
        }
        if (!in.surface.IsNull()) {
            if (in.surface->IsUPeriodic()) {
                in.uPeriodic = true;
                in.uPeriod = in.surface->UPeriod();
                // A range over two periods is cut to one, e.g. period 2π with u in [0, 14] becomes
                // [0, 2π]; a range between one and two periods stays as it is.
                if (in.uPeriod > 0.0 && in.uMax - in.uMin > 2.0 * in.uPeriod)
                    in.uMax = in.uMin + in.uPeriod;
            }
            if (in.surface->IsVPeriodic()) {
                in.vPeriodic = true;
                in.vPeriod = in.surface->VPeriod();
                if (in.vPeriod > 0.0 && in.vMax - in.vMin > 2.0 * in.vPeriod)
                    in.vMax = in.vMin + in.vPeriod;
            }
            in.surfaceType = kindOf(GeomAdaptor_Surface(in.surface).GetType());
        }
        in.reversed = m_face.Orientation() == TopAbs_REVERSED;
        in.tolerance = BRep_Tool::Tolerance(m_face);
        // !(x > 0) also catches zero, negative and NaN tolerances.
        if (!(in.tolerance > 0.0))
            in.tolerance = kTinyTolerance;
        m_info = in;
    });
    return m_info;
}

// Example with period 2π on [0, 2π]: t = -20 first gains three periods to -1.15, then one more in
// the loop, giving 5.13; t = 7 loses one period to 0.717; t = 2π becomes 0. A non-positive period
// or a non-finite input returns t unchanged.
double BrelmOCCFaceAdapter::wrapPeriodicParameter(double t, double lo, double hi, double period)
{
    if (!(period > 0.0) || !std::isfinite(t) || !std::isfinite(lo) || !std::isfinite(hi))
        return t;
    // The slack scales with the period but never drops below kTinyTolerance.
    const double eps = std::max(period * 1e-12, kTinyTolerance);
    // Whole periods first, so that a far-away t does not loop for long. A t at an end of the
    // range stays there: a face that spans part of a period has distinct points at its ends.
    if (t < lo - eps) {
        t += std::floor((lo - t) / period) * period;
        while (t < lo - eps)
            t += period;
    }
    if (t > hi + eps) {
        t -= std::floor((t - hi) / period) * period;
        while (t > hi + eps)
            t -= period;
    }
    // Only a range of a whole period has its two ends at one point.
    if (hi - lo >= period - eps && (std::fabs(t - hi) <= eps || (t < lo && lo - t <= eps)))
        t = lo;
    return t;
}

void BrelmOCCFaceAdapter::wrap(const Info& in, double& u, double& v) const
{
    if (in.uPeriodic)
        u = wrapPeriodicParameter(u, in.uMin, in.uMax, in.uPeriod);
    if (in.vPeriodic)
        v = wrapPeriodicParameter(v, in.vMin, in.vMax, in.vPeriod);
}

void BrelmOCCFaceAdapter::getParameterRangeU(double& min, double& max) const
{
    const Info& in = info();
    min = in.uMin;
    max = in.uMax;
}

void BrelmOCCFaceAdapter::getParameterRangeV(double& min, double& max) const
{
    const Info& in = info();
    min = in.vMin;
    max = in.vMax;
}

// Does nothing when there is no surface. Parameters are wrapped first, so callers may pass values
// outside the range. The cheapest call that serves the request is chosen: D0 for a point alone, D1
// when only first derivatives are wanted, D2 otherwise.
void BrelmOCCFaceAdapter::evaluate(double u, double v, BrelmPoint3D* point, BrelmVector3D* du, BrelmVector3D* dv,
                                   BrelmVector3D* duu, BrelmVector3D* dvv, BrelmVector3D* duv) const
{
    const Info& in = info();
    if (in.surface.IsNull())
        return;
    wrap(in, u, v);
    gp_Pnt p;
    if (du == nullptr && dv == nullptr && duu == nullptr && dvv == nullptr && duv == nullptr) {
        in.surface->D0(u, v, p);
    } else if (duu == nullptr && dvv == nullptr && duv == nullptr) {
        gp_Vec d1u, d1v;
        in.surface->D1(u, v, p, d1u, d1v);
        write(du, d1u);
        write(dv, d1v);
    } else {
        gp_Vec d1u, d1v, d2u, d2v, d2uv;
        in.surface->D2(u, v, p, d1u, d1v, d2u, d2v, d2uv);
        write(du, d1u);
        write(dv, d1v);
        write(duu, d2u);
        write(dvv, d2v);
        write(duv, d2uv);
    }
    if (point != nullptr)
        point->setCoords(p.X(), p.Y(), p.Z());
}

// Counts every wire of the face, inner holes included.
int BrelmOCCFaceAdapter::getLoopCount() const
{
    int count = 0;
    for (TopExp_Explorer wires(m_face, TopAbs_WIRE); wires.More(); wires.Next())
        ++count;
    return count;
}

bool BrelmOCCFaceAdapter::isInsideParameterSpace(double u, double v) const
{
    if (!std::isfinite(u) || !std::isfinite(v))
        return false;
    const Info& in = info();
    // A face without a surface has no inside: every point would stand at one place.
    if (in.surface.IsNull())
        return false;
    wrap(in, u, v);
    // One lock covers both building the classifier and classifying with it; the classifier is
    // built with the face's tolerance on the first test.
    std::lock_guard<std::mutex> lock(m_classifierMutex);
    if (!m_classifier)
        m_classifier = std::make_unique<BRepTopAdaptor_FClass2d>(m_face, in.tolerance);
    const TopAbs_State state = m_classifier->Perform(gp_Pnt2d(u, v), Standard_True);
    // Points on the boundary count as inside.
    return state == TopAbs_IN || state == TopAbs_ON;
}

bool BrelmOCCFaceAdapter::isOrientationReversed() const
{
    return info().reversed;
}

bool BrelmOCCFaceAdapter::isUPeriodic() const
{
    return info().uPeriodic;
}

bool BrelmOCCFaceAdapter::isVPeriodic() const
{
    return info().vPeriodic;
}

double BrelmOCCFaceAdapter::getUPeriod() const
{
    return info().uPeriod;
}

double BrelmOCCFaceAdapter::getVPeriod() const
{
    return info().vPeriod;
}

BrelmMeshGeomFaceInterface::SurfaceType BrelmOCCFaceAdapter::getSurfaceType() const
{
    return info().surfaceType;
}

// Keyed by the shared TShape, so one edge used by two faces, in either orientation, gets one id.
// emplace keeps an existing entry, and next moves on only for new entities.
int BrelmOCCFaceAdapter::lockedCacheLookup(const TopoDS_Shape& shape)
{
    if (shape.IsNull())
        return -1;
    // Never cleared: an entity keeps its id for as long as the process runs.
    static std::mutex mutex;
    static std::unordered_map<const TopoDS_TShape*, int>* ids = nullptr;
    static int next = 1;
    std::lock_guard<std::mutex> lock(mutex);
    if (ids == nullptr)
        ids = new std::unordered_map<const TopoDS_TShape*, int>();
    const auto inserted = ids->emplace(shape.TShape().get(), next);
    if (inserted.second)
        ++next;
    return inserted.first->second;
}
