#pragma once
// Triangle-level picking behind the solid level of the picking system: for every shape it has
// seen, the triangles of all its faces and a k-d tree over their boxes. A pick casts a ray
// into the tree, tests the candidate triangles exactly and reports the nearest hit with its
// face. Used on the GUI thread only.

#include "OvraPickTypes.h"
#include "ovra_core_geometry_export.h"

#include <Bnd_Box.hxx>
#include <Standard_Handle.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

// One triangle of a face's triangulation, corners in the global frame.
struct OVRA_CORE_GEOMETRY_EXPORT OvraTriangleData
{
    gp_Pnt p1;
    gp_Pnt p2;
    gp_Pnt p3;
    TopoDS_Face face;
    Bnd_Box box;
};

class OVRA_CORE_GEOMETRY_EXPORT OvraKDTree
{
public:
    struct KDNode
    {
        Bnd_Box bounds;
        std::vector<std::uint64_t> triangleIndices; // leaves only
        std::unique_ptr<KDNode> left;
        std::unique_ptr<KDNode> right;
    };

    explicit OvraKDTree(const std::vector<OvraTriangleData>& triangles);
    ~OvraKDTree();
    OvraKDTree(const OvraKDTree&) = delete;
    OvraKDTree& operator=(const OvraKDTree&) = delete;

    // Copies of the triangles of every leaf whose box the half-line from the origin crosses.
    std::vector<OvraTriangleData> QueryRay(const gp_Pnt& origin, const gp_Dir& direction) const;

    // Null for a tree of no triangles.
    const KDNode* Root() const { return m_root.get(); }

private:
    std::unique_ptr<KDNode> BuildNode(std::vector<std::uint64_t> indices, int depth);
    void QueryNode(const KDNode* node, const gp_Pnt& origin, const gp_Dir& direction,
                   std::vector<OvraTriangleData>& out) const;

    std::unique_ptr<KDNode> m_root;
    std::vector<OvraTriangleData> m_triangles;
};

class OVRA_CORE_GEOMETRY_EXPORT OvraPickShapeData
{
public:
    OvraPickShapeData();
    explicit OvraPickShapeData(const TopoDS_Shape& shape);
    ~OvraPickShapeData();
    OvraPickShapeData(const OvraPickShapeData&) = delete;
    OvraPickShapeData& operator=(const OvraPickShapeData&) = delete;

    // Collects the triangles of every face (meshing faces that have none) and builds the tree.
    void Initialize();

    const TopoDS_Shape& GetShape() const { return m_shape; }
    const std::vector<OvraTriangleData>& GetTriangles() const { return m_triangles; }
    // Null before Initialize.
    const OvraKDTree* GetKDTree() const { return m_kdTree.get(); }

private:
    std::vector<OvraTriangleData> getAllTrianglesForShape() const;
    std::vector<OvraTriangleData> getTriangulation(const TopoDS_Face& face) const;

    TopoDS_Shape m_shape;
    std::vector<OvraTriangleData> m_triangles;
    std::unique_ptr<OvraKDTree> m_kdTree;
};

class OVRA_CORE_GEOMETRY_EXPORT OvraFaceTriangulationPicker
{
public:
    // Beyond this many cached triangles the least recently picked shapes are forgotten.
    static constexpr std::size_t kMaxCachedTriangles = 2000000;

    static OvraFaceTriangulationPicker* GetInstance();

    // Builds the pick data of every shape not known yet; known shapes are left as they are.
    void Initialize(const std::vector<TopoDS_Shape>& shapes);
    void Initialize(const TopoDS_Shape& shape);

    // The nearest triangle hit by the half-line from `origin` along `direction`, with its
    // face; a shape not known yet gets its pick data first.
    PickResultsOutput Pick(const TopoDS_Shape& shape, const gp_Pnt& origin, const gp_Dir& direction);

    // The pick data of a known shape; null otherwise.
    const OvraPickShapeData* Find(const TopoDS_Shape& shape) const;
    std::size_t CachedTriangleCount() const { return m_cachedTriangles; }

    // All pick data belongs to the document it was built for: the document holder calls this
    // when it takes another document.
    void OnDocumentReplaced();

private:
    friend struct OvraFaceTriangulationPickerInspector;

    OvraFaceTriangulationPicker();
    ~OvraFaceTriangulationPicker();
    OvraFaceTriangulationPicker(const OvraFaceTriangulationPicker&) = delete;
    OvraFaceTriangulationPicker& operator=(const OvraFaceTriangulationPicker&) = delete;

    // A shape is known by its identity: the same TShape and location, whatever the
    // orientation.
    struct IdentityHash
    {
        std::size_t operator()(const TopoDS_Shape& shape) const;
    };
    struct IdentityEqual
    {
        bool operator()(const TopoDS_Shape& a, const TopoDS_Shape& b) const { return a.IsSame(b); }
    };
    struct Entry
    {
        TopoDS_Shape key; // the shape the data was stored under
        std::unique_ptr<OvraPickShapeData> data;
        std::list<TopoDS_Shape>::iterator recency;
    };

    // The entry of the shape, built when missing, marked as the most recently used.
    Entry& Use(const TopoDS_Shape& shape);
    // Forgets the least recently used shapes (never `keep`) while over the triangle budget.
    void Trim(const TopoDS_Shape& keep);
    void Clear();
    static bool rayTriangleIntersect(const gp_Pnt& origin, const gp_Dir& direction, const OvraTriangleData& triangle,
                                     gp_Pnt& hit);

    std::unordered_map<TopoDS_Shape, Entry, IdentityHash, IdentityEqual> m_pickDataMap;
    std::list<TopoDS_Shape> m_recency; // least recently used first
    std::size_t m_cachedTriangles = 0;
    std::size_t m_triangleBudget = kMaxCachedTriangles;
};
