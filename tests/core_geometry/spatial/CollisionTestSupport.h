#pragma once
// What the collision tests share: solids placed in space, scene statistics as the
// interference checker makes them, and an inspector that reaches the engine's indexes,
// caches and queries.

#include "CollisionIndex.h"
#include "CollisionMeshCache.h"
#include "InterferenceChecker.h"
#include "OvraCollisionEngine.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepGProp.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <Poly_Triangulation.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax2.hxx>
#include <gp_Trsf.hxx>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct OvraCollisionEngineInspector
{
    using Engine = OvraCollisionEngine;
    using MeshContact = Engine::MeshContact;

    static void BuildIndex(Engine& e, const std::vector<OvraModelPart>& parts) { e.buildSpaceIndex(parts); }
    static std::vector<std::pair<int, int>> Candidates(Engine& e, const std::vector<OvraModelPart>& parts)
    {
        return e.generateCandidatePairs(parts);
    }
    static const Engine::SpaceIndexBase* Index(const Engine& e) { return e.m_spaceIndex.get(); }
    static void BuildMeshCache(Engine& e, const std::vector<OvraModelPart>& parts) { e.buildMeshBVHCache(parts); }
    static void BuildFaceBVH(Engine& e, const std::vector<OvraModelPart>& parts) { e.buildFaceBVHCache(parts); }
    static void BuildFaceOctree(Engine& e, const std::vector<OvraModelPart>& parts) { e.buildFaceOctreeCache(parts); }
    static std::vector<std::shared_ptr<Engine::TriBVH>>& TriCache(Engine& e) { return e.m_triCache; }
    static std::vector<std::shared_ptr<Engine::FaceBVH>>& FaceBVHCache(Engine& e) { return e.m_faceBVHCache; }
    static std::vector<std::shared_ptr<Engine::FaceOctree>>& FaceOctreeCache(Engine& e) { return e.m_faceOctreeCache; }
    static bool PossibleOverlap(const Engine& e, int i, int j, double tol) { return e.triBVHPossibleOverlap(i, j, tol); }
    static bool Intersect(const Engine& e, int i, int j, double eps) { return e.triBVHIntersect(i, j, eps); }
    static MeshContact Touching(const Engine& e, int i, int j, double eps)
    {
        return e.triBVHTouching(i, j, eps);
    }
    static bool Distance(const Engine& e, int i, int j, double eps, double& d, bool& touching)
    {
        return e.triBVHDistance(i, j, eps, d, touching);
    }
    static bool OctreeIntersect(const Engine& e, int i, int j, double eps, double& d, bool& touching)
    {
        return e.triOctreeIntersect(i, j, eps, d, touching);
    }
    static bool FaceBVHOverlap(const Engine& e, int i, int j, double tol, std::vector<std::pair<int, int>>& pairs)
    {
        return e.faceBVHPossibleOverlap(i, j, tol, pairs);
    }
    static bool FaceOctreeOverlap(const Engine& e, int i, int j, double tol, std::vector<std::pair<int, int>>& pairs)
    {
        return e.faceOctreePossibleOverlap(i, j, tol, pairs);
    }
};

namespace collision_test {

inline TopoDS_Shape Box(double x, double y, double z, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

inline TopoDS_Shape Cube(double x, double y, double z, double size = 1.0)
{
    return Box(x, y, z, size, size, size);
}

inline TopoDS_Shape Sphere(double x, double y, double z, double r)
{
    return BRepPrimAPI_MakeSphere(gp_Pnt(x, y, z), r).Shape();
}

// Upright cylinder whose base centre is (x, y, z).
inline TopoDS_Shape Cylinder(double x, double y, double z, double r, double h)
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z), gp_Dir(0, 0, 1)), r, h).Shape();
}

// Meshes the shape coarsely so that the engine keeps this triangulation (its own finer
// requests on curved faces would make the tests slow).
// A unit box at (0.5, 0.5, 0.5) with a face made from a triangulation alone, as a mesh import
// gives, lying on the top of the box Box(0, 0, 0, 2, 2, 2): the kernel's Boolean of the two
// crashes on the missing surface.
inline TopoDS_Shape BoxWithAMeshOnlyFace()
{
    Handle(Poly_Triangulation) triangles = new Poly_Triangulation(3, 1, Standard_False);
    triangles->SetNode(1, gp_Pnt(0.0, 0.5, 2.0));
    triangles->SetNode(2, gp_Pnt(1.0, 0.5, 2.0));
    triangles->SetNode(3, gp_Pnt(0.0, 1.5, 2.0));
    triangles->SetTriangle(1, Poly_Triangle(1, 2, 3));
    TopoDS_Face meshOnly;
    BRep_Builder builder;
    builder.MakeFace(meshOnly, triangles);
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    builder.Add(compound, Box(0.5, 0.5, 0.5, 1.0, 1.0, 1.0));
    builder.Add(compound, meshOnly);
    return compound;
}

inline void PreMesh(const TopoDS_Shape& shape, double deflection = 0.05)
{
    BRepMesh_IncrementalMesh mesher(shape, deflection, Standard_False, 0.5, Standard_False);
}

inline std::vector<OvraModelPart> Parts(const std::vector<TopoDS_Shape>& shapes)
{
    std::vector<OvraModelPart> parts;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        parts.push_back(OvraModelPart::fromShape(shapes[i], "Part_" + std::to_string(i)));
    return parts;
}

// Scene figures as the interference checker makes them.
inline OvraSceneStats StatsOf(const std::vector<TopoDS_Shape>& shapes)
{
    return InterferenceChecker::SceneStatsOf(shapes);
}

inline std::set<std::pair<int, int>> PairSet(const std::vector<OvraCollisionResult>& results)
{
    std::set<std::pair<int, int>> pairs;
    for (const OvraCollisionResult& r : results)
        pairs.emplace(r.firstIndex, r.secondIndex);
    return pairs;
}

} // namespace collision_test
