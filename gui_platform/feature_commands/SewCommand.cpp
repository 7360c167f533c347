/*
 * Sews the input shapes into one new document shape inside a single transaction and keeps its
 * label for undo and redo. Execute checks the inputs and the document. The transaction step then
 * sews, logs the result's counts, optionally refuses an invalid result, registers and names the
 * shape, and gives it a history record. Any refusal in that step returns false, and a shape
 * already registered by then is discarded. Undo and Redo hand the kept label to
 * NewResultDocumentStep.
 */
#include "SewCommand.h"

#include "FeatureCommandSupport.h"
#include "FeatureHistoryManager.h"
#include "NewShapeResult.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SweepLoftUtilities.h"

#include <BRepBuilderAPI_Sewing.hxx>
#include <TDocStd_Document.hxx>

#include <cfloat>

using namespace feature_commands;

namespace {

const char* const kSewTooFew = QT_TRANSLATE_NOOP("FeatureCommand", "Sew needs at least two shapes.");
const char* const kTolerance = QT_TRANSLATE_NOOP("FeatureCommand", "Invalid sew tolerance.");
const char* const kSewNoDocument = QT_TRANSLATE_NOOP("FeatureCommand", "No active document for sew.");
const char* const kSewEmpty = QT_TRANSLATE_NOOP("FeatureCommand", "Sew produced empty shape.");
const char* const kStrict = QT_TRANSLATE_NOOP("FeatureCommand", "Sew strict validation failed.");
const char* const kSewRegisterFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Failed to register sew shape.");
const char* const kSewOcc = QT_TRANSLATE_NOOP("FeatureCommand", "Sew OCC exception.");
const char* const kSewUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Sew unknown exception.");

const StepFailureTexts kSewStepTexts = {
    QT_TRANSLATE_NOOP("FeatureCommand", "Sew undo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Sew undo unknown exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Sew redo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Sew redo unknown exception."),
};

// "Sew result stats - valid:true, solids:0, shells:1, faces:6" (never translated).
QString StatsLine(const ShapeStats& stats)
{
    return QStringLiteral("Sew result stats - valid:") +
           (stats.valid ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(", solids:") +
           QString::number(stats.solidCount) + QStringLiteral(", shells:") + QString::number(stats.shellCount) +
           QStringLiteral(", faces:") + QString::number(stats.faceCount);
}

} // namespace

SewCommand::SewCommand() = default;
SewCommand::~SewCommand() = default;

bool SewCommand::CanExecute()
{
    // The selection is taken only when fewer than two shapes were set, so a single set shape is
    // replaced by the selection, not joined with it.
    if (m_inputs.size() < 2)
        m_inputs = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
    if (m_inputs.size() < 2) {
        Warn(kSewTooFew);
        return false;
    }
    // Written as a negated comparison so that NaN is refused too; zero and negative values fail as
    // well, while the default 1e-6 passes.
    if (!(m_tolerance >= DBL_MIN)) {
        Warn(kTolerance);
        return false;
    }
    return true;
}

void SewCommand::Execute()
{
    // Cleared first so a refused or failed run leaves no label from an earlier run and keeps
    // status 1.
    m_resultLabel = TDF_Label();
    m_nStatus = 1;
    if (!CanExecute())
        return;
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull()) {
        Warn(kSewNoDocument);
        return;
    }
    TopoDS_Shape sewn;
    const bool made = RunInTransaction(
        [&](const Handle(TDocStd_Document)&) {
            BRepBuilderAPI_Sewing sewing(m_tolerance, true, true, true, true);
            for (const TopoDS_Shape& input : m_inputs) {
                // Null inputs are skipped without a warning, although CanExecute counted them
                // toward the two it needs.
                if (!input.IsNull())
                    sewing.Add(input);
            }
            sewing.Perform();
            // Captured outside the transaction step so that the failure path below can discard it.
            sewn = sewing.SewedShape();
            if (sewn.IsNull()) {
                Warn(kSewEmpty);
                return false;
            }
            const ShapeStats stats = CollectShapeStats(sewn);
            // Logged before the strict check, so a refused result still reports its counts.
            Say(2, StatsLine(stats));
            if (!stats.valid && m_strictValidation) {
                Warn(kStrict);
                return false;
            }
            m_resultLabel = AddNamedSurfaceResult(sewn, "Sew");
            if (m_resultLabel.IsNull()) {
                Warn(kSewRegisterFailed);
                return false;
            }
            // Adding the shape gave its new label a plain record, so the guard finds one and
            // the sewn shape keeps it.
            FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
            // PresentLabels leaves out inputs that are not in the document, so the record lists
            // only the inputs' real labels.
            if (!history.GetFeatureByLabel(m_resultLabel))
                history.AddFeature("Sew", "Sew", m_resultLabel, PresentLabels(m_inputs));
            return true;
        },
        kSewOcc, kSewUnknown);
    if (!made) {
        // A label here means the shape was already registered before a later step refused it.
        if (!m_resultLabel.IsNull())
            DiscardFailedNewShape(sewn, m_resultLabel);
        m_resultLabel = TDF_Label();
        return;
    }
    // The result is selected, and the status set to 0, only after the transaction succeeded.
    PresentNewResult(sewn);
    m_nStatus = 0;
}

bool SewCommand::Undo()
{
    return NewResultDocumentStep(this, m_resultLabel, true, kSewStepTexts);
}

bool SewCommand::Redo()
{
    return NewResultDocumentStep(this, m_resultLabel, false, kSewStepTexts);
}
