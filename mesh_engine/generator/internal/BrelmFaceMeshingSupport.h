#pragma once
// Small routines the per-face surface mesher is built from: the adaptive sampler of a
// parameter line, periodic wrapping, quantised keys and their hashes, distance predicates,
// triangle making, checking, orienting and pairing, and sample nodes with their attributes.
// Each is a pure function of its arguments; the values a caller fixes for one face are
// passed in small records.

#include "BrelmDelaunayTypes.h"
#include "BrelmGeometryTypes.h"
#include "BrelmMeshParameters.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class BrelmMesh;
class BrelmMeshGeomFaceInterface;
class BrelmMeshSizeField;

namespace brelm_internal {

// One record per sample point of a face.
struct SurfaceSampleInfo {
    bool onBoundary = false;
    int edgeId = -1;
    int vertexId = -1;
    double edgeParameter = 0.0;
    bool hasEdgeParameter = false;
};

using ParameterKey = std::array<int64_t, 2>;
using PointKey = std::array<int64_t, 3>;

struct SampleTopologyKey {
    int topologyId = 0;
    bool isVertex = false;
    int64_t kx = 0;
    int64_t ky = 0;
    int64_t kz = 0;
    bool operator==(const SampleTopologyKey& o) const
    {
        return topologyId == o.topologyId && isVertex == o.isVertex && kx == o.kx && ky == o.ky && kz == o.kz;
    }
};

uint64_t fnv1a(const void* bytes, std::size_t count);
uint64_t combineFaceHash(uint64_t a, uint64_t b);
struct ParameterKeyHash {
    std::size_t operator()(const ParameterKey& k) const;
};
struct PointKeyHash {
    std::size_t operator()(const PointKey& k) const;
};
struct SampleTopologyKeyHash {
    std::size_t operator()(const SampleTopologyKey& k) const;
};

// What the line sampler reads of its caller for one face.
struct ParameterLineSampling {
    double uMin = 0.0, uMax = 1.0, vMin = 0.0, vMax = 1.0;
    double rangeU = 1.0, rangeV = 1.0; // each at least 1e-9
    const BrelmMeshGeomFaceInterface* face = nullptr;
    const BrelmMeshParameters* parameters = nullptr;
    int baseCount = 50;
    double curvatureAngle = 0.0; // radians; 0 switches the curvature rule off
    const BrelmMeshSizeField* sizeField = nullptr;
    double targetSpacing = 0.0;  // 1e-9 or less switches the spacing rule off
    double referenceGrowthRate = 1.3;
};

// Ascending parameter values along u (alongU) or v, always ending with the range's end;
// on a periodic direction the seam value is never kept.
std::vector<double> sampleParameterLine(const ParameterLineSampling& s, bool alongU);

double wrapPeriodicParameter(double t, double t0, double period, double tolerance);

struct PeriodicWrap {
    bool periodicU = false, periodicV = false;
    double startU = 0.0, startV = 0.0;
    double periodU = 0.0, periodV = 0.0;
    double toleranceU = 1e-9, toleranceV = 1e-9;
    bool suppress = false;
};
BrelmPoint2D wrapPeriodicUV(const BrelmPoint2D& uv, const PeriodicWrap& wrap);

ParameterKey quantizeUV(const BrelmPoint2D& uv, double scale);
PointKey quantizePoint(const BrelmPoint3D& p, double scale);
uint64_t packEdgeKey(int a, int b);

bool withinDistance(const BrelmPoint3D& p, const BrelmPoint3D& q, double radius);
bool withinSquaredDistance(const BrelmPoint3D& p, const BrelmPoint3D& q, double radiusSquared);
double pointSegmentDistanceSquared(const BrelmPoint2D& p, const BrelmPoint2D& a, const BrelmPoint2D& b);
void appendSegment(std::vector<std::pair<BrelmPoint2D, BrelmPoint2D>>& segments, const BrelmPoint2D& p,
                   const BrelmPoint2D& q);

// True when every edge with two distinct non-negative ends is a side of a valid triangle.
bool constraintEdgesPresent(const BrelmDelaunayResult& result, const std::vector<BrelmEdge>& edges);

// The quadrilateral of two triangles sharing an edge, counter-clockwise in the plane.
bool quadFromTrianglePair(const std::array<int, 3>& a, const std::array<int, 3>& b, std::array<int, 4>& out,
                          const std::vector<BrelmPoint2D>& points);

// Swaps the last two corners when the triangle faces against the face's outward normal.
void orientTriangleToFace(std::array<int, 3>& triangle, double u, double v, const BrelmMesh& mesh,
                          const BrelmMeshGeomFaceInterface& face);

bool addTriangleElement(int i0, int i1, int i2, BrelmMesh& mesh, int& nextElementId);

int addSampleNode(double u, double v, bool onBoundary, int edgeId, const BrelmMeshGeomFaceInterface& face,
                  BrelmMesh& mesh);

std::vector<double> distinctSortedCoordinates(const std::vector<BrelmPoint2D>& points, bool alongU,
                                              double tolerance);

// Seventeen significant digits in general notation, independent of the locale.
std::string formatDouble(double x);

} // namespace brelm_internal
