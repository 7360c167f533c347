#pragma once
// Stitches two or more shapes into one with the sewing algorithm (boundary edges within the
// tolerance of each other merge), reports the result's validity and counts in one line, and
// adds it to the document as a new shape; the inputs stay as they were. The result keeps the
// plain record of a new shape: no feature of its own and no rebuild.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

class OVRA_GUI_PLATFORM_EXPORT SewCommand : public IUICommand
{
public:
    SewCommand();
    ~SewCommand() override;

    void SetShapes(const std::vector<TopoDS_Shape>& shapes) { m_inputs = shapes; }
    // Stored as given; CanExecute refuses one below the smallest normal double.
    void SetTolerance(double tolerance) { m_tolerance = tolerance; }
    // When on, a sewn shape that fails the shape check is refused.
    void SetStrictValidation(bool strict) { m_strictValidation = strict; }
    const std::vector<TopoDS_Shape>& GetShapes() const { return m_inputs; }
    double GetTolerance() const { return m_tolerance; }
    bool IsStrictValidation() const { return m_strictValidation; }

    // Fewer than two inputs: the selection instead.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    const TDF_Label& GetResultLabel() const { return m_resultLabel; }

private:
    std::vector<TopoDS_Shape> m_inputs;
    double m_tolerance = 1e-6;
    bool m_strictValidation = false;
    TDF_Label m_resultLabel;
};
