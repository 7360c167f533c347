#pragma once
// Three edits that make one new shape from a surface and a curve, each recorded as a feature
// that rebuilds from the shapes now on its input labels: a curve projected onto a surface
// (along a direction or the surface normal), a face extended beyond one of its four parameter
// boundaries, and a face trimmed by a curve (projected onto it first when asked). The result
// is added, recorded and selected in one document transaction; undo and redo step over it.

#include "ovra_gui_platform_export.h"

#include "FeatureCommandSupport.h"
#include "IUICommand.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>

#include <cstdint>
#include <functional>
#include <vector>

// What the three edits share: the run of Execute, the plain undo and redo, the result.
class OVRA_GUI_PLATFORM_EXPORT SurfaceEditCommand : public IUICommand
{
public:
    ~SurfaceEditCommand() override;

    bool Undo() override;
    bool Redo() override;

    const TopoDS_Shape& GetResultShape() const { return m_resultShape; }
    const TDF_Label& GetResultLabel() const { return m_resultLabel; }

protected:
    struct Edit
    {
        // Feature type and display name.
        const char* type;
        // The text of a failed operation and of any exception.
        const char* failed;
        // Computes the result; false when it refused with its own message.
        std::function<bool(TopoDS_Shape&)> compute;
        // The shapes whose labels are the feature's inputs, in order.
        std::vector<TopoDS_Shape> inputs;
        FeatureParams params;
        FeatureRebuildFunc rebuild;
    };

    SurfaceEditCommand();
    // Execute's frame: status 1, the result computed (a null one fails), then in one
    // transaction added, recorded over the labels the inputs have; selected; status 0.
    void RunEdit(const Edit& edit);

private:
    TopoDS_Shape m_resultShape;
    TDF_Label m_resultLabel;
};

class OVRA_GUI_PLATFORM_EXPORT ProjectCurveToSurfaceCommand : public SurfaceEditCommand
{
public:
    ProjectCurveToSurfaceCommand();
    ~ProjectCurveToSurfaceCommand() override;

    void SetCurve(const TopoDS_Shape& curve) { m_curve = curve; }
    void SetSurface(const TopoDS_Shape& surface) { m_surface = surface; }
    const TopoDS_Shape& GetCurve() const { return m_curve; }
    const TopoDS_Shape& GetSurface() const { return m_surface; }
    // Null (or a zero vector) projects along the surface normal and keeps the stored direction.
    void SetDirection(const gp_Dir* direction);

    bool HasDirection() const { return m_hasDirection; }
    gp_Dir GetDirection() const;

    bool CanExecute() override;
    void Execute() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

private:
    TopoDS_Shape m_curve;
    TopoDS_Shape m_surface;
    double m_dirX = 1.0;
    double m_dirY = 0.0;
    double m_dirZ = 0.0;
    bool m_hasDirection = false;
};

class OVRA_GUI_PLATFORM_EXPORT ExtendSurfaceCommand : public SurfaceEditCommand
{
public:
    ExtendSurfaceCommand();
    ~ExtendSurfaceCommand() override;

    // A face, or a shape whose first face is extended.
    void SetFace(const TopoDS_Shape& face) { m_face = face; }
    void SetDistance(double distance) { m_distance = distance; }
    // 1 U min, 2 U max, 3 V min, 4 V max; anything else stores 2.
    void SetEdgeIndex(std::int32_t edgeIndex);
    // Clamped to 0..2.
    void SetContinuity(std::int32_t continuity);

    const TopoDS_Shape& GetFace() const { return m_face; }
    double GetDistance() const { return m_distance; }
    std::int32_t GetEdgeIndex() const { return m_edgeIndex; }
    std::int32_t GetContinuity() const { return m_continuity; }

    bool CanExecute() override;
    void Execute() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

private:
    TopoDS_Shape m_face;
    double m_distance = 0.0;
    std::int32_t m_edgeIndex = 0;
    std::int32_t m_continuity = 1;
};

class OVRA_GUI_PLATFORM_EXPORT TrimSurfaceCommand : public SurfaceEditCommand
{
public:
    TrimSurfaceCommand();
    ~TrimSurfaceCommand() override;

    // A face, or a shape whose first face is trimmed.
    void SetFace(const TopoDS_Shape& face) { m_face = face; }
    void SetTrimmingCurve(const TopoDS_Shape& curve) { m_curve = curve; }
    void SetProjectCurve(bool project) { m_projectCurve = project; }
    const TopoDS_Shape& GetFace() const { return m_face; }
    const TopoDS_Shape& GetTrimmingCurve() const { return m_curve; }
    bool GetProjectCurve() const { return m_projectCurve; }

    bool CanExecute() override;
    void Execute() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

private:
    TopoDS_Shape m_face;
    TopoDS_Shape m_curve;
    bool m_projectCurve = false;
};
