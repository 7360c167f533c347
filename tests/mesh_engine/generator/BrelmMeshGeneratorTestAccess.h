/*
 * Static forwarders, one for each private member of BrelmMeshGenerator that the tests need. Each
 * takes the generator as its first argument and returns whatever that member returns. Wrappers
 * that build or change a mesh take a non-const generator, and the rest take it by const reference.
 * Several wrappers fix an argument the test cannot choose: null for one pointer argument of
 * samplePointsOnFace, generateVolumeMesh and generateInteriorPoints, and default-constructed
 * parameters for parallelPointInsertion and buildMeshFromDelaunayResult. No state is kept here, so
 * any order of steps is up to the test.
 */
#pragma once

// The generator's private steps, reached by its tests through the one friend class it names.
#include "BrelmMeshGenerator.h"

#include "BrelmDelaunayTypes.h"
#include "BrelmMesh.h"
#include "BrelmMeshSizeField.h"

#include <vector>

// Has no data members; every member is a static forwarder.
class BrelmMeshGeneratorTestAccess {
public:
    // The size field pointer goes through as given, so a test may pass null or a real field; uv
    // and points are non-const references, so results land in the caller's vectors.
    static void sample(const BrelmMeshGenerator& g, BrelmMeshGeomFaceInterface* face, double h,
                       const BrelmMeshParameters& p, const BrelmMeshSizeField* field, std::vector<BrelmPoint2D>& uv,
                       std::vector<BrelmPoint3D>& points)
    {
        g.sampleParameterDomain(face, h, p, field, uv, points);
    }
    static void samplePoints(const BrelmMeshGenerator& g, BrelmMeshGeomFaceInterface* face, double h,
                             const BrelmMeshParameters& p, std::vector<BrelmPoint3D>& points)
    {
        // Unlike sample, this always passes null as the last argument, so that argument cannot be
        // driven through this wrapper.
        g.samplePointsOnFace(face, h, p, points, nullptr);
    }
    static bool faceMesh(BrelmMeshGenerator& g, BrelmMeshGeomFaceInterface* face, BrelmMesh* target,
                         const BrelmMeshParameters& p)
    {
        return g.generateFaceMesh(face, target, p);
    }
    static bool volumeMesh(BrelmMeshGenerator& g, BrelmMeshGeomSolidInterface* solid, BrelmMesh* target,
                           const BrelmMeshParameters& p)
    {
        // The second argument is always null, so tests reach generateVolumeMesh only in that form.
        return g.generateVolumeMesh(solid, nullptr, target, p);
    }
    static bool bowyerWatson(BrelmMeshGenerator& g, const std::vector<BrelmPoint3D>& points, BrelmMesh* mesh)
    {
        return g.performBowyerWatson(points, mesh);
    }
    static bool delaunay(BrelmMeshGenerator& g, const std::vector<BrelmPoint3D>& points, BrelmMesh* mesh)
    {
        return g.performDelaunayTriangulation(points, mesh);
    }
    static void interior(const BrelmMeshGenerator& g, BrelmMeshGeomSolidInterface* solid, const BrelmMeshParameters& p,
                         std::vector<BrelmPoint3D>& points)
    {
        // Passes null for the third argument as well.
        g.generateInteriorPoints(solid, p, nullptr, points);
    }
    static BrelmMesh* convert(const BrelmMeshGenerator& g, const BrelmDelaunayResult& r, const BrelmMeshParameters& p,
                              const BrelmMesh* existing)
    {
        return g.convertDelaunayResultToMesh(r, p, existing);
    }
    static bool internalRoad(BrelmMeshGenerator& g, BrelmMeshGeomSolidInterface* solid, const BrelmMeshParameters& p)
    {
        return g.generateDelaunayMeshInternal(solid, p);
    }
    static bool initial(const BrelmMeshGenerator& g, const std::vector<BrelmPoint3D>& points, std::vector<int>& t)
    {
        return g.findInitialTetrahedron(points, t);
    }
    static void insert(const BrelmMeshGenerator& g, const std::vector<BrelmPoint3D>& points,
                       std::vector<std::vector<int>>& t, std::size_t i)
    {
        g.insertPointToDelaunayTriangulation(points, t, i);
    }
    static void removeSuper(const BrelmMeshGenerator& g, std::vector<std::vector<int>>& t)
    {
        g.removeSuperTetrahedron(t);
    }
    static bool tetrahedralize(const BrelmMeshGenerator& g, const std::vector<BrelmPoint3D>& points,
                               std::vector<std::vector<int>>& t, const BrelmMeshParameters& p)
    {
        return g.parallelDelaunayTetrahedralization(points, t, p);
    }
    static bool insertAll(const BrelmMeshGenerator& g, const std::vector<BrelmPoint3D>& points,
                          std::vector<std::vector<int>>& t)
    {
        // Parameters are default-constructed, so the insertion always runs with default settings;
        // tetrahedralize is the wrapper that takes a parameter set.
        return g.parallelPointInsertion(points, t, BrelmMeshParameters());
    }
    static bool inside(const BrelmMeshGenerator& g, const BrelmPoint3D& p, const std::vector<BrelmPoint3D>& points,
                       const std::vector<int>& t)
    {
        return g.isPointInsideTetrahedron(p, points, t);
    }
    static double volume(const BrelmMeshGenerator& g, const BrelmPoint3D& a, const BrelmPoint3D& b,
                         const BrelmPoint3D& c, const BrelmPoint3D& d)
    {
        return g.tetrahedronVolume(a, b, c, d);
    }
    static bool build(const BrelmMeshGenerator& g, const std::vector<BrelmPoint3D>& points,
                      const std::vector<std::vector<int>>& t, BrelmMesh* mesh)
    {
        // Uses the same default parameters as insertAll.
        return g.buildMeshFromDelaunayResult(points, t, mesh, BrelmMeshParameters());
    }
    static double insphere(const BrelmMeshGenerator& g, const BrelmPoint3D& a, const BrelmPoint3D& b,
                           const BrelmPoint3D& c, const BrelmPoint3D& d, const BrelmPoint3D& e)
    {
        // The raw double comes back unchanged, so tests judge its sign against the generator's own
        // conventions.
        return g.insphere(a, b, c, d, e);
    }
    static double orient3d(const BrelmMeshGenerator& g, const BrelmPoint3D& a, const BrelmPoint3D& b,
                           const BrelmPoint3D& c, const BrelmPoint3D& d)
    {
        return g.orient3d(a, b, c, d);
    }
};
