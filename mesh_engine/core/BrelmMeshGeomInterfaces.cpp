/*
 * Supplies the default behaviour of the three geometry interfaces the meshers read. The face
 * defaults to a plain patch: not reversed, not periodic, period zero, and no boundary loops. The
 * solid defaults to a single shell that is itself, with empty measures. The edge has nothing
 * beyond construction. None of the three classes holds state here, so copying and assigning them
 * transfer nothing. The face's position and normal helpers both go through the derived evaluate
 * and pass null for every output they do not need.
 */
#include "BrelmMeshGeomEdgeInterface.h"
#include "BrelmMeshGeomFaceInterface.h"
#include "BrelmMeshGeomSolidInterface.h"

#include <cstddef>

// Face ----------------------------------------------------------------------------------

BrelmMeshGeomFaceInterface::BrelmMeshGeomFaceInterface() = default;
// The interface has no members, so the copy has nothing to carry and leaves the new object as
// default-constructed.
BrelmMeshGeomFaceInterface::BrelmMeshGeomFaceInterface(const BrelmMeshGeomFaceInterface&) {}
BrelmMeshGeomFaceInterface& BrelmMeshGeomFaceInterface::operator=(const BrelmMeshGeomFaceInterface&)
{
    return *this;
}
BrelmMeshGeomFaceInterface::~BrelmMeshGeomFaceInterface() = default;

// These defaults describe an ordinary face with forward orientation, no periodic direction and a
// period of 0.0 in u and v.
bool BrelmMeshGeomFaceInterface::isOrientationReversed() const { return false; }
bool BrelmMeshGeomFaceInterface::isUPeriodic() const { return false; }
bool BrelmMeshGeomFaceInterface::isVPeriodic() const { return false; }
double BrelmMeshGeomFaceInterface::getUPeriod() const { return 0.0; }
double BrelmMeshGeomFaceInterface::getVPeriod() const { return 0.0; }

// Returning false tells the caller that no loops were produced; the output vector is not touched,
// so it keeps whatever it held.
bool BrelmMeshGeomFaceInterface::getBoundaryUVLoops(std::vector<std::vector<BrelmPoint2D>>&, int, double) const
{
    return false;
}

bool BrelmMeshGeomFaceInterface::getBoundaryEdgeLoops(std::vector<std::vector<BoundaryEdgeSample>>&, int,
                                                      double) const
{
    return false;
}

BrelmPoint3D BrelmMeshGeomFaceInterface::evaluatePosition(double u, double v) const
{
    BrelmPoint3D point;
    // Only the position pointer is non-null, so evaluate is asked for the point alone and not for
    // derivatives.
    evaluate(u, v, &point, nullptr, nullptr, nullptr, nullptr, nullptr);
    return point;
}

BrelmVector3D BrelmMeshGeomFaceInterface::evaluateNormal(double u, double v) const
{
    BrelmVector3D du;
    BrelmVector3D dv;
    // The normal is du × dv, so its sign follows the parameter order. For example, du (1,0,0) and
    // dv (0,1,0) give (0,0,1), and swapping u and v would give (0,0,-1). Parallel or zero
    // derivatives give a zero cross product, and normalizeInPlace then decides the result.
    evaluate(u, v, nullptr, &du, &dv, nullptr, nullptr, nullptr);
    BrelmVector3D normal = du.cross(dv);
    normal.normalizeInPlace();
    return normal;
}

// Solid ---------------------------------------------------------------------------------

BrelmMeshGeomSolidInterface::BrelmMeshGeomSolidInterface() = default;
BrelmMeshGeomSolidInterface::BrelmMeshGeomSolidInterface(const BrelmMeshGeomSolidInterface&) {}
BrelmMeshGeomSolidInterface& BrelmMeshGeomSolidInterface::operator=(const BrelmMeshGeomSolidInterface&)
{
    return *this;
}
BrelmMeshGeomSolidInterface::~BrelmMeshGeomSolidInterface() = default;

int BrelmMeshGeomSolidInterface::getShellCount() const { return 1; }

// Index 0 returns the solid itself with const dropped, matching getShellCount's 1; any other
// index, including negative ones, gives null.
BrelmMeshGeomSolidInterface* BrelmMeshGeomSolidInterface::getShell(int index) const
{
    return index == 0 ? const_cast<BrelmMeshGeomSolidInterface*>(this) : nullptr;
}

std::vector<BrelmMeshGeomFaceInterface*> BrelmMeshGeomSolidInterface::getAllFaces() const
{
    std::vector<BrelmMeshGeomFaceInterface*> faces;
    // A count of zero or less returns an empty list without reserving. Null faces from getFace are
    // skipped, so the list can be shorter than getFaceCount.
    const int count = getFaceCount();
    if (count < 1)
        return faces;
    faces.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (BrelmMeshGeomFaceInterface* face = getFace(i))
            faces.push_back(face);
    }
    return faces;
}

void BrelmMeshGeomSolidInterface::getBoundingBox(BrelmPoint3D& min, BrelmPoint3D& max) const
{
    // Both corners are set to a default-constructed point, so the box has no extent.
    min = BrelmPoint3D();
    max = BrelmPoint3D();
}

double BrelmMeshGeomSolidInterface::getVolume() const { return 0.0; }
BrelmPoint3D BrelmMeshGeomSolidInterface::getCentroid() const { return BrelmPoint3D(); }
bool BrelmMeshGeomSolidInterface::isPointInside(const BrelmPoint3D&, double) const { return false; }
// These two defaults hand back the tolerance or size they were given, so a caller using the result
// as a bound sees its own input.
double BrelmMeshGeomSolidInterface::distanceToSurface(const BrelmPoint3D&, double tolerance) const
{
    return tolerance;
}
double BrelmMeshGeomSolidInterface::localFeatureSize(const BrelmPoint3D&, double size) const { return size; }

// Edge ----------------------------------------------------------------------------------

BrelmMeshGeomEdgeInterface::BrelmMeshGeomEdgeInterface() = default;
BrelmMeshGeomEdgeInterface::BrelmMeshGeomEdgeInterface(const BrelmMeshGeomEdgeInterface&) {}
BrelmMeshGeomEdgeInterface& BrelmMeshGeomEdgeInterface::operator=(const BrelmMeshGeomEdgeInterface&)
{
    return *this;
}
BrelmMeshGeomEdgeInterface::~BrelmMeshGeomEdgeInterface() = default;
