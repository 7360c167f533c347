#pragma once
// Sweeps one or more sections along two rails into a new shape, recorded as a "Sweep2"
// feature that is rebuilt from the current shapes of its rails and sections. Made by name
// (the named-command registry and the scripting dispatcher), so it is kept inside the library.

#include "FeatureCommandSupport.h"
#include "IUICommand.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <vector>

// {"continuity": clamped to 0..2, "sectionCount": count}.
QMap<QString, QVariant> MakeSweep2Params(int continuity, int sectionCount);

class Sweep2Command : public IUICommand
{
public:
    Sweep2Command();
    ~Sweep2Command() override;

    void SetRail1(const TopoDS_Shape& rail) { m_rail1 = rail; }
    void SetRail2(const TopoDS_Shape& rail) { m_rail2 = rail; }
    // Null entries are kept: they pass the checks and are counted, but have no label.
    void SetProfiles(const std::vector<TopoDS_Shape>& sections);
    // Clamped to 0..2.
    void SetContinuity(int continuity);
    int GetContinuity() const { return m_continuity; }
    const TopoDS_Shape& GetRail1() const { return m_rail1; }
    const TopoDS_Shape& GetRail2() const { return m_rail2; }
    const std::vector<TopoDS_Shape>& GetProfiles() const { return m_sections; }

    // A missing rail or no section: rails and sections from a selection of three or more.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

    const TDF_Label& GetResultLabel() const { return m_resultLabel; }

private:
    // The upsert of the "Sweep2" feature over the result label's record, with its map and
    // rebuild function.
    void RecordFeature();

    TopoDS_Shape m_rail1;
    TopoDS_Shape m_rail2;
    std::vector<TopoDS_Shape> m_sections;
    std::int32_t m_continuity = 1;
    TDF_Label m_resultLabel;
    std::vector<TDF_Label> m_inputLabels;
    QMap<QString, QVariant> m_params;
};
