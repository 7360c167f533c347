#pragma once
// Four-sided planar patches: the face tag, corner tags and sides of a patch whose boundary
// loop simplifies to four corners, and the structured grid that replaces such a patch while
// keeping every tagged boundary node of its sides, so that it still matches its neighbours.

#include "PlanarGeometry.h"

#include <array>
#include <string>
#include <vector>

class BrelmMesh;
class BrelmMeshNode;

namespace brelm {

struct QuadCornerTag {
    int cadTag = -1;
    int subdomainId = -1;
};
using QuadCornerTags = std::array<QuadCornerTag, 4>;

struct QuadSideNode {
    double t = 0.0; // distance from the side's first node over the side's chord
    int cadTag = -1;
    int subdomainId = -1;
};

struct QuadSide {
    int tag = 0;
    std::vector<QuadSideNode> nodes;
};

// Position and tags of one loop node, the working record of the side split.
struct QuadSideRecord {
    int nodeId = -1;
    BrelmPoint3D position;
    int cadTag = -1;
    int subdomainId = -1;
};

void commonTriangleTags(const BrelmMesh* mesh, int& cadTag, int& subdomainId, int& materialId);
int quadFaceTag(int cadTag, int subdomainId, int materialId);
QuadCornerTags quadCornerTags(const BrelmMesh* mesh, const std::array<BrelmPoint3D, 4>& corners, double tolerance);
bool matchQuadCorners(const std::vector<QuadSideRecord>& records, const std::array<BrelmPoint3D, 4>& corners,
                      double tolerance, std::array<int, 4>& indices);
bool buildQuadSides(const BrelmMesh* mesh, const std::vector<int>& loop, const std::array<BrelmPoint3D, 4>& ring,
                    double tolerance, std::array<QuadSide, 4>& sides);

void insertGridParameter(std::vector<double>& list, double t, double tolerance);
void tagNodeWithBoundaryEdge(BrelmMeshNode* node, int tag, double t);
void tagNodeWithPlanarSample(BrelmMeshNode* node, const BrelmPoint2D& point, int faceTag);
std::string boundaryEdgeParameterKey(int edgeTag);
std::string faceParameterKey(int faceTag, const char* suffix);

// Replaces the mesh by the structured grid of the four corners; sides may be null.
bool meshFourSidedPlanarPatch(BrelmMesh* mesh, const std::vector<BrelmPoint2D>& corners2D,
                              const std::vector<BrelmPoint3D>& corners3D, const PlanarFrame& frame, double h,
                              const QuadCornerTags& cornerTags, const std::array<QuadSide, 4>* sides, int faceTag);

} // namespace brelm
