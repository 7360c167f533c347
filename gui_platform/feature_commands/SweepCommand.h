#pragma once
// Sweeps one section along one path into a new shape. A linear scale law may scale the
// section from a start factor at the beginning of the path to an end factor at its end, and a
// twist turns the finished sweep as one rigid body about the chord of the path (its first
// vertex to its last). The new shape is one document transaction with a "Sweep" feature that
// can be rebuilt from the inputs' current shapes.

#include "ovra_gui_platform_export.h"

#include "FeatureCommandSupport.h"
#include "IUICommand.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

// The sweep of the profile (a face or a wire) along the path wire; null when it cannot be
// built. With the scale law a face loses its holes (its outer wire is swept and closed into a
// solid). Twists within 1e-10 degrees and closed paths are not turned.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape BuildSweepShape(const TopoDS_Shape& pathWire, const TopoDS_Shape& profile,
                                                      double twistAngleDeg, bool scaleLawEnabled, double scaleStart,
                                                      double scaleEnd);

class OVRA_GUI_PLATFORM_EXPORT SweepCommand : public IUICommand
{
public:
    SweepCommand();
    ~SweepCommand() override;

    void SetSectionShape(const TopoDS_Shape& shape) { m_section = shape; }
    void SetPathShape(const TopoDS_Shape& shape) { m_path = shape; }
    void SetTwistAngleDeg(double degrees) { m_twistAngleDeg = degrees; }
    void SetScaleLaw(double start, double end, bool enabled);
    const TopoDS_Shape& GetSectionShape() const { return m_section; }
    const TopoDS_Shape& GetPathShape() const { return m_path; }
    double GetTwistAngleDeg() const { return m_twistAngleDeg; }
    bool IsScaleLawEnabled() const { return m_scaleLawEnabled; }
    double GetScaleStart() const { return m_scaleStart; }
    double GetScaleEnd() const { return m_scaleEnd; }

    // A missing section or path takes both from the first two selected shapes.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

    const TDF_Label& GetResultLabel() const { return m_resultLabel; }

private:
    TopoDS_Shape m_section;
    TopoDS_Shape m_path;
    double m_twistAngleDeg = 0.0;
    double m_scaleStart = 1.0;
    double m_scaleEnd = 1.0;
    bool m_scaleLawEnabled = false;
    TDF_Label m_resultLabel;
    feature_commands::FeatureRecords m_records;
};
