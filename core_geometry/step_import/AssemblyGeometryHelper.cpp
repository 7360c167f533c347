/*
 * Turns face references of the form "<shapeTag>:<faceTag>" into faces through the label manager
 * and derives from them the transforms the assembly mates apply to the B side. A reference is
 * decoded, then its surface is read as a plane or cylinder, or its box centre is taken. The
 * Compute functions build a rotation about B's centre or axis point and, for the coincident and
 * concentric mates, a translation composed after it. Each Compute function returns false when a
 * reference is empty or cannot be read as the surface it needs.
 */
#include "AssemblyGeometryHelper.h"

#include "ShapeLabelMgr.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Dir.hxx>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace AssemblyGeometryHelper {

namespace {

// Angles and axis lengths below this count as zero.
constexpr double ZeroTolerance = 1e-10;
// Looser limit, used only when the normals are parallel in ComputeAngleTransform.
constexpr double AngleAcceptance = 1e-4;
// Above this |n·x| the helper x axis is swapped for y, so the cross product with the normal never
// comes out near zero.
constexpr double AuxiliaryAxisLimit = 0.9;

// Base-10 integer as the standard string-to-int conversion reads it: leading blanks skipped,
// trailing characters ignored; false without digits or outside 32 bits.
bool ParseInt(const std::string& text, int& value)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long magnitude = 0;
    std::size_t digits = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
        magnitude = magnitude * 10 + (text[i] - '0');
        // Bounding the magnitude inside the loop keeps a long digit run from overflowing; allowing
        // INT_MAX + 1 lets "-2147483648" through as INT_MIN, while "+2147483648" fails the check
        // after the loop.
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    if (digits == 0)
        return false;
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX || signedValue < INT_MIN)
        return false;
    value = static_cast<int>(signedValue);
    return true;
}

double ClampedAcos(double dot)
{
    // Rounding can push the dot product of unit vectors just past ±1, where acos would return NaN.
    return std::acos(std::max(-1.0, std::min(1.0, dot)));
}

// The decoded face's adaptor type check; false for no face or a kernel failure.
template <typename Read>
bool ReadFaceSurface(const std::string& text, Read read)
{
    if (text.empty())
        return false;
    const TopoDS_Shape shape = DecodeRefGeom(text);
    if (shape.IsNull() || shape.ShapeType() != TopAbs_FACE)
        return false;
    // Only building the adaptor and the read run inside the try; decoding the reference happens
    // before it.
    try {
        const BRepAdaptor_Surface adaptor(TopoDS::Face(shape), Standard_True);
        return read(adaptor);
    } catch (const Standard_Failure&) {
        return false;
    }
}

gp_Trsf RotationAbout(const gp_Pnt& point, const gp_Vec& direction, double angle)
{
    gp_Trsf rotation;
    // gp_Dir normalises the vector and raises for a null one; the callers hand in a cross product
    // only after checking the angle or the axis length.
    rotation.SetRotation(gp_Ax1(point, gp_Dir(direction)), angle);
    return rotation;
}

// The planes' normals and the centres of two plane references.
struct PlanePair
{
    gp_Vec nA;
    gp_Vec nB;
    gp_Pnt cA;
    gp_Pnt cB;
};

bool ReadPlanes(const std::string& A, const std::string& B, PlanePair& pair)
{
    gp_Pln planeA;
    gp_Pln planeB;
    if (!GetFacePlane(A, planeA) || !GetFacePlane(B, planeB))
        return false;
    pair.nA = gp_Vec(planeA.Axis().Direction());
    pair.nB = gp_Vec(planeB.Axis().Direction());
    // These are box centres, not area centroids.
    pair.cA = GetFaceCenter(A);
    pair.cB = GetFaceCenter(B);
    return true;
}

// Translation from `from` to `to`, composed after `rotation`.
gp_Trsf MoveAfter(const gp_Trsf& rotation, const gp_Pnt& from, const gp_Pnt& to)
{
    gp_Trsf result;
    result.SetTranslation(from, to);
    // Multiply puts the rotation first, so the result rotates and then translates.
    result.Multiply(rotation);
    return result;
}

} // namespace

std::string EncodeRefGeom(TopoDS_Shape& face)
{
    if (face.IsNull() || face.ShapeType() != TopAbs_FACE)
        return std::string();
    int shapeTag = 0;
    int faceTag = 0;
    if (!ShapeLabelMgr::GetInstance()->GetShapeLabelWithFaceTagID(face, shapeTag, faceTag))
        return std::string();
    // For example tags 3 and 7 give "3:7"; a face unknown to the label manager gives an empty
    // string.
    return std::to_string(shapeTag) + ":" + std::to_string(faceTag);
}

TopoDS_Shape DecodeRefGeom(const std::string& text)
{
    // The split is at the first colon, and ParseInt ignores trailing text, so "1:2:3" decodes as
    // shape 1, face 2.
    const std::size_t colon = text.find(':');
    if (text.empty() || colon == std::string::npos)
        return TopoDS_Shape();
    int shapeTag = 0;
    int faceTag = 0;
    if (!ParseInt(text.substr(0, colon), shapeTag) || !ParseInt(text.substr(colon + 1), faceTag))
        return TopoDS_Shape();
    return ShapeLabelMgr::GetInstance()->GetSubShapeByTag(shapeTag, faceTag);
}

bool GetFacePlane(const std::string& text, gp_Pln& plane)
{
    return ReadFaceSurface(text, [&](const BRepAdaptor_Surface& adaptor) {
        if (adaptor.GetType() != GeomAbs_Plane)
            return false;
        plane = adaptor.Plane();
        // The surface's normal points out of the material only on a forward face: the mates
        // need the side the face shows, so a reversed face turns the plane round.
        if (adaptor.Face().Orientation() == TopAbs_REVERSED) {
            gp_Ax3 frame = plane.Position();
            frame.ZReverse();
            plane.SetPosition(frame);
        }
        return true;
    });
}

bool GetCylinderAxis(const std::string& text, gp_Ax1& axis)
{
    return ReadFaceSurface(text, [&](const BRepAdaptor_Surface& adaptor) {
        if (adaptor.GetType() != GeomAbs_Cylinder)
            return false;
        // Unlike the plane, the axis is not turned for a reversed face.
        axis = adaptor.Cylinder().Axis();
        return true;
    });
}

gp_Pnt GetFaceCenter(const std::string& text)
{
    if (text.empty())
        return gp::Origin();
    const TopoDS_Shape shape = DecodeRefGeom(text);
    if (shape.IsNull())
        return gp::Origin();
    Bnd_Box box;
    BRepBndLib::Add(shape, box, Standard_True);
    // A missing or void face yields the origin, which callers cannot tell apart from a real centre
    // there.
    if (box.IsVoid())
        return gp::Origin();
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    return gp_Pnt((xmin + xmax) / 2.0, (ymin + ymax) / 2.0, (zmin + zmax) / 2.0);
}

bool ComputeCoincidentTransform(const std::string& A, const std::string& B, gp_Trsf& result)
{
    PlanePair p;
    if (A.empty() || B.empty() || !ReadPlanes(A, B, p))
        return false;
    const gp_Vec& nB = p.nB;
    const gp_Pnt& cB = p.cB;
    // B's normal is turned onto the reverse of A's, so the faces end up facing each other.
    // Example: both normals (0,0,1) give phi = π and a half turn about (0,1,0).
    const gp_Vec t = -p.nA;
    const double phi = ClampedAcos(nB.Dot(t));

    gp_Trsf rotation;
    if (std::fabs(phi) < ZeroTolerance) {
        // Already facing each other.
    } else if (std::fabs(phi - M_PI) < ZeroTolerance) {
        // Facing the same way: half a turn about any axis across the normal.
        gp_Vec helper(1, 0, 0);
        if (std::fabs(nB.Dot(helper)) > AuxiliaryAxisLimit)
            helper = gp_Vec(0, 1, 0);
        rotation = RotationAbout(cB, nB.Crossed(helper), M_PI);
    } else {
        rotation = RotationAbout(cB, nB.Crossed(t), phi);
    }
    // The axis passes through cB, so the rotated cB is cB itself; the translation then brings B's
    // centre onto A's.
    result = MoveAfter(rotation, cB.Transformed(rotation), p.cA);
    return true;
}

bool ComputeConcentricTransform(const std::string& A, const std::string& B, gp_Trsf& result)
{
    if (A.empty() || B.empty())
        return false;
    gp_Ax1 axisA;
    gp_Ax1 axisB;
    if (!GetCylinderAxis(A, axisA) || !GetCylinderAxis(B, axisB))
        return false;
    const gp_Vec dA(axisA.Direction());
    const gp_Vec dB(axisB.Direction());
    const gp_Pnt& pA = axisA.Location();
    const gp_Pnt& pB = axisB.Location();
    // Picking dA or -dA, whichever lies nearer dB, limits the turn to 90°; for example dA (0,0,1)
    // and dB (0,0,-1) give t = -dA and no rotation.
    const gp_Vec t = dB.Dot(dA) < 0.0 ? -dA : dA;
    const double phi = ClampedAcos(dB.Dot(t));
    gp_Trsf rotation;
    if (std::fabs(phi) >= ZeroTolerance)
        rotation = RotationAbout(pB, dB.Crossed(t), phi);
    const gp_Pnt q = pB.Transformed(rotation);
    // Projecting q onto A's axis moves B only across the axis and keeps its position along it.
    const double s = gp_Vec(pA, q).Dot(dA);
    const gp_Pnt foot = pA.Translated(dA * s);
    result = MoveAfter(rotation, q, foot);
    return true;
}

bool ComputeParallelTransform(const std::string& A, const std::string& B, gp_Trsf& result)
{
    PlanePair p;
    if (A.empty() || B.empty() || !ReadPlanes(A, B, p))
        return false;
    const double theta = ClampedAcos(p.nA.Dot(p.nB));
    // Folding to the nearer of parallel and antiparallel: θ = 150° gives δ = -30°, which turns nB
    // to -nA. Only a rotation about cB results, with no translation.
    const double delta = theta <= M_PI / 2.0 ? theta : theta - M_PI;
    const gp_Vec axis = p.nB.Crossed(p.nA);
    if (std::fabs(delta) < ZeroTolerance || axis.Magnitude() < ZeroTolerance) {
        result = gp_Trsf();
        return true;
    }
    result = RotationAbout(p.cB, axis, delta);
    return true;
}

bool ComputeAngleTransform(const std::string& A, const std::string& B, double angle, gp_Trsf& result)
{
    PlanePair p;
    if (A.empty() || B.empty() || !ReadPlanes(A, B, p))
        return false;
    // The angle is in degrees. Turning nB towards nA by the difference leaves the target angle: a
    // current 90° with a target of 30 turns nB by 60°.
    const double delta = ClampedAcos(p.nA.Dot(p.nB)) - angle * M_PI / 180.0;
    if (std::fabs(delta) < ZeroTolerance) {
        result = gp_Trsf();
        return true;
    }
    const gp_Vec axis = p.nB.Crossed(p.nA);
    if (axis.Magnitude() < ZeroTolerance) {
        // Parallel normals give no axis to turn about.
        result = gp_Trsf();
        // Parallel normals are at 0 or 180°, so the call succeeds with the identity only when that
        // already equals the target.
        return std::fabs(delta) < AngleAcceptance;
    }
    result = RotationAbout(p.cB, axis, delta);
    return true;
}

bool ComputeDistanceTranslation(const std::string& A, const std::string& B, double distance, gp_Vec& result)
{
    if (A.empty() || B.empty())
        return false;
    gp_Pln planeA;
    if (!GetFacePlane(A, planeA))
        return false;
    const gp_Vec nA(planeA.Axis().Direction());
    // s is B's signed offset along A's normal. B need not be a plane, and an unreadable B counts
    // as the origin. Example: s = -3 and distance 5 give target -5, so B moves by -2·nA. With s =
    // 0, B goes to the +nA side.
    const double s = gp_Vec(GetFaceCenter(A), GetFaceCenter(B)).Dot(nA);
    const double target = s >= 0.0 ? distance : -distance;
    result = nA * (target - s);
    return true;
}

bool ComputePlanePlaneDist(const std::string& A, const std::string& B, double& distance)
{
    PlanePair p;
    if (A.empty() || B.empty() || !ReadPlanes(A, B, p))
        return false;
    // Only A's normal is used, so non-parallel planes still get a value, measured between the box
    // centres.
    distance = std::fabs(gp_Vec(p.cA, p.cB).Dot(p.nA));
    return true;
}

} // namespace AssemblyGeometryHelper
