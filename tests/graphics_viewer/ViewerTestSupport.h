#pragma once
// What the viewer tests share: the application, a fresh document with coloured shapes, a
// viewer whose protected operations and state the tests may reach, and pixel reading.

#include "OvraGuiTestApplication.h"
#include "SarnBasicViewer.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <array>
#include <string>
#include <vector>

namespace viewer_test {

using Rgb = std::array<double, 3>;

inline QApplication* Application()
{
    return ovra_test::GuiApplication();
}

// A new, empty document held by ShapeDocMgr.
void NewDocument();

// A top-level document shape with the colour; its label.
TDF_Label AddShapeToDocument(const TopoDS_Shape& shape, const Rgb& color);
// A box from the corner with the sizes, coloured, in the document; its shape.
TopoDS_Shape AddBox(const gp_Pnt& corner, double dx, double dy, double dz, const Rgb& color);
// The same box, not in any document.
TopoDS_Shape MakeBox(const gp_Pnt& corner, double dx, double dy, double dz);

// The colour of an actor's property.
Rgb ColorOf(vtkActor* actor);

// A viewer whose protected parts the tests use.
class TestViewer : public SarnBasicViewer
{
public:
    using SarnBasicViewer::EraseLabelKeysOfTShape;
    using SarnBasicViewer::GetRectangelCoord;
    using SarnBasicViewer::isRectangleSelection;
    using SarnBasicViewer::OnLButtonDownMultiPicker;
    using SarnBasicViewer::OnLButtonDownRectPicker;
    using SarnBasicViewer::formatPerformanceData;
    using SarnBasicViewer::HighlightEdgeShape;
    using SarnBasicViewer::HighlightFaceShape;
    using SarnBasicViewer::HighlightSolidShape;
    using SarnBasicViewer::HighlightSurface;
    using SarnBasicViewer::ProcessPickedResults;
    using SarnBasicViewer::PruneNullShapeActorMappings;
    using SarnBasicViewer::UnHighlightSolidShape;
    using SarnBasicViewer::UpdateActorVisibilityByShapeAttribute;
    using SarnBasicViewer::UpdateShapeStatus;

    using SarnBasicViewer::LabelKeyToEdgeTShapeMap;
    using SarnBasicViewer::LabelKeyToSolidTShapeMap;
    using SarnBasicViewer::m_bCtrlPressed;
    using SarnBasicViewer::m_bViewerInitialized;
    using SarnBasicViewer::m_FirstPoint;
    using SarnBasicViewer::m_FrameCount;
    using SarnBasicViewer::m_pRightMenu;
    using SarnBasicViewer::m_pWheelTimer;
    using SarnBasicViewer::m_RenderWindow;
    using SarnBasicViewer::m_RubberBandStyle;
    using SarnBasicViewer::m_SecondPoint;
    using SarnBasicViewer::m_TotalFrames;
    using SarnBasicViewer::m_TrackballStyle;
    using SarnBasicViewer::m_VertexCount;
    using SarnBasicViewer::m_StripCount;
    using SarnBasicViewer::TopoDSEdgeToHighlightActorMap;
    using SarnBasicViewer::TopoDSFaceToHighlightActorMap;
    using SarnBasicViewer::TopoDSFaceToSurfaceActorMap;

    // Counts the renders of the render window.
    int Renders() const { return m_renders; }
    void CountRenders();

private:
    int m_renders = 0;
};

// A set-up viewer of the given size, neither shown nor laid out (renders go to its native
// window all the same).
struct SizedViewer
{
    explicit SizedViewer(int width = 400, int height = 300);
    // Before the viewer: a widget needs the application first.
    QApplication* application = Application();
    TestViewer viewer;
};

// The pixel at (x, y), origin bottom left, of a fresh render of the window.
std::array<int, 3> PixelAt(vtkRenderWindow* window, int x, int y);

} // namespace viewer_test
