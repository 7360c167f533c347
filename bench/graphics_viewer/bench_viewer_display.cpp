// The viewer's display against plain VTK, in one viewer window:
//
// 1. Frame time: about a million triangles of tessellated primitives shown as the viewer
//    shows them (AddShapeToViewer_Raw: face and edge actors, document colours, decorations),
//    and the same triangles as plain vtkPolyData + vtkPolyDataMapper actors in the same
//    renderer, one set hidden while the other is drawn. Median frame time over one camera
//    orbit (72 steps of 5 degrees) of each, wall and processor time (the rasteriser's
//    threads included), and the median of the per-step ratios.
// 2. Display tessellation: ShapeToFacePolyData + ShapeToEdgePolyData against
//    BRepMesh_IncrementalMesh alone with the same parameters on the same shapes, each run
//    after BRepTools::Clean; alternating, median of five.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" viewer_display_bench [triangles [steps [rounds [diagnose]]]]
//
// The two sides take turns at every camera step, so that a change in the machine's load falls
// on both. "diagnose" adds the viewer without its edge actors, the plain faces with them or
// with the viewer's material, and both sides without the decorations (grid, centre axes, view
// cube, overlay).

#include "OCCDocument.h"
#include "OvraDebugSettings.h"
#include "OvraShapeManager.h"
#include "OvraViewCubeWidget.h"
#include "SarnBasicViewer.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeTessellation.h"
#include "ViewerBackgroundGrid.h"
#include "ViewerCenterAxes.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Ax2.hxx>

#include <QApplication>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkAxesActor.h>
#include <vtkCamera.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkOrientationMarkerWidget.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkTextActor.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady_clock interval to fractional milliseconds; both the frame timings and the
// tessellation runs use it.
double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Takes the samples by value, so sorting leaves the caller's vector in its recorded order. With an
// even count it returns the upper of the two middle values, e.g. {1, 2, 3, 4} gives 3. An empty
// vector gives 0 instead of indexing past the end.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// k sets the place on a 10 by 10 grid per layer, 60 units apart, and the kind cycles sphere,
// torus, cylinder, cone. For example, k = 123 gives x = 180, y = 120, z = 60 and kind 123 % 4 = 3,
// a cone. The largest extent, the torus at 2 × (18 + 6) = 48, stays under the 60-unit spacing, so
// neighbours do not touch.
TopoDS_Shape Primitive(int k)
{
    const gp_Pnt at(60.0 * (k % 10), 60.0 * ((k / 10) % 10), 60.0 * (k / 100));
    const gp_Ax2 axis(at, gp_Dir(0, 0, 1));
    switch (k % 4) {
    case 0:
        return BRepPrimAPI_MakeSphere(at, 20.0).Shape();
    case 1:
        return BRepPrimAPI_MakeTorus(axis, 18.0, 6.0).Shape();
    case 2:
        return BRepPrimAPI_MakeCylinder(axis, 15.0, 30.0).Shape();
    default:
        return BRepPrimAPI_MakeCone(axis, 18.0, 4.0, 30.0).Shape();
    }
}

// Sums the triangles of each face's stored triangulation. A face with no triangulation (not
// meshed) adds nothing, and the face location is fetched but not used.
long long TriangleCount(const TopoDS_Shape& shape)
{
    long long count = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation) triangulation = BRep_Tool::Triangulation(TopoDS::Face(it.Current()), location);
        if (!triangulation.IsNull())
            count += triangulation->NbTriangles();
    }
    return count;
}

// Primitives, meshed with the display settings, until the triangles reach the target.
std::vector<TopoDS_Shape> MakeShapes(long long target, long long& triangles)
{
    const OvraDebugSettings& settings = OvraDebugSettings::GetInstance();
    std::vector<TopoDS_Shape> shapes;
    triangles = 0;
    // Stops once the running count reaches the target, or after 100000 primitives. A target of
    // zero or less therefore yields no shapes, and the total can overshoot the target by up to one
    // primitive's triangles.
    for (int k = 0; triangles < target && k < 100000; ++k) {
        TopoDS_Shape shape = Primitive(k);
        // Meshing stores the triangulation on the shape's faces; TriangleCount reads it on the
        // next line. These are the same parameters the tessellation section uses later.
        BRepMesh_IncrementalMesh(shape, ovra_viewer::DisplayMeshParameters(settings.MeshAngle(), settings.MeshDeflection()));
        triangles += TriangleCount(shape);
        shapes.push_back(shape);
    }
    return shapes;
}

// Collects the renderer's actors into a set so a later membership test is cheap; the pointers are
// not owned here.
std::set<vtkActor*> ActorsOf(vtkRenderer* renderer)
{
    std::set<vtkActor*> actors;
    vtkActorCollection* collection = renderer->GetActors();
    vtkCollectionSimpleIterator it;
    collection->InitTraversal(it);
    while (vtkActor* actor = collection->GetNextActor(it))
        actors.insert(actor);
    return actors;
}

// CLOCK_PROCESS_CPUTIME_ID counts processor time of every thread in the process, so work in the
// rasteriser's threads is included.
double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + 1e-9 * now.tv_nsec;
}

// One frame: wall and processor time (the renderer's threads included) in milliseconds.
struct Frame
{
    double wall = 0.0;
    double cpu = 0.0;
};

// Render may return before drawing finishes. For an OpenGL window, WaitForCompletion makes the
// wall time cover the drawing; for any other window only submission time is measured.
Frame TimedRender(vtkRenderWindow* window)
{
    auto* gl = vtkOpenGLRenderWindow::SafeDownCast(window);
    const auto start = Clock::now();
    const double cpuStart = ProcessSeconds();
    window->Render();
    if (gl)
        gl->WaitForCompletion();
    return {Milliseconds(start, Clock::now()), 1e3 * (ProcessSeconds() - cpuStart)};
}

// Clean drops the stored triangulations, so each tessellation run starts from unmeshed shapes
// instead of reusing the previous run's mesh.
void CleanAll(const std::vector<TopoDS_Shape>& shapes)
{
    for (const TopoDS_Shape& shape : shapes)
        BRepTools::Clean(shape);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "viewer_display_bench needs an X server: run it under xvfb-run\n");
        return 2;
    }
    QApplication application(argc, argv);
    // Defaults are 1,000,000 triangles, 72 steps and 1 round. Steps are clamped to at least 4 and
    // rounds to at least 1, while a non-numeric triangle argument gives 0.
    const long long target = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const int steps = argc > 2 ? std::max(4, std::atoi(argv[2])) : 72;
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    const bool diagnose = argc > 4 && std::string(argv[4]) == "diagnose";

    OCCDocument().NewDoc();
    long long triangles = 0;
    const std::vector<TopoDS_Shape> shapes = MakeShapes(target, triangles);
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        labels->AddNewShapeToDocAndGetLabel(ShapeDocMgr::GetInstance()->GetDoc(), shapes[i]);
        TopoDS_Shape shape = shapes[i];
        // r cycles through five values from 0.2 to 0.8 and b through three from 0.8 to 0.2; e.g. i
        // = 7 gives r = 0.2 + 0.6 × 2 / 4 = 0.5 and b = 0.8 − 0.6 × 1 / 2 = 0.5.
        double r = 0.2 + 0.6 * (i % 5) / 4.0, g = 0.5, b = 0.8 - 0.6 * (i % 3) / 2.0;
        labels->SetShapeColor(shape, r, g, b);
    }
    std::printf("%zu primitives, %lld triangles\n", shapes.size(), triangles);
    std::fflush(stdout);

    // ---- frame time -------------------------------------------------------------------
    SarnBasicViewer viewer;
    viewer.resize(1024, 768);
    viewer.InitViewer();
    viewer.show();
    // Lets Qt process the show and initialisation events before the render window and renderer are
    // read.
    for (int i = 0; i < 20; ++i)
        application.processEvents();
    vtkRenderWindow* window = viewer.renderWindow();
    vtkRenderer* renderer = viewer.GetRenderer();

    // The viewer's shape actors are those the renderer gains while the shapes are added.
    const std::set<vtkActor*> decorations = ActorsOf(renderer);
    for (const TopoDS_Shape& shape : shapes)
        viewer.AddShapeToViewer_Raw(shape);
    std::vector<vtkActor*> viewerFaces;
    std::vector<vtkActor*> viewerEdges;
    // An actor whose mapper input is polydata with polygons counts as faces. Every other new actor
    // counts as edges, including one with no mapper or with a non-polydata input.
    for (vtkActor* actor : ActorsOf(renderer)) {
        if (decorations.count(actor))
            continue;
        auto* poly = actor->GetMapper() ? vtkPolyData::SafeDownCast(actor->GetMapper()->GetInput()) : nullptr;
        (poly && poly->GetNumberOfPolys() > 0 ? viewerFaces : viewerEdges).push_back(actor);
    }

    // The same triangles as plain actors, in the same renderer, shown in turn with the
    // viewer's.
    std::vector<vtkSmartPointer<vtkActor>> plain;
    long long plainTriangles = 0;
    // The plain actors share the viewer's face polydata itself, so both sides draw identical
    // triangles. They start hidden so only one set is drawn at a time.
    for (vtkActor* face : viewerFaces) {
        auto* poly = vtkPolyData::SafeDownCast(face->GetMapper()->GetInput());
        plainTriangles += poly->GetNumberOfPolys();
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(poly);
        vtkNew<vtkActor> actor;
        actor->SetMapper(mapper);
        actor->VisibilityOff();
        renderer->AddActor(actor);
        plain.emplace_back(actor.Get());
    }
    const auto showViewer = [&](bool faces, bool edges) {
        for (vtkActor* actor : viewerFaces)
            actor->SetVisibility(faces);
        for (vtkActor* actor : viewerEdges)
            actor->SetVisibility(edges);
    };
    // Declared before showPlain so that showPlain also hides the material copies when the diagnose
    // variants exist.
    std::vector<vtkSmartPointer<vtkActor>> plainLit;
    const auto showPlain = [&](bool on) {
        for (auto& actor : plain)
            actor->SetVisibility(on);
        for (auto& actor : plainLit)
            actor->VisibilityOff();
    };
    // Decorations as the viewer left them, or all hidden.
    ViewerBackgroundGrid* grid = viewer.GetBackgroundGrid();
    ViewerCenterAxes* axes = viewer.GetCenterAxes();
    vtkTextActor* overlay = viewer.GetPerformanceTextActor();
    // The decorations' initial states are recorded once, so showDecorations(true) restores what
    // the viewer showed rather than turning on decorations it had off.
    const bool gridShown = grid && grid->GetMinorActor()->GetVisibility();
    const bool axesShown = axes && axes->GetActor() && axes->GetActor()->GetVisibility();
    const bool cubeShown = viewer.GetViewCube() && viewer.GetViewCube()->GetMarkerWidget()->GetEnabled();
    const bool overlayShown = overlay && overlay->GetVisibility();
    const auto showDecorations = [&](bool on) {
        if (grid)
            (on && gridShown) ? grid->Show() : grid->Hide();
        if (axes)
            (on && axesShown) ? axes->Show() : axes->Hide();
        if (viewer.GetViewCube())
            (on && cubeShown) ? viewer.GetViewCube()->Show() : viewer.GetViewCube()->Hide();
        if (overlay)
            overlay->SetVisibility(on && overlayShown);
    };
    // The plain faces again, with the viewer's material.
    if (diagnose) {
        // Index k pairs each plain actor with the viewer face it was built from, because plain was
        // filled in viewerFaces order. Each copy shares the plain mapper and deep-copies that
        // face's property.
        for (std::size_t k = 0; k < plain.size(); ++k) {
            vtkNew<vtkActor> actor;
            actor->SetMapper(plain[k]->GetMapper());
            actor->GetProperty()->DeepCopy(viewerFaces[k]->GetProperty());
            actor->VisibilityOff();
            renderer->AddActor(actor);
            plainLit.emplace_back(actor.Get());
        }
    }
    // Hides the plain actors first (which also hides the copies), then sets the copies'
    // visibility.
    const auto showPlainLit = [&](bool on) {
        showPlain(false);
        for (auto& actor : plainLit)
            actor->SetVisibility(on);
    };
    std::printf("decorations shown: grid %d, centre axes %d, view cube %d, overlay %d\n", gridShown, axesShown,
                cubeShown, overlayShown);
    // set arranges the visibilities for one variant; wall and cpu gain one sample per camera step
    // per round.
    struct Variant
    {
        const char* name;
        std::function<void()> set;
        std::vector<double> wall;
        std::vector<double> cpu;
    };
    std::vector<Variant> variants{
        {"viewer (AddShapeToViewer_Raw)",
         [&] {
             showPlain(false);
             showViewer(true, true);
         },
         {},
         {}},
        {"plain vtkPolyDataMapper actors",
         [&] {
             showViewer(false, false);
             showPlain(true);
         },
         {},
         {}},
    };
    if (diagnose) {
        const auto add = [&](const char* name, std::function<void()> set) {
            variants.push_back({name, std::move(set), {}, {}});
        };
        add("viewer, edge actors hidden", [&] {
            showPlain(false);
            showViewer(true, false);
        });
        add("plain faces with the viewer's edge actors", [&] {
            showViewer(false, true);
            showPlain(true);
        });
        add("viewer, decorations hidden", [&] {
            showPlain(false);
            showViewer(true, true);
            showDecorations(false);
        });
        add("plain, decorations hidden", [&] {
            showViewer(false, false);
            showPlain(true);
            showDecorations(false);
        });
        add("plain faces with the viewer's material", [&] {
            showViewer(false, false);
            showPlainLit(true);
        });
    }
    // Every variant draws each camera position in turn, so that a change in the machine's load
    // falls on all of them; the first frame of each uploads its geometry.
    viewer.SetISO();
    for (Variant& variant : variants) {
        // Restored before every set because some diagnose variants hide decorations, and that must
        // not carry into the next variant.
        showDecorations(true);
        variant.set();
        TimedRender(window);
    }
    for (int round = 0; round < rounds; ++round) {
        for (int step = 0; step < steps; ++step) {
            // 360 / steps degrees per step, e.g. 5 degrees for 72 steps, so each round is one full
            // orbit. The clipping range is reset after each turn so the rotated geometry is not
            // cut off.
            renderer->GetActiveCamera()->Azimuth(360.0 / steps);
            renderer->ResetCameraClippingRange();
            for (Variant& variant : variants) {
                showDecorations(true);
                variant.set();
                const Frame frame = TimedRender(window);
                variant.wall.push_back(frame.wall);
                variant.cpu.push_back(frame.cpu);
            }
        }
    }

    std::printf("\nframe time, medians over %d round(s) of a %d-step orbit, the variants taking turns at each "
                "step (%lld triangles shown)\n",
                rounds, steps, plainTriangles);
    std::printf("  %-44s %12s %12s %12s\n", "", "wall ms", "processor ms", "wall ratio");
    for (const Variant& variant : variants) {
        std::vector<double> ratios;
        // Ratios are taken step by step against variants[1], the plain actors; every variant has
        // the same number of samples because all render at each step. The plain row's own ratio is
        // therefore 1.
        for (std::size_t k = 0; k < variant.wall.size(); ++k)
            ratios.push_back(variant.wall[k] / variants[1].wall[k]);
        std::printf("  %-44s %12.2f %12.2f %12.2f\n", variant.name, Median(variant.wall), Median(variant.cpu),
                    Median(ratios));
    }
    // The ratio of the two medians printed here can differ from the median of the per-step ratios
    // in the table above.
    const double viewerFrame = Median(variants[0].wall);
    const double plainFrame = Median(variants[1].wall);
    std::printf("  ratio viewer / plain, medians of the wall times  %8.2f   (goal <= 1.2)\n",
                viewerFrame / plainFrame);
    std::printf("  ratio viewer / plain, processor times            %8.2f\n",
                Median(variants[0].cpu) / Median(variants[1].cpu));
    std::fflush(stdout);

    // ---- display tessellation ------------------------------------------------------------
    const OvraDebugSettings& settings = OvraDebugSettings::GetInstance();
    // These are the same parameters MakeShapes meshed with, so the mesher side does the same work
    // as the display tessellation.
    const IMeshTools_Parameters parameters =
        ovra_viewer::DisplayMeshParameters(settings.MeshAngle(), settings.MeshDeflection());
    std::vector<double> ours;
    std::vector<double> mesher;
    // In each run both sides take their turn, each after a Clean, so neither reuses a
    // triangulation left by the other.
    for (int run = 0; run < 5; ++run) {
        CleanAll(shapes);
        auto start = Clock::now();
        long long count = 0;
        for (const TopoDS_Shape& shape : shapes) {
            // Polygons and lines are summed so the returned polydata is used; a total of zero
            // prints a warning instead of failing.
            count += ovra_viewer::ShapeToFacePolyData(shape)->GetNumberOfPolys();
            count += ovra_viewer::ShapeToEdgePolyData(shape)->GetNumberOfLines();
        }
        ours.push_back(Milliseconds(start, Clock::now()));

        CleanAll(shapes);
        start = Clock::now();
        for (const TopoDS_Shape& shape : shapes)
            BRepMesh_IncrementalMesh(shape, parameters);
        mesher.push_back(Milliseconds(start, Clock::now()));
        if (count == 0)
            std::printf("no geometry\n");
    }
    const double oursMedian = Median(ours);
    const double mesherMedian = Median(mesher);
    std::printf("\ndisplay tessellation of %zu shapes, median of 5 (BRepTools::Clean before each run)\n", shapes.size());
    std::printf("  ShapeToFacePolyData + ShapeToEdgePolyData %10.2f ms\n", oursMedian);
    std::printf("  BRepMesh_IncrementalMesh alone            %10.2f ms\n", mesherMedian);
    // A ratio above 1 means the display tessellation costs more than meshing alone, by the time it
    // spends building the polydata.
    std::printf("  ratio ours / mesher                       %10.2f   (goal <= 1.2)\n", oursMedian / mesherMedian);
    return 0;
}
