#pragma once
// Moving, rotating and scaling document shapes in place (each keeps its label and
// attributes), and translated or mirrored copies on new labels. Every command works inside
// one document transaction; the in-place ones ask the assembly constraints to be solved again
// afterwards, and again after their undo and redo.
//
// Status: 0 success; 1 nothing was transformed or copied (copy: a target the document does
// not know, before anything is changed); 2 a zero move; 3 no document; 4 the offset dialog
// was cancelled.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include <functional>
#include <vector>

// The common part of move, rotate and scale: the targets' labels, which undo and redo read.
class OVRA_GUI_PLATFORM_EXPORT InPlaceTransformCommand : public IUICommand
{
public:
    void SetShapes(std::vector<TopoDS_Shape> shapes) { m_targetShapes = std::move(shapes); }
    const std::vector<TopoDS_Shape>& GetResultShapes() const { return m_resultShapes; }
    const std::vector<TDF_Label>& GetTargetLabels() const { return m_targetLabels; }

    // The target labels, emptied first, in target order (null for a shape without one).
    void PrepareTargets() override;
    bool Undo() override;
    bool Redo() override;

protected:
    struct Texts
    {
        const char* failure;
        const char* featureType;
        const char* reason;
        const char* undoReason;
        const char* redoReason;
        // The failure line ends with ": " and the shape's name.
        bool namesShape;
    };

    explicit InPlaceTransformCommand(const Texts& texts) : m_texts(texts) {}

    // Applies `transform` to each target's label inside one transaction; false from it (or a
    // null shape read back) is that shape's failure. Selection, refresh and re-solve follow.
    void TransformTargets(const std::function<bool(TDF_Label&)>& transform);
    // With no targets given, the current selection.
    bool TakeSelectionWhenEmpty(const char* emptyText);

    std::vector<TopoDS_Shape> m_targetShapes;
    std::vector<TopoDS_Shape> m_resultShapes;
    std::vector<TDF_Label> m_targetLabels;

private:
    bool Step(bool undo);

    Texts m_texts;
};

class OVRA_GUI_PLATFORM_EXPORT MoveObjectCommand : public InPlaceTransformCommand
{
public:
    MoveObjectCommand();
    void SetOffset(double dx, double dy, double dz);
    bool CanExecute() override;
    void Execute() override;

private:
    double m_dx = 0.0;
    double m_dy = 0.0;
    double m_dz = 0.0;
    bool m_offsetGiven = false;
};

class OVRA_GUI_PLATFORM_EXPORT RotateObjectCommand : public InPlaceTransformCommand
{
public:
    RotateObjectCommand();
    // Angle in radians.
    void SetRotation(const gp_Pnt& centre, const gp_Dir& axis, double angle);
    bool CanExecute() override;
    void Execute() override;

private:
    gp_Pnt m_centre;
    gp_Dir m_axis{0.0, 0.0, 1.0};
    double m_angle = 0.0;
};

class OVRA_GUI_PLATFORM_EXPORT ScaleObjectCommand : public InPlaceTransformCommand
{
public:
    ScaleObjectCommand();
    void SetScale(const gp_Pnt& centre, double factor);
    bool CanExecute() override;
    void Execute() override;

private:
    gp_Pnt m_centre;
    double m_factor = 1.0;
};

class OVRA_GUI_PLATFORM_EXPORT CopyObjectCommand : public IUICommand
{
public:
    void SetShapes(std::vector<TopoDS_Shape> shapes) { m_targetShapes = std::move(shapes); }
    void SetOffset(double dx, double dy, double dz);
    const std::vector<TopoDS_Shape>& GetResultShapes() const { return m_resultShapes; }
    const std::vector<TDF_Label>& GetResultLabels() const { return m_resultLabels; }

    bool CanExecute() override { return !m_targetShapes.empty(); }
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

private:
    std::vector<TopoDS_Shape> m_targetShapes;
    std::vector<TopoDS_Shape> m_resultShapes;
    std::vector<TDF_Label> m_resultLabels;
    double m_dx = 0.0;
    double m_dy = 0.0;
    double m_dz = 0.0;
    bool m_offsetGiven = false;
};

class OVRA_GUI_PLATFORM_EXPORT MirrorCommand : public IUICommand
{
public:
    void SetShapes(std::vector<TopoDS_Shape> shapes) { m_targetShapes = std::move(shapes); }
    void SetMirrorTransform(const gp_Trsf& trsf) { m_trsf = trsf; }
    const std::vector<TopoDS_Shape>& GetResultShapes() const { return m_resultShapes; }

    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

private:
    bool Step(bool undo);

    std::vector<TopoDS_Shape> m_targetShapes;
    std::vector<TopoDS_Shape> m_resultShapes;
    gp_Trsf m_trsf;
};
