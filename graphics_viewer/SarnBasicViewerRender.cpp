// Render scheduling, size culling, frame accounting and the performance overlay.

#include "SarnBasicViewer.h"

#include "OvraEnvVariableSet.h"
#include "ViewerBackgroundGrid.h"

#include <QResizeEvent>

#include <vtkActorCollection.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkRenderWindow.h>
#include <vtkTextProperty.h>
#include <vtkTimerLog.h>

#include <charconv>
#include <chrono>
#include <string>

namespace {

// Fixed notation with two decimals, whatever the locale.
std::string TwoDecimals(double value)
{
    // If the fixed text does not fit the 64 bytes, which happens for very large values, to_chars
    // fails and an empty string is returned. Example: 3.14159 gives "3.14".
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 2);
    return std::string(text, result.ec == std::errc() ? result.ptr : text);
}

// Frames per second and average frame time of a sample; 0 without time or frames.
struct FrameRate
{
    double fps = 0.0;
    double average = 0.0;
};

// Example: 30 frames over 0.5 s give 60 fps and 16.67 ms per frame. A zero or negative span, or no
// frames, give zeros instead of dividing by zero.
FrameRate RateOf(int frames, double elapsed)
{
    if (elapsed > 0.0 && frames > 0)
        return {frames / elapsed, elapsed * 1000.0 / frames};
    return {};
}

// The overlay's first four lines, without a line feed after the last.
std::string FrameLines(const FrameRate& rate, int totalFrames, double elapsed)
{
    return "FPS: " + TwoDecimals(rate.fps) + "\nTotal Frames: " + std::to_string(totalFrames)
        + "\nElapsed Time: " + TwoDecimals(elapsed) + " s\nAvg Frame Time: " + TwoDecimals(rate.average) + " ms";
}

} // namespace

void SarnBasicViewer::ForceRender()
{
    // Nothing happens unless immediate rendering is on; the grid is refitted to the current camera
    // before the window renders.
    if (!m_bRenderImmediate)
        return;
    if (m_bShowBackgroundGrid && m_pBackgroundGrid)
        m_pBackgroundGrid->Refresh();
    RenderWindowNow();
}

void SarnBasicViewer::UpdateCuller()
{
    if (!m_pActorCuller)
        return;
    for (ShapeActorMap* map : {&TopoDSShapeToActorMap, &TopoDSShapeEdgeToActorMap}) {
        for (auto& item : *map)
            m_pActorCuller->UpdateActor(item.second);
    }
}

void SarnBasicViewer::ForceRenderLastTime()
{
    // The order is camera reset, then culler update, then render, so the culler update follows the
    // reset camera.
    ResetCameraToModel();
    UpdateCuller();
    RenderWindowNow();
}

void SarnBasicViewer::ResetViewerCamera()
{
    ResetCameraToModel();
}

void SarnBasicViewer::paintGL()
{
    // The stamp comes from the monotonic clock in nanoseconds, so changes to the wall clock do not
    // affect it.
    m_LastFrameTime =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    vtkNew<vtkTimerLog> timer;
    timer->StartTimer();
    OvraVtkNativeWidget::paintGL();
    timer->StopTimer();
    m_LastRenderMilliseconds = timer->GetElapsedTime() * 1000.0;
    // m_FrameCount counts the frames of the current sample and each sample resets it;
    // m_TotalFrames is never reset here.
    ++m_FrameCount;
    ++m_TotalFrames;
}

void SarnBasicViewer::resizeEvent(QResizeEvent* event)
{
    OvraVtkNativeWidget::resizeEvent(event);
    updateTextPosition();
}

void SarnBasicViewer::updateTextPosition()
{
    // VTK display coordinates start at the bottom edge, so this keeps the overlay 200 pixels below
    // the top: a 900-pixel-high renderer puts it at y = 700.
    if (m_PerformanceTextActor && m_Renderer)
        m_PerformanceTextActor->SetDisplayPosition(10, m_Renderer->GetSize()[1] - 200);
}

// Needs m_Renderer already set. The overlay sits at y = 150 until the first resize moves it, and a
// sample is taken every 500 ms.
void SarnBasicViewer::setupPerformanceMonitoring()
{
    m_PerformanceTextActor = vtkSmartPointer<vtkTextActor>::New();
    m_PerformanceTextActor->GetTextProperty()->SetFontSize(15);
    m_PerformanceTextActor->GetTextProperty()->SetColor(0.8, 0.0, 0.8);
    m_PerformanceTextActor->SetDisplayPosition(10, 150);
    m_Renderer->AddActor(m_PerformanceTextActor);

    m_PerformanceTimer.setInterval(500);
    connect(&m_PerformanceTimer, &QTimer::timeout, this, &SarnBasicViewer::updatePerformanceData);
    m_PerformanceTimer.start();
    m_LastSampleTime = vtkTimerLog::GetUniversalTime();
}

void SarnBasicViewer::updatePerformanceData()
{
    // While on-screen output is off, the counters and the sample time keep running, so the next
    // enabled sample spans all frames since the last one.
    if (!OvraEnvVariableSet::isPrintPerformanceOnScreen())
        return;
    const double now = vtkTimerLog::GetUniversalTime();
    const double elapsed = now - m_LastSampleTime;
    const double fps = RateOf(m_FrameCount, elapsed).fps;

    long long polygons = 0;
    m_LineCount = 0;
    m_VertexCount = 0;
    m_StripCount = 0;
    int actors = 0;
    if (m_Renderer) {
        vtkActorCollection* collection = m_Renderer->GetActors();
        // Actors counts every actor, while the polygon, vertex and strip totals include only
        // actors whose mapper input is vtkPolyData.
        actors = collection->GetNumberOfItems();
        vtkCollectionSimpleIterator it;
        collection->InitTraversal(it);
        while (vtkActor* actor = collection->GetNextActor(it)) {
            vtkMapper* mapper = actor->GetMapper();
            auto* poly = mapper ? vtkPolyData::SafeDownCast(mapper->GetInput()) : nullptr;
            if (!poly)
                continue;
            polygons += poly->GetNumberOfPolys();
            m_LineCount += poly->GetNumberOfLines();
            m_VertexCount += poly->GetNumberOfPoints();
            m_StripCount += poly->GetNumberOfStrips();
        }
    }
    // formatPerformanceData reads m_FrameCount, so it must run before the reset below.
    m_PerformanceTextActor->SetInput(formatPerformanceData(fps, elapsed, polygons, actors).c_str());
    m_FrameCount = 0;
    m_LastSampleTime = now;
    update();
}

std::string SarnBasicViewer::formatPerformanceData(double fps, double elapsed, long long polygons, int actors)
{
    // The average comes from the sample counter before it is reset; the caller's value replaces
    // fps.
    FrameRate rate = RateOf(m_FrameCount, elapsed);
    rate.fps = fps;
    std::string text = FrameLines(rate, m_TotalFrames, elapsed) + "\n";
    text += "Polygons: " + std::to_string(polygons) + "\n";
    text += "Vertex: " + std::to_string(m_VertexCount) + "\n";
    text += "Strips: " + std::to_string(m_StripCount) + "\n";
    text += "Actors: " + std::to_string(actors) + "\n";
    text += "Configuration:\n";
    text += "- Window Size: " + std::to_string(width()) + "x" + std::to_string(height()) + "\n";
    text += "- Multisamples: " + std::to_string(m_RenderWindow ? m_RenderWindow->GetMultiSamples() : 0) + "\n";
    text += std::string("- Depth Peeling: ") + (m_Renderer && m_Renderer->GetUseDepthPeeling() ? "On" : "Off");
    return text;
}

std::string SarnBasicViewer::collectPerformanceData()
{
    const double now = vtkTimerLog::GetUniversalTime();
    const double elapsed = now - m_LastSampleTime;
    // Shares m_FrameCount and m_LastSampleTime with updatePerformanceData, so calling this starts
    // a new sample for the overlay as well.
    const std::string text = FrameLines(RateOf(m_FrameCount, elapsed), m_TotalFrames, elapsed);
    m_FrameCount = 0;
    m_LastSampleTime = now;
    return text;
}

double SarnBasicViewer::getMemoryUsage()
{
    return 0.0;
}
