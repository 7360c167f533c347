// The context menu and the selection level.

#include "SarnBasicViewer.h"

#include "DrawerOutput.h"
#include "OvraSelectionMgr.h"
#include "OvraUIActionMgr.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>

#include <string>

namespace {

// Passes the text at the given level to DrawerOutput through a "%s" format.
void Trace(int level, const std::string& text)
{
    DrawerOutput::GetInstance()->DumpMessage(level, "%s", text.c_str());
}

} // namespace

// Builds the three selection-level actions as one checkable group with Body checked, plus the
// Clear Selection action. It adds them to the widget and wires each to its slot. The actions and
// the group are parented to the viewer; the QMenu is owned by m_pRightMenu.
void SarnBasicViewer::CreateRightMenu()
{
    Trace(0, "CreateRightMenu: Initializing right-click menu...");
    m_pRightMenu = std::make_unique<QMenu>();

    m_pSelectEdgeAction = new QAction(QObject::tr("Select Level: Edge"), this);
    m_pSelectFaceAction = new QAction(QObject::tr("Select Level: Face"), this);
    m_pSelectBodyAction = new QAction(QObject::tr("Select Level: Body"), this);
    for (QAction* action : {m_pSelectEdgeAction, m_pSelectFaceAction, m_pSelectBodyAction})
        action->setCheckable(true);
    m_pSelectBodyAction->setChecked(true);
    auto* group = new QActionGroup(this);
    group->addAction(m_pSelectBodyAction);
    group->addAction(m_pSelectFaceAction);
    group->addAction(m_pSelectEdgeAction);
    // Exclusive, so checking one level unchecks the other two.
    group->setExclusive(true);

    addAction(m_pSelectEdgeAction);
    addAction(m_pSelectFaceAction);
    addAction(m_pSelectBodyAction);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addAction(separator);
    m_pClearSelectionAction = new QAction(QObject::tr("Clear Selection"), this);
    addAction(m_pClearSelectionAction);

    connect(m_pClearSelectionAction, &QAction::triggered, this, &SarnBasicViewer::m_Slot_ClearSelection);
    connect(m_pSelectEdgeAction, &QAction::triggered, this, &SarnBasicViewer::m_Slot_SetSelectionEdge);
    connect(m_pSelectFaceAction, &QAction::triggered, this, &SarnBasicViewer::m_Slot_SetSelectionFace);
    connect(m_pSelectBodyAction, &QAction::triggered, this, &SarnBasicViewer::m_Slot_SetSelectionBody);

    // The release handler opens the menu itself; the policy only keeps Qt from showing one.
    setContextMenuPolicy(Qt::CustomContextMenu);
    Trace(0, "CreateRightMenu: Context menu policy set to CustomContextMenu");
    Trace(0, "CreateRightMenu: Signal customContextMenuRequested connected to slot");
}

// Levels are 1 for edge, 2 for face and 3 for body. HighlightSolidShapeGroup branches on these
// same numbers.
void SarnBasicViewer::m_Slot_SetSelectionEdge()
{
    m_SelectionLevel = 1;
}

void SarnBasicViewer::m_Slot_SetSelectionFace()
{
    m_SelectionLevel = 2;
}

void SarnBasicViewer::m_Slot_SetSelectionBody()
{
    m_SelectionLevel = 3;
}

// Opens the context menu only when the press and release positions match exactly. A release that
// moved along one axis passes the release handler's click test but is refused here. The position
// argument is not used; the menu opens at the cursor.
void SarnBasicViewer::m_Slot_showContextMenu(const QPoint&)
{
    Trace(0, "Context menu requested - First: [" + std::to_string(m_FirstPoint[0]) + "," + std::to_string(m_FirstPoint[1])
            + "], Second: [" + std::to_string(m_SecondPoint[0]) + "," + std::to_string(m_SecondPoint[1]) + "]");
    if (m_FirstPoint[0] != m_SecondPoint[0] || m_FirstPoint[1] != m_SecondPoint[1]) {
        Trace(0, "Context menu blocked: mouse moved detected");
        return;
    }
    Trace(0, "Creating context menu...");

    OvraUIActionMgr* actions = OvraUIActionMgr::GetInstance();
    QMenu menu(this);
    actions->GetShowAction(); // refreshes its enabled state first
    menu.addAction(actions->GetShowAction());
    menu.addAction(actions->GetHideAction());
    menu.addAction(actions->GetShowOnlyAction());
    menu.addAction(actions->GetShowAllAction());
    menu.addSeparator();
    menu.addAction(actions->GetDeleteAction());
    menu.addSeparator();
    menu.addAction(m_pSelectBodyAction);
    menu.addAction(m_pSelectFaceAction);
    menu.addAction(m_pSelectEdgeAction);
    menu.addSeparator();
    menu.addAction(m_pClearSelectionAction);
    // The grid and axis items exist only for this menu and start from the current flags. Their
    // state is read after exec returns, not through signals.
    QAction* gridItem = menu.addAction(QObject::tr("Background Grid"));
    gridItem->setCheckable(true);
    gridItem->setChecked(m_bShowBackgroundGrid);
    QAction* axisItem = menu.addAction(QObject::tr("Center Axis"));
    axisItem->setCheckable(true);
    axisItem->setChecked(m_bShowAxisinCenter);
    menu.addAction(actions->GetResetCameraAction());
    menu.addSeparator();
    menu.addAction(actions->GetLaunchDEDOzadadAction());
    menu.addAction(actions->GetForceRenderAction());
    menu.addAction(actions->GetDumpModelAction());
    menu.addSeparator();
    menu.addAction(actions->GetActorOneShapeAction());

    // The flags are remembered before exec so that only a real change calls a slot.
    const bool gridBefore = m_bShowBackgroundGrid;
    const bool axisBefore = m_bShowAxisinCenter;
    menu.exec(QCursor::pos());

    // A change is applied through the display slots and then copied to the action registry's own
    // grid action, so its check mark agrees with the menu. A null action from the registry is
    // skipped.
    if (gridItem->isChecked() != gridBefore) {
        if (gridItem->isChecked())
            m_Slot_DisplayBackgroundGrid();
        else
            m_Slot_HideBackgroundGrid();
        if (QAction* registryGrid = actions->GetShowBackgroundGridAction())
            registryGrid->setChecked(gridItem->isChecked());
    }
    if (axisItem->isChecked() != axisBefore) {
        if (axisItem->isChecked())
            m_Slot_DisplayCenterAxis();
        else
            m_Slot_HideCenterAxis();
        if (QAction* registryAxis = actions->GetShowCenterAxisAction())
            registryAxis->setChecked(axisItem->isChecked());
    }
}

// Logs the count and then clears the selection manager's list. No actor is un-highlighted by this
// slot itself.
void SarnBasicViewer::m_Slot_ClearSelection()
{
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    Trace(1, "Before cClear Selection: " + std::to_string(selection->GetshapeListNoptr().size()) + " items selected.");
    selection->ClearSelList();
}
