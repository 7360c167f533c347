/*
 * Builds an advanced loft through two or more profile shapes, optionally steered by guide curves,
 * and keeps it as a rebuildable feature. CanExecute checks the inputs and may fill the profiles
 * from the current selection. Execute sanitizes the options, then builds, registers, names and
 * records the result inside one document transaction. RecordFeature stores the input labels, the
 * parameters and the rebuild function under the result label; Undo drops that record with the
 * shape and Redo records it again. RebuildFromParams rebuilds from the stored labels and
 * parameters, also for reopened projects through a registration made at load time.
 */
#include "LoftCommands.h"

#include "FeatureHistoryManager.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SweepLoftUtilities.h"

#include <TDocStd_Document.hxx>

#include <cmath>

using namespace feature_commands;

namespace {

const char* const kAdvancedLoftTooFew = QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft needs at least two profiles.");
const char* const kAdvancedLoftProfileTwice = QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft profiles must be distinct shapes.");
const char* const kAdvancedLoftGuideTwice = QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft guides must be distinct shapes.");
const char* const kAdvancedLoftProfileSolid = QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft profiles cannot be solid/shell.");
const char* const kAdvancedLoftProfileNoCurves =
    QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft profiles must contain wire/edge geometry.");
const char* const kAdvancedLoftGuideSolid = QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft guides cannot be solid/shell.");
const char* const kAdvancedLoftGuideNoCurves =
    QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft guides must contain wire/edge geometry.");
const char* const kAdvancedLoftNoDocument = QT_TRANSLATE_NOOP("FeatureCommand", "No active document for advanced loft.");
const char* const kAdvancedLoftHighRisk = QT_TRANSLATE_NOOP(
    "FeatureCommand", "Advanced loft high-risk input detected; switched to stability-safe parameters.");
const char* const kAdvancedLoftNormalized =
    QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft parameters normalized to stability-safe values.");
const char* const kAdvancedLoftFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft failed.");
const char* const kAdvancedLoftRegister = QT_TRANSLATE_NOOP("FeatureCommand", "Failed to register advanced loft result.");
const char* const kAdvancedLoftOcc = QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft OCC exception.");
const char* const kAdvancedLoftUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft unknown exception.");
// Passed to NewResultDocumentStep by Undo and Redo: the two undo texts come first, then the two
// redo texts, each pair as OCC then unknown.
const StepFailureTexts kStepTexts = {
    QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft undo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft undo unknown exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft redo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Advanced loft redo unknown exception."),
};

const char* const kAdvancedLoftType = "AdvancedLoft";

bool SameOptions(const AdvancedLoftOptions& a, const AdvancedLoftOptions& b)
{
    // The options are compared field by field; the tolerance counts as equal only within 1e-18, so
    // any real change to it is a difference.
    return a.makeSolid == b.makeSolid && a.ruled == b.ruled && a.checkCompatibility == b.checkCompatibility &&
           std::fabs(a.tolerance - b.tolerance) <= 1e-18 && a.smoothing == b.smoothing &&
           a.continuity == b.continuity && a.maxDegree == b.maxDegree && a.parametrization == b.parametrization &&
           a.guideMode == b.guideMode;
}

// The first refusal text for the inputs of one list; null when all pass.
const char* RefusalOf(const std::vector<TopoDS_Shape>& shapes, const char* solidText, const char* noCurvesText)
{
    // Each shape is checked for a solid or shell before its curves, and the first shape that fails
    // decides the text; an empty list passes.
    for (const TopoDS_Shape& shape : shapes) {
        if (HasSolidOrShell(shape))
            return solidText;
        if (!HasWireOrEdge(shape))
            return noCurvesText;
    }
    return nullptr;
}

// Appends the non-null labels of the shapes to into and returns it, so two nested calls give one
// list: profiles first, then guides, each in input order. Shapes without a label are dropped,
// which RebuildFromParams has to allow for.
std::vector<TDF_Label> LabelledOnly(const std::vector<TopoDS_Shape>& shapes, std::vector<TDF_Label> into)
{
    for (const TDF_Label& label : LabelsOf(shapes)) {
        if (!label.IsNull())
            into.push_back(label);
    }
    return into;
}

// An advanced loft of a reopened project rebuilds like a new one.
[[maybe_unused]] const bool kAdvancedLoftRestoredRebuild = [] {
    // Runs once during static initialization, before any command exists, so AdvancedLoft features
    // read from a saved project get the same rebuild function as new ones.
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc(kAdvancedLoftType, &AdvancedLoftCommand::RebuildFromParams);
    return true;
}();

} // namespace

QMap<QString, QVariant> MakeAdvancedLoftParams(const AdvancedLoftOptions& options, int profileCount, int guideCount)
{
    QMap<QString, QVariant> params;
    params.insert(QStringLiteral("makeSolid"), options.makeSolid);
    params.insert(QStringLiteral("ruled"), options.ruled);
    params.insert(QStringLiteral("checkCompatibility"), options.checkCompatibility);
    params.insert(QStringLiteral("tolerance"), options.tolerance);
    params.insert(QStringLiteral("smoothing"), options.smoothing);
    // Enumerations are stored as ints, the form in which RebuildFromParams reads them back.
    params.insert(QStringLiteral("continuity"), static_cast<int>(options.continuity));
    params.insert(QStringLiteral("maxDegree"), static_cast<int>(options.maxDegree));
    params.insert(QStringLiteral("parametrization"), static_cast<int>(options.parametrization));
    params.insert(QStringLiteral("guideMode"), static_cast<int>(options.guideMode));
    // The counts let RebuildFromParams split the single ordered input list back into profiles and
    // guides.
    params.insert(QStringLiteral("profileCount"), profileCount);
    params.insert(QStringLiteral("guideCount"), guideCount);
    return params;
}

AdvancedLoftCommand::AdvancedLoftCommand() = default;
AdvancedLoftCommand::~AdvancedLoftCommand() = default;

void AdvancedLoftCommand::SetProfiles(const std::vector<TopoDS_Shape>& profiles)
{
    // The assignment is skipped when the command's own vector is passed back in.
    if (&profiles != &m_profiles)
        m_profiles = profiles;
}

void AdvancedLoftCommand::SetGuideCurves(const std::vector<TopoDS_Shape>& guides)
{
    if (&guides != &m_guides)
        m_guides = guides;
}

void AdvancedLoftCommand::SetOptions(const AdvancedLoftOptions& options)
{
    m_options = options;
}

void AdvancedLoftCommand::SetRequestedName(const std::string& name)
{
    m_requestedName = name;
}

bool AdvancedLoftCommand::CanExecute()
{
    // The selection replaces the profiles only when fewer than two were set and at least two
    // shapes are selected. The replacement stays in m_profiles for Execute and later calls.
    if (m_profiles.size() < 2) {
        const std::vector<TopoDS_Shape> selected = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
        if (selected.size() >= 2)
            m_profiles = selected;
    }
    const char* refusal = nullptr;
    // The checks run in a fixed order and only the first refusal is reported: profile count,
    // duplicate profiles, duplicate guides, then each profile's content and each guide's content.
    if (m_profiles.size() < 2)
        refusal = kAdvancedLoftTooFew;
    else if (HasDuplicateShapes(m_profiles))
        refusal = kAdvancedLoftProfileTwice;
    else if (HasDuplicateShapes(m_guides))
        refusal = kAdvancedLoftGuideTwice;
    else if (!(refusal = RefusalOf(m_profiles, kAdvancedLoftProfileSolid, kAdvancedLoftProfileNoCurves)))
        refusal = RefusalOf(m_guides, kAdvancedLoftGuideSolid, kAdvancedLoftGuideNoCurves);
    if (refusal) {
        Warn(refusal);
        return false;
    }
    return true;
}

void AdvancedLoftCommand::Execute()
{
    // Status 1 covers every early return and becomes 0 only at the end. CanExecute runs again
    // because Execute may be called without it, and it may fill the profiles from the selection.
    SetStatusCode(1);
    if (!CanExecute())
        return;
    // Earlier results are cleared before the document check, so a failed run leaves no stale label
    // or feature id behind.
    m_resultLabel = TDF_Label();
    m_featureId = -1;
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull()) {
        Warn(kAdvancedLoftNoDocument);
        return;
    }
    AdvancedLoftOptions sanitized;
    TopoDS_Shape result;
    TDF_Label label;
    const bool made = RunInTransaction(
        [&](const Handle(TDocStd_Document)&) {
            bool highRisk = false;
            bool changed = false;
            // Sanitizing runs inside the transaction, just before the build; the highRisk and
            // changed flags only choose which message is shown.
            sanitized =
                AdvancedSurfaceOp::SanitizeAdvancedLoftOptions(m_profiles, m_guides, m_options, &highRisk, &changed);
            if (changed)
                Say(1, Tr(highRisk ? kAdvancedLoftHighRisk : kAdvancedLoftNormalized));
            result = AdvancedSurfaceOp::BuildAdvancedLoft(m_profiles, m_guides, sanitized);
            if (result.IsNull()) {
                Warn(kAdvancedLoftFailed);
                return false;
            }
            SarnTopGUIManager::GetInstance()->AddShapeToDoc(result);
            ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
            label = labels->GetShapeLabel(result);
            if (label.IsNull()) {
                Warn(kAdvancedLoftRegister);
                return false;
            }
            const std::string name = m_requestedName.empty() ? DefaultName(kAdvancedLoftType) : m_requestedName;
            // The name and display mode go on the shape stored at the label, or on the built shape
            // when the label gives none back.
            TopoDS_Shape stored = labels->GetShapeByLabel(label);
            if (stored.IsNull())
                stored = result;
            labels->SetShapeName(&stored, name);
            labels->SetShapeDisplayMode(stored, "surface");

            m_resultLabel = label;
            // The labels are kept in profile-then-guide order, matching the counts saved in
            // m_params.
            m_inputLabels = LabelledOnly(m_guides, LabelledOnly(m_profiles, {}));
            m_params = MakeAdvancedLoftParams(sanitized, static_cast<int>(m_profiles.size()),
                                              static_cast<int>(m_guides.size()));
            RecordFeature();
            return true;
        },
        kAdvancedLoftOcc, kAdvancedLoftUnknown);
    // The transaction reported failure, so the label and feature id set inside it are dropped.
    if (!made) {
        m_resultLabel = TDF_Label();
        m_featureId = -1;
        return;
    }
    SelectShapes({result});
    RefreshWithSelection();
    // Later runs and the saved parameters start from the sanitized options rather than the
    // requested ones.
    if (!SameOptions(sanitized, m_options))
        m_options = sanitized;
    SetStatusCode(0);
}

void AdvancedLoftCommand::RecordFeature()
{
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    // Upsert lets Redo call this again for the same label without creating a second record.
    history.UpsertFeature(kAdvancedLoftType, kAdvancedLoftType, m_resultLabel, m_inputLabels);
    history.SetFeatureParameters(m_resultLabel, m_params);
    history.SetFeatureRebuildFunc(m_resultLabel, &AdvancedLoftCommand::RebuildFromParams);
    const FeatureHistoryItem* item = history.GetFeatureByLabel(m_resultLabel);
    // A missing record leaves -1, which Undo treats as nothing to remove.
    m_featureId = item ? item->id : -1;
}

bool AdvancedLoftCommand::Undo()
{
    // A false result returns before the feature record is touched.
    if (!NewResultDocumentStep(this, m_resultLabel, true, kStepTexts))
        return false;
    // The feature history keeps no rebuild function across the document's undo and redo:
    // the record goes with the shape and comes back whole on redo.
    if (m_featureId > 0)
        FeatureHistoryManager::GetInstance().RemoveFeature(m_featureId);
    m_featureId = -1;
    return true;
}

bool AdvancedLoftCommand::Redo()
{
    if (!NewResultDocumentStep(this, m_resultLabel, false, kStepTexts))
        return false;
    // The feature is recorded again from the input labels and parameters kept from Execute.
    RecordFeature();
    return true;
}

bool AdvancedLoftCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        const std::vector<TDF_Label> inputs = RebuildInputLabels(label);
        const int n = static_cast<int>(inputs.size());
        // Fewer than two labelled inputs cannot form a loft.
        if (n < 2)
            return false;
        int profiles = params.value(QStringLiteral("profileCount"), 0).toInt();
        int guides = params.value(QStringLiteral("guideCount"), -1).toInt();
        // When counts are present, the profiles must fit among the inputs and the guides are cut
        // to what remains. For example, profileCount 3 and guideCount 2 with four inputs give one
        // guide, while profileCount 3 with two inputs fails. A missing guideCount (-1) takes all
        // the rest.
        if (profiles >= 2) {
            if (profiles > n)
                return false;
            if (guides < 0 || profiles + guides > n)
                guides = n - profiles;
        } else {
            // A record without counts: every input is a profile.
            profiles = n;
            guides = 0;
        }
        const std::vector<TopoDS_Shape> shapes = ShapesOf(inputs);
        // Only the inputs that are used are checked; inputs beyond profiles + guides are ignored,
        // as with 2 profiles, 1 guide and four inputs.
        for (int i = 0; i < profiles + guides; ++i) {
            if (shapes[i].IsNull())
                return false;
        }
        const std::vector<TopoDS_Shape> profileShapes(shapes.begin(), shapes.begin() + profiles);
        const std::vector<TopoDS_Shape> guideShapes(shapes.begin() + profiles, shapes.begin() + profiles + guides);
        const AdvancedLoftOptions defaults;
        AdvancedLoftOptions options;
        // Each missing key falls back to the default of a freshly made AdvancedLoftOptions.
        options.makeSolid = params.value(QStringLiteral("makeSolid"), defaults.makeSolid).toBool();
        options.ruled = params.value(QStringLiteral("ruled"), defaults.ruled).toBool();
        options.checkCompatibility =
            params.value(QStringLiteral("checkCompatibility"), defaults.checkCompatibility).toBool();
        options.tolerance = params.value(QStringLiteral("tolerance"), defaults.tolerance).toDouble();
        options.smoothing = params.value(QStringLiteral("smoothing"), defaults.smoothing).toBool();
        options.continuity = params.value(QStringLiteral("continuity"), defaults.continuity).toInt();
        options.maxDegree = params.value(QStringLiteral("maxDegree"), defaults.maxDegree).toInt();
        options.parametrization = params.value(QStringLiteral("parametrization"), defaults.parametrization).toInt();
        options.guideMode = params.value(QStringLiteral("guideMode"), defaults.guideMode).toInt();
        // The recorded options were made safe when the feature was built: used as they stand.
        const TopoDS_Shape rebuilt = AdvancedSurfaceOp::BuildAdvancedLoft(profileShapes, guideShapes, options);
        if (rebuilt.IsNull())
            return false;
        // Any failed check above returns false before StoreRebuiltShape is called; GuardedRebuild
        // wraps the whole attempt.
        return StoreRebuiltShape(label, rebuilt);
    });
}
