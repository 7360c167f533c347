// The signal wiring of the shared actions, the CAD viewer, the trees, the property grid and the
// language manager to the manager's slots. Connections go by name, as the participants' meta
// objects spell them ("Visiblity", "Reseet" included). A unique connection is never doubled
// when a step runs again; the viewer rows are made anew for each new viewer.

#include "SarnTopGUIManager.h"

#include "FeatureHistoryItem.h"
#include "FeatureHistoryManager.h"
#include "LanguageManager.h"
#include "OvraFeatureTreeMgr.h"
#include "OvraGeometryGroupTreeMgr.h"
#include "OvraGeometryTreeMgr.h"
#include "OvraPropertyGrid.h"
#include "OvraSelectionMgr.h"
#include "OvraUIActionMgr.h"
#include "SarnBasicViewer.h"
#include "SelectionViews.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <TDF_Tool.hxx>

namespace {

struct Row
{
    const char* signal;
    const char* slot;
    Qt::ConnectionType type;
};

constexpr Qt::ConnectionType kAuto = Qt::AutoConnection;
constexpr Qt::ConnectionType kUnique = Qt::UniqueConnection;

// A participant that does not exist yet gets no connection; the other rows are still made.
void Connect(const QObject* sender, const QObject* receiver, const Row& row)
{
    if (sender && receiver)
        QObject::connect(sender, row.signal, receiver, row.slot, row.type);
}

// A feature picked in the feature history: its result shape becomes the only selected shape,
// is shown in the property grid and highlighted. A feature whose shape is gone changes nothing.
void ActivateFeature(SarnTopGUIManager* manager, OvraPropertyGrid* grid, int featureId)
{
    const FeatureHistoryItem* feature = FeatureHistoryManager::GetInstance().GetFeature(featureId);
    if (!feature)
        return;
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(feature->label);
    if (shape.IsNull())
        return;
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    selection->ClearSelList();
    selection->AddToSelectionList(shape);
    if (manager->GetCADEditorWidget())
        RefreshSelectionViews();
    if (grid)
        grid->setFeatureObject(featureId, shape);
    manager->HighlightSelectionInViewer();
}

// An input shape picked under a feature: only its properties are shown.
void ShowInputShape(OvraPropertyGrid* grid, const QString& entry)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull())
        return;
    TDF_Label label;
    TDF_Tool::Label(doc->GetData(), entry.toLatin1().constData(), label, Standard_False);
    if (label.IsNull())
        return;
    const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    if (!shape.IsNull() && grid)
        grid->setObjectFromLabel(label, shape);
}

} // namespace

void SarnTopGUIManager::SetupViewerConnector()
{
    OvraUIActionMgr* actions = OvraUIActionMgr::GetInstance();
    SarnBasicViewer* viewer = GetGeometryViewer();

    Connect(viewer, this, {SIGNAL(m_signal_SelectionChanged()), SLOT(m_Slot_SelectionChanged()), kAuto});
    Connect(viewer, this, {SIGNAL(m_signal_StatusBar(QString)), SLOT(UpdateStatusBar(QString)), kAuto});
    Connect(actions, viewer, {SIGNAL(signal_Selection_UpdateViewer()), SLOT(m_Slot_RefreshSelectedActor()), kAuto});
    Connect(actions, this, {SIGNAL(signalUpdateViewer()), SLOT(m_slot_RequestViewerRefresh()), kUnique});
    Connect(actions, viewer, {SIGNAL(signal_Show_Only_Selection()), SLOT(m_Slot_ShowOnlyForShapes()), kAuto});
    const Row managerRows[] = {
        {SIGNAL(signal_RequestShowSelection()), SLOT(m_Slot_RequestShowSelection()), kUnique},
        {SIGNAL(signal_RequestShowOnlySelection()), SLOT(m_Slot_RequestShowOnlySelection()), kUnique},
        {SIGNAL(signal_RequestHideSelection()), SLOT(m_Slot_RequestHideSelection()), kUnique},
        {SIGNAL(signal_RequestShowAll()), SLOT(m_Slot_RequestShowAll()), kUnique},
    };
    for (const Row& row : managerRows)
        Connect(actions, this, row);
    const Row viewerRows[] = {
        {SIGNAL(signal_Selection_Visiblity()), SLOT(m_Slot_Sel_ShapeVisibility()), kAuto},
        {SIGNAL(signal_Show_BackgroundGrid()), SLOT(m_Slot_DisplayBackgroundGrid()), kUnique},
        {SIGNAL(signal_Hide_BackgroundGrid()), SLOT(m_Slot_HideBackgroundGrid()), kUnique},
        {SIGNAL(signal_Show_CenterAxis()), SLOT(m_Slot_DisplayCenterAxis()), kUnique},
        {SIGNAL(signal_Hide_CenterAxis()), SLOT(m_Slot_HideCenterAxis()), kUnique},
        {SIGNAL(signal_Reseet_Camera()), SLOT(m_Slot_ResetCamera()), kUnique},
        {SIGNAL(signal_Force_Render()), SLOT(m_Slot_ForceWindowRender()), kUnique},
    };
    for (const Row& row : viewerRows)
        Connect(actions, viewer, row);
    Connect(m_pPropertyGrid.data(), this, {SIGNAL(propertyChanged()), SLOT(m_slot_RequestViewerRefresh()), kUnique});
    const Row treeRow{SIGNAL(m_geometryTree_signal_SelectionChanged()), SLOT(m_Slot_SelectionChanged()), kUnique};
    Connect(GetGeometryTreeWidgetMgr(), this, treeRow);
    Connect(GetGeometryGroupTreeWidgetMgr(), this, treeRow);
}

void SarnTopGUIManager::InitConnector()
{
    SetupViewerConnector();

    OvraUIActionMgr* actions = OvraUIActionMgr::GetInstance();
    // With the viewer rows above, one action signal reaches both a viewer refresh and a tree
    // refresh, in that order.
    Connect(actions, this, {SIGNAL(signalUpdateViewer()), SLOT(m_slot_RequestGeometryTreeRefresh()), kUnique});
    Connect(actions, this, {SIGNAL(signal_Selection_Visiblity()), SLOT(m_slot_RequestGeometryTreeRefresh()), kUnique});

    // The menu titles follow the interface language, starting with the one installed now.
    connect(&LanguageManager::Instance(), &LanguageManager::LanguageChanged, this,
            &SarnTopGUIManager::m_Slot_RetranslateMenuTitles, Qt::UniqueConnection);
    m_Slot_RetranslateMenuTitles();

    if (OvraFeatureTreeMgr* features = GetFeatureTreeMgr()) {
        connect(features, &OvraFeatureTreeMgr::signal_FeatureActivated, this,
                [this](int featureId) { ActivateFeature(this, m_pPropertyGrid.data(), featureId); });
        connect(features, &OvraFeatureTreeMgr::signal_InputShapeActivated, this,
                [this](const QString& entry) { ShowInputShape(m_pPropertyGrid.data(), entry); });
    }

    // Entries whose slots live with their areas (some of them still placeholders).
    const Row rows[] = {
        {SIGNAL(signal_Make_Group()), SLOT(m_Slot_MakeGroup_Command()), kUnique},
        {SIGNAL(signal_Launch_CAD_Viewer()), SLOT(m_Slot_LaunchDEDOzadad()), kUnique},
        {SIGNAL(signal_Delete_Shape()), SLOT(m_Slot_DeleteShape()), kUnique},
        {SIGNAL(signal_Copy_Shape()), SLOT(m_Slot_CopyShape()), kUnique},
        {SIGNAL(signal_Move_Shape()), SLOT(m_Slot_MoveShape()), kUnique},
        {SIGNAL(signal_Mirror()), SLOT(m_Slot_MirrorShape()), kUnique},
        {SIGNAL(signal_Array()), SLOT(m_Slot_ArrayShape()), kUnique},
        {SIGNAL(signal_CircularArray()), SLOT(m_Slot_CircularArrayShape()), kUnique},
        {SIGNAL(signal_Extrude()), SLOT(m_Slot_Extrude()), kUnique},
        {SIGNAL(signal_Revolve()), SLOT(m_Slot_Revolve()), kUnique},
        {SIGNAL(signal_Offset()), SLOT(m_Slot_Offset()), kUnique},
        {SIGNAL(signal_Fillet()), SLOT(m_Slot_Fillet()), kUnique},
        {SIGNAL(signal_Chamfer()), SLOT(m_Slot_Chamfer()), kUnique},
        {SIGNAL(signal_Extend()), SLOT(m_Slot_Extend()), kUnique},
        {SIGNAL(signal_Undo()), SLOT(m_Slot_Undo()), kUnique},
        {SIGNAL(signal_Redo()), SLOT(m_Slot_Redo()), kUnique},
        {SIGNAL(signal_Unite()), SLOT(m_Slot_Unite()), kUnique},
        {SIGNAL(signal_Common()), SLOT(m_Slot_Common()), kUnique},
        {SIGNAL(signal_Chop()), SLOT(m_Slot_Chop()), kUnique},
        {SIGNAL(signal_Subtract()), SLOT(m_Slot_Subtract()), kUnique},
        {SIGNAL(signal_Dump_Model_Info()), SLOT(m_Slot_OnDumpModelInformation()), kUnique},
        {SIGNAL(signal_MergeActors()), SLOT(m_Slot_OnMergeActors()), kUnique},
        {SIGNAL(signal_SeparateActors()), SLOT(m_Slot_OnSeparateActors()), kUnique},
        {SIGNAL(signal_ShowOneShapeActor()), SLOT(m_Slot_OnShowOneShape()), kUnique},
        {SIGNAL(signal_MeasureVolume()), SLOT(m_Slot_On_MeasureVolume()), kUnique},
        {SIGNAL(signal_MeasureArea()), SLOT(m_Slot_On_MeasureArea()), kUnique},
        {SIGNAL(signal_MeasureLength()), SLOT(m_Slot_On_MeasureLength()), kUnique},
        {SIGNAL(signal_MeasureDistance()), SLOT(m_Slot_On_MeasureDistance()), kUnique},
        {SIGNAL(signal_MeasureAngle()), SLOT(m_Slot_On_MeasureAngle()), kUnique},
        {SIGNAL(signal_MeasureMassProps()), SLOT(m_Slot_On_MeasureMassProps()), kUnique},
        {SIGNAL(signal_GlobalInterferenceCheck()), SLOT(m_Slot_On_GlobalInterference()), kUnique},
        {SIGNAL(signal_Assign_Material()), SLOT(m_Slot_AssignMaterial()), kUnique},
        {SIGNAL(signal_Assign_BC()), SLOT(m_Slot_AssignBC()), kUnique},
        {SIGNAL(signal_Assign_Excite()), SLOT(m_Slot_AssignExcite()), kUnique},
    };
    for (const Row& row : rows)
        Connect(actions, this, row);
}
