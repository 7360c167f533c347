// Sizing resolution: relative lengths against the geometry or mesh scale, and the local
// size maps folded into the session's global sizes.
#include "CadFaceAdapter.h"
#include "CadSizing.h"
#include "ZelsurfTestSupport.h"

#include "BrelmMeshGeomSolidInterface.h"

#include <cmath>

namespace test_CadSizing_cpp {

using namespace zelsurf_test;

namespace {

// A solid of plane faces over [0, w] x [0, h] at z = k (k the face index), with an
// optional bounding box.
class PlaneFace : public BrelmMeshGeomFaceInterface {
public:
    // Evaluation maps (u, v) straight to (u, v, z), so parameter distances equal model distances
    // and each face is a w by h rectangle lying flat at height z.
    PlaneFace(double w, double h, double z)
        : m_w(w)
        , m_h(h)
        , m_z(z)
    {
    }
    void getParameterRangeU(double& a, double& b) const override
    {
        a = 0.0;
        b = m_w;
    }
    void getParameterRangeV(double& a, double& b) const override
    {
        a = 0.0;
        b = m_h;
    }
    // Only the position is produced; each derivative pointer is ignored and left as the caller
    // passed it.
    void evaluate(double u, double v, BrelmPoint3D* p, BrelmVector3D*, BrelmVector3D*, BrelmVector3D*, BrelmVector3D*,
                  BrelmVector3D*) const override
    {
        // The point pointer is checked because a caller may pass null when it wants no position.
        if (p)
            *p = BrelmPoint3D(u, v, m_z);
    }
    int getLoopCount() const override { return 1; }
    // Every parameter pair counts as inside, matching the full rectangle that the boundary loop
    // describes.
    bool isInsideParameterSpace(double, double) const override { return true; }
    // Returns one closed loop around the rectangle, with the first corner repeated at the end. The
    // loop index and tolerance arguments are ignored, so every request gets the same outer loop.
    bool getBoundaryUVLoops(std::vector<std::vector<BrelmPoint2D>>& loops, int, double) const override
    {
        loops = {{BrelmPoint2D(0, 0), BrelmPoint2D(m_w, 0), BrelmPoint2D(m_w, m_h), BrelmPoint2D(0, m_h),
                  BrelmPoint2D(0, 0)}};
        return true;
    }
    SurfaceType getSurfaceType() const override { return Plane; }

private:
    double m_w, m_h, m_z;
};

// Stacks faces of one size at z = 0, 1, 2 and so on. Only the box switch and the face list vary;
// volume, inside and distance queries return fixed values.
class PlaneSolid : public BrelmMeshGeomSolidInterface {
public:
    // With the defaults, one face of 10 by 1 gives boundary edges of 10 and 1 units, which the
    // edge size cases below divide by the map sizes.
    explicit PlaneSolid(bool withBox, int faces = 1, double w = 10.0, double h = 1.0)
        : m_withBox(withBox)
    {
        for (int i = 0; i < faces; ++i)
            m_faces.emplace_back(w, h, static_cast<double>(i));
    }
    int getFaceCount() const override { return static_cast<int>(m_faces.size()); }
    BrelmMeshGeomFaceInterface* getFace(int i) const override
    {
        // Indices outside [0, count) give nullptr. The const_cast is needed because the interface
        // hands out a mutable face pointer from a const method.
        return i >= 0 && i < getFaceCount() ? const_cast<PlaneFace*>(&m_faces[static_cast<size_t>(i)]) : nullptr;
    }
    // With the box on, it always reports (0,0,0) to (3,4,0), a diagonal of 5, whatever faces
    // exist. With it off, both outputs are left untouched, and the scale test then expects the
    // value from the face corners instead.
    void getBoundingBox(BrelmPoint3D& lo, BrelmPoint3D& hi) const override
    {
        if (m_withBox) {
            lo = BrelmPoint3D(0, 0, 0);
            hi = BrelmPoint3D(3, 4, 0);
        }
    }
    double getVolume() const override { return 0.0; }
    bool isPointInside(const BrelmPoint3D&, double) const override { return false; }
    double distanceToSurface(const BrelmPoint3D&, double) const override { return 0.0; }
    double localFeatureSize(const BrelmPoint3D&, double) const override { return 1.0; }

private:
    bool m_withBox;
    // getFace returns addresses into this vector, so it must not grow after construction or those
    // pointers would dangle.
    std::vector<PlaneFace> m_faces;
};

// Owns the size maps a test creates and deletes each one on destruction. The same pointers also go
// into the session, and each test declares its SizeMaps after the session, so the maps are deleted
// before the session itself.
struct SizeMaps {
    std::vector<zelmesh_sizemap_t*> maps;
    ~SizeMaps()
    {
        for (auto* m : maps)
            zelmesh_sizemap_delete(m);
    }
    // Accepts any callback signature and casts it to the generic callback type, so edge, face,
    // geometric and tag callbacks all register through one helper; the type code decides which
    // signature is called back. As used below, 2 pairs with edge sizes, 3 with face sizes, 5 and 6
    // with geometric face and edge maps, and 10 with tag maps.
    template <typename Fn>
    zelmesh_sizemap_t* add(zelsurf_session_t* session, int type, Fn fn, void* userData = nullptr)
    {
        return addRaw(session, type, reinterpret_cast<zelmesh_sizemap_callback_t>(fn), userData);
    }
    // A bare nullptr cannot go through the reinterpret_cast in the template, so this overload
    // forwards a null callback directly. The mode test registers null maps that the resolvers are
    // expected not to read.
    zelmesh_sizemap_t* add(zelsurf_session_t* session, int type, std::nullptr_t, void* userData = nullptr)
    {
        return addRaw(session, type, nullptr, userData);
    }
    zelmesh_sizemap_t* addRaw(zelsurf_session_t* session, int type, zelmesh_sizemap_callback_t fn, void* userData)
    {
        // The map is created without a message context. It is recorded both here, for deletion,
        // and in the session, for the resolvers.
        zelmesh_sizemap_t* m = sizemap_new_legacy(nullptr, type, fn, userData);
        maps.push_back(m);
        session->sizemaps.push_back(m); // without the record copy of zelsurf_set_sizemap
        return m;
    }
};

// Edge callbacks return 0 on success and write one size. This one asks for 3 units everywhere, so
// the 10 unit edge needs ceil(10 / 3) = 4 segments.
int edgeSize3(int, double, double* size, void*)
{
    *size = 3.0;
    return 0;
}
int edgeSize20(int, double, double* size, void*)
{
    *size = 20.0;
    return 0;
}
// A NaN size: the table expects no smallest mean from it, which leaves hmin and h at 0 and
// segments at 1.
int edgeSizeNan(int, double, double* size, void*)
{
    *size = std::nan("");
    return 0;
}
// Returns the nonzero code 2 without writing a size; a local edge resolver that reads it is
// expected to fail.
int edgeSizeFails(int, double, double*, void*)
{
    return 2;
}
// The size grows with u: on a face 4 units wide, the samples run from 1 to 5.
int faceSizeByU(int, const double* uv, double* size, void*)
{
    *size = 1.0 + uv[0];
    return 0;
}
// Reads the size from the user data, which must point at a double that lives as long as the map is
// resolved.
int faceSize(int, const double*, double* size, void* data)
{
    *size = *static_cast<double*>(data);
    return 0;
}
// Writes only the maximum and leaves angle, chordal error and minimum as the resolver passed them,
// so the test can see which outputs are kept.
int geometricMaxOnly(int, double*, double*, double*, double* mx, void*)
{
    *mx = 0.25;
    return 0;
}
// The minimum of 0.5 exceeds the maximum of 0.2 on purpose: the test expects the maximum raised to
// meet the minimum.
int geometricAll(int, double* angle, double* chordal, double* mn, double* mx, void*)
{
    *angle = 5.0;
    *chordal = 0.01;
    *mn = 0.5;
    *mx = 0.2;
    return 0;
}

// Tags seen by the tag callbacks. They are globals shared across tests, so the test that uses them
// clears both first.
std::vector<int> g_physicalTags;
std::vector<int> g_geometricTags;
// Echoes the tag as the size, so an element size of 7 proves that element tag 7 reached the
// callback.
int tagSize(int tag, double* size, void*)
{
    g_physicalTags.push_back(tag);
    *size = tag;
    return 0;
}
int tagGeometric(int tag, double*, double*, double* mn, double*, void*)
{
    g_geometricTags.push_back(tag);
    *mn = 0.125;
    return 0;
}

} // namespace

TEST(CadSizing, GeometryScaleFromTheBoxOrFromTheFaceCorners)
{
    PlaneSolid boxed(true);
    // The box diagonal is sqrt(3^2 + 4^2 + 0^2) = 5.
    EXPECT_DOUBLE_EQ(brelm::computeGeometryScale(&boxed), 5.0);
    PlaneSolid unboxed(false, 2, 3.0, 4.0); // corners (0..3, 0..4, 0..1)
    // Without a box, the face corners span 3, 4 and 1, giving sqrt(9 + 16 + 1) = sqrt(26).
    EXPECT_DOUBLE_EQ(brelm::computeGeometryScale(&unboxed), std::sqrt(26.0));
    PlaneSolid empty(false, 0);
    // No faces and no solid both give a scale of 0.
    EXPECT_EQ(brelm::computeGeometryScale(&empty), 0.0);
    EXPECT_EQ(brelm::computeGeometryScale(nullptr), 0.0);
}

TEST(CadSizing, RelativeLengthsResolveAgainstTheGeometryThenTheMesh)
{
    {
        PlaneSolid solid(true);
        SessionPtr session(zelsurf_session_new(nullptr));
        zelsurf_set_geometry(session.get(), &solid);
        // The suffix r scales by the geometry scale of 5: 0.1r becomes 0.5, 1r becomes 5 and 0.01r
        // becomes 0.05.
        zelsurf_set_param(session.get(), "hmin", "0.1r");
        zelsurf_set_param(session.get(), "hmax", "1r");
        zelsurf_set_param(session.get(), "chordal_error", "0.01r");
        zelsurf_set_param(session.get(), "h", "0.5r");
        zelsurf_set_param(session.get(), "geometric_approximation_angle", "10");
        ASSERT_TRUE(brelm::resolveRelativeSizing(session.get()));
        EXPECT_DOUBLE_EQ(session->parameters.minElementSize, 0.5);
        EXPECT_DOUBLE_EQ(session->parameters.maxElementSize, 5.0);
        EXPECT_DOUBLE_EQ(session->parameters.chordalError, 0.05);
        // A relative chordal error also switches chordal error on.
        EXPECT_TRUE(session->parameters.useChordalError);
        // Modes "none": the physical size is cleared and geometric sizing switched off.
        EXPECT_EQ(session->parameters.elementSize, 0.0);
        EXPECT_FALSE(session->parameters.useGeometricApproximationAngle);
    }
    {
        MessageLog log;
        SessionPtr session(zelsurf_session_new(log.context()));
        // An empty CAD object offers no scale, so the relative hmin cannot be resolved and exactly
        // one error message is logged.
        CadPtr cad(cad_new(nullptr));
        zelsurf_set_cad(session.get(), cad.get());
        zelsurf_set_param(session.get(), "hmin", "0.1r");
        EXPECT_FALSE(brelm::resolveRelativeSizing(session.get()));
        ASSERT_EQ(log.all().size(), 1u);
        EXPECT_EQ(log.all()[0].code, 3);
        EXPECT_EQ(log.all()[0].kind, 3);
        EXPECT_EQ(log.all()[0].text,
                  "zelmesh_zelsurf_compute failed to resolve relative sizing against geometry or mesh scale");
    }
    {
        MessageLog log;
        SessionPtr session(zelsurf_session_new(nullptr));
        zelmesh_mesh_t* mesh = nullptr;
        ASSERT_EQ(zelmesh_mesh_new(log.context(), &mesh), 0);
        int32_t id = 0;
        zelmesh_mesh_add_vertex(mesh, 0, 0, 0, 0, &id);
        // The two vertices lie 2 apart along z; the later hmax of 0.5r resolving to 1 shows a mesh
        // scale of 2.
        zelmesh_mesh_add_vertex(mesh, 0, 0, 2, 0, &id);
        zelsurf_set_mesh(session.get(), mesh);
        zelsurf_set_param(session.get(), "tiny_edge_length", "0.5r"); // counts, but is not converted
        zelsurf_set_param(session.get(), "h", "3");
        zelsurf_set_param(session.get(), "physical_size_mode", "global");
        // With mode global, the absolute h of 3 survives.
        ASSERT_TRUE(brelm::resolveRelativeSizing(session.get()));
        EXPECT_EQ(session->parameters.elementSize, 3.0);
        // tiny_edge_length keeps 1e-6 rather than becoming 0.5 * 2 = 1.
        EXPECT_EQ(session->parameters.tinyEdgeLength, 1e-6);
        zelsurf_set_param(session.get(), "hmax", "0.5r");
        // Resolving again after another relative parameter is set uses the same mesh scale.
        ASSERT_TRUE(brelm::resolveRelativeSizing(session.get()));
        EXPECT_EQ(session->parameters.maxElementSize, 1.0);
        zelmesh_mesh_delete(mesh);
    }
    {
        // No relative value: an absolute size stays even with mode none.
        SessionPtr session(zelsurf_session_new(nullptr));
        zelsurf_set_param(session.get(), "h", "3");
        // With nothing relative, no scale is needed, so success does not depend on a geometry or
        // mesh.
        ASSERT_TRUE(brelm::resolveRelativeSizing(session.get()));
        EXPECT_EQ(session->parameters.elementSize, 3.0);
    }
}

TEST(CadSizing, ModesOtherThanLocalLeaveSizeMapsUnread)
{
    PlaneSolid solid(true);
    for (const char* mode : {"global", "none"}) {
        SessionPtr session(zelsurf_session_new(nullptr));
        zelsurf_set_geometry(session.get(), &solid);
        zelsurf_set_param(session.get(), "physical_size_mode", mode);
        zelsurf_set_param(session.get(), "geometric_size_mode", mode);
        SizeMaps maps;
        // If any resolver read these maps, the failing edge callback would make it return false.
        // The null callbacks cover the other three resolvers.
        maps.add(session.get(), 2, &edgeSizeFails);
        maps.add(session.get(), 3, nullptr);
        maps.add(session.get(), 5, nullptr);
        maps.add(session.get(), 6, nullptr);
        // A snapshot of the parameters lets the test confirm that the resolvers changed nothing.
        const BrelmMeshParameters before = session->parameters;
        EXPECT_TRUE(brelm::resolveLocalPhysicalEdgeSizemap(session.get()));
        EXPECT_TRUE(brelm::resolveLocalPhysicalSizemap(session.get()));
        EXPECT_TRUE(brelm::resolveLocalGeometricEdgeSizemap(session.get()));
        EXPECT_TRUE(brelm::resolveLocalGeometricSizemap(session.get()));
        EXPECT_EQ(session->parameters.segmentsPerEdge, before.segmentsPerEdge);
        EXPECT_EQ(session->parameters.minElementSize, before.minElementSize);
    }
}

TEST(CadSizing, EdgeSizeMapsSetSegmentsAndTheSmallestMean)
{
    // fn is the edge callback, ok the expected result of the edge resolver, and hmin the value
    // expected for both hmin and h.
    struct Case {
        int (*fn)(int, double, double*, void*);
        bool ok;
        int segments;
        double hmin;
    };
    // The solid's face is 10 x 1: edges of 10 and 1 units.
    for (const Case& c : {Case{&edgeSize3, true, 24, 3.0}, Case{&edgeSize20, true, 24, 20.0},
                          Case{&edgeSizeNan, true, 24, 0.0}, Case{&edgeSizeFails, false, 24, 0.0}}) {
        PlaneSolid solid(true);
        SessionPtr session(zelsurf_session_new(nullptr));
        zelsurf_set_geometry(session.get(), &solid);
        zelsurf_set_param(session.get(), "physical_size_mode", "local");
        // Starting from one segment lets any raise from the edge sizes show.
        session->parameters.segmentsPerEdge = 1;
        SizeMaps maps;
        // With only an edge map and no face map, the resolver also sets h from the smallest edge
        // mean.
        maps.add(session.get(), 2, c.fn);
        EXPECT_EQ(brelm::resolveLocalPhysicalEdgeSizemap(session.get()), c.ok);
        if (!c.ok)
            continue;
        EXPECT_EQ(session->parameters.minElementSize, c.hmin);
        EXPECT_EQ(session->parameters.elementSize, c.hmin);
        // ceil(10 / 3) = 4; a size of 20 still gives 2; no size gives none.
        const int expected = c.fn == &edgeSize3 ? 4 : c.fn == &edgeSize20 ? 2 : 1;
        EXPECT_EQ(session->parameters.segmentsPerEdge, expected);
    }
}

TEST(CadSizing, EdgeSizeMapsOverTheCadAndWithoutAnySource)
{
    SessionPtr session(zelsurf_session_new(nullptr));
    zelsurf_set_param(session.get(), "physical_size_mode", "local");
    SizeMaps maps;
    // With no maps there is nothing to resolve, so it succeeds even without geometry or CAD.
    EXPECT_TRUE(brelm::resolveLocalPhysicalEdgeSizemap(session.get()));
    maps.add(session.get(), 2, &edgeSize3);
    // An edge map with neither geometry nor CAD to sample cannot resolve.
    EXPECT_FALSE(brelm::resolveLocalPhysicalEdgeSizemap(session.get()));
    CadPtr cad(cad_new(nullptr));
    // Each side of the 9 unit square, divided by size 3, needs 3 segments.
    std::vector<Segment> sides = squareSides(9.0);
    addPlaneFace(cad.get(), 1, sides);
    zelsurf_set_cad(session.get(), cad.get());
    session->parameters.segmentsPerEdge = 1;
    session->parameters.minElementSize = 2.0;
    EXPECT_TRUE(brelm::resolveLocalPhysicalEdgeSizemap(session.get()));
    EXPECT_EQ(session->parameters.segmentsPerEdge, 3);
    // The preset hmin of 2 is expected unchanged even though the edge size is 3.
    EXPECT_EQ(session->parameters.minElementSize, 2.0);
}

TEST(CadSizing, FaceSizeMapsAverageTheGridAndNarrowTheBounds)
{
    PlaneSolid solid(true, 1, 4.0, 1.0);
    SessionPtr session(zelsurf_session_new(nullptr));
    zelsurf_set_geometry(session.get(), &solid);
    zelsurf_set_param(session.get(), "physical_size_mode", "local");
    // Preset bounds of 2 and 3 are narrowed by the sampled range 1..5, not replaced.
    session->parameters.minElementSize = 2.0;
    session->parameters.maxElementSize = 3.0;
    SizeMaps maps;
    maps.add(session.get(), 3, &faceSizeByU); // u = 0..4: sizes 1..5, mean 3
    ASSERT_TRUE(brelm::resolveLocalPhysicalSizemap(session.get()));
    // The mean of the sampled sizes, 3, becomes h.
    EXPECT_DOUBLE_EQ(session->parameters.elementSize, 3.0);
    EXPECT_EQ(session->parameters.minElementSize, 2.0); // max(2, 1)
    EXPECT_EQ(session->parameters.maxElementSize, 3.0); // min(3, 5)

    PlaneSolid none(true, 0);
    zelsurf_set_geometry(session.get(), &none);
    // A solid with no faces gives no samples, so the face resolver fails.
    EXPECT_FALSE(brelm::resolveLocalPhysicalSizemap(session.get()));
}

TEST(CadSizing, EdgeAndFaceMapsTogether)
{
    PlaneSolid solid(true);
    SessionPtr session(zelsurf_session_new(nullptr));
    zelsurf_set_geometry(session.get(), &solid);
    zelsurf_set_param(session.get(), "physical_size_mode", "local");
    SizeMaps maps;
    double face = 4.0;
    maps.add(session.get(), 2, &edgeSize3);
    // Two edge maps of 3 and 20: hmin takes the smaller, 3.
    maps.add(session.get(), 2, &edgeSize20);
    maps.add(session.get(), 3, &faceSize, &face);
    ASSERT_TRUE(brelm::resolveLocalPhysicalEdgeSizemap(session.get()));
    EXPECT_EQ(session->parameters.elementSize, 0.0); // a face map exists: left alone
    EXPECT_EQ(session->parameters.minElementSize, 3.0);
    // The face map then sets h to 4 and lifts hmin from 3 to 4, as max(3, 4).
    ASSERT_TRUE(brelm::resolveLocalPhysicalSizemap(session.get()));
    EXPECT_EQ(session->parameters.elementSize, 4.0);
    EXPECT_EQ(session->parameters.minElementSize, 4.0);
}

TEST(CadSizing, CadFacesWithoutRangeOrCurvesAreSkippedAndNoSampleFails)
{
    SessionPtr session(zelsurf_session_new(nullptr));
    zelsurf_set_param(session.get(), "physical_size_mode", "local");
    SizeMaps maps;
    double size = 2.0;
    maps.add(session.get(), 3, &faceSize, &size);
    EXPECT_FALSE(brelm::resolveLocalPhysicalSizemap(session.get())); // no CAD object
    CadPtr cad(cad_new(nullptr));
    // A face built only from planeSurface with no curves gives nothing to sample and is skipped,
    // so the resolver still has no sample and fails.
    cad_face_new(cad.get(), 1, &planeSurface, nullptr);
    zelsurf_set_cad(session.get(), cad.get());
    EXPECT_FALSE(brelm::resolveLocalPhysicalSizemap(session.get()));
    std::vector<Segment> sides = squareSides();
    addPlaneFace(cad.get(), 2, sides);
    // A second face with square sides gives samples, so the constant size 2 becomes h.
    ASSERT_TRUE(brelm::resolveLocalPhysicalSizemap(session.get()));
    EXPECT_EQ(session->parameters.elementSize, 2.0);
}

TEST(CadSizing, TagMapsServePhysicalThenGeometricSizes)
{
    g_physicalTags.clear();
    g_geometricTags.clear();
    MessageLog log;
    SessionPtr session(zelsurf_session_new(nullptr));
    zelmesh_mesh_t* mesh = nullptr;
    ASSERT_EQ(zelmesh_mesh_new(log.context(), &mesh), 0);
    int32_t ids[3] = {0, 0, 0};
    zelmesh_mesh_add_vertex(mesh, 0, 0, 0, 0, &ids[0]);
    zelmesh_mesh_add_vertex(mesh, 1, 0, 0, 0, &ids[1]);
    zelmesh_mesh_add_vertex(mesh, 0, 1, 0, 0, &ids[2]);
    int32_t element = 0;
    // The triangle carries tag 7, the only tag the maps should be asked about.
    zelmesh_mesh_add_triangle(mesh, ids, 7, &element);
    zelsurf_set_mesh(session.get(), mesh);
    zelsurf_set_param(session.get(), "physical_size_mode", "local");
    zelsurf_set_param(session.get(), "geometric_size_mode", "local");
    SizeMaps maps;
    // Both maps use type 10. The physical resolver calls tagSize and the geometric resolver calls
    // tagGeometric, each once for tag 7, as checked below.
    maps.add(session.get(), 10, &tagSize);
    maps.add(session.get(), 10, &tagGeometric);
    ASSERT_TRUE(brelm::resolveLocalPhysicalSizemap(session.get()));
    ASSERT_TRUE(brelm::resolveLocalGeometricSizemap(session.get()));
    EXPECT_EQ(g_physicalTags, std::vector<int>{7});
    EXPECT_EQ(g_geometricTags, std::vector<int>{7});
    EXPECT_EQ(session->parameters.elementSize, 7.0);
    // hmin comes from the geometric map's 0.125.
    EXPECT_EQ(session->parameters.minElementSize, 0.125);
    zelmesh_mesh_delete(mesh);
}

TEST(CadSizing, GeometricMapsKeepMinimaAndReplaceBounds)
{
    PlaneSolid solid(true);
    SessionPtr session(zelsurf_session_new(nullptr));
    zelsurf_set_geometry(session.get(), &solid);
    zelsurf_set_param(session.get(), "geometric_size_mode", "local");
    // The preset hmin of 1 is above the map's maximum of 0.25; the test expects it kept, not
    // lowered.
    session->parameters.minElementSize = 1.0;
    SizeMaps maps;
    maps.add(session.get(), 5, &geometricMaxOnly);
    ASSERT_TRUE(brelm::resolveLocalGeometricSizemap(session.get()));
    EXPECT_EQ(session->parameters.maxElementSize, 0.25);
    EXPECT_EQ(session->parameters.minElementSize, 1.0); // kept though larger

    SessionPtr edges(zelsurf_session_new(nullptr));
    zelsurf_set_param(edges.get(), "geometric_size_mode", "local");
    SizeMaps edgeMaps;
    edgeMaps.add(edges.get(), 6, &geometricAll);
    // Without geometry, the edge map has no edges to sample, so it fails.
    EXPECT_FALSE(brelm::resolveLocalGeometricEdgeSizemap(edges.get())); // no geometry
    zelsurf_set_geometry(edges.get(), &solid);
    edges->parameters.segmentsPerEdge = 1;
    // The map sets angle 5, chordal error 0.01 and bounds of 0.5 and 0.2. Because 0.2 is below
    // hmin, the maximum is expected raised to 0.5.
    ASSERT_TRUE(brelm::resolveLocalGeometricEdgeSizemap(edges.get()));
    EXPECT_EQ(edges->parameters.geometricApproximationAngle, 5.0);
    EXPECT_TRUE(edges->parameters.useGeometricApproximationAngle);
    EXPECT_EQ(edges->parameters.chordalError, 0.01);
    EXPECT_EQ(edges->parameters.segmentsPerEdge, 20); // 10 / 0.5
    EXPECT_EQ(edges->parameters.minElementSize, 0.5);
    EXPECT_EQ(edges->parameters.maxElementSize, 0.5); // raised to hmin
}

} // namespace test_CadSizing_cpp
