// The Geometry family: the Geometry menu with its 2D and 3D toolbars, and the View menu with
// its toolbar.

#include "SarnTopGUIManager.h"

#include "MainWindowIcons.h"
#include "MainWindowMenuHandlers.h"
#include "OvraEnvVariableSet.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

using ovra_menu::AddMenu;
using ovra_menu::AddToolBar;
using ovra_menu::NewAction;

// Both creation toolbars are in the right area, after the debug and File toolbars that
// CreateFileMenus created earlier.
void SarnTopGUIManager::CreateGeometryMenus()
{
    m_pCreation2DToolBar = AddToolBar(m_pMainWindow, "GeometryCreation2DToolBar", "2D Geometry", "2D sketch tools",
                                      Qt::RightToolBarArea);
    m_pCreation3DToolBar = AddToolBar(m_pMainWindow, "GeometryCreation3DToolBar", "3D Geometry", "3D solid tools",
                                      Qt::RightToolBarArea);
    m_pGeometryMenu = AddMenu(m_pMenuBar, QT_TR_NOOP("Geometry"));

    // Bar selects the toolbar a row goes on. None means the row appears in the menu only; the
    // partial shapes use it.
    enum class Bar { TwoD, ThreeD, None };
    struct GeometryEntry
    {
        const char* text;
        IconKind kind;
        Bar bar;
        void (SarnTopGUIManager::*slot)();
        // Only the Polyhedron row sets this flag.
        bool polyhedron;
    };
    const GeometryEntry entries[] = {
        {QT_TR_NOOP("Line"), IconKind_Line, Bar::TwoD, &SarnTopGUIManager::m_Slot_DrawLine, false},
        {QT_TR_NOOP("Circle"), IconKind_Circle, Bar::TwoD, &SarnTopGUIManager::m_Slot_DrawCircle, false},
        {QT_TR_NOOP("Arc"), IconKind_Arc, Bar::TwoD, &SarnTopGUIManager::m_Slot_DrawArc, false},
        {QT_TR_NOOP("Rectangle"), IconKind_Rectangle, Bar::TwoD, &SarnTopGUIManager::m_Slot_DrawRectangle, false},
        {QT_TR_NOOP("Ellipse"), IconKind_Ellipse, Bar::TwoD, &SarnTopGUIManager::m_Slot_DrawEllipse, false},
        {QT_TR_NOOP("Bezier"), IconKind_Bezier, Bar::TwoD, &SarnTopGUIManager::m_Slot_DrawBezier, false},
        {QT_TR_NOOP("BSpline"), IconKind_BSpline, Bar::TwoD, &SarnTopGUIManager::m_Slot_DrawBSpline, false},
        {QT_TR_NOOP("Polygon"), IconKind_Polygon, Bar::TwoD, &SarnTopGUIManager::m_Slot_DrawPolygon, false},
        {QT_TR_NOOP("Box"), IconKind_Box, Bar::ThreeD, &SarnTopGUIManager::m_Slot_DrawBox, false},
        {QT_TR_NOOP("Cylinder"), IconKind_Cylinder, Bar::ThreeD, &SarnTopGUIManager::m_Slot_DrawCylinder, false},
        {QT_TR_NOOP("Partial Cylinder"), IconKind_Cylinder, Bar::None, &SarnTopGUIManager::m_Slot_DrawPartialCylinder, false},
        {QT_TR_NOOP("Polyhedron"), IconKind_Polyhedron, Bar::ThreeD, &SarnTopGUIManager::m_Slot_DrawPolyhedron, true},
        {QT_TR_NOOP("Cone"), IconKind_Cone, Bar::ThreeD, &SarnTopGUIManager::m_Slot_DrawCone, false},
        {QT_TR_NOOP("Partial Cone"), IconKind_Cone, Bar::None, &SarnTopGUIManager::m_Slot_DrawPartialCone, false},
        {QT_TR_NOOP("Torus"), IconKind_Torus, Bar::ThreeD, &SarnTopGUIManager::m_Slot_DrawTorus, false},
        {QT_TR_NOOP("Partial Torus"), IconKind_Torus, Bar::None, &SarnTopGUIManager::m_Slot_DrawPartialTorus, false},
        {QT_TR_NOOP("Sphere"), IconKind_Sphere, Bar::ThreeD, &SarnTopGUIManager::m_Slot_DrawSphere, false},
        {QT_TR_NOOP("Partial Sphere"), IconKind_Sphere, Bar::None, &SarnTopGUIManager::m_Slot_DrawPartialSphere, false},
    };
    // The polyhedron entry belongs to the full modeller only; this program is a STEP viewer.
    const bool withPolyhedron = !OvraEnvVariableSet::isSTEPViewer();
    // Worked example: in the STEP viewer the Polyhedron row is skipped. The menu then gets 17 of
    // the 18 rows, and the 3D toolbar gets Box, Cylinder, Cone, Torus and Sphere.
    for (const GeometryEntry& entry : entries) {
        if (entry.polyhedron && !withPolyhedron)
            continue;
        QAction* action = NewAction(entry.text);
        ApplyActionIcon(action, entry.kind);
        m_pGeometryMenu->addAction(action);
        // Bar::None rows get neither toolbar. The partial shapes reuse the icon of their full
        // shape, so only the full shape appears on a toolbar.
        if (entry.bar == Bar::TwoD)
            m_pCreation2DToolBar->addAction(action);
        else if (entry.bar == Bar::ThreeD)
            m_pCreation3DToolBar->addAction(action);
        // Each row connects to its own member slot, so the menu action and the toolbar button
        // trigger the same call.
        connect(action, &QAction::triggered, this, entry.slot);
    }

    // ---- View ------------------------------------------------------------------------------
    m_pViewToolBar = AddToolBar(m_pMainWindow, "ToolbarView", "View", "Set View Direction", Qt::RightToolBarArea);
    // The View menu is added right after Geometry, so it follows Geometry in the bar.
    m_pViewMenu = AddMenu(m_pMenuBar, QT_TR_NOOP("View"));
    struct ViewEntry
    {
        const char* text;
        IconKind kind;
        ViewDirection direction;
    };
    const ViewEntry views[] = {
        {QT_TR_NOOP("XY"), IconKind_ViewXY, ViewDirection::XY}, {QT_TR_NOOP("XZ"), IconKind_ViewXZ, ViewDirection::XZ},
        {QT_TR_NOOP("YX"), IconKind_ViewYX, ViewDirection::YX}, {QT_TR_NOOP("ZX"), IconKind_ViewZX, ViewDirection::ZX},
        {QT_TR_NOOP("ZY"), IconKind_ViewZY, ViewDirection::ZY}, {QT_TR_NOOP("ISO"), IconKind_ViewISO, ViewDirection::ISO},
    };
    for (const ViewEntry& entry : views) {
        QAction* action = NewAction(entry.text);
        ApplyActionIcon(action, entry.kind);
        m_pViewMenu->addAction(action);
        m_pViewToolBar->addAction(action);
        // The direction is copied into a local so the lambda captures its value. All six actions
        // call the same handler, each with its own direction.
        const ViewDirection direction = entry.direction;
        connect(action, &QAction::triggered, action, [this, direction] { OnSetViewDirection(this, direction); });
    }
}
