// The Edit family: the Edit menu with the undo/redo and edit toolbars, the Mesh menu and
// toolbar (mesh switch only) and the Measure menu and toolbar.

#include "SarnTopGUIManager.h"

#include "MainWindowIcons.h"
#include "MainWindowMenuHandlers.h"
#include "MeshMenuHandlers.h"
#include "OvraEnvVariableSet.h"
#include "OvraUIActionMgr.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using ovra_menu::AddMenu;
using ovra_menu::AddToolBar;
using ovra_menu::KeepSource;
using ovra_menu::NewAction;

namespace {

// This context goes with every action taken from OvraUIActionMgr when it is passed to KeepSource.
// Actions created by this manager use the context "SarnTopGUIManager" instead.
constexpr const char* kActionMgrContext = "OvraUIActionMgr";

} // namespace

void SarnTopGUIManager::CreateEditMenus()
{
    // The actions returned by this singleton are shared objects. An icon or text set on them here
    // therefore also applies wherever else the same action is shown.
    OvraUIActionMgr* shared = OvraUIActionMgr::GetInstance();
    // This uses the m_pMenuBar created by CreateFileMenus, so the File family must already have
    // run.
    m_pEditMenu = AddMenu(m_pMenuBar, QT_TR_NOOP("Edit"));
    m_pUndoRedoToolBar = AddToolBar(m_pMainWindow, "UndoRedoToolBar", "Undo/Redo", "Undo/Redo", Qt::TopToolBarArea);
    m_pEditToolBar = AddToolBar(m_pMainWindow, "EditToolBar", "Edit", nullptr, Qt::TopToolBarArea);

    // A shared action reaches its manager slot through the wiring; an own action (no shared
    // action given) is connected here. Array and circular array belong to the full modeller.
    struct EditEntry
    {
        const char* text;
        IconKind kind;
        // In every row exactly one of sharedAction and slot is set. A shared action goes through
        // KeepSource; a slot gets a new action connected to it.
        QAction* sharedAction;
        void (SarnTopGUIManager::*slot)();
        // When true, the row is built only in the full modeller. Array and Circular Array are the
        // only such rows.
        bool modellerOnly;
    };
    const EditEntry entries[] = {
        {"Copy", IconKind_Copy, shared->GetCopyAction(), nullptr, false},
        {"Delete", IconKind_Delete, shared->GetDeleteAction(), nullptr, false},
        {"Move", IconKind_Move, shared->GetMoveAction(), nullptr, false},
        {"Mirror", IconKind_Mirror, shared->GetMirrorAction(), nullptr, false},
        {QT_TR_NOOP("Scale"), IconKind_Scale, nullptr, &SarnTopGUIManager::m_Slot_ScaleShape, false},
        {QT_TR_NOOP("Slice"), IconKind_Slice, nullptr, &SarnTopGUIManager::m_Slot_SliceShape, false},
        {"Extrude", IconKind_Extrude, shared->GetExtrudeAction(), nullptr, false},
        {"Revolve", IconKind_Revolve, shared->GetRevolveAction(), nullptr, false},
        {QT_TR_NOOP("Sweep"), IconKind_Sweep, nullptr, &SarnTopGUIManager::m_Slot_Sweep, false},
        {QT_TR_NOOP("Loft"), IconKind_Loft, nullptr, &SarnTopGUIManager::m_Slot_Loft, false},
        {QT_TR_NOOP("Shell"), IconKind_Shell, nullptr, &SarnTopGUIManager::m_Slot_Shell, false},
        {QT_TR_NOOP("Split"), IconKind_Split, nullptr, &SarnTopGUIManager::m_Slot_SplitShape, false},
        {QT_TR_NOOP("Draft"), IconKind_Draft, nullptr, &SarnTopGUIManager::m_Slot_DraftShape, false},
        {"Offset", IconKind_Offset, shared->GetOffsetAction(), nullptr, false},
        {"Fillet", IconKind_Fillet, shared->GetAction_Fillet(), nullptr, false},
        {"Chamfer", IconKind_Chamfer, shared->GetAction_Chamfer(), nullptr, false},
        {"Array", IconKind_Array, shared->GetArrayAction(), nullptr, true},
        {"Circular Array", IconKind_CircularArray, shared->GetCircularArrayAction(), nullptr, true},
    };
    // modeller is false in the STEP viewer. For example, in that mode the Array row is skipped: it
    // is not added to the menu or the toolbar, and its shared action is not touched here.
    const bool modeller = !OvraEnvVariableSet::isSTEPViewer();

    struct SharedEntry
    {
        const char* text;
        IconKind kind;
        QAction* action;
    };
    // Undo and Redo open the Edit menu but go on their own Undo/Redo toolbar, not on the Edit
    // toolbar.
    const SharedEntry undoRedo[] = {
        {"Undo", IconKind_Undo, shared->GetUndoAction()},
        {"Redo", IconKind_Redo, shared->GetRedoAction()},
    };
    for (const SharedEntry& entry : undoRedo) {
        KeepSource(entry.action, entry.text, kActionMgrContext);
        ApplyActionIcon(entry.action, entry.kind);
        m_pEditMenu->addAction(entry.action);
        m_pUndoRedoToolBar->addAction(entry.action);
    }
    for (const EditEntry& entry : entries) {
        if (entry.modellerOnly && !modeller)
            continue;
        QAction* action = entry.sharedAction;
        if (action) {
            KeepSource(action, entry.text, kActionMgrContext);
        } else {
            // An own action is connected right here to the row's member slot. A shared action gets
            // no connection in this method.
            action = NewAction(entry.text);
            connect(action, &QAction::triggered, this, entry.slot);
        }
        ApplyActionIcon(action, entry.kind);
        m_pEditMenu->addAction(action);
        m_pEditToolBar->addAction(action);
    }
    // The separator is added to both the menu and the toolbar, so the boolean operations that
    // follow sit apart from the edit operations in both places.
    m_pEditMenu->addSeparator();
    m_pEditToolBar->addSeparator();
    // All four boolean rows are shared actions, so none of them is connected here.
    const SharedEntry booleans[] = {
        {"Unite", IconKind_Unite, shared->GetUniteAction()},
        {"Common", IconKind_Common, shared->GetCommonAction()},
        {"Subtract", IconKind_Subtract, shared->GetSubtractAction()},
        {"Chop", IconKind_Chop, shared->GetChopAction()},
    };
    for (const SharedEntry& entry : booleans) {
        KeepSource(entry.action, entry.text, kActionMgrContext);
        ApplyActionIcon(entry.action, entry.kind);
        m_pEditMenu->addAction(entry.action);
        m_pEditToolBar->addAction(entry.action);
    }

    // ---- Mesh (mesh switch only) -----------------------------------------------------------
    if (OvraEnvVariableSet::isMeshMenuEnabled()) {
        // The Mesh menu and toolbar exist only when the mesh switch is on. Otherwise m_pMeshMenu
        // and m_pMeshToolBar are not set by this method.
        m_pMeshMenu = AddMenu(m_pMenuBar, QT_TR_NOOP("Mesh"));
        m_pMeshToolBar = AddToolBar(m_pMainWindow, "MeshToolBar", "Mesh", nullptr, Qt::TopToolBarArea);
        struct MeshEntry
        {
            const char* text;
            const char* statusTip;
            bool separatorBefore;
            // run receives the manager. The generate and clear rows use captureless lambdas, which
            // convert to this pointer type, to adapt handlers that take no manager.
            void (*run)(SarnTopGUIManager*);
        };
        const MeshEntry meshEntries[] = {
            {QT_TR_NOOP("Generate Mesh..."),
             QT_TR_NOOP("Mesh selected geometry: triangle / quad / tetrahedron / hexahedron"), false,
             [](SarnTopGUIManager*) { OnGenerateMesh(); }},
            {QT_TR_NOOP("Import Mesh (INP)..."),
             QT_TR_NOOP("Import a mesh from an Abaqus INP file and display it in the viewport"), false,
             &OnImportMeshInp},
            {QT_TR_NOOP("Export Mesh (INP)..."), QT_TR_NOOP("Export last generated mesh to Abaqus INP format"), false,
             &OnExportMeshInp},
            {QT_TR_NOOP("Clear Mesh"), QT_TR_NOOP("Remove mesh overlay from viewport"), true,
             [](SarnTopGUIManager*) { OnClearMesh(); }},
        };
        for (const MeshEntry& entry : meshEntries) {
            QAction* action = NewAction(entry.text);
            // The status tip is translated once, here. The untranslated text is kept on the action
            // under the property ovraSourceStatusTip.
            action->setStatusTip(tr(entry.statusTip));
            action->setProperty("ovraSourceStatusTip", QString::fromUtf8(entry.statusTip));
            // Only Clear Mesh sets separatorBefore, and the separator goes only in the menu; the
            // toolbar gets none.
            if (entry.separatorBefore)
                m_pMeshMenu->addSeparator();
            m_pMeshMenu->addAction(action);
            m_pMeshToolBar->addAction(action);
            // The init-capture copies the function pointer into the lambda. The action is the
            // context object, so the connection ends when the action is destroyed.
            connect(action, &QAction::triggered, action, [this, run = entry.run] { run(this); });
        }
    }

    // ---- Measure ---------------------------------------------------------------------------
    m_pMeasureMenu = AddMenu(m_pMenuBar, QT_TR_NOOP("Measure"));
    // This is the only Edit-family toolbar in the right area; the others are placed at the top.
    m_pMeasureToolBar = AddToolBar(
        m_pMainWindow, "MeasureToolBar", "Measure Tools",
        "Measure Tools: Select one or more objects and click the desired tool to measure its properties.",
        Qt::RightToolBarArea);
    const std::pair<const char*, QAction*> measures[] = {
        {"Volume", shared->GetAction_MeasureVolume()},     {"Area", shared->GetAction_MeasureArea()},
        {"Length", shared->GetAction_MeasureLength()},     {"Distance", shared->GetAction_MeasureDistance()},
        {"Angle", shared->GetAction_MeasureAngle()},       {"Mass Properties", shared->GetAction_MeasureMassProps()},
    };
    // Unlike the edit and boolean actions, the measure actions receive no icon here. Each one goes
    // to both the menu and the toolbar.
    for (const auto& [text, action] : measures) {
        KeepSource(action, text, kActionMgrContext);
        m_pMeasureMenu->addAction(action);
        m_pMeasureToolBar->addAction(action);
    }
}
