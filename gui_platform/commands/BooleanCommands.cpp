/*
 * Carries out the Unite and Subtract commands over a shared base. SetCandidates records each input
 * shape's label, and CanExecute checks that at least two inputs still resolve to shapes. Execute
 * computes the result and hands it to FinishBoolean, which names it, hides or removes the inputs
 * and records the feature with its rebuild function. Unite lets the modelling operation write the
 * fused shape and then opens a second transaction of its own; Subtract cuts the shapes itself and
 * passes the result to AddResult, which wraps everything in one transaction. Undo and Redo run the
 * document's own undo and redo, with hooks that put the viewer, the inputs and their visibility
 * right around them.
 */
#include "BooleanCommands.h"

#include "BooleanFeatureServices.h"
#include "CommandMessages.h"
#include "CoreDocument.h"
#include "FeatureHistoryManager.h"
#include "FeatureReRegistration.h"
#include "OvraGeometryOp.h"
#include "ParametricFeatureManager.h"
#include "RestoredFeatureRebuild.h"
#include "SarnBasicViewer.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QCoreApplication>

#include <TDocStd_Document.hxx>

#include <memory>

using ovra_commands::Output;

namespace {

// Must match the context given to QT_TRANSLATE_NOOP below, or translate would not find the marked
// texts.
const char* const kContext = "BooleanCommand";

// Only marked for extraction here; CanExecute translates them when it reports.
const char* const kUniteTooFew = QT_TRANSLATE_NOOP("BooleanCommand", "Please select at least two shapes to unite.");
const char* const kUniteInvalid =
    QT_TRANSLATE_NOOP("BooleanCommand", "Please select at least two valid shapes to unite.");
const char* const kSubtractTooFew =
    QT_TRANSLATE_NOOP("BooleanCommand", "Please select at least two shapes to subtract.");
const char* const kSubtractInvalid =
    QT_TRANSLATE_NOOP("BooleanCommand", "Please select at least two valid shapes to subtract.");

// Unions and subtractions of a reopened project rebuild from their input labels.
[[maybe_unused]] const bool kBooleanCommandsRestoredRebuild = [] {
    // Runs once during static initialisation, keyed by feature type, with the same static rebuild
    // functions the live commands hand to FinishBoolean.
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    history.SetRestoredRebuildFunc("Unite", RestoredInputRebuild(2, &UniteCommand::RebuildFromParams));
    history.SetRestoredRebuildFunc("Subtract", RestoredInputRebuild(2, &SubtractCommand::RebuildFromParams));
    return true;
}();

} // namespace

// A null shape keeps a null label at its position, so labels and candidates stay index-parallel
// and CanExecute later refuses that input as invalid.
void BooleanCommandBase::SetCandidates(std::vector<TopoDS_Shape> shapes)
{
    m_inputLabels.clear();
    for (const TopoDS_Shape& shape : shapes)
        m_inputLabels.push_back(shape.IsNull() ? TDF_Label() : ShapeLabelMgr::GetInstance()->GetShapeLabel(shape));
    m_candidates = std::move(shapes);
}

bool BooleanCommandBase::CanExecute()
{
    // Counts given shapes, nulls included: three shapes with one null pass here and fail the loop
    // below.
    if (m_inputLabels.size() < 2) {
        Output(2, QCoreApplication::translate(kContext, m_texts.tooFew));
        return false;
    }
    for (const TDF_Label& label : m_inputLabels) {
        // A label whose shape has since left the document is refused as well as a null one.
        if (label.IsNull() || ShapeLabelMgr::GetInstance()->GetShapeByLabel(label).IsNull()) {
            Output(2, QCoreApplication::translate(kContext, m_texts.invalid));
            return false;
        }
    }
    return true;
}

void BooleanCommandBase::FinishBoolean(bool (*rebuild)(const TDF_Label&, const QMap<QString, QVariant>&))
{
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    ApplyBooleanResultName(m_candidates, m_resultShape, m_texts.fallbackName);
    labels->SetShapeDisplayMode(m_resultShape, "surface");
    const bool parametric = ParametricFeatureManager::GetInstance().IsEnabled();
    // Every visibility is read before any input is hidden: an input given twice must not
    // come back hidden on undo.
    m_visibilityBefore.clear();
    for (const TopoDS_Shape& candidate : m_candidates)
        m_visibilityBefore.push_back(labels->GetShapeVisibilty(candidate));
    // With parametric mode on, the inputs stay in the document, hidden; otherwise
    // RemoveBooleanInput takes them out.
    for (const TopoDS_Shape& candidate : m_candidates) {
        if (parametric)
            labels->SetShapeVisibilty(candidate, false);
        else
            RemoveBooleanInput(candidate);
    }
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    // The record ties the result label to the input labels; the parameters carry the input count,
    // e.g. 3 for three shapes.
    history.UpsertFeature(m_texts.featureType, m_texts.featureType, m_resultLabel, m_inputLabels);
    history.SetFeatureParameters(m_resultLabel, MakeBooleanFeatureParams(static_cast<int>(m_inputLabels.size())));
    history.SetFeatureRebuildFunc(m_resultLabel, rebuild);
    // Without a record m_featureId keeps its previous value, -1 on a fresh command.
    if (const FeatureHistoryItem* item = history.GetFeatureByLabel(m_resultLabel)) {
        m_featureId = item->id;
        // The parametric rebuild recomputes the result when an input changes.
        FeatureReRegistration::RegisterBooleanFeatureFromHistory(*item);
    }
    gui->UpdateGeometryTreeAndViewer();
}

void BooleanCommandBase::AddResult(const TopoDS_Shape& result,
                                   bool (*rebuild)(const TDF_Label&, const QMap<QString, QVariant>&))
{
    // A null result or a missing document returns with the status untouched, so Subtract's earlier
    // 1 stands.
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (result.IsNull() || doc.IsNull())
        return;
    // Every change of the document in one transaction: the command's undo reverts exactly it.
    doc->NewCommand();
    m_resultShape = result;
    SarnTopGUIManager::GetInstance()->AddShapeToDoc(m_resultShape);
    m_resultLabel = ShapeLabelMgr::GetInstance()->GetShapeLabel(m_resultShape);
    // Aborting takes back AddShapeToDoc, so a result that got no label leaves no trace in the
    // document.
    if (m_resultLabel.IsNull()) {
        doc->AbortCommand();
        return;
    }
    FinishBoolean(rebuild);
    // Committed only after FinishBoolean, so naming, hidden or removed inputs and the feature
    // record share one transaction with the result.
    doc->CommitCommand();
    m_nStatus = 0;
}

bool BooleanCommandBase::Undo()
{
    // The mode is read when Undo runs, not taken from Execute.
    const bool parametric = ParametricFeatureManager::GetInstance().IsEnabled();
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    // Runs before the document undo; it takes the result out of the document, found through its
    // label when there is one, else through the cached shape.
    const auto pre = [this, labels, gui] {
        const TopoDS_Shape shown = m_resultLabel.IsNull() ? m_resultShape : labels->GetShapeByLabel(m_resultLabel);
        if (!shown.IsNull())
            gui->RemoveShapeFromDoc(shown, false);
    };
    // After the document undo the inputs' labels hold their shapes again; putting them back
    // before it would give a removed input a second, new label.
    const auto post = [this, parametric, labels, gui] {
        if (!parametric) {
            for (const TDF_Label& label : m_inputLabels)
                ShowLabelShape(label);
        }
        // Restores each input's visibility by position; a missing entry counts as visible, and a
        // shape is written only when its visibility differs.
        for (std::size_t i = 0; i < m_inputLabels.size(); ++i) {
            const TopoDS_Shape shape = labels->GetShapeByLabel(m_inputLabels[i]);
            if (m_inputLabels[i].IsNull() || shape.IsNull())
                continue;
            const bool visible = i < m_visibilityBefore.size() ? m_visibilityBefore[i] : true;
            if (labels->GetShapeVisibilty(shape) != visible)
                labels->SetShapeVisibilty(shape, visible);
        }
        gui->UpdateGeometryTreeAndViewer();
    };
    return RunDocumentUndo(this, pre, post, false);
}

bool BooleanCommandBase::Redo()
{
    const bool parametric = ParametricFeatureManager::GetInstance().IsEnabled();
    // After the document redo the result is looked up by its label; with parametric mode off the
    // cached shape stands in when the label gives none.
    const auto post = [this, parametric] {
        ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
        TopoDS_Shape shape = m_resultLabel.IsNull() ? TopoDS_Shape() : labels->GetShapeByLabel(m_resultLabel);
        if (shape.IsNull() && !parametric)
            shape = m_resultShape;
        PresentBooleanResult(m_inputLabels, m_candidates, shape, m_texts.fallbackName, parametric);
        ShowLabelShape(m_resultLabel);
        SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    };
    return RunDocumentRedo(this, {}, post, false);
}

// ---- Unite ------------------------------------------------------------------------------------

UniteCommand::UniteCommand()
    : BooleanCommandBase({"Unite", "Unite_Result", kUniteTooFew, kUniteInvalid})
{
}

void UniteCommand::SetUniteCandidates(std::vector<TopoDS_Shape> shapes)
{
    SetCandidates(std::move(shapes));
    // Drops the list from an earlier run; until FinishBoolean refills it, Undo treats every input
    // as visible.
    m_visibilityBefore.clear();
}

void UniteCommand::Execute()
{
    // Failure until the very end, so each early return below leaves status 1.
    m_nStatus = 1;
    // The modelling operation puts the fused shape into the document itself and returns its label;
    // a null label means the fuse failed.
    const TDF_Label label = OvraGeometryOp::PerformUnite(m_candidates, false);
    if (label.IsNull())
        return;
    m_resultLabel = label;
    m_resultShape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    if (m_resultShape.IsNull())
        return;
    // The fuse is the modelling operation's own transaction; naming, the inputs and the
    // record are a second one, so the command's undo reverts both and nothing else.
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    doc->NewCommand();
    SarnTopGUIManager::GetInstance()->AddShapeToDoc(m_resultShape);
    // The same static rebuild function is registered for restored projects, so live and reopened
    // features rebuild alike.
    FinishBoolean(&UniteCommand::RebuildFromParams);
    doc->CommitCommand();
    m_nStatus = 0;
}

bool UniteCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return RebuildUniteFeature(label, params);
}

// ---- Subtract ---------------------------------------------------------------------------------

SubtractCommand::SubtractCommand()
    : BooleanCommandBase({"Subtract", "Subtract_Result", kSubtractTooFew, kSubtractInvalid})
{
}

void SubtractCommand::SetSubtractCandidates(std::vector<TopoDS_Shape> shapes)
{
    SetCandidates(std::move(shapes));
}

void SubtractCommand::Execute()
{
    m_nStatus = 1;
    TopoDS_Shape result;
    // Cuts left to right: for A, B, C the result is (A − B) − C. The loop stops at the first null
    // cut, and AddResult then does nothing; fewer than two shapes leave the result null as well.
    if (m_candidates.size() >= 2) {
        result = m_candidates.front();
        for (std::size_t i = 1; i < m_candidates.size() && !result.IsNull(); ++i)
            result = CutTwoShapes(result, m_candidates[i]);
    }
    AddResult(result, &SubtractCommand::RebuildFromParams);
}

bool SubtractCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return RebuildSubtractFeature(label, params);
}
