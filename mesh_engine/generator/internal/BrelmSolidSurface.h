#pragma once
// The faces of a solid meshed into one closed triangle surface for the volume mesher: every
// curve two faces share is discretised once, so their meshes meet node to node.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class BrelmMesh;
class BrelmMeshGenerator;
class BrelmMeshGeomFaceInterface;
struct BrelmMeshParameters;

namespace brelm_internal {

struct SolidSurface {
    std::vector<std::array<double, 3>> points;
    std::vector<std::array<uint32_t, 3>> triangles;
    // The curves where two faces meet, as polylines that meet only at their ends (closed
    // ones repeat their first point at the end).
    std::vector<std::vector<std::array<double, 3>>> features;
    // "Face #n was not meshed: reason", one per face without a mesh.
    std::vector<std::string> faceFailures;
    // Why the face meshes do not close up into one surface; empty when they do.
    std::string fault;
    // Sum of the triangles' areas, and the volume they enclose once closed.
    double area = 0.0;
    double volume = 0.0;
};

// Meshes every face, then closes the joins: faces whose mesh ends on their parameter range
// (or that report their boundary edges) are joined node to node, a node of one lying on a
// boundary side of the other splitting that side; a face cut by its own inside test (a plane
// with a hole, a disc) is meshed anew from the boundary its neighbours left open on it.
SolidSurface meshSolidSurface(BrelmMeshGenerator& generator, const std::vector<BrelmMeshGeomFaceInterface*>& faces,
                              const BrelmMeshParameters& parameters);

// How tetrahedra meet at their faces: a conforming mesh has every inner triangle in two
// tetrahedra, none in more, and the triangles in one only close up edge to edge.
struct ConformityCensus {
    std::size_t tetrahedra = 0;
    std::size_t usedOnce = 0;
    std::size_t usedTwice = 0;
    std::size_t usedMore = 0;
    // Edges of the triangles used once that are not met by an even number of them.
    std::size_t openBoundaryEdges = 0;
    // Sides used more than twice by the triangles used once (the boundary pinches there).
    std::size_t nonManifoldBoundaryEdges = 0;
    std::size_t inverted = 0;
    double boundaryArea = 0.0;
    double volume = 0.0;
};

ConformityCensus conformityCensus(const std::vector<std::array<double, 3>>& points,
                                  const std::vector<std::array<uint32_t, 4>>& tetrahedra);
ConformityCensus conformityCensus(const BrelmMesh& mesh);

// Empty when the census is one of tetrahedra that conform and fill the given surface, when
// positive: the triangles used once at most 1 % above its area (a crack adds both its
// sides) and at most 5 % below, the volume within 2 % of what it encloses. Otherwise why
// not, in a sentence.
std::string nonConformity(const ConformityCensus& census, double surfaceArea, double volume);

} // namespace brelm_internal
