#pragma once
// Commands that make one curve shape for the scripting side, with no rebuild function:
// a B-spline curve through points (the parametric B-spline of the shape document), and a
// new curve from an existing one by offset, extension or trim. Each puts its result, its
// name and its record into the document inside one transaction; neither selects the result
// nor keeps it. Undo and redo step over the document's transactions.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include <cstdint>
#include <string>
#include <vector>

class OVRA_GUI_PLATFORM_EXPORT CreateBSplineCurveCommand : public IUICommand
{
public:
    CreateBSplineCurveCommand();
    ~CreateBSplineCurveCommand() override;

    void SetPoints(const std::vector<gp_Pnt>& points) { m_points = points; }
    // Handed to the creator as it stands.
    void SetDegree(std::int32_t degree) { m_degree = degree; }
    void SetPeriodic(bool periodic) { m_periodic = periodic; }
    // Empty keeps the creator's own name.
    void SetName(const std::string& name) { m_name = name; }

    const std::vector<gp_Pnt>& GetPoints() const { return m_points; }
    std::int32_t GetDegree() const { return m_degree; }
    bool IsPeriodic() const { return m_periodic; }
    const std::string& GetName() const { return m_name; }

    // Refuses fewer than two points.
    bool CanExecute() override;
    void Execute() override;
    // The document step, reported with the command's own texts only.
    bool Undo() override;
    bool Redo() override;

private:
    std::vector<gp_Pnt> m_points;
    std::int32_t m_degree = 3;
    bool m_periodic = false;
    std::string m_name;
};

class OVRA_GUI_PLATFORM_EXPORT CurveOpCommand : public IUICommand
{
public:
    // Operation codes; any other makes the operation fail.
    enum Operation : std::int32_t
    {
        Offset = 0,
        Extend = 1,
        Trim = 2
    };

    CurveOpCommand();
    ~CurveOpCommand() override;

    void SetCurve(const TopoDS_Shape& curve) { m_curve = curve; }
    void SetOperation(std::int32_t operation) { m_operation = operation; }
    void SetOffsetDistance(double distance) { m_offsetDistance = distance; }
    void SetExtendDistance(double length) { m_extendDistance = length; }
    // True: the extension goes at the curve's end; false: at its start.
    void SetAtEnd(bool atEnd) { m_atEnd = atEnd; }
    // Curve parameters, kept as given (the operation orders them).
    void SetTrimRange(double start, double end)
    {
        m_trimStart = start;
        m_trimEnd = end;
    }
    // Empty keeps the document's default name.
    void SetResultName(const std::string& name) { m_resultName = name; }

    const TopoDS_Shape& GetCurve() const { return m_curve; }
    std::int32_t GetOperation() const { return m_operation; }
    double GetOffsetDistance() const { return m_offsetDistance; }
    double GetExtendDistance() const { return m_extendDistance; }
    bool IsAtEnd() const { return m_atEnd; }
    double GetTrimStart() const { return m_trimStart; }
    double GetTrimEnd() const { return m_trimEnd; }
    const std::string& GetResultName() const { return m_resultName; }

    // Refuses a null curve with a message, a zero offset and a non-positive extension
    // silently.
    bool CanExecute() override;
    // Runs the operation without checking again: a caller that skips CanExecute still gets it.
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

private:
    TopoDS_Shape m_curve;
    std::int32_t m_operation = Offset;
    double m_offsetDistance = 0.0;
    double m_extendDistance = 0.0;
    bool m_atEnd = true;
    double m_trimStart = 0.0;
    double m_trimEnd = 1.0;
    std::string m_resultName;
};
