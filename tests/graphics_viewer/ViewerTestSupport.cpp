/*
 * Sets up what the viewer tests share: a fresh document, coloured boxes placed in it, actor
 * colours rounded for exact comparison, a render counter and single-pixel reads. AddBox is MakeBox
 * followed by AddShapeToDocument, which files the shape in whatever document ShapeDocMgr holds at
 * the time of the call.
 */
#include "ViewerTestSupport.h"

#include "OCCDocument.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <BRepPrimAPI_MakeBox.hxx>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkNew.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkWindowToImageFilter.h>

#include <cmath>

namespace viewer_test {

void NewDocument()
{
    OCCDocument().NewDoc();
}

TDF_Label AddShapeToDocument(const TopoDS_Shape& shape, const Rgb& color)
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    TDF_Label label = labels->AddNewShapeToDocAndGetLabel(ShapeDocMgr::GetInstance()->GetDoc(), shape);
    double r = color[0], g = color[1], b = color[2];
    labels->SetShapeColor(shape, r, g, b);
    return label;
}

TopoDS_Shape MakeBox(const gp_Pnt& corner, double dx, double dy, double dz)
{
    return BRepPrimAPI_MakeBox(corner, dx, dy, dz).Shape();
}

TopoDS_Shape AddBox(const gp_Pnt& corner, double dx, double dy, double dz, const Rgb& color)
{
    TopoDS_Shape box = MakeBox(corner, dx, dy, dz);
    AddShapeToDocument(box, color);
    return box;
}

Rgb ColorOf(vtkActor* actor)
{
    Rgb c{};
    // A colour of 0.2 kept as a float reads back as about 0.2000000030; rounding to six places
    // brings it back to 0.2, so tests can compare with EXPECT_EQ against literals.
    actor->GetProperty()->GetColor(c.data());
    // Colours may pass through single precision (document colours do): compare them as written.
    for (double& v : c)
        v = std::round(v * 1e6) / 1e6;
    return c;
}

void TestViewer::CountRenders()
{
    vtkNew<vtkCallbackCommand> counter;
    counter->SetClientData(this);
    // Each EndEvent, one per finished Render of the window, increments m_renders through the
    // client pointer. A second call to CountRenders adds a second observer, so each render would
    // then count twice.
    counter->SetCallback(
        [](vtkObject*, unsigned long, void* client, void*) { ++static_cast<TestViewer*>(client)->m_renders; });
    m_RenderWindow->AddObserver(vtkCommand::EndEvent, counter);
}

SizedViewer::SizedViewer(int width, int height)
{
    viewer.resize(width, height);
    viewer.InitViewer();
}

std::array<int, 3> PixelAt(vtkRenderWindow* window, int x, int y)
{
    window->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->ReadFrontBufferOff();
    grab->SetInputBufferTypeToRGB();
    grab->Update();
    // RGB input gives three bytes per pixel, so p points at red, green and blue. x and y must fall
    // inside the window, for example x below 400 and y below 300 for a default SizedViewer.
    auto* p = static_cast<unsigned char*>(grab->GetOutput()->GetScalarPointer(x, y, 0));
    return {p[0], p[1], p[2]};
}

} // namespace viewer_test
