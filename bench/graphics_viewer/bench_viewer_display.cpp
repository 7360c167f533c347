// The viewer's display against plain VTK, in one viewer window:
//
// 1. Frame time: about a million triangles of tessellated primitives shown as the viewer
//    shows them (AddShapeToViewer_Raw: face and edge actors, document colours, decorations),
//    then, those actors removed, the same triangles as plain vtkPolyData + vtkPolyDataMapper
//    actors. Median frame time over one camera orbit (72 steps of 5 degrees) of each.
// 2. Display tessellation: ShapeToFacePolyData + ShapeToEdgePolyData against
//    BRepMesh_IncrementalMesh alone with the same parameters on the same shapes, each run
//    after BRepTools::Clean; alternating, median of five.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" viewer_display_bench [triangles]

#include "OCCDocument.h"
#include "OvraDebugSettings.h"
#include "OvraShapeManager.h"
#include "SarnBasicViewer.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "ShapeTessellation.h"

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
#include <vtkCamera.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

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
    for (int k = 0; triangles < target && k < 100000; ++k) {
        TopoDS_Shape shape = Primitive(k);
        BRepMesh_IncrementalMesh(shape, ovra_viewer::DisplayMeshParameters(settings.MeshAngle(), settings.MeshDeflection()));
        triangles += TriangleCount(shape);
        shapes.push_back(shape);
    }
    return shapes;
}

// Median frame time of one orbit of the camera about the scene.
double OrbitMedian(vtkRenderWindow* window, vtkRenderer* renderer)
{
    auto* gl = vtkOpenGLRenderWindow::SafeDownCast(window);
    window->Render(); // first frame uploads the geometry
    if (gl)
        gl->WaitForCompletion();
    std::vector<double> frames;
    for (int step = 0; step < 72; ++step) {
        renderer->GetActiveCamera()->Azimuth(5.0);
        renderer->ResetCameraClippingRange();
        const auto start = Clock::now();
        window->Render();
        if (gl)
            gl->WaitForCompletion();
        frames.push_back(Milliseconds(start, Clock::now()));
    }
    return Median(frames);
}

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
    const long long target = argc > 1 ? std::atoll(argv[1]) : 1000000;

    OCCDocument().NewDoc();
    long long triangles = 0;
    const std::vector<TopoDS_Shape> shapes = MakeShapes(target, triangles);
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        labels->AddNewShapeToDocAndGetLabel(ShapeDocMgr::GetInstance()->GetDoc(), shapes[i]);
        TopoDS_Shape shape = shapes[i];
        double r = 0.2 + 0.6 * (i % 5) / 4.0, g = 0.5, b = 0.8 - 0.6 * (i % 3) / 2.0;
        labels->SetShapeColor(shape, r, g, b);
    }
    std::printf("%zu primitives, %lld triangles\n", shapes.size(), triangles);

    // ---- frame time -------------------------------------------------------------------
    SarnBasicViewer viewer;
    viewer.resize(1024, 768);
    viewer.InitViewer();
    viewer.show();
    for (int i = 0; i < 20; ++i)
        application.processEvents();
    vtkRenderWindow* window = viewer.renderWindow();
    vtkRenderer* renderer = viewer.GetRenderer();

    for (const TopoDS_Shape& shape : shapes)
        viewer.AddShapeToViewer_Raw(shape);
    viewer.SetISO();
    const double viewerFrame = OrbitMedian(window, renderer);

    // The same triangles as plain actors, the shapes' actors taken out.
    std::vector<vtkSmartPointer<vtkPolyData>> faces;
    for (const TopoDS_Shape& shape : shapes) {
        vtkActor* face = viewer.GetShapeManager()->GetVtkActor(shape);
        if (face && face->GetMapper())
            faces.push_back(vtkPolyData::SafeDownCast(face->GetMapper()->GetInput()));
    }
    std::vector<TopoDS_Shape> removed = shapes;
    viewer.SetRenderImmediate(false);
    viewer.RemoveShapeVectorFromViewer(removed);
    viewer.SetRenderImmediate(true);
    long long plainTriangles = 0;
    for (const auto& poly : faces) {
        if (!poly)
            continue;
        plainTriangles += poly->GetNumberOfPolys();
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(poly);
        vtkNew<vtkActor> actor;
        actor->SetMapper(mapper);
        renderer->AddActor(actor);
    }
    viewer.SetISO();
    const double plainFrame = OrbitMedian(window, renderer);

    std::printf("\nframe time, median of a 72-step orbit (%lld triangles shown)\n", plainTriangles);
    std::printf("  viewer (AddShapeToViewer_Raw)      %10.2f ms\n", viewerFrame);
    std::printf("  plain vtkPolyDataMapper actors     %10.2f ms\n", plainFrame);
    std::printf("  ratio viewer / plain               %10.2f   (goal <= 1.2)\n", viewerFrame / plainFrame);

    // ---- display tessellation ------------------------------------------------------------
    const OvraDebugSettings& settings = OvraDebugSettings::GetInstance();
    const IMeshTools_Parameters parameters =
        ovra_viewer::DisplayMeshParameters(settings.MeshAngle(), settings.MeshDeflection());
    std::vector<double> ours;
    std::vector<double> mesher;
    for (int run = 0; run < 5; ++run) {
        CleanAll(shapes);
        auto start = Clock::now();
        long long count = 0;
        for (const TopoDS_Shape& shape : shapes) {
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
    std::printf("  ratio ours / mesher                       %10.2f   (goal <= 1.2)\n", oursMedian / mesherMedian);
    return 0;
}
