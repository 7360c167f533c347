/*
 * Forwards to the optimized Delaunay triangulator's private fields and steps so that tests can run
 * each stage alone. Every forwarder is static and takes the triangulator as its first argument,
 * returning the member's result unchanged. Two forwarders first overwrite the triangulator's
 * stored point list, because the members they reach take no points of their own. That overwrite
 * stays on the object, so later calls on the same triangulator see those points.
 */
#pragma once
// Reaches the triangulator's internal steps for the tests (the class names this one as a
// friend); each forwarder calls the member of the same name.

#include "BrelmOptimizedDelaunayTriangulator.h"

class BrelmDelaunayTestAccess {
public:
    using T = BrelmOptimizedDelaunayTriangulator;

    // Reads private fields directly, without going through any setter.
    static int32_t threadCount(const T& t) { return t.m_threadCount; }
    static double epsilon(const T& t) { return t.m_epsilon; }
    static BrelmDelaunayAlgorithm select(const T& t, const std::vector<BrelmPoint2D>& p)
    {
        return t.selectOptimalAlgorithm2D(p);
    }
    static BrelmDelaunayResult bowyerWatson(T& t, const std::vector<BrelmPoint2D>& p)
    {
        return t.bowyerWatsonTriangulation(p);
    }
    static BrelmDelaunayResult divideAndConquer(T& t, const std::vector<BrelmPoint2D>& p)
    {
        return t.divideAndConquerTriangulation(p);
    }
    static double quality(T& t, const BrelmTriangle& tri, const std::vector<BrelmPoint2D>& p)
    {
        // The quality member takes only the triangle, so the points must be stored on the object
        // first.
        t.m_points = p;
        return t.computeTriangleQuality2D(tri);
    }
    static double overallQuality3D(const T& t, const std::vector<BrelmTetrahedron>& tets,
                                   const std::vector<BrelmPoint3D>& p, double* lo, double* hi)
    {
        return t.computeOverallQuality3D(tets, p, lo, hi);
    }
    static void edgeFlipping(T& t, BrelmDelaunayResult& r) { t.performEdgeFlipping(r); }
    static void edgeInsertion(T& t, BrelmDelaunayResult& r) { t.performEdgeInsertion(r); }
    static void nodeMovement(T& t, BrelmDelaunayResult& r) { t.performNodeMovement(r); }
    static void refine(T& t, BrelmDelaunayResult& r) { t.optimizeTriangulationQuality(r); }
    static bool refinementPoint(T& t, const BrelmTriangle& tri, BrelmDelaunayResult& r, BrelmPoint2D& out)
    {
        return t.computeRefinementPoint(tri, r, out);
    }
    static bool insertPoint(T& t, BrelmDelaunayResult& r, const BrelmPoint2D& p) { return t.insertRefinementPoint(r, p); }
    static std::vector<uint64_t> badTriangles(T& t, const BrelmPoint2D& p, const std::vector<BrelmTriangle>& tris,
                                              const std::vector<BrelmPoint2D>& points)
    {
        // The bad-triangle search reads the stored points, which this replaces for the rest of the
        // object's use.
        t.m_points = points;
        return t.collectBadTriangleIndices(p, tris);
    }
    static std::vector<std::vector<BrelmPoint2D>> partition(const T& t, const std::vector<BrelmPoint2D>& p, int k)
    {
        return t.spatialPartition2D(p, k);
    }
    static void mergeRegional(T& t, BrelmDelaunayResult& r, const std::vector<BrelmDelaunayResult>& regional)
    {
        t.mergeRegionalResults(r, regional);
    }
    static std::vector<BrelmEdge> normalize(const T& t, const std::vector<BrelmPoint2D>& p,
                                            const std::vector<BrelmEdge>& k, double eps)
    {
        return t.normalizeConstraintEdges(p, k, eps);
    }
    static bool splitEncroached(const T& t, std::vector<BrelmPoint2D>& p, std::vector<BrelmEdge>& k, double eps,
                                double mu)
    {
        // Passes a fixed 128 as the member's final argument, so tests control only the points,
        // edges and the two tolerances.
        return t.splitEncroachedConstraints(p, k, eps, mu, 128);
    }
    static bool orderLoop(const T& t, const std::vector<BrelmEdge>& boundary, std::vector<int32_t>& loop)
    {
        return t.orderBoundaryLoop(boundary, loop);
    }
    static std::vector<BrelmEdge> cavityBoundary(const T& t, const std::vector<BrelmEdge>& edges)
    {
        return t.collectCavityBoundary(edges);
    }
};
