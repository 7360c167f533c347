#pragma once
// Patterns of transformed copies of document shapes, each copy a clone on a new label made
// inside one document transaction, shown and recorded as derived from its source:
//  - ArrayObjectCommand: copy k translated by k times a step ("Array");
//  - CircularArrayObjectCommand: copy k turned by k times an angle about an axis
//    ("CircularArray", named <source>_arr<k>);
//  - CurveDrivenArrayCommand: copies at equal arc lengths along an edge or wire
//    ("CurveDrivenArray", named <source>_cda<k>), turned with the path's tangent on request;
//  - FillPatternCommand: copies at the points of a grid in a face's parameters that lie
//    inside the face ("FillPattern").
// One undo takes every copy of a run away.
// Status: 0 success (the linear and circular arrays also when nothing was copied); 1 nothing
// made; 3 no targets; 4 a parameter dialog was cancelled.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <QVariantMap>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include <cstdint>
#include <string>
#include <vector>

// What the four share: the targets, the copies, and undo and redo that take the copies off
// the display and bring them back.
class OVRA_GUI_PLATFORM_EXPORT PatternCommandBase : public IUICommand
{
public:
    void SetShapes(std::vector<TopoDS_Shape> shapes) { m_targetShapes = std::move(shapes); }
    const std::vector<TopoDS_Shape>& GetResultShapes() const { return m_resultShapes; }
    const std::vector<TDF_Label>& GetResultLabels() const { return m_resultLabels; }

protected:
    // How a copy is named, drawn and recorded.
    struct CopyStyle
    {
        std::string name;          // empty: the clone's own name stays
        bool surface = false;      // drawn as a surface
        const char* featureType;   // the recorded feature's type
        std::string featureName;   // its display name
        bool onlyWithoutFeature;   // recorded only when the copy's label has none
        QVariantMap parameters;
    };

    // The clone of the source label under the transformation, named, recorded and shown;
    // false when the kernel made none.
    bool CopyTarget(TDF_Label& source, const gp_Trsf& trsf, const CopyStyle& style);
    // The document's undo (redo) of the run with the display following.
    bool Step(bool undo, bool failWithoutSteps);

    std::vector<TopoDS_Shape> m_targetShapes;
    std::vector<TopoDS_Shape> m_resultShapes;
    std::vector<TDF_Label> m_resultLabels;
};

class OVRA_GUI_PLATFORM_EXPORT ArrayObjectCommand : public PatternCommandBase
{
public:
    // Without it the count and the step are asked in dialogs.
    void SetArrayParameters(std::int32_t count, double dx, double dy, double dz);

    bool CanExecute() override { return !m_targetShapes.empty(); }
    void Execute() override;
    bool Undo() override { return Step(true, true); }
    bool Redo() override { return Step(false, true); }

private:
    std::int32_t m_count = 0;
    double m_dx = 0.0;
    double m_dy = 0.0;
    double m_dz = 0.0;
    bool m_parametersGiven = false;
};

class OVRA_GUI_PLATFORM_EXPORT CircularArrayObjectCommand : public PatternCommandBase
{
public:
    // Angle in radians between successive copies. Without it the count and the rotation are
    // asked in dialogs.
    void SetArrayParameters(std::int32_t count, const gp_Ax1& axis, double angle);

    bool CanExecute() override { return !m_targetShapes.empty(); }
    void Execute() override;
    bool Undo() override { return Step(true, true); }
    bool Redo() override { return Step(false, true); }

private:
    std::int32_t m_count = 0;
    gp_Ax1 m_axis;
    double m_angle = 0.0;
    bool m_parametersGiven = false;
};

class OVRA_GUI_PLATFORM_EXPORT CurveDrivenArrayCommand : public PatternCommandBase
{
public:
    void SetPath(const TopoDS_Shape& path) { m_path = path; }
    void SetCount(std::int32_t count) { m_count = count; }
    // Each copy turned as the path's tangent turns from the first sample (true), or only
    // translated.
    void SetAlignToTangent(bool align) { m_alignToTangent = align; }

    // Targets, an edge or wire path, and a count of at least 1.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override { return Step(true, false); }
    bool Redo() override { return Step(false, false); }

private:
    TopoDS_Shape m_path;
    std::int32_t m_count = 3;
    bool m_alignToTangent = true;
};

class OVRA_GUI_PLATFORM_EXPORT FillPatternCommand : public PatternCommandBase
{
public:
    void SetFace(const TopoDS_Shape& face) { m_face = face; }
    // Steps in the face's first and second surface parameters.
    void SetSpacing(double spacingX, double spacingY)
    {
        m_spacingX = spacingX;
        m_spacingY = spacingY;
    }
    // 0 a rectangular grid; 1 every odd column shifted by half a step in v.
    void SetPatternType(std::int32_t type) { m_patternType = type; }

    // Targets, a face, and both spacings above 0.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override { return Step(true, false); }
    bool Redo() override { return Step(false, false); }

private:
    TopoDS_Shape m_face;
    double m_spacingX = 20.0;
    double m_spacingY = 20.0;
    std::int32_t m_patternType = 0;
};
