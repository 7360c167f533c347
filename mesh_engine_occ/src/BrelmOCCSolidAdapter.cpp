// The solid adapter: lazy exploration of faces, edges and vertices, and the point queries
// the volume meshers ask.
#include "BrelmOCCSolidAdapter.h"

#include "BrelmOCCFaceAdapter.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <Bnd_Box.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_TShape.hxx>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

// Cached exploration of the shape, filled on first use by the ensure methods. It is held behind a
// pointer so const queries can fill it, and a copied adapter starts with an empty cache.
struct BrelmOCCSolidAdapter::Topology {
    std::vector<std::unique_ptr<BrelmOCCFaceAdapter>> faces;
    std::vector<TopoDS_Edge> edges;
    std::vector<TopoDS_Vertex> vertices;
    // Keyed by the shared underlying edge, so both orientations and all uses of one edge count
    // together. An edge between two faces is visited twice; at three or more visits it is listed
    // as non-manifold.
    std::unordered_map<const TopoDS_TShape*, int> edgeUseCount;
    std::vector<TopoDS_Edge> nonManifoldEdges;
    // Loaded once with the shape: its face bounding boxes and intersectors serve every
    // inside query instead of being rebuilt per point.
    std::unique_ptr<BRepClass3d_SolidClassifier> classifier;
    // Each flag is set once its list is built, and the list is not rebuilt afterwards.
    bool facesReady = false;
    bool edgesReady = false;
    bool verticesReady = false;
};

BrelmOCCSolidAdapter::BrelmOCCSolidAdapter(const TopoDS_Shape& shape)
    : m_shape(shape), m_topology(std::make_unique<Topology>())
{
}

// The topology is not copied; the copy explores the shape again when first asked.
BrelmOCCSolidAdapter::BrelmOCCSolidAdapter(const BrelmOCCSolidAdapter& other)
    : BrelmMeshGeomSolidInterface(other), m_shape(other.m_shape), m_topology(std::make_unique<Topology>())
{
}

BrelmOCCSolidAdapter::~BrelmOCCSolidAdapter() = default;

void BrelmOCCSolidAdapter::ensureFaces() const
{
    Topology& t = *m_topology;
    if (t.facesReady)
        return;
    t.faces.clear();
    // Faces are not deduplicated: every face occurrence the explorer visits gets its own adapter,
    // so a face used twice in the shape is counted twice.
    for (TopExp_Explorer faces(m_shape, TopAbs_FACE); faces.More(); faces.Next())
        t.faces.push_back(std::make_unique<BrelmOCCFaceAdapter>(TopoDS::Face(faces.Current())));
    t.facesReady = true;
}

void BrelmOCCSolidAdapter::ensureEdges() const
{
    Topology& t = *m_topology;
    if (t.edgesReady)
        return;
    t.edges.clear();
    t.edgeUseCount.clear();
    t.nonManifoldEdges.clear();
    for (TopExp_Explorer edges(m_shape, TopAbs_EDGE); edges.More(); edges.Next()) {
        // The first visit of an edge keeps it, so edges are listed once each, in first-seen order.
        if (++t.edgeUseCount[edges.Current().TShape().get()] == 1)
            t.edges.push_back(TopoDS::Edge(edges.Current()));
    }
    for (const TopoDS_Edge& edge : t.edges) {
        if (t.edgeUseCount[edge.TShape().get()] >= 3)
            t.nonManifoldEdges.push_back(edge);
    }
    t.edgesReady = true;
}

void BrelmOCCSolidAdapter::ensureVertices() const
{
    Topology& t = *m_topology;
    if (t.verticesReady)
        return;
    t.vertices.clear();
    std::unordered_set<const TopoDS_TShape*> seen;
    for (TopExp_Explorer vertices(m_shape, TopAbs_VERTEX); vertices.More(); vertices.Next()) {
        // Vertices are listed once each, in the order first met.
        if (seen.insert(vertices.Current().TShape().get()).second)
            t.vertices.push_back(TopoDS::Vertex(vertices.Current()));
    }
    t.verticesReady = true;
}

int BrelmOCCSolidAdapter::getFaceCount() const
{
    ensureFaces();
    return static_cast<int>(m_topology->faces.size());
}

BrelmMeshGeomFaceInterface* BrelmOCCSolidAdapter::getFace(int index) const
{
    return getFaceAdapter(index);
}

BrelmOCCFaceAdapter* BrelmOCCSolidAdapter::getFaceAdapter(int index) const
{
    ensureFaces();
    // Out-of-range indices, negative ones included, return null rather than failing.
    if (index < 0 || index >= static_cast<int>(m_topology->faces.size()))
        return nullptr;
    return m_topology->faces[static_cast<std::size_t>(index)].get();
}

int BrelmOCCSolidAdapter::getEdgeCount() const
{
    ensureEdges();
    return static_cast<int>(m_topology->edges.size());
}

int BrelmOCCSolidAdapter::getVertexCount() const
{
    ensureVertices();
    return static_cast<int>(m_topology->vertices.size());
}

int BrelmOCCSolidAdapter::getNonManifoldEdgeCount() const
{
    ensureEdges();
    return static_cast<int>(m_topology->nonManifoldEdges.size());
}

bool BrelmOCCSolidAdapter::hasNonManifoldEdges() const
{
    return getNonManifoldEdgeCount() > 0;
}

void BrelmOCCSolidAdapter::getBoundingBox(BrelmPoint3D& min, BrelmPoint3D& max) const
{
    Bnd_Box box;
    // A null shape leaves the box void. The shape's triangulation is used for the box when
    // present.
    if (!m_shape.IsNull())
        BRepBndLib::Add(m_shape, box, Standard_True);
    if (box.IsVoid()) {
        // Asking a void box for its corners raises; a shape without geometry has no extent.
        min.setCoords(0.0, 0.0, 0.0);
        max.setCoords(0.0, 0.0, 0.0);
        return;
    }
    double x0, y0, z0, x1, y1, z1;
    box.Get(x0, y0, z0, x1, y1, z1);
    min.setX(x0);
    min.setY(y0);
    min.setZ(z0);
    max.setX(x1);
    max.setY(y1);
    max.setZ(z1);
}

double BrelmOCCSolidAdapter::getVolume() const
{
    // Always returns 0.0; no volume is computed.
    return 0.0;
}

bool BrelmOCCSolidAdapter::isPointInside(const BrelmPoint3D& point, double tolerance) const
{
    if (m_shape.IsNull())
        return false;
    Topology& t = *m_topology;
    try {
        // The classifier is created and loaded on the first inside query and reused for all later
        // ones.
        if (!t.classifier) {
            t.classifier = std::make_unique<BRepClass3d_SolidClassifier>();
            t.classifier->Load(m_shape);
        }
        t.classifier->Perform(gp_Pnt(point.getX(), point.getY(), point.getZ()), tolerance);
        const TopAbs_State state = t.classifier->State();
        // Points on the boundary count as inside. Any kernel exception reports the point as
        // outside.
        return state == TopAbs_IN || state == TopAbs_ON;
    } catch (const Standard_Failure&) {
        return false;
    }
}

// The tolerance argument is unused. The result is the distance from a vertex at the point to the
// whole shape, NaN if the vertex or the distance computation fails, and never negative.
double BrelmOCCSolidAdapter::distanceToSurface(const BrelmPoint3D& point, double) const
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    BRepBuilderAPI_MakeVertex vertex(gp_Pnt(point.getX(), point.getY(), point.getZ()));
    if (!vertex.IsDone())
        return nan;
    BRepExtrema_DistShapeShape distance(vertex.Vertex(), m_shape, Extrema_ExtFlag_MINMAX, Extrema_ExtAlgo_Grad);
    distance.Perform();
    if (!distance.IsDone())
        return nan;
    return std::max(0.0, distance.Value());
}

double BrelmOCCSolidAdapter::localFeatureSize(const BrelmPoint3D& point, double size) const
{
    const double d = distanceToSurface(point, size);
    // A point on the surface gets the requested size unchanged. NaN fails this test and is
    // returned by the next one.
    if (d <= 0.0)
        return size;
    if (std::isnan(d))
        return d;
    // Twice the distance, but no less than a tenth of the size. Size 1 with distance 0.02 gives
    // 0.1; with distance 3 it gives 6.
    return std::max(0.1 * size, 2.0 * d);
}
