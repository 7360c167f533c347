// The draw entries, which start interactive draw operations, and the primitive edits of the property panel.

#include "SarnTopGUIManager.h"

#include "DrawerOutput.h"

namespace {

void Trace(const char* slot)
{
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", SarnTopGUIManager::tr("SarnTopGUIManager::%1()").arg(QLatin1String(slot)).toUtf8().constData());
}

} // namespace

void SarnTopGUIManager::m_Slot_DrawBox()
{
    Trace("m_Slot_DrawBox");
}

void SarnTopGUIManager::m_Slot_DrawCylinder()
{
    Trace("m_Slot_DrawCylinder");
}

void SarnTopGUIManager::m_Slot_DrawPartialCylinder()
{
    Trace("m_Slot_DrawPartialCylinder");
}

void SarnTopGUIManager::m_Slot_DrawSphere()
{
    Trace("m_Slot_DrawSphere");
}

void SarnTopGUIManager::m_Slot_DrawPartialSphere()
{
    Trace("m_Slot_DrawPartialSphere");
}

void SarnTopGUIManager::m_Slot_DrawCone()
{
    Trace("m_Slot_DrawCone");
}

void SarnTopGUIManager::m_Slot_DrawPartialCone()
{
    Trace("m_Slot_DrawPartialCone");
}

void SarnTopGUIManager::m_Slot_DrawTorus()
{
    Trace("m_Slot_DrawTorus");
}

void SarnTopGUIManager::m_Slot_DrawPartialTorus()
{
    Trace("m_Slot_DrawPartialTorus");
}

void SarnTopGUIManager::m_Slot_DrawPolyhedron()
{
    Trace("m_Slot_DrawPolyhedron");
}

void SarnTopGUIManager::m_Slot_DrawPolygon()
{
    Trace("m_Slot_DrawPolygon");
}

void SarnTopGUIManager::m_Slot_DrawLine()
{
    Trace("m_Slot_DrawLine");
}

void SarnTopGUIManager::m_Slot_DrawCircle()
{
    Trace("m_Slot_DrawCircle");
}

void SarnTopGUIManager::m_Slot_DrawRectangle()
{
    Trace("m_Slot_DrawRectangle");
}

void SarnTopGUIManager::m_Slot_DrawArc()
{
    Trace("m_Slot_DrawArc");
}

void SarnTopGUIManager::m_Slot_DrawEllipse()
{
    Trace("m_Slot_DrawEllipse");
}

void SarnTopGUIManager::m_Slot_DrawBezier()
{
    Trace("m_Slot_DrawBezier");
}

void SarnTopGUIManager::m_Slot_DrawBSpline()
{
    Trace("m_Slot_DrawBSpline");
}

void SarnTopGUIManager::m_Slot_EditPrimitiveShape(const TopoDS_Shape&, QString, QVariant)
{
}

void SarnTopGUIManager::m_Slot_ReplaceShape(const TopoDS_Shape&, TopoDS_Shape)
{
}
