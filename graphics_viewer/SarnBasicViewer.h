#pragma once
// The 3D view of the CAD editor: one widget on the Qt 6 bridge that owns the main renderer,
// its lights and camera, the interaction styles and the view decorations (title text,
// background grid, centre axes, view cube), together with the shape manager, the exploded
// view, the small-actor culler and the maps that tie document shapes to their actors.
//
// The editor makes one viewer and calls InitViewer once; every other operation assumes that
// has run. Renders are asked for, never timed: ForceRender (held back while the
// render-immediate flag is off) and ForceRenderLastTime, which ends a batch. Colours,
// transparency, visibility and display mode of shown shapes follow their document label.
// GUI thread only.

#include "ovra_graphics_viewer_export.h"

#include "ActorSizeCuller.h"
#include "OvraPickTypes.h"
#include "OvraVtkNativeWidget.h"
#include "ShapeLabelMgr.h" // TShapeHandleLess
#include "SnapResult.h"
#include "ViewerCameraPresets.h"

#include <QTimer>

#include <Geom_Plane.hxx>
#include <Standard_Handle.hxx>
#include <TDF_Label.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_TShape.hxx>
#include <gp_Pnt.hxx>

#include <vtkActor.h>
#include <vtkAssembly.h>
#include <vtkBoundingBox.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkRenderer.h>
#include <vtkSmartPointer.h>
#include <vtkTextActor.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

class QAction;
class QMenu;
class QMouseEvent;
class QWheelEvent;
class OvraExplodedViewManager;
class OvraInteractorStyleRubberBand3D;
class OvraShapeManager;
class OvraViewCubeWidget;
class ViewerBackgroundGrid;
class ViewerCenterAxes;
class vtkCamera;
class vtkRenderWindowInteractor;

class OVRA_GRAPHICS_VIEWER_EXPORT SarnBasicViewer : public OvraVtkNativeWidget
{
    Q_OBJECT

public:
    enum SelectionToolMode
    {
        TrackballCamera = 0, // the mouse turns, pans and zooms the camera
        RubberBand = 1       // the left button draws a selection rectangle
    };

    // Face or edge actor of each shown shape, by TShape (ordered by address).
    using ShapeActorMap = std::map<Handle(TopoDS_TShape), actorCuller, TShapeHandleLess>;
    // Label entry ("0:1:1:3") of a shown shape to the TShape that owns its actor.
    using LabelKeyMap = std::map<std::string, Handle(TopoDS_TShape)>;
    // Extra highlight actor of an element, by TShape.
    using HighlightActorMap = std::map<Handle(TopoDS_TShape), vtkSmartPointer<vtkActor>, TShapeHandleLess>;

    SarnBasicViewer();
    ~SarnBasicViewer() override;

    // The whole render set-up; called once, right after construction.
    void InitViewer();

    // ---- accessors (change the member only) ----------------------------------------------
    vtkSmartPointer<vtkRenderer> GetRenderer() { return m_Renderer; }
    bool GetRenderImmediate() const { return m_bRenderImmediate; }
    void SetRenderImmediate(bool immediate) { m_bRenderImmediate = immediate; }
    SelectionToolMode GetSelectionToolMode() const { return m_SelectionToolMode; }
    // Stores the mode and, with an interactor, makes its style (made once) the interactor's.
    void SetSelectionToolMode(SelectionToolMode mode);
    // 1 edge, 2 face, 3 body.
    int GetSelectionLevel() const { return m_SelectionLevel; }
    OvraShapeManager* GetShapeManager() { return m_pShapeManager.get(); }
    bool GetShowAxisinCenter() const { return m_bShowAxisinCenter; }
    void SetShowAxisinCenter(bool show) { m_bShowAxisinCenter = show; }
    bool GetShowBackgroundGrid() const { return m_bShowBackgroundGrid; }
    void SetShowBackgroundGrid(bool show) { m_bShowBackgroundGrid = show; }
    ShapeActorMap& GetTopoDSShapeToActorMap() { return TopoDSShapeToActorMap; }
    ShapeActorMap& GetTopoDSShapeEdgeToActorMap() { return TopoDSShapeEdgeToActorMap; }
    const LabelKeyMap& GetLabelKeyToSolidTShapeMap() const { return LabelKeyToSolidTShapeMap; }
    OvraViewCubeWidget* GetViewCube() { return m_pViewCube.get(); }
    OvraExplodedViewManager* GetExplodeManager() { return m_pExplodeManager.get(); }
    ViewerBackgroundGrid* GetBackgroundGrid() { return m_pBackgroundGrid.get(); }
    ViewerCenterAxes* GetCenterAxes() { return m_pCenterAxis.get(); }
    ActorSizeCuller* GetActorCuller() { return m_pActorCuller.get(); }
    vtkTextActor* GetTitleTextActor() { return m_TitleTextActor; }
    vtkTextActor* GetPerformanceTextActor() { return m_PerformanceTextActor; }
    vtkActor* GetSnapPointActor() { return m_SnapPointActor; }
    vtkAssembly* GetAssembly() { return m_Assembly; }
    // The working plane: z = 0, normal +Z (null before InitViewer).
    Handle(Geom_Plane) GetCurrentPlane() { return m_CurrentPlane; }
    // Grid points of the working plane; nothing fills them.
    std::vector<gp_Pnt> GetCurrentPlanePoints() const { return m_CurrentPlanePoints; }

    // Whether Ctrl is held now (the application's keyboard modifiers).
    bool IsCtrlPressed();
    void PrintInteractor(vtkRenderWindowInteractor* interactor);
    // Null removes the snap marker; otherwise a sphere 10 pixels across at the point, coloured
    // by the snap kind. Both ask for a render.
    void RenderSnapPoint(const sSnapResult* result);
    void SetExplodeFactor(double factor);
    void AddactortoAssembly(vtkSmartPointer<vtkActor> actor);

    // ---- render scheduling -----------------------------------------------------------------
    // Renders now unless held back (refitting the grid first when it is shown).
    void ForceRender();
    // Ends a batch: camera to the model, size culling, render, whatever the flag says.
    void ForceRenderLastTime();
    // Size culling of every shape actor; no render.
    void UpdateCuller();
    void ResetViewerCamera();
    // Camera to the model, then render (three names of one operation).
    void ForceRenderNow();
    void ForceRenderNow_WithAllUpdate();

    // ---- context menu ---------------------------------------------------------------------
    // Opens the menu at the cursor unless the mouse moved between press and release.
    void m_Slot_showContextMenu(const QPoint& position);

    // ---- shape actors ---------------------------------------------------------------------
    // The label's entry ("0:1:1:3"); empty for a null label or a shape without label.
    std::string BuildLabelKey(const TDF_Label& label) const;
    std::string BuildLabelKey(const TopoDS_Shape& shape) const;
    // Shows the shape (face and edge actors in its document colour); no render.
    void AddShapeToViewer_Raw(TopoDS_Shape* shape);
    void AddShapeToViewer_Raw(const TopoDS_Shape& shape);
    // Removes the shape's actors, then renders.
    void RemoveShapeFromViewer(TopoDS_Shape* shape);
    void RemoveShapeVectorFromViewer(std::vector<TopoDS_Shape> shapes);
    // The label now holds the shape: replaces whatever the viewer shows for the label; renders.
    void RefreshShapeFromLabel(const TDF_Label& label, const TopoDS_Shape& shape);
    // Replaces the actors of the TShape at the address (0: none) by the shape's; renders.
    void RefreshShapeWithOldTShape(std::uint64_t oldTShapeAddress, const TopoDS_Shape& shape);
    void RefreshShapeWithOldTShape(const TopoDS_Shape& oldShape, const TopoDS_Shape& newShape);

    // ---- attributes -------------------------------------------------------------------------
    // Re-reads colour, transparency, visibility and display mode of the shape; renders.
    void RefreshShapeAttributes(const TopoDS_Shape& shape);
    void RefreshShapeAttributes(const TopoDS_Shape* shape); // null: nothing
    // Whether some shape actor is visible (culled ones are not); grid and axes never count.
    bool HasVisibleModelActor();

    // ---- highlighting -----------------------------------------------------------------------
    // Highlights the shapes by the selection level: bodies yellow, edges and faces by extra
    // actors. One render at the end.
    void HighlightSolidShapeGroup(std::vector<TopoDS_Shape>& shapes);
    // Every face actor back to its document colour, every extra actor removed; renders.
    void UnHighlightAllShape();

    // ---- camera ----------------------------------------------------------------------------
    void SetISO();
    void SetXY();
    void SetXZ();
    void SetYX();
    void SetYZ();
    void SetZX();
    void SetZY();
    // Fits the camera to the visible model; no render.
    void ResetCameraToModel();
    // The bounds of the shapes the document shows: their face and edge actors, those culled
    // for their size on screen included (a camera far away culls them all). The grid, the
    // axes, highlights and markers never count: the grid and the axes size themselves from the
    // view, so a fit that saw them would drift further out with every fit. False when no
    // shown shape has valid bounds.
    bool ShownModelBounds(double bounds[6]);
    // Fits the camera to the visible actors of the shapes; renders. Nothing when none is shown.
    void ZoomToShapes(const std::vector<TopoDS_Shape>& shapes);
    void HideAxisAndGrid();
    void ShowAxisAndGrid();
    void DisableGridAndAxisBound();
    void EnableGridAndAxisBound();

    // ---- actor merging (display only) -------------------------------------------------------
    // n merged actors over the list in order, the first r = size mod n groups one actor longer;
    // each draws its group's poly data with a copy of its first actor's property. Throws
    // std::invalid_argument "Invalid number of actors to merge into." when n < 1 or n > size.
    static std::vector<vtkSmartPointer<vtkActor>> MergeActors(std::vector<vtkSmartPointer<vtkActor>>& actors, int n);
    // Replaces the renderer's poly-data actors by n merged ones and renders; other actors stay.
    // A bad n changes nothing and writes "Invalid number of actors to merge into." (level 2).
    void MergeRenderActors(vtkRenderer* renderer, int n);
    void MergeActorAsOne(vtkRenderer* renderer);
    void MergeActorAsOne();
    void MergeActorByNumber(int n);
    // After a merge: the merged actors out, the unmerged ones back, render.
    void SeparateRenderActors();

public Q_SLOTS:
    void m_Slot_RefreshSelectedActor();
    void m_Slot_RefreshAllActor();
    void m_Slot_Sel_ShapeVisibility();
    void m_Slot_ShowOnlyForShapes();
    void m_Slot_SetSelectionFace();
    void m_Slot_SetSelectionEdge();
    void m_Slot_SetSelectionBody();
    void m_Slot_ClearSelection();
    void m_Slot_DisplayBackgroundGrid();
    void m_Slot_HideBackgroundGrid();
    void m_Slot_DisplayCenterAxis();
    void m_Slot_HideCenterAxis();
    void m_Slot_ResetCamera();
    void m_Slot_ForceWindowRender();
    // Stops the (never started) wheel timer once 100 ms passed since the previous call.
    void m_Slot_Handle_wheel();

Q_SIGNALS:
    void m_signal_SelectionChanged();
    void m_signal_StatusBar(QString text);
    void signal_wheeel_mvoe();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Every event reaches the running draw operation first (moves 1, left release 3, right
    // release 6), then a left release picks, a right click opens the context menu, and every
    // release not taken by the view cube emits m_signal_SelectionChanged.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Culling, grid and axes refit, a parallel camera kept back and the clipping range widened.
    void wheelEvent(QWheelEvent* event) override;

    // Point pick under the cursor (the event is not read): toggles the nearest hit's sub-shape
    // at edge and face level, the nearest unselected body at body level; clears first without
    // Control.
    void OnLButtonDownMultiPicker(QMouseEvent* event);
    // Rectangle pick from the press to the release position: mode 1 dragged right, else 2.
    void OnLButtonDownRectPicker(QMouseEvent* event);
    bool GetRectangelCoord(int& x1, int& y1, int& x2, int& y2);
    // Whether the release moved along both axes from the press.
    bool isRectangleSelection();
    // Times the bridge's paint and counts the frame.
    void paintGL() override;

    void InitData();
    void InitSnapRender();
    std::string formatPerformanceData(double fps, double elapsed, long long polygons, int actors);

    // The attribute pass over a list of shapes.
    void UpdateShapeStatus(std::vector<TopoDS_Shape>& shapes);
    void UpdateActorByShapeAttribute(TopoDS_Shape shape, actorCuller& entry);
    void UpdateActorVisibilityByShapeAttribute(TopoDS_Shape shape);
    // Drops the entries whose TShape the document no longer holds.
    void PruneNullShapeActorMappings();
    void EraseLabelKeysOfTShape(const Handle(TopoDS_TShape)& tshape);

    void HighlightSolidShape(const TopoDS_Shape& shape);
    void UnHighlightSolidShape(const TopoDS_Shape& shape);
    void UnHighlightSolidShape(vtkSmartPointer<vtkActor> actor);
    void HighlightEdgeShape(TopoDS_Edge& edge);
    void HighlightFaceShape(const TopoDS_Face& face);
    void HighlightSurface(const TopoDS_Face& face);
    void UnHighlightSurface(vtkSmartPointer<vtkActor> actor);
    void UnHighlightSurface(const TopoDS_Shape& shape);
    // Toggles the highlight of one pick result: a solid's face actor between yellow and its
    // document colour, a face's surface actor on (selecting the face) or off.
    void ProcessPickedResults(const PickResultsOutput* result);

    void updatePerformanceData();
    std::string collectPerformanceData();
    double getMemoryUsage();
    void updateTextPosition();

    // Renders the render window now (nothing where VTK could not reach a display).
    void RenderWindowNow();

    // ---- state (the names the rest of the program knows) -------------------------------------
    bool m_bShowAxisinCenter = false;
    bool m_bShowBackgroundGrid = false;
    QTimer* m_pWheelTimer = nullptr;
    vtkSmartPointer<vtkRenderer> m_Renderer;
    vtkSmartPointer<vtkRenderWindow> m_RenderWindow;
    vtkSmartPointer<vtkTextActor> m_TitleTextActor;
    ShapeActorMap TopoDSShapeToActorMap;
    ShapeActorMap TopoDSShapeEdgeToActorMap;
    LabelKeyMap LabelKeyToSolidTShapeMap;
    LabelKeyMap LabelKeyToEdgeTShapeMap;
    HighlightActorMap TopoDSEdgeToHighlightActorMap;
    HighlightActorMap TopoDSFaceToHighlightActorMap;
    vtkBoundingBox m_Bounds;
    std::unique_ptr<QMenu> m_pRightMenu;
    QAction* m_pSelectEdgeAction = nullptr;
    QAction* m_pSelectFaceAction = nullptr;
    QAction* m_pSelectBodyAction = nullptr;
    QAction* m_pClearSelectionAction = nullptr;
    int m_FirstPoint[2] = {0, 0};
    int m_SecondPoint[2] = {0, 0};
    int m_SelectionLevel = 3;
    SelectionToolMode m_SelectionToolMode = TrackballCamera;
    vtkSmartPointer<vtkInteractorStyleTrackballCamera> m_TrackballStyle;
    vtkSmartPointer<OvraInteractorStyleRubberBand3D> m_RubberBandStyle;
    std::unique_ptr<ViewerBackgroundGrid> m_pBackgroundGrid;
    bool m_bCtrlPressed = false;
    HighlightActorMap TopoDSFaceToSurfaceActorMap;
    std::unique_ptr<OvraShapeManager> m_pShapeManager;
    vtkSmartPointer<vtkAssembly> m_Assembly;
    vtkSmartPointer<vtkTextActor> m_PerformanceTextActor;
    QTimer m_PerformanceTimer;
    int m_FrameCount = 0;
    double m_LastSampleTime = 0.0;
    std::int64_t m_LastFrameTime = 0;
    int m_TotalFrames = 0;
    std::int64_t m_LineCount = 0;
    std::int64_t m_VertexCount = 0;
    std::int64_t m_StripCount = 0;
    double m_LastRenderMilliseconds = 0.0;
    bool m_bRenderImmediate = true;
    std::unique_ptr<ViewerCenterAxes> m_pCenterAxis;
    std::unique_ptr<OvraViewCubeWidget> m_pViewCube;
    std::unique_ptr<OvraExplodedViewManager> m_pExplodeManager;
    Handle(Geom_Plane) m_XYPlane;
    Handle(Geom_Plane) m_XZPlane;
    Handle(Geom_Plane) m_YZPlane;
    Handle(Geom_Plane) m_CurrentPlane;
    std::vector<gp_Pnt> m_CurrentPlanePoints;
    vtkSmartPointer<vtkActor> m_SnapPointActor;
    bool m_bViewerInitialized = false;
    std::vector<vtkSmartPointer<vtkActor>> m_UnmergedActors;
    std::unique_ptr<ActorSizeCuller> m_pActorCuller;

private:
    void InitMainRender();
    void CreateAxis();
    void CreateBackGrid();
    void CreateGeometryPlane();
    void ComputeBounds();
    void CreateRightMenu();
    void setupPerformanceMonitoring();
    // The preset on the render window's first renderer inside the grid-and-axis bracket
    // (the bracket only once the viewer is set up when bracketOnlyWhenReady), then a render.
    void ApplyViewPreset(ViewerCameraPreset preset, bool bracketOnlyWhenReady);
    // The face actor entry of a shape: by TShape, else through its label's key.
    ShapeActorMap::iterator FindFaceEntry(const TopoDS_Shape& shape);
    // Removes the face and edge entries of the TShape from the renderer and the maps.
    void DropActorEntries(const Handle(TopoDS_TShape)& tshape);
    // Removes every face and edge entry whose TShape keep refuses, with its actor, its
    // manager entry and its label keys.
    void DropShapeActorsUnless(const std::function<bool(const Handle(TopoDS_TShape)&)>& keep);
    // Shows the shape in place of the actors just dropped: the document colour, else the old
    // on-screen colour (never a highlight yellow), and the entity follows the new shape.
    void ReplaceShape(const Handle(TopoDS_TShape)& oldTShape, const TopoDS_Shape& shape, const double* oldColor);
    // The no-polygon warning, once per shape and key set.
    void WarnNoPolygons(const TopoDS_Shape& shape, std::unordered_set<std::string>& warned);
    // Toggles the sub-shape of the nearest hit in the selection list.
    void HandlePickedSubShape(std::vector<PickResultsOutput>& hits);
    // The world point under the interactor's event position on the near plane.
    void WorldPointUnderCursor(double world[3]);
    // Offers the click to the view cube at the logical and the device position (and at the
    // interactor's position when asked).
    bool ViewCubeTakes(QMouseEvent* event, bool withInteractorPosition);

    bool m_bActorsMerged = false;
};
