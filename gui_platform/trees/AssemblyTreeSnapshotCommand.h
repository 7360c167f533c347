#pragma once
// One edit of the assembly structure as an undoable command: it holds whole copies of the
// structure before and after the edit and installs one or the other. Once the panel that made
// it is gone it refuses to run.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"
#include "OvraAssemblyTreeMgr.h"

#include <QPointer>

class OVRA_GUI_PLATFORM_EXPORT AssemblyTreeSnapshotCommand : public IUICommand
{
public:
    AssemblyTreeSnapshotCommand(OvraAssemblyTreeMgr* treeMgr, AssemblyTreeSnapshot before, AssemblyTreeSnapshot after);
    ~AssemblyTreeSnapshotCommand() override;

    void Execute() override;
    bool CanExecute() override { return !m_treeMgr.isNull(); }
    bool Undo() override;
    bool Redo() override;

private:
    QPointer<OvraAssemblyTreeMgr> m_treeMgr;
    AssemblyTreeSnapshot m_before;
    AssemblyTreeSnapshot m_after;
};
