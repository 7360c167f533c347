// The geometry edit entries: transforms, features, patterns, Booleans, delete, undo and redo.

#include "SarnTopGUIManager.h"

#include "DrawerOutput.h"

namespace {

void Trace(const char* slot)
{
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", SarnTopGUIManager::tr("SarnTopGUIManager::%1()").arg(QLatin1String(slot)).toUtf8().constData());
}

} // namespace

void SarnTopGUIManager::m_Slot_CopyShape()
{
    Trace("m_Slot_CopyShape");
}

void SarnTopGUIManager::m_Slot_DeleteShape()
{
    Trace("m_Slot_DeleteShape");
}

void SarnTopGUIManager::m_Slot_MoveShape()
{
    Trace("m_Slot_MoveShape");
}

void SarnTopGUIManager::m_Slot_ScaleShape()
{
    Trace("m_Slot_ScaleShape");
}

void SarnTopGUIManager::m_Slot_MirrorShape()
{
    Trace("m_Slot_MirrorShape");
}

void SarnTopGUIManager::m_Slot_Extrude()
{
    Trace("m_Slot_Extrude");
}

void SarnTopGUIManager::m_Slot_Revolve()
{
    Trace("m_Slot_Revolve");
}

void SarnTopGUIManager::m_Slot_Shell()
{
    Trace("m_Slot_Shell");
}

void SarnTopGUIManager::m_Slot_SplitShape()
{
    Trace("m_Slot_SplitShape");
}

void SarnTopGUIManager::m_Slot_DraftShape()
{
    Trace("m_Slot_DraftShape");
}

void SarnTopGUIManager::m_Slot_Sweep()
{
    Trace("m_Slot_Sweep");
}

void SarnTopGUIManager::m_Slot_Loft()
{
    Trace("m_Slot_Loft");
}

void SarnTopGUIManager::m_Slot_Offset()
{
    Trace("m_Slot_Offset");
}

void SarnTopGUIManager::m_Slot_Fillet()
{
    Trace("m_Slot_Fillet");
}

void SarnTopGUIManager::m_Slot_Chamfer()
{
    Trace("m_Slot_Chamfer");
}

void SarnTopGUIManager::m_Slot_Extend()
{
    Trace("m_Slot_Extend");
}

void SarnTopGUIManager::m_Slot_RotateShape()
{
    Trace("m_Slot_RotateShape");
}

void SarnTopGUIManager::m_Slot_ArrayShape()
{
    Trace("m_Slot_ArrayShape");
}

void SarnTopGUIManager::m_Slot_CircularArrayShape()
{
    Trace("m_Slot_CircularArrayShape");
}

void SarnTopGUIManager::m_Slot_SliceShape()
{
    Trace("m_Slot_SliceShape");
}

void SarnTopGUIManager::m_Slot_Unite()
{
    Trace("m_Slot_Unite");
}

void SarnTopGUIManager::m_Slot_Common()
{
    Trace("m_Slot_Common");
}

void SarnTopGUIManager::m_Slot_Subtract()
{
    Trace("m_Slot_Subtract");
}

void SarnTopGUIManager::m_Slot_Chop()
{
    Trace("m_Slot_Chop");
}

void SarnTopGUIManager::m_Slot_Undo()
{
    Trace("m_Slot_Undo");
}

void SarnTopGUIManager::m_Slot_Redo()
{
    Trace("m_Slot_Redo");
}
