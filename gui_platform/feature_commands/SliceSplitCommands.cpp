/*
 * Cuts shapes with a plane given by a base point and a normal, using HalfSpaceCommon for each
 * side. Slice puts the normal-side piece on each input's label. For each labelled input it keeps a
 * rebuildable "Slice" record in a FeatureRecords list, which undo forgets and redo records again;
 * the same rebuild is registered for slices of reopened projects. Split puts the normal-side piece
 * on the input's label, adds the other side as a new document shape, and adds plain "Split"
 * records only where none exist. Both commands cut all inputs in one transaction; when it fails,
 * they take the pieces off the display and show the inputs' labels again.
 */
#include "SliceSplitCommands.h"

#include "CoreDocument.h"
#include "FeatureCommandSupport.h"
#include "FeatureHistoryManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SourceShapeText.h"

#include <TDocStd_Document.hxx>

using namespace feature_commands;

namespace {

const char* const kSliceNone = QT_TRANSLATE_NOOP("FeatureCommand", "No shape selected for slice.");
const char* const kSliceNormal = QT_TRANSLATE_NOOP("FeatureCommand", "Invalid slice normal.");
const char* const kSliceFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Slice failed for shape");
const char* const kSliceUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Slice failed with unknown exception.");
const char* const kSplitNone = QT_TRANSLATE_NOOP("FeatureCommand", "No shape selected for split.");
const char* const kSplitNormal = QT_TRANSLATE_NOOP("FeatureCommand", "Invalid split normal.");
const char* const kSplitFailed = QT_TRANSLATE_NOOP("FeatureCommand", "Split failed on shape.");
const char* const kSplitEmpty = QT_TRANSLATE_NOOP("FeatureCommand", "Split produced empty result.");
const char* const kSplitOcc = QT_TRANSLATE_NOOP("FeatureCommand", "Split failed with OCC exception.");
const char* const kSplitUnknown = QT_TRANSLATE_NOOP("FeatureCommand", "Split failed with unknown exception.");
const StepFailureTexts kSplitStepTexts = {
    QT_TRANSLATE_NOOP("FeatureCommand", "Split undo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Split undo unknown exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Split redo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "Split redo unknown exception."),
};

FeatureParams SliceParams(const gp_XYZ& base, const gp_XYZ& normal, const TopoDS_Shape& source)
{
    // Each coordinate is stored under its own key, and RebuildFromParams reads them back by the
    // same names. The source goes in as BREP text so that a rebuild starts from the uncut shape.
    FeatureParams params;
    params.insert(QStringLiteral("baseX"), base.X());
    params.insert(QStringLiteral("baseY"), base.Y());
    params.insert(QStringLiteral("baseZ"), base.Z());
    params.insert(QStringLiteral("normalX"), normal.X());
    params.insert(QStringLiteral("normalY"), normal.Y());
    params.insert(QStringLiteral("normalZ"), normal.Z());
    params.insert(QStringLiteral("sourceBrep"), ShapeToBrepText(source));
    return params;
}

// A slice of a reopened project rebuilds from its saved source like a new one.
[[maybe_unused]] const bool kSliceRestoredRebuild = [] {
    // Runs once during static initialization of this file.
    FeatureHistoryManager::GetInstance().SetRestoredRebuildFunc("Slice", &SliceObjectCommand::RebuildFromParams);
    return true;
}();

} // namespace

// ---- Slice ------------------------------------------------------------------------------------

SliceObjectCommand::SliceObjectCommand() = default;
SliceObjectCommand::~SliceObjectCommand() = default;

void SliceObjectCommand::SetSlicePlane(const gp_Pnt& base, const gp_Dir& normal)
{
    // A gp_Dir is a unit vector, so the stored normal has length 1 here.
    m_base = base.XYZ();
    m_normal = normal.XYZ();
}

void SliceObjectCommand::PrepareTargets()
{
    m_inputLabels = LabelsOf(m_inputs);
}

bool SliceObjectCommand::CanExecute()
{
    TakeSelectionWhenEmpty(m_inputs);
    if (m_inputs.empty()) {
        Warn(kSliceNone);
        return false;
    }
    if (IsZeroVector(m_normal.X(), m_normal.Y(), m_normal.Z())) {
        Warn(kSliceNormal);
        return false;
    }
    // Labels are looked up only once the run is accepted; ReselectAfterUndo reads them.
    PrepareTargets();
    return true;
}

void SliceObjectCommand::Execute()
{
    // Execute does not call CanExecute: it works on m_inputs as they stand, without falling back
    // on the selection.
    m_nStatus = 1;
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull()) {
        m_nStatus = 3;
        return;
    }
    // Cleared so that a rerun keeps no pieces or records from the last one.
    m_results.clear();
    m_records.Clear();
    const bool sliced = RunInTransaction(
        [this](const Handle(TDocStd_Document)&) {
            ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
            for (const TopoDS_Shape& input : m_inputs) {
                // The label is read before UpdateShapeToDoc puts the piece on it; a null input
                // gets a null label.
                const TDF_Label label = input.IsNull() ? TDF_Label() : labels->GetShapeLabel(input);
                // true keeps the side the normal points to, the same side RebuildFromParams keeps.
                const TopoDS_Shape piece = HalfSpaceCommon(input, m_base, m_normal, true);
                if (piece.IsNull()) {
                    Warn(kSliceFailed);
                    continue;
                }
                // Built from the input before it is replaced, so the record holds the uncut
                // source.
                const FeatureParams params = SliceParams(m_base, m_normal, input);
                SarnTopGUIManager::GetInstance()->UpdateShapeToDoc(input, piece);
                m_results.push_back(piece);
                // An input without a label still has its piece kept, but it gets no record and so
                // cannot be rebuilt.
                if (!label.IsNull())
                    m_records.Add("Slice", "Slice", label, {label}, params, &SliceObjectCommand::RebuildFromParams);
            }
            // One piece is enough for success; the step returns false only when every input
            // failed.
            return !m_results.empty();
        },
        kSliceFailed, kSliceUnknown);
    if (!sliced) {
        // A run cut short by a kernel failure: the labels have their shapes back, the display too.
        for (std::size_t i = 0; i < m_results.size(); ++i)
            SarnTopGUIManager::GetInstance()->RemoveShapeFromDoc(m_results[i], false);
        for (const TDF_Label& label : LabelsOf(m_inputs))
            ShowLabelShape(label);
        m_results.clear();
        // Forget runs while the list still names this run's records; only then is the list
        // emptied.
        m_records.Forget();
        m_records.Clear();
        return;
    }
    SelectShapes(m_results);
    RefreshWithSelection();
    m_nStatus = 0;
}

void SliceObjectCommand::ReselectAfterUndo()
{
    if (m_inputLabels.empty())
        return;
    // After undo the input labels hold the inputs again, and after redo they hold the slices;
    // either way those shapes are selected.
    SelectShapes(ShapesOf(m_inputLabels));
    RefreshWithSelection();
}

bool SliceObjectCommand::Undo()
{
    return RunDocumentUndo(
        this, {},
        [this] {
            // Withdrawing the records on undo and adding them again on redo keeps the history in
            // step with what the labels hold.
            m_records.Forget();
            ReselectAfterUndo();
        },
        false);
}

bool SliceObjectCommand::Redo()
{
    return RunDocumentRedo(
        this, {},
        [this] {
            m_records.RecordAgain();
            ReselectAfterUndo();
        },
        false);
}

bool SliceObjectCommand::RebuildFromParams(const TDF_Label& label, const QMap<QString, QVariant>& params)
{
    return GuardedRebuild([&] {
        TopoDS_Shape source;
        // A null label, a missing source or a null source refuses the rebuild.
        if (label.IsNull() || !SourceShapeForRebuild(params, source) || source.IsNull())
            return false;
        const gp_XYZ base(ParamDouble(params, "baseX", 0.0), ParamDouble(params, "baseY", 0.0),
                          ParamDouble(params, "baseZ", 0.0));
        // Missing keys fall back on base (0,0,0) and normal (0,0,1); a record whose three normal
        // components are all 0 is refused below.
        const gp_XYZ normal(ParamDouble(params, "normalX", 0.0), ParamDouble(params, "normalY", 0.0),
                            ParamDouble(params, "normalZ", 1.0));
        if (IsZeroVector(normal.X(), normal.Y(), normal.Z()))
            return false;
        // Keeps the same side as Execute, so an unchanged record rebuilds the same piece.
        const TopoDS_Shape piece = HalfSpaceCommon(source, base, normal, true);
        if (piece.IsNull())
            return false;
        return WriteBackRebuiltShape(label, piece);
    });
}

// ---- Split ------------------------------------------------------------------------------------

SplitObjectCommand::SplitObjectCommand() = default;
SplitObjectCommand::~SplitObjectCommand() = default;

void SplitObjectCommand::SetSplitPlane(const gp_Pnt& base, const gp_Dir& normal)
{
    m_base = base.XYZ();
    m_normal = normal.XYZ();
}

bool SplitObjectCommand::CanExecute()
{
    TakeSelectionWhenEmpty(m_inputs);
    if (m_inputs.empty()) {
        Warn(kSplitNone);
        return false;
    }
    if (IsZeroVector(m_normal.X(), m_normal.Y(), m_normal.Z())) {
        Warn(kSplitNormal);
        return false;
    }
    // Labels are found here, before the cut; the rollback, undo and redo all use them.
    m_inputLabels = LabelsOf(m_inputs);
    return true;
}

void SplitObjectCommand::Execute()
{
    // CanExecute is called again below, after the document test. A refusal there gives status 3,
    // and a direct Execute still falls back on the selection.
    m_nStatus = 1;
    // The label look-ups need a document: without one nothing is tried.
    if (ShapeDocMgr::GetInstance()->GetDoc().IsNull() || !CanExecute()) {
        m_nStatus = 3;
        return;
    }
    // Cleared so that rollback and undo see only this run's pieces.
    m_frontPieces.clear();
    m_backPieces.clear();
    m_backLabels.clear();
    const bool split = RunInTransaction(
        [this](const Handle(TDocStd_Document)& doc) {
            ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
            SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
            FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
            for (const TopoDS_Shape& input : m_inputs) {
                // true gives the normal's side, which replaces the input; false gives the other
                // side, which becomes a new shape.
                const TopoDS_Shape front = HalfSpaceCommon(input, m_base, m_normal, true);
                const TopoDS_Shape back = HalfSpaceCommon(input, m_base, m_normal, false);
                if (input.IsNull()) {
                    Warn(kSplitFailed);
                    continue;
                }
                // Both halves are needed; an input with either half null is left unchanged.
                if (front.IsNull() || back.IsNull()) {
                    Warn(kSplitEmpty);
                    continue;
                }
                // The front piece takes the input's place on its label. The back piece is added to
                // the document's labels and then to the GUI, and only after both is its label
                // read.
                gui->UpdateShapeToDoc(input, front);
                labels->AddNewShapeToDoc(doc, back);
                gui->AddShapeToDoc(back);
                m_frontPieces.push_back(front);
                m_backPieces.push_back(back);
                const TDF_Label backLabel = labels->GetShapeLabel(back);
                m_backLabels.push_back(backLabel);
                // Recorded only where nothing is recorded yet: the front piece keeps the
                // input's history, the back piece the plain record of its new label.
                const TDF_Label inputLabel = labels->GetShapeLabel(input);
                if (!inputLabel.IsNull() && !history.GetFeatureByLabel(inputLabel))
                    history.AddFeature("Split", "Split", inputLabel, {});
                // The back piece's record lists the input's label as its only input when that
                // label was found.
                if (!backLabel.IsNull() && !history.GetFeatureByLabel(backLabel))
                    history.AddFeature("Split", "Split", backLabel,
                                       inputLabel.IsNull() ? std::vector<TDF_Label>() : std::vector<TDF_Label>{inputLabel});
            }
            // At least one input must be cut for the transaction to count as a success.
            return !m_frontPieces.empty();
        },
        kSplitOcc, kSplitUnknown);
    if (split) {
        std::vector<TopoDS_Shape> selection = m_frontPieces;
        selection.insert(selection.end(), m_backPieces.begin(), m_backPieces.end());
        SelectShapes(selection);
        m_nStatus = 0;
    } else {
        // A run cut short by a kernel failure: the inputs' labels have their shapes back and the
        // back pieces' labels are gone; the display follows.
        SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
        // Both kinds of piece come off the display. The lists are emptied afterwards, so undo
        // finds no back labels.
        for (const std::vector<TopoDS_Shape>* pieces : {&m_frontPieces, &m_backPieces}) {
            for (const TopoDS_Shape& piece : *pieces)
                gui->RemoveShapeFromDoc(piece, false);
        }
        for (const TDF_Label& label : m_inputLabels)
            ShowLabelShape(label);
        m_frontPieces.clear();
        m_backPieces.clear();
        m_backLabels.clear();
    }
    RefreshWithSelection();
}

bool SplitObjectCommand::Undo()
{
    // The back pieces' labels go with the document undo: their entities go first.
    const auto before = [this] {
        for (const TDF_Label& label : m_backLabels) {
            // Each back shape is read from its label when undo runs; a label without a shape is
            // skipped.
            const TopoDS_Shape back = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
            if (!back.IsNull())
                SarnTopGUIManager::GetInstance()->RemoveShapeFromDoc(back, false);
        }
    };
    return InPlaceDocumentStep(this, m_inputLabels, true, kSplitStepTexts, before);
}

bool SplitObjectCommand::Redo()
{
    const auto after = [this] {
        // The redone document step gives the back labels their shapes again, and their entities,
        // which the undo removed, are shown anew.
        for (const TDF_Label& label : m_backLabels)
            ShowLabelShape(label);
    };
    return InPlaceDocumentStep(this, m_inputLabels, false, kSplitStepTexts, {}, after);
}
