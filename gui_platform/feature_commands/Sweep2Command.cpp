/*
 * Builds a surface swept along two rails through one or more sections and records it as a
 * rebuildable "Sweep2" feature. CanExecute fills missing rails or sections from the selection and
 * checks their kinds. Execute then builds, registers and records the result inside one document
 * transaction. Undo and Redo step the document and then drop or re-record the feature.
 * RebuildFromParams remakes the shape at its label from the inputs' current shapes, including for
 * reopened projects.
 */
#include "Sweep2Command.h"

#include "AdvancedSurfaceOp.h"
#include "FeatureHistoryManager.h"
#include "NewShapeResult.h"
#include "OvraSelectionMgr.h"
#include "RestoredFeatureRebuild.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SweepLoftUtilities.h"

#include <TDocStd_Document.hxx>

#include <algorithm>

using namespace feature_commands;

namespace {

const char* const kNoSection = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep2 needs at least one section.");
const char* const kRailKind = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep2 rails must be edges or wires.");
const char* const kSectionSolid = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep2 sections cannot be solid/shell.");
const char* const kNeedsRails =
    QT_TRANSLATE_NOOP("FeatureCommand", "Sweep2 needs two rails (select at least two shapes).");
const char* const kSweep2NoDocument = QT_TRANSLATE_NOOP("FeatureCommand", "No active document for Sweep2.");
const char* const kSweep2BuildFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep2 failed to build.");
const char* const kSweep2RegisterFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Failed to register Sweep2 shape.");
const char* const kSweep2Occ = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep2 OCC exception.");
const char* const kSweep2Unknown = QT_TRANSLATE_NOOP("FeatureCommand", "Sweep2 unknown exception.");

// A kernel failure in undo or redo shows its own text only.
const StepFailureTexts kSweep2StepTexts = {
    nullptr,
    QT_TRANSLATE_NOOP("FeatureCommand", "Sweep2 undo unknown exception."),
    nullptr,
    QT_TRANSLATE_NOOP("FeatureCommand", "Sweep2 redo unknown exception."),
};

// A two-rail sweep of a reopened project rebuilds from its rails and at least one section.
[[maybe_unused]] const bool kSweep2RestoredRebuild = [] {
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc(
        "Sweep2", RestoredInputRebuild(3, &Sweep2Command::RebuildFromParams));
    return true;
}();

} // namespace

// Continuity is clamped before it is stored. sectionCount is the number of sections at build time,
// null ones included.
QMap<QString, QVariant> MakeSweep2Params(int continuity, int sectionCount)
{
    QMap<QString, QVariant> params;
    params.insert(QStringLiteral("continuity"), ClampContinuity(continuity));
    params.insert(QStringLiteral("sectionCount"), sectionCount);
    return params;
}

Sweep2Command::Sweep2Command() = default;
Sweep2Command::~Sweep2Command() = default;

void Sweep2Command::SetProfiles(const std::vector<TopoDS_Shape>& sections)
{
    // Passing the command's own section list back in leaves it as it is instead of copying it onto
    // itself.
    if (&sections != &m_sections)
        m_sections = sections;
}

void Sweep2Command::SetContinuity(int continuity)
{
    m_continuity = ClampContinuity(continuity);
}

bool Sweep2Command::CanExecute()
{
    // When either rail or the sections are missing, all three are replaced from the selection, but
    // only if at least three shapes are selected. With five selected, shapes 0 and 1 become the
    // rails and shapes 2 to 4 the sections. Otherwise the values already set stay, and the checks
    // below report what is missing.
    if (m_rail1.IsNull() || m_rail2.IsNull() || m_sections.empty()) {
        const std::vector<TopoDS_Shape> selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
        if (selected.size() >= 3) {
            m_rail1 = selected[0];
            m_rail2 = selected[1];
            m_sections.assign(selected.begin() + 2, selected.end());
        }
    }
    if (m_rail1.IsNull() || m_rail2.IsNull()) {
        Warn(kNeedsRails);
        return false;
    }
    if (m_sections.empty()) {
        Warn(kNoSection);
        return false;
    }
    if (!HasWireOrEdge(m_rail1) || !HasWireOrEdge(m_rail2)) {
        Warn(kRailKind);
        return false;
    }
    for (const TopoDS_Shape& section : m_sections) {
        // Null sections pass this check. Execute hands them to the builder as they are, while
        // RebuildFromParams drops them.
        if (!section.IsNull() && HasSolidOrShell(section)) {
            Warn(kSectionSolid);
            return false;
        }
    }
    return true;
}

void Sweep2Command::Execute()
{
    m_resultLabel = TDF_Label();
    // Status 1 marks failure and is set to 0 only at the very end, so every early return leaves it
    // at 1. Clearing the label first keeps a stale label from an earlier run out of the discard
    // below.
    m_nStatus = 1;
    if (!CanExecute())
        return;
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull()) {
        Warn(kSweep2NoDocument);
        return;
    }
    TopoDS_Shape result;
    const bool made = RunInTransaction(
        [&](const Handle(TDocStd_Document)&) {
            result = AdvancedSurfaceOp::BuildSweep2(m_rail1, m_rail2, m_sections, m_continuity);
            if (result.IsNull()) {
                Warn(kSweep2BuildFailed);
                return false;
            }
            m_resultLabel = AddNamedSurfaceResult(result, "Sweep2_");
            if (m_resultLabel.IsNull()) {
                Warn(kSweep2RegisterFailed);
                return false;
            }
            // Rails come first and sections after, matching how RebuildFromParams reads them back:
            // its first two input shapes are the rails and the rest are sections. Only inputs
            // found in the document get a label.
            std::vector<TopoDS_Shape> inputs = {m_rail1, m_rail2};
            inputs.insert(inputs.end(), m_sections.begin(), m_sections.end());
            m_inputLabels = PresentLabels(inputs);
            m_params = MakeSweep2Params(m_continuity, static_cast<int>(m_sections.size()));
            RecordFeature();
            return true;
        },
        kSweep2Occ, kSweep2Unknown);
    // When the lambda answers false, any result already registered is taken out of the viewer,
    // entities and history. The label is then cleared so Undo and Redo have no result to step.
    if (!made) {
        if (!m_resultLabel.IsNull())
            DiscardFailedNewShape(result, m_resultLabel);
        m_resultLabel = TDF_Label();
        return;
    }
    PresentNewResult(result);
    m_nStatus = 0;
}

void Sweep2Command::RecordFeature()
{
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    history.UpsertFeature("Sweep2", "Sweep2", m_resultLabel, m_inputLabels);
    history.SetFeatureParameters(m_resultLabel, m_params);
    history.SetFeatureRebuildFunc(m_resultLabel, &Sweep2Command::RebuildFromParams);
}

// The feature history keeps no rebuild function across the document's undo and redo: the
// feature leaves with the undone shape and is recorded again after the redo.
bool Sweep2Command::Undo()
{
    // A failed document step returns false before the history is touched, so the feature stays
    // recorded.
    if (!NewResultDocumentStep(this, m_resultLabel, true, kSweep2StepTexts))
        return false;
    FeatureHistoryManager::GetInstance().RemoveFeaturesByLabel(m_resultLabel);
    return true;
}

bool Sweep2Command::Redo()
{
    if (!NewResultDocumentStep(this, m_resultLabel, false, kSweep2StepTexts))
        return false;
    // RecordFeature reuses the labels and parameters kept from Execute, so the redone feature
    // matches the first one.
    RecordFeature();
    return true;
}

bool Sweep2Command::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        const std::vector<TDF_Label> inputs = RebuildInputLabels(label);
        // A rebuild needs both rail labels and, further down, at least one non-null section. Any
        // shortfall answers false without calling StoreRebuiltShape, so the stored shape stays as
        // it is.
        if (inputs.size() < 2)
            return false;
        const std::vector<TopoDS_Shape> shapes = ShapesOf(inputs);
        if (shapes[0].IsNull() || shapes[1].IsNull())
            return false;
        std::vector<TopoDS_Shape> sections;
        for (std::size_t i = 2; i < shapes.size(); ++i) {
            if (!shapes[i].IsNull())
                sections.push_back(shapes[i]);
        }
        if (sections.empty())
            return false;
        // A missing continuity falls back to 1, and any stored value is clamped again before the
        // build.
        const int continuity = ClampContinuity(params.value(QStringLiteral("continuity"), 1).toInt());
        const TopoDS_Shape shape = AdvancedSurfaceOp::BuildSweep2(shapes[0], shapes[1], sections, continuity);
        if (shape.IsNull())
            return false;
        return StoreRebuiltShape(label, shape);
    });
}
