#pragma once
// Lofts: one new shape skinned through two or more section profiles, shown in surface mode and
// recorded as a rebuildable feature over the sections' labels.
// LoftCommand tries a short list of option sets (solid before surface, smooth before ruled)
// and keeps the first valid result of the kind asked for, falling back to a surface when no
// solid comes out. AdvancedLoftCommand builds once with every loft option and optional guide
// curves, after the options were made safe for the input, and lets the caller name the result.
// Each Execute is one document transaction; undo and redo take the result away and bring it
// back on the same label.

#include "ovra_gui_platform_export.h"

#include "AdvancedSurfaceOp.h"
#include "FeatureCommandSupport.h"
#include "IUICommand.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <TDF_Label.hxx>
#include <TopoDS_Shape.hxx>

#include <cstddef>
#include <string>
#include <vector>

// One attempt of the loft.
struct LoftCandidate
{
    bool makeSolid = true;
    bool ruled = false;
    bool checkCompatibility = true;

    bool operator==(const LoftCandidate& other) const
    {
        return makeSolid == other.makeSolid && ruled == other.ruled && checkCompatibility == other.checkCompatibility;
    }
};

// Appends the candidate unless an equal one is listed already.
OVRA_GUI_PLATFORM_EXPORT void AddLoftCandidate(std::vector<LoftCandidate>& candidates, bool makeSolid, bool ruled,
                                               bool checkCompatibility);
// The attempts of a loft through sectionCount sections asked as (makeSolid, ruled,
// checkCompatibility), in the order they are tried. Compatibility of the sections is only
// asked for from four sections on. The surface fallbacks follow a solid request only when
// withSurfaceFallback is set (the command; a rebuild keeps a solid a solid).
OVRA_GUI_PLATFORM_EXPORT std::vector<LoftCandidate> LoftCandidates(bool makeSolid, bool ruled, bool checkCompatibility,
                                                                   std::size_t sectionCount, bool withSurfaceFallback);
// The loft operation's options for one attempt.
OVRA_GUI_PLATFORM_EXPORT AdvancedLoftOptions LoftCandidateOptions(const LoftCandidate& candidate);
// Whether an attempt's result is kept: valid, and holding a solid when one was asked for,
// otherwise a face, shell or solid.
OVRA_GUI_PLATFORM_EXPORT bool IsAcceptedLoftResult(const TopoDS_Shape& shape, bool makeSolid);

class OVRA_GUI_PLATFORM_EXPORT LoftCommand : public IUICommand
{
public:
    LoftCommand();
    ~LoftCommand() override;

    void SetSections(const std::vector<TopoDS_Shape>& sections);
    void SetOptions(bool makeSolid, bool ruled, bool checkCompatibility);

    // With fewer than two sections, two or more selected shapes become the sections. Refuses
    // fewer than two, a section given twice, solids and shells, and sections without curves.
    bool CanExecute() override;
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

    const std::vector<TopoDS_Shape>& GetSections() const { return m_sections; }
    bool IsSolid() const { return m_makeSolid; }
    bool IsRuled() const { return m_ruled; }
    bool IsCompatibilityChecked() const { return m_checkCompatibility; }
    const TDF_Label& GetResultLabel() const { return m_resultLabel; }

private:
    std::vector<TopoDS_Shape> m_sections;
    bool m_makeSolid = true;
    bool m_ruled = false;
    bool m_checkCompatibility = true;
    TDF_Label m_resultLabel;
    feature_commands::FeatureRecords m_records;
};

// The feature parameters of an advanced loft: its nine options and the lengths of the profile
// and guide lists, which let the rebuild split the input labels again.
OVRA_GUI_PLATFORM_EXPORT QMap<QString, QVariant> MakeAdvancedLoftParams(const AdvancedLoftOptions& options,
                                                                        int profileCount, int guideCount);

class OVRA_GUI_PLATFORM_EXPORT AdvancedLoftCommand : public IUICommand
{
public:
    AdvancedLoftCommand();
    ~AdvancedLoftCommand() override;

    // Handed to the loft operation as given (faces, edges, wires, compounds of edges).
    void SetProfiles(const std::vector<TopoDS_Shape>& profiles);
    void SetGuideCurves(const std::vector<TopoDS_Shape>& guides);
    void SetOptions(const AdvancedLoftOptions& options);
    // Used unchanged when not empty; otherwise the result gets the default name.
    void SetRequestedName(const std::string& name);

    // With fewer than two profiles, two or more selected shapes become the profiles (never
    // the guides). Refuses fewer than two profiles, a profile or guide given twice, solids and
    // shells, and inputs without curves.
    bool CanExecute() override;
    // Builds with the options made safe for the input; a successful run keeps those options.
    void Execute() override;
    bool Undo() override;
    bool Redo() override;

    static bool RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params);

    const std::vector<TopoDS_Shape>& GetProfiles() const { return m_profiles; }
    const std::vector<TopoDS_Shape>& GetGuideCurves() const { return m_guides; }
    const std::string& GetRequestedName() const { return m_requestedName; }
    const AdvancedLoftOptions& GetOptions() const { return m_options; }
    const TDF_Label& GetResultLabel() const { return m_resultLabel; }

private:
    // The feature over the result label, replacing the plain record of the new shape.
    void RecordFeature();

    std::vector<TopoDS_Shape> m_profiles;
    std::vector<TopoDS_Shape> m_guides;
    AdvancedLoftOptions m_options;
    std::string m_requestedName;
    TDF_Label m_resultLabel;
    // What the feature holds, kept to record it again after a redo.
    std::vector<TDF_Label> m_inputLabels;
    QMap<QString, QVariant> m_params;
    int m_featureId = -1;
};
