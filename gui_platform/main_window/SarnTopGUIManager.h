#pragma once
// The process-wide main window manager: it keeps pointers to the parts of the main window
// (the viewers, the trees, the property panel, the document), keeps the entity store, the
// viewer and the trees in step with the XCAF document, and coalesces the refreshes that
// commands ask for. Everything here works without a main window: the accessors then answer
// null, and the window steps are skipped. GUI thread only.

#include "ovra_gui_platform_export.h"

#include "OvraGUIPlatformDefs.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <functional>
#include <map>
#include <string>
#include <vector>

class CoreDocument;
class DOEDlg;
class OutputMessage;
class OvraAssemblyTreeMgr;
class OvraCADEditorWidget;
class OvraDEDOzadadWidget;
class OvraOneShapeInfoWidget;
class OvraProjectTreeMgr;
class QLabel;
class OvraFeatureTreeMgr;
class OvraGeometryGroupTreeMgr;
class OvraGeometryTreeMgr;
class OvraPropertyGrid;
class PythonModuleManager;
class PythonScriptDialog;
class QAction;
class QActionGroup;
class QDialog;
class QDockWidget;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QToolBar;
class SarnBasicViewer;
class TirvelAiChatDockWidget;

class OVRA_GUI_PLATFORM_EXPORT SarnTopGUIManager : public QObject
{
    Q_OBJECT

public:
    // The one instance, created on first use and destroyed at process exit.
    static SarnTopGUIManager* GetInstance();
    ~SarnTopGUIManager() override;

    // ---- window and parts -------------------------------------------------------------------
    // The main window is borrowed, never owned.
    void SetMainWin(QMainWindow* window);
    QMainWindow* GetMainWin() const { return m_pMainWindow; }
    // Builds the window contents (InitTopGUI), then makes the first document.
    void InitializeAllModules();
    // Menus, central area, CAD editor, docks, status bar, signal wiring and VTK's diagnostics
    // file, in that order.
    void InitTopGUI();
    // The "CAD Editor" sub-window of the central area; null before it exists.
    QMdiSubWindow* GetDEDOzadadSubWin() const;
    QDockWidget* GetMessageDock() const;
    // The project tree's dock (not the tree).
    QDockWidget* GetProjectTreeWidget() const;
    // Puts the viewer in the viewer map under the key (null keeps the key with no viewer).
    // The viewers belong to their widgets.
    void RegisterViewer(const std::string& key, SarnBasicViewer* viewer);
    // The viewer registered under "geometryViewer"; a missing key is entered with no viewer.
    SarnBasicViewer* GetDEDOzadad();
    // The same viewer, or null when the key is missing (nothing is entered).
    SarnBasicViewer* GetGeometryViewer();
    // Puts the viewer under "geometryViewer" (null removes it again): how a window-less
    // program, a test under an X server for one, gives the manager its viewer.
    void SetGeometryViewer(SarnBasicViewer* viewer);
    // The feature tree of the feature dock, or null before the docks exist.
    OvraFeatureTreeMgr* GetFeatureTreeMgr() const { return m_pFeatureTreeMgr; }
    void SetFeatureTreeMgr(OvraFeatureTreeMgr* treeMgr) { m_pFeatureTreeMgr = treeMgr; }
    // The trees of the CAD editor widget, which registers them (not owned); null without it.
    OvraGeometryGroupTreeMgr* GetGeometryGroupTreeWidgetMgr() const;
    void SetGeometryGroupTreeWidgetMgr(OvraGeometryGroupTreeMgr* treeMgr);
    OvraGeometryTreeMgr* GetGeometryTreeWidgetMgr() const;
    void SetGeometryTreeWidgetMgr(OvraGeometryTreeMgr* treeMgr);
    // The grid of the main window's property dock; null without one.
    OvraPropertyGrid* GetObjectPrpertyWidget() const;
    // The main window's status bar, or null without a main window.
    QStatusBar* GetStatusBar() const;
    // The entity document (not owned).
    CoreDocument* getDoc() const { return m_pDoc; }
    void SetDoc(CoreDocument* doc) { m_pDoc = doc; }
    // "DEDOzadad: <name>" through the product's title builder, on the main window.
    void SetWindTitle(QString& name);

    // ---- deferred viewer batch ----------------------------------------------------------------
    // Batches nest; only the outermost end acts. Inside a batch the shape display adds shapes
    // without drawing and marks the batch dirty; the outermost end(true) of a dirty batch
    // refreshes trees and viewer at once.
    void BeginDeferredViewerBatch();
    void EndDeferredViewerBatch(bool refresh);
    void MarkDeferredViewerBatchDirty();
    bool IsDeferredViewerBatchActive() const { return m_batchDepth > 0; }
    int GetDeferredViewerBatchDepth() const { return m_batchDepth; }
    // Whether the open batch holds a refresh that its outermost end will make.
    bool IsDeferredViewerBatchRefreshPending() const { return m_bBatchDirty; }

    // Whether a coalesced refresh is queued and has not run yet.
    bool IsViewerRefreshPending() const { return m_bViewerRefreshPending; }
    bool IsGeometryTreeRefreshPending() const { return m_bGeometryTreeRefreshPending; }

    // Redraws the visible shapes that the last parametric rebuild changed, then queues both
    // coalesced refreshes. The call to make after any change of the model.
    void UpdateGeometryTreeAndViewer();

    // ---- document helpers ---------------------------------------------------------------------
    // Gives the shape of the label (which the caller has filled) an entity, shows it and
    // refreshes the trees at once; records a plain feature when the label has none.
    void AddShapeToDoc(TDF_Label label);
    // As above for a shape, put into the active document first when it has no label; the
    // trees and viewer are refreshed through the coalesced path. Nothing without a document.
    void AddShapeToDoc(TopoDS_Shape shape);
    // Shows several shapes that already have labels; one tree refresh at the end.
    void AddShapesToDoc(std::vector<TopoDS_Shape> shapes);
    // Takes the shape out of viewer, entity map and entity document (the label stays); with
    // removeFeatures also drops the features recorded for its label.
    void RemoveShapeFromDoc(TopoDS_Shape shape, bool removeFeatures);
    // Puts the new shape on the old shape's label and shows it in place of the old one.
    void UpdateShapeToDoc(TopoDS_Shape oldShape, TopoDS_Shape newShape);
    // The same; no tree is refreshed.
    void UpdateShapeToDocNoUpdateTree(TopoDS_Shape oldShape, TopoDS_Shape newShape);
    // Entities, actors, feature history, octree and face picker from every shape label.
    void LoadShapeToDocAndViewer();
    // After a project was opened: reloads the viewer and the stores from the new document,
    // resets the camera, shows axis and grid, renders once and fills the trees.
    void RefreshDEDOzadadAfterOpenProject();

    // The selection mirrored into viewer, trees and property panel (the CAD editor's work;
    // nothing without it).
    void Update_After_Selection_Changed();

    // Shows, raises and activates the assistant's dock, when there is one.
    void ShowAiChatDock();
    // The scripting objects' owner, made once with the docks; null before, and again once the
    // application announced its end (it is freed then, while Qt still runs).
    PythonModuleManager* GetPythonModuleManager() const { return m_pPythonModuleManager; }

    // ---- the CAD editor and the docks ---------------------------------------------------------
    // Makes the central CAD editor (viewer, trees, shape information), lays it out, takes its
    // viewer as the main viewer and its tree managers as the trees, and puts it into the main
    // window's document area when there is one. The recreate form replaces an earlier editor.
    void CreateCenterDEDOzadad();
    void ReCreateCenterDEDOzadad();
    OvraCADEditorWidget* GetCADEditorWidget() const;
    // The extra viewer windows opened so far that still exist.
    QList<OvraDEDOzadadWidget*> GetExtraViewers() const;
    OvraAssemblyTreeMgr* GetAssemblyTreeWidgetMgr() const;
    OvraOneShapeInfoWidget* GetOneShapeInfoWidget() const;
    // With a main window: the six docks (project tree and feature history tabbed on the left
    // above the property grid, message panel and Python console at the bottom, the assistant
    // on the right), the welcome line and the embedded Python environment.
    void CreateDockWindows();
    OutputMessage* GetMessagePanel() const;
    OvraProjectTreeMgr* GetProjectTreeMgr() const;
    // Every highlight of the geometry viewer removed, then the selection highlighted.
    void HighlightSelectionInViewer();

    // Activates and shows the sub-window of the main window's document area that holds the
    // CAD viewer; nothing without one.
    void ShowCADMdiWindow();
    // How the parameter editor dialog is made (by the library that provides it); the manager
    // makes it once, with the main window as parent, and keeps it.
    void SetParameterEditorFactory(std::function<QDialog*(QWidget* parent)> factory);
    QDialog* GetParameterEditor() const;
    // The Python script dialog, made on first use (a modeless child window of the main window
    // when there is one; closing only hides it) with the embedded interpreter started for it,
    // then shown, raised and activated. Null when it cannot be made: no QApplication, not on
    // the application's thread, or no interpreter.
    PythonScriptDialog* EnsurePythonScriptDialog();
    // Whether the last m_Slot_Save wrote the project file (false when it was cancelled or
    // failed): the main window's close prompt closes only after a save that wrote.
    bool LastSaveWroteProject() const { return m_bLastSaveWroteProject; }

public Q_SLOTS:
    // Coalesced: any number of requests before the event loop runs again give one refresh.
    void m_slot_RequestViewerRefresh();
    // A refresh as above, after which the camera fits the whole model: shapes that scripts and
    // the console make may lie anywhere, and are shown, not left outside the view.
    void m_slot_RequestViewerFit();
    void m_slot_RequestGeometryTreeRefresh();
    // Immediate refresh of the trees.
    void m_slot_UpdateGeometryTree();
    void m_slot_UpdateGeometryGroupTree();
    void m_Slot_SelectionChanged();
    // Creates the parameter editor on first use and shows it.
    void m_Slot_ShowParameterEditor();
    // The text of the status bar's right-hand label.
    void m_Slot_SetStatusBar_Right(QString text);
    // Opens an extra viewer window (viewer only) and keeps it in the list of extra viewers.
    void m_Slot_LaunchDEDOzadad();
    // The status bar's message, kept until the next one.
    void UpdateStatusBar(QString text);
    void m_Slot_OnSeparateActors();

    // ---- primitive edits from the property panel (SarnTopGUIManagerDrawSlots.cpp) -----------
    void m_Slot_EditPrimitiveShape(const TopoDS_Shape& shape, QString parameterName, QVariant value);
    void m_Slot_ReplaceShape(const TopoDS_Shape& oldShape, TopoDS_Shape newShape);

    // ---- draw entries (SarnTopGUIManagerDrawSlots.cpp) ----------------------------------------
    void m_Slot_DrawBox();
    void m_Slot_DrawCylinder();
    void m_Slot_DrawPartialCylinder();
    void m_Slot_DrawSphere();
    void m_Slot_DrawPartialSphere();
    void m_Slot_DrawCone();
    void m_Slot_DrawPartialCone();
    void m_Slot_DrawTorus();
    void m_Slot_DrawPartialTorus();
    void m_Slot_DrawPolyhedron();
    void m_Slot_DrawPolygon();
    void m_Slot_DrawLine();
    void m_Slot_DrawCircle();
    void m_Slot_DrawRectangle();
    void m_Slot_DrawArc();
    void m_Slot_DrawEllipse();
    void m_Slot_DrawBezier();
    void m_Slot_DrawBSpline();

    // ---- file and project entries (SarnTopGUIManagerFileSlots.cpp) --------------------------
    void m_Slot_Open();
    void m_Slot_New();
    void m_Slot_Save();
    void m_Slot_SaveAs();
    void m_Slot_Exit();
    void m_Slot_Import();
    void m_Slot_ExportReplayScript();
    void m_Slot_ExportStepReplayScript();

    // ---- model information, measurement and checks (SarnTopGUIManagerAnalysisSlots.cpp) -----
    void m_Slot_OnDumpModelInformation();
    void m_Slot_On_MeasureVolume();
    void m_Slot_On_MeasureArea();
    void m_Slot_On_MeasureLength();
    void m_Slot_On_MeasureDistance();
    void m_Slot_On_MeasureAngle();
    void m_Slot_On_MeasureMassProps();
    void m_Slot_RunModelCheck();
    void m_Slot_OnShowOneShape();

    // ---- collision checks (SarnTopGUIManagerCollisionSlots.cpp) -------------------------------
    void m_Slot_On_GlobalInterference();
    void m_Slot_On_QuickCollisionCheck();
    void m_Slot_ShowCollisionConfig();

    // ---- visibility (SarnTopGUIManagerVisibilitySlots.cpp) ------------------------------------
    void m_Slot_OnMergeActors();
    void m_Slot_RequestShowSelection();
    void m_Slot_RequestShowOnlySelection();
    void m_Slot_RequestHideSelection();
    void m_Slot_RequestShowAll();

    // ---- language, dialogs and test geometry (SarnTopGUIManagerOtherSlots.cpp) ---------------
    void m_Slot_AssignMaterial();
    void m_Slot_AssignBC();
    void m_Slot_AssignExcite();
    void m_Slot_ShowDOEPanel();
    void m_Slot_SetLanguageEnglish();
    void m_Slot_SetLanguageChinese();
    void m_Slot_RetranslateMenuTitles();
    void m_Slot_CreateBoxGeometry();
    void m_Slot_CreateCylinderGeometry();
    void m_Slot_CreateSphereGeometry();
    void m_Slot_MakeGroup_Command();

    // ---- geometry edits (SarnTopGUIManagerEditSlots.cpp) --------------------------------------
    void m_Slot_CopyShape();
    void m_Slot_DeleteShape();
    void m_Slot_MoveShape();
    void m_Slot_ScaleShape();
    void m_Slot_MirrorShape();
    void m_Slot_Extrude();
    void m_Slot_Revolve();
    void m_Slot_Shell();
    void m_Slot_SplitShape();
    void m_Slot_DraftShape();
    void m_Slot_Sweep();
    void m_Slot_Loft();
    void m_Slot_Offset();
    void m_Slot_Fillet();
    void m_Slot_Chamfer();
    void m_Slot_Extend();
    void m_Slot_RotateShape();
    void m_Slot_ArrayShape();
    void m_Slot_CircularArrayShape();
    void m_Slot_SliceShape();
    void m_Slot_Unite();
    void m_Slot_Common();
    void m_Slot_Subtract();
    void m_Slot_Chop();
    void m_Slot_Undo();
    void m_Slot_Redo();

private:
    SarnTopGUIManager();
    SarnTopGUIManager(const SarnTopGUIManager&) = delete;
    SarnTopGUIManager& operator=(const SarnTopGUIManager&) = delete;

    // ---- window builders (start-up, menus, wiring) --------------------------------------------
    // Menus, toolbars and their entries (SarnTopGUIManagerMenus*.cpp).
    void CreateMenu();
    void CreateMiddleArea();
    // Toolbars come with the menus; kept for the start-up order.
    void CreateToolBar();
    void CreateStatusBar();
    // Signal wiring (SarnTopGUIManagerWiring.cpp); the viewer part runs again after the CAD area
    // is rebuilt.
    void InitConnector();
    void SetupViewerConnector();
    // Closes, removes and deletes every sub-window of the area, then updates it.
    void ClearMdiArea(QMdiArea* area);
    // The central area: the one CreateMiddleArea made, else the main window's own.
    QMdiArea* CentralArea() const;
    // Frees what the manager owns (extra viewers, the module manager) when the application
    // announces its end: the manager itself outlives the application object.
    void WatchApplicationEnd();
    void ReleaseOwnedObjects();

    // The viewer that shapes are shown in: the CAD viewer, else the geometry viewer.
    SarnBasicViewer* DisplayViewer();
    // A new entity for the label and shape, handed to the entity document and shown.
    void RegisterEntity(TDF_Label label, const TopoDS_Shape& shape);
    void RefreshFeatureTreeIfAny();

    bool m_bViewerRefreshPending = false;
    bool m_bViewerFitPending = false;
    bool m_bGeometryTreeRefreshPending = false;
    int m_batchDepth = 0;
    bool m_bBatchDirty = false;
    QMainWindow* m_pMainWindow = nullptr;
    OvraFeatureTreeMgr* m_pFeatureTreeMgr = nullptr;
    // Guarded: the CAD editor widget that owns them may go first.
    QPointer<OvraGeometryTreeMgr> m_pGeometryTreeMgr;
    QPointer<OvraGeometryGroupTreeMgr> m_pGroupTreeMgr;
    std::function<QDialog*(QWidget*)> m_parameterEditorFactory;
    QPointer<OvraCADEditorWidget> m_pCADEditor;
    QList<QPointer<OvraDEDOzadadWidget>> m_extraViewers;
    QPointer<OutputMessage> m_pMessagePanel;
    QPointer<OvraProjectTreeMgr> m_pProjectTreeMgr;
    QPointer<QLabel> m_pStatusRight;
    QPointer<QDialog> m_pParameterEditor;
    QPointer<PythonScriptDialog> m_pPythonScriptDialog;
    std::map<std::string, SarnBasicViewer*> m_viewers;
    CoreDocument* m_pDoc = nullptr;

    // ---- central area and docks (start-up and docks) ------------------------------------------
    QPointer<QMdiArea> m_pMdiArea;
    QPointer<QMdiSubWindow> m_pCADSubWindow;
    QPointer<QDockWidget> m_pProjectTreeDock;
    QPointer<QDockWidget> m_pFeatureHistoryDock;
    QPointer<QDockWidget> m_pPropertyDock;
    QPointer<QDockWidget> m_pMessageDock;
    QPointer<QDockWidget> m_pPythonScriptDock;
    QPointer<QDockWidget> m_pAiChatDock;
    QPointer<OvraPropertyGrid> m_pPropertyGrid;
    QPointer<TirvelAiChatDockWidget> m_pAiChatWidget;
    PythonModuleManager* m_pPythonModuleManager = nullptr;
    bool m_bWatchingApplicationEnd = false;

    // ---- menus, toolbars and their grouped entries (menus) ------------------------------------
    // The parts of CreateMenu, one per family of menus (SarnTopGUIManagerMenus*.cpp).
    void CreateFileMenus();
    void CreateGeometryMenus();
    void CreateEditMenus();
    void CreateToolsMenus();
    // Whether the last m_Slot_Save wrote the project file.
    bool m_bLastSaveWroteProject = false;
    // Tests build the menus alone, without the rest of the window.
    friend class SarnTopGUIManagerMenuTestAccess;
    QMenuBar* m_pMenuBar = nullptr;
    QMenu* m_pFileMenu = nullptr;
    QMenu* m_pRecentFilesMenu = nullptr;
    QMenu* m_pDebugMenu = nullptr;
    QMenu* m_pGeometryMenu = nullptr;
    QMenu* m_pViewMenu = nullptr;
    QMenu* m_pEditMenu = nullptr;
    QMenu* m_pMeshMenu = nullptr;
    QMenu* m_pMeasureMenu = nullptr;
    QMenu* m_pToolsMenu = nullptr;
    QMenu* m_pLanguageMenu = nullptr;
    QMenu* m_pExamplesMenu = nullptr;
    QMenu* m_pAssemblyMenu = nullptr;
    QMenu* m_pHelpMenu = nullptr;
    // Titled by the retranslation; never filled.
    QMenu* m_pSimulationMenu = nullptr;
    QMenu* m_pSolutionMenu = nullptr;
    QToolBar* m_pGeometryDebugToolBar = nullptr;
    QToolBar* m_pFileToolBar = nullptr;
    QToolBar* m_pExchangeToolBar = nullptr;
    QToolBar* m_pSelectionToolBar = nullptr;
    QToolBar* m_pCreation2DToolBar = nullptr;
    QToolBar* m_pCreation3DToolBar = nullptr;
    QToolBar* m_pViewToolBar = nullptr;
    QToolBar* m_pUndoRedoToolBar = nullptr;
    QToolBar* m_pEditToolBar = nullptr;
    QToolBar* m_pMeshToolBar = nullptr;
    QToolBar* m_pMeasureToolBar = nullptr;
    QAction* m_pSingleSelectAction = nullptr;
    QAction* m_pBoxSelectAction = nullptr;
    QActionGroup* m_pSelectionGroup = nullptr;
    QAction* m_pEnglishAction = nullptr;
    QAction* m_pChineseAction = nullptr;
    QActionGroup* m_pLanguageGroup = nullptr;

    // ---- language, dialogs and test geometry (SarnTopGUIManagerOtherSlots.cpp) ---------------
    // Made on first request, a child of the main window, kept for the run.
    QPointer<DOEDlg> m_pDOEPanel;
    // Tests give the retranslation docks of their own.
    friend class SarnTopGUIManagerOtherSlotsTestAccess;
};

// The recent project files, most recent first, from the product settings.
OVRA_GUI_PLATFORM_EXPORT QStringList LoadRecentFileList();
