// The collision engine beside FCL's dynamic AABB tree manager on the same scenes: 200 solids
// (box, cylinder, sphere in turn), tessellated once, randomly turned and placed in a sparse and
// a dense cube. FCL's models are built from the triangulations the engine's first run leaves on
// the faces, so both sides test the same triangles. Prints the warm and cold medians, their
// ratios, the default-team time, and the pairs each side misses or adds against a brute-force
// truth (FCL on every pair, plus a point test where one part's box lies within another's).

#include "CollisionMeshCache.h"
#include "InterferenceChecker.h"
#include "OvraCollisionEngine.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <fcl/broadphase/broadphase_dynamic_AABB_tree.h>
#include <fcl/geometry/bvh/BVH_model.h>
#include <fcl/narrowphase/collision.h>
#include <fcl/narrowphase/distance.h>

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

// Reads the engine's triangle cache, to show both sides test the same triangles.
struct OvraCollisionEngineInspector
{
    static long CachedTriangles(const OvraCollisionEngine& engine)
    {
        long total = 0;
        for (const auto& entry : engine.m_triCache)
            total += entry ? static_cast<long>(entry->triangles.size()) : 0;
        return total;
    }
};

namespace {

using Clock = std::chrono::steady_clock;
using PairSet = std::set<std::pair<int, int>>;
using Model = fcl::BVHModel<fcl::OBBRSSd>;

constexpr int kSolids = 200;
constexpr int kRepeats = 20;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

double Diagonal(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box);
    return std::sqrt(box.SquareExtent());
}

// Box, cylinder and sphere in turn, sizes 0.5 to 1.5, each tessellated at 0.002 x its box
// diagonal and half a radian, then turned about a random axis and placed uniformly in a cube.
std::vector<TopoDS_Shape> Scene(double side, unsigned seed)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> size(0.5, 1.5);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_real_distribution<double> angle(0.0, 2.0 * M_PI);
    std::uniform_real_distribution<double> place(-0.5 * side, 0.5 * side);
    std::vector<TopoDS_Shape> shapes;
    for (int i = 0; i < kSolids; ++i) {
        TopoDS_Shape solid;
        switch (i % 3) {
        case 0: {
            const double a = size(random), b = size(random), c = size(random);
            solid = BRepPrimAPI_MakeBox(gp_Pnt(-a / 2, -b / 2, -c / 2), a, b, c).Shape();
            break;
        }
        case 1: {
            const double r = 0.5 * size(random), h = size(random);
            solid = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -h / 2), gp::DZ()), r, h).Shape();
            break;
        }
        default:
            solid = BRepPrimAPI_MakeSphere(0.5 * size(random)).Shape();
            break;
        }
        BRepMesh_IncrementalMesh(solid, 0.002 * Diagonal(solid), Standard_False, 0.5, Standard_True);
        gp_Vec axis(unit(random), unit(random), unit(random));
        if (axis.Magnitude() < 1e-6)
            axis = gp_Vec(0, 0, 1);
        gp_Trsf turn;
        turn.SetRotation(gp_Ax1(gp::Origin(), gp_Dir(axis)), angle(random));
        gp_Trsf move;
        move.SetTranslation(gp_Vec(place(random), place(random), place(random)));
        // A located copy keeps the triangulation of the faces.
        shapes.push_back(solid.Moved(TopLoc_Location(move * turn)));
    }
    return shapes;
}

// The part's triangles in world coordinates, as they lie on its faces.
std::shared_ptr<Model> BuildModel(const TopoDS_Shape& shape, long& triangles)
{
    std::vector<fcl::Vector3d> points;
    std::vector<fcl::Triangle> tris;
    for (TopExp_Explorer explorer(shape, TopAbs_FACE); explorer.More(); explorer.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) mesh = BRep_Tool::Triangulation(TopoDS::Face(explorer.Current()), location);
        if (mesh.IsNull())
            continue;
        const std::size_t offset = points.size();
        for (Standard_Integer n = 1; n <= mesh->NbNodes(); ++n) {
            const gp_Pnt p = mesh->Node(n).Transformed(location.Transformation());
            points.emplace_back(p.X(), p.Y(), p.Z());
        }
        for (Standard_Integer t = 1; t <= mesh->NbTriangles(); ++t) {
            Standard_Integer a = 0, b = 0, c = 0;
            mesh->Triangle(t).Get(a, b, c);
            tris.emplace_back(offset + a - 1, offset + b - 1, offset + c - 1);
        }
    }
    triangles += static_cast<long>(tris.size());
    auto model = std::make_shared<Model>();
    model->beginModel();
    model->addSubModel(points, tris);
    model->endModel();
    return model;
}

struct FclScene
{
    std::vector<std::shared_ptr<Model>> models;
    std::vector<std::unique_ptr<fcl::CollisionObjectd>> objects;
    long triangles = 0;

    void Build(const std::vector<TopoDS_Shape>& shapes)
    {
        models.clear();
        objects.clear();
        triangles = 0;
        for (std::size_t i = 0; i < shapes.size(); ++i) {
            models.push_back(BuildModel(shapes[i], triangles));
            objects.push_back(std::make_unique<fcl::CollisionObjectd>(models.back()));
            objects.back()->setUserData(reinterpret_cast<void*>(i));
        }
    }
};

struct CollideData
{
    fcl::CollisionRequestd request;
    PairSet pairs;
};

bool CollideCallback(fcl::CollisionObjectd* a, fcl::CollisionObjectd* b, void* data)
{
    auto* collide = static_cast<CollideData*>(data);
    fcl::CollisionResultd result;
    fcl::collide(a, b, collide->request, result);
    if (result.isCollision()) {
        int i = static_cast<int>(reinterpret_cast<std::size_t>(a->getUserData()));
        int j = static_cast<int>(reinterpret_cast<std::size_t>(b->getUserData()));
        collide->pairs.emplace(std::min(i, j), std::max(i, j));
    }
    return false;
}

// FCL's manager over ready objects: registration, setup and the collide pass.
PairSet FclManagerPass(FclScene& scene)
{
    fcl::DynamicAABBTreeCollisionManagerd manager;
    std::vector<fcl::CollisionObjectd*> objects;
    for (auto& object : scene.objects)
        objects.push_back(object.get());
    manager.registerObjects(objects);
    manager.setup();
    CollideData data;
    manager.collide(&data, CollideCallback);
    return std::move(data.pairs);
}

bool PointInside(const TopoDS_Shape& inner, const TopoDS_Shape& outer)
{
    TopExp_Explorer vertex(inner, TopAbs_VERTEX);
    if (!vertex.More())
        return false;
    BRepClass3d_SolidClassifier classifier(outer, BRep_Tool::Pnt(TopoDS::Vertex(vertex.Current())), 1e-7);
    return classifier.State() == TopAbs_IN;
}

bool BoxWithin(const Bnd_Box& inner, const Bnd_Box& outer)
{
    double a[6], b[6];
    inner.Get(a[0], a[1], a[2], a[3], a[4], a[5]);
    outer.Get(b[0], b[1], b[2], b[3], b[4], b[5]);
    return a[0] >= b[0] && a[1] >= b[1] && a[2] >= b[2] && a[3] <= b[3] && a[4] <= b[4] && a[5] <= b[5];
}

// FCL on every pair, plus the parts that lie inside another without a crossing triangle.
PairSet Truth(FclScene& scene, const std::vector<OvraModelPart>& parts)
{
    PairSet truth;
    fcl::CollisionRequestd request;
    const int n = static_cast<int>(parts.size());
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            fcl::CollisionResultd result;
            fcl::collide(scene.objects[i].get(), scene.objects[j].get(), request, result);
            if (result.isCollision()
                || (BoxWithin(parts[i].box, parts[j].box) && PointInside(parts[i].shape, parts[j].shape))
                || (BoxWithin(parts[j].box, parts[i].box) && PointInside(parts[j].shape, parts[i].shape)))
                truth.emplace(i, j);
        }
    }
    return truth;
}

PairSet EnginePairs(const std::vector<OvraCollisionResult>& results)
{
    PairSet pairs;
    for (const OvraCollisionResult& r : results)
        pairs.emplace(std::min(r.firstIndex, r.secondIndex), std::max(r.firstIndex, r.secondIndex));
    return pairs;
}

double MeshDistance(FclScene& scene, int i, int j)
{
    fcl::DistanceRequestd request;
    fcl::DistanceResultd result;
    fcl::distance(scene.objects[i].get(), scene.objects[j].get(), request, result);
    return result.min_distance;
}

void RunLayout(const char* name, double side)
{
    const std::vector<TopoDS_Shape> shapes = Scene(side, 20261213u);
    const OvraSceneStats stats = InterferenceChecker::SceneStatsOf(shapes);
    const OvraCollisionConfig config = OvraCollisionConfig::createFastConfig();
    std::vector<OvraModelPart> parts;
    for (std::size_t i = 0; i < shapes.size(); ++i)
        parts.push_back(OvraModelPart::fromShape(shapes[i], "Part_" + std::to_string(i)));

    omp_set_num_threads(1);
    // The two sides take turns, so that a change in the machine's load falls on both.
    // Cold: a fresh engine's first run (it builds its caches), against FCL's model build,
    // setup and collide.
    std::vector<double> engineCold;
    std::vector<double> fclCold;
    std::vector<OvraCollisionResult> results;
    OvraCollisionMetrics metrics;
    FclScene fcl;
    PairSet fclPairs;
    for (int r = 0; r < kRepeats; ++r) {
        OvraCollisionEngine engine(config, stats);
        Clock::time_point start = Clock::now();
        results = engine.compute(parts, {}, &metrics);
        engineCold.push_back(Seconds(start));
        start = Clock::now();
        fcl.Build(shapes);
        fclPairs = FclManagerPass(fcl);
        fclCold.push_back(Seconds(start));
    }

    // Warm: the engine with its caches from a first run, against FCL's setup and collide.
    OvraCollisionEngine engine(config, stats);
    engine.compute(parts);
    std::vector<double> engineWarm;
    std::vector<double> fclWarm;
    for (int r = 0; r < kRepeats; ++r) {
        Clock::time_point start = Clock::now();
        results = engine.compute(parts, {}, &metrics);
        engineWarm.push_back(Seconds(start));
        start = Clock::now();
        fclPairs = FclManagerPass(fcl);
        fclWarm.push_back(Seconds(start));
    }

    omp_set_num_threads(omp_get_num_procs());
    std::vector<double> engineTeam;
    for (int r = 0; r < kRepeats; ++r) {
        const Clock::time_point start = Clock::now();
        engine.compute(parts);
        engineTeam.push_back(Seconds(start));
    }

    const long engineTriangles = OvraCollisionEngineInspector::CachedTriangles(engine);

    const PairSet truth = Truth(fcl, parts);
    const PairSet ours = EnginePairs(results);
    int missed = 0, extra = 0, extraBeyond = 0, fclMissed = 0;
    double worstExtra = 0.0;
    for (const auto& pair : truth) {
        missed += ours.count(pair) ? 0 : 1;
        fclMissed += fclPairs.count(pair) ? 0 : 1;
    }
    for (const auto& pair : ours) {
        if (truth.count(pair))
            continue;
        ++extra;
        const double d = MeshDistance(fcl, pair.first, pair.second);
        worstExtra = std::max(worstExtra, d);
        if (d > engine.fuzzyTolerance())
            ++extraBeyond;
    }

    std::printf("\n%s layout (cube side %.1f, %d solids)\n", name, side, kSolids);
    std::printf("  triangles: engine %ld, FCL %ld\n", engineTriangles, fcl.triangles);
    std::printf("  candidate pairs %d, colliding pairs: engine %zu, FCL %zu, truth %zu\n", metrics.candidatePairs,
                ours.size(), fclPairs.size(), truth.size());
    std::printf("  warm (median of %d, one thread): engine %.3f ms, FCL %.3f ms, ratio %.2f\n", kRepeats,
                1e3 * Median(engineWarm), 1e3 * Median(fclWarm), Median(engineWarm) / Median(fclWarm));
    std::printf("  cold (median of %d, one thread): engine %.3f ms, FCL %.3f ms, ratio %.2f\n", kRepeats,
                1e3 * Median(engineCold), 1e3 * Median(fclCold), Median(engineCold) / Median(fclCold));
    std::printf("  warm on the default team (%d threads): engine %.3f ms\n", omp_get_num_procs(),
                1e3 * Median(engineTeam));
    std::printf("  against the truth: engine missed %d, extra %d (%d beyond the contact tolerance %.4g, "
                "farthest %.4g); FCL's manager missed %d\n",
                missed, extra, extraBeyond, engine.fuzzyTolerance(), worstExtra, fclMissed);
}

} // namespace

int main()
{
    RunLayout("Sparse", 24.0);
    RunLayout("Dense", 3.6);
    return 0;
}
