#pragma once
// Stores a list of shapes as a named group of the group store and reloads the group tree. The
// document is not changed, so the command is not kept for undo. Without a name the group is
// called "Group_<n>", n counting up through the run and skipping names already in use, so an
// automatic group never replaces another; an explicit name replaces a group of that name.
// Status: 0 stored; 7 no shapes.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <TopoDS_Shape.hxx>

#include <string>
#include <vector>

class OVRA_GUI_PLATFORM_EXPORT MakeGroupCommand : public IUICommand
{
public:
    MakeGroupCommand();

    void SetShapes(std::vector<TopoDS_Shape> shapes) { m_shapes = std::move(shapes); }
    void SetGroupName(std::string name) { m_groupName = std::move(name); }
    // The name the last successful run stored the group under.
    const std::string& GetStoredName() const { return m_storedName; }

    bool CanExecute() override { return !m_shapes.empty(); }
    void Execute() override;

private:
    std::vector<TopoDS_Shape> m_shapes;
    std::string m_groupName;
    std::string m_storedName;
};
