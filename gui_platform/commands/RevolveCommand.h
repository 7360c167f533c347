#pragma once
// Sweeps each profile about an axis by an angle (radians) into a new parametric revolve
// shape, all in one document transaction, and records a "Revolve" feature for each result
// whose rebuild recomputes the sweep from the feature's parameters ("angle", "baseX".."baseZ",
// "normalX".."normalZ"). A profile that cannot be swept is reported and skipped.
// Status: 0 at least one result; 1 none.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <QVariantMap>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <vector>

class OVRA_GUI_PLATFORM_EXPORT RevolveCommand : public IUICommand
{
public:
    RevolveCommand();

    void SetParameters(const gp_Pnt& base, const gp_Dir& direction, double angle);
    void SetShapes(std::vector<TopoDS_Shape> profiles) { m_profiles = std::move(profiles); }
    const std::vector<TopoDS_Shape>& GetResultShapes() const { return m_results; }
    const std::vector<TopoDS_Shape>& GetShapes() const { return m_profiles; }
    const gp_Pnt& GetBase() const { return m_base; }
    const gp_Dir& GetDirection() const { return m_direction; }
    double GetAngle() const { return m_angle; }

    // Refuses, with a warning, no profile and an angle of exactly 0.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    // The rebuild registered with each feature: the label's kept profile swept again by the
    // map's axis and angle. False, with nothing changed, for a label without a profile, a
    // zero normal or a sweep the kernel refuses.
    static bool Rebuild(const TDF_Label& label, const QVariantMap& parameters);

private:
    bool Step(bool undo);

    std::vector<TopoDS_Shape> m_profiles;
    std::vector<TopoDS_Shape> m_results;
    gp_Pnt m_base;
    gp_Dir m_direction{0.0, 0.0, 1.0};
    double m_angle = 0.0;
};
