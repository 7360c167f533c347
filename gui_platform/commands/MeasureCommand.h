#pragma once
// Reports the total volume (kind 0), the total area (kind 1) or the length of one shape
// (kind 2) as a message, from the kernel's global properties. Changes nothing, so it is not
// kept for undo.
// Status: 0 measured; 2 a refused input (an empty shape, or more than one shape for a
// length); 7 no shapes.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <vector>

class OVRA_GUI_PLATFORM_EXPORT MeasureCommand : public IUICommand
{
public:
    explicit MeasureCommand(std::int32_t kind);

    void SetShapes(std::vector<TopoDS_Shape> shapes) { m_shapes = std::move(shapes); }
    double GetResult() const { return m_result; }
    std::int32_t GetKind() const { return m_kind; }

    bool CanExecute() override;
    void Execute() override;

private:
    std::int32_t m_kind;
    std::vector<TopoDS_Shape> m_shapes;
    double m_result = 0.0;
};
