/*
 * Shared helpers of the feature commands: messages, label and shape lookups, selection,
 * feature-record bookkeeping, transaction wrappers, undo and redo steps, and a half-space cut.
 * Execute bodies run through RunInTransaction or RunContained, which open, commit or abort the
 * active document's command and turn every exception into a level-2 message. Rebuild bodies run
 * through GuardedRebuild and write their result with WriteBackRebuiltShape. FeatureRecords
 * remembers what a command added to FeatureHistoryManager, so its undo can remove those items and
 * its redo can add them back. The step helpers call the command's UndoDocumentSteps or
 * RedoDocumentSteps, then bring viewer, trees and selection in line with the document.
 */
#include "FeatureCommandSupport.h"

#include "CommandMessages.h"
#include "CoreDocument.h"
#include "FeatureHistoryManager.h"
#include "KernelSignalRecovery.h"
#include "OvraSelectionMgr.h"
#include "SarnNameIndexMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QCoreApplication>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeHalfSpace.hxx>
#include <Standard_Failure.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Pln.hxx>

#include <cfloat>
#include <exception>

namespace feature_commands {

// This matches the context the commands give QT_TRANSLATE_NOOP, so Tr finds their marked texts in
// the table.
const char* const kContext = "FeatureCommand";

namespace {

// It aborts only when a command is open, so it may be called after a throw that came before
// NewCommand or after a commit; a kernel failure during the abort is swallowed.
void AbortOpen(const Handle(TDocStd_Document)& doc)
{
    try {
        if (!doc.IsNull() && doc->HasOpenCommand())
            doc->AbortCommand();
    } catch (const Standard_Failure&) {
        // Nothing more can be undone here; the caller reports the failure it met.
    }
}

} // namespace

QString Tr(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

void Say(int level, const QString& text)
{
    ovra_commands::Output(level, text);
}

// Every warning from these helpers goes out at level 2.
void Warn(const char* text)
{
    Say(2, Tr(text));
}

void WarnFailure(const Standard_Failure& failure, const char* ownText)
{
    const QString detail = ovra_commands::FailureText(failure);
    // A kernel failure without text adds nothing of its own.
    if (!detail.isEmpty())
        Say(2, detail);
    // Without a text of its own the kernel's text stands alone (the two-rail sweep's undo).
    if (ownText)
        Warn(ownText);
}

// For example, -1 gives 0, 1 stays 1 and 5 gives 2.
int ClampContinuity(int continuity)
{
    return continuity < 0 ? 0 : (continuity > 2 ? 2 : continuity);
}

bool IsZeroVector(double x, double y, double z)
{
    // DBL_MIN is about 2.2e-308: (1e-200,0,0) counts as zero because its square underflows below
    // it, while (1e-150,0,0) does not, since its square is 1e-300.
    return x * x + y * y + z * z < DBL_MIN;
}

void TakeSelectionWhenEmpty(std::vector<TopoDS_Shape>& shapes)
{
    // Only an empty list is replaced; a non-empty one is kept even if it differs from the
    // selection.
    if (shapes.empty())
        shapes = OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
}

std::vector<TDF_Label> LabelsOf(const std::vector<TopoDS_Shape>& shapes)
{
    std::vector<TDF_Label> labels;
    labels.reserve(shapes.size());
    // Without an active document every label is null; this is checked once, not per shape, and the
    // output keeps one entry per shape.
    const bool document = !ShapeDocMgr::GetInstance()->GetDoc().IsNull();
    for (const TopoDS_Shape& shape : shapes)
        labels.push_back(document && !shape.IsNull() ? ShapeLabelMgr::GetInstance()->GetShapeLabel(shape)
                                                     : TDF_Label());
    return labels;
}

std::vector<TopoDS_Shape> ShapesOf(const std::vector<TDF_Label>& labels)
{
    std::vector<TopoDS_Shape> shapes;
    shapes.reserve(labels.size());
    // A null label keeps its slot as a null shape, so the result lines up index for index with the
    // labels, which InPlaceDocumentStep relies on.
    for (const TDF_Label& label : labels)
        shapes.push_back(label.IsNull() ? TopoDS_Shape() : ShapeLabelMgr::GetInstance()->GetShapeByLabel(label));
    return shapes;
}

void SelectShapes(const std::vector<TopoDS_Shape>& shapes)
{
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    // The selection is cleared even when nothing is added afterwards.
    selection->ClearSelList();
    std::vector<TopoDS_Shape> shown;
    // Null shapes are filtered out, so the selection manager never receives them.
    for (const TopoDS_Shape& shape : shapes) {
        if (!shape.IsNull())
            shown.push_back(shape);
    }
    if (!shown.empty())
        selection->AddShapesToSelectionList(shown);
}

void RefreshWithSelection()
{
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    gui->UpdateGeometryTreeAndViewer();
    // The selection-changed slot is called directly, after the trees and viewer are refreshed.
    gui->m_Slot_SelectionChanged();
}

std::string DefaultName(const std::string& prefix)
{
    // For example, prefix "Box" with global index 3 gives "Box3".
    return prefix + std::to_string(SarnNameIndexMgr::GetGlobeIndex());
}

int FeatureRecords::Add(const std::string& type, const std::string& name, const TDF_Label& label,
                        const std::vector<TDF_Label>& inputs, const FeatureParams& params, FeatureRebuildFunc rebuild)
{
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    Record record{type, name, label, inputs, params, rebuild, -1, false, true};
    // If the label already carries a feature, the record is marked as sharing it, and that
    // feature's id is kept for the ownership test.
    const FeatureHistoryItem* last = label.IsNull() ? nullptr : history.GetFeatureByLabel(label);
    record.sharesLabel = last != nullptr;
    const int lastId = last ? last->id : -1;
    record.id = history.AddFeature(type, name, label, inputs, params, rebuild);
    // If AddFeature returns the label's existing id, no new item was made, so the record is not
    // owned and Forget and RecordAgain skip it; for example, last id 7 with 7 returned gives owned
    // false, and 8 returned gives true.
    record.owned = record.id != lastId;
    m_records.push_back(std::move(record));
    return m_records.back().id;
}

void FeatureRecords::Forget()
{
    // Only owned records with a positive id are removed, and every id is reset to -1, so a second
    // Forget removes nothing.
    for (Record& record : m_records) {
        if (record.owned && record.id > 0)
            FeatureHistoryManager::GetInstance().RemoveFeature(record.id);
        record.id = -1;
    }
}

void FeatureRecords::RecordAgain()
{
    // Owned records take the id the history returns; records that are not owned keep the id -1
    // left by Forget.
    for (Record& record : m_records) {
        if (!record.owned)
            continue;
        record.id = FeatureHistoryManager::GetInstance().RestoreRedoneFeature(
            record.type, record.name, record.label, record.inputs, record.params, record.rebuild, record.sharesLabel);
    }
}

bool RunInTransaction(const std::function<bool(const Handle(TDocStd_Document)&)>& body, const char* occText,
                      const char* unknownText)
{
    // A kernel algorithm that faults inside the body then ends as a Standard_Failure or as
    // "not done", never as the end of the program.
    Ovra::EnableKernelSignalRecovery();
    // Without a document the body still runs, with a null handle and no transaction.
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    try {
        if (!doc.IsNull())
            doc->NewCommand();
        const bool keep = body(doc);
        // The check for an open command keeps a body that closed its own command from being
        // committed or aborted a second time.
        if (!doc.IsNull() && doc->HasOpenCommand()) {
            if (keep)
                doc->CommitCommand();
            else
                doc->AbortCommand();
        }
        return keep;
    } catch (const Standard_Failure& failure) {
        AbortOpen(doc);
        WarnFailure(failure, occText);
    } catch (...) {
        AbortOpen(doc);
        Warn(unknownText);
    }
    // This is reached only after one of the catches above.
    return false;
}

bool RunContained(const std::function<void()>& body, const ExecuteFailureTexts& texts)
{
    // A kernel algorithm that faults inside the body ends as a Standard_Failure, contained here.
    Ovra::EnableKernelSignalRecovery();
    // Unlike RunInTransaction, this opens no transaction; it only aborts one the body left open
    // when it throws.
    try {
        body();
        return true;
    } catch (const Standard_Failure& failure) {
        AbortOpen(ShapeDocMgr::GetInstance()->GetDoc());
        WarnFailure(failure, texts.occ);
    } catch (const std::exception& error) {
        AbortOpen(ShapeDocMgr::GetInstance()->GetDoc());
        const QString detail = QString::fromUtf8(error.what());
        if (!detail.isEmpty())
            Say(2, detail);
        Warn(texts.standard);
    } catch (...) {
        AbortOpen(ShapeDocMgr::GetInstance()->GetDoc());
        Warn(texts.unknown);
    }
    return false;
}

bool GuardedRebuild(const std::function<bool()>& body)
{
    Ovra::EnableKernelSignalRecovery();
    try {
        // Any exception, from the kernel or elsewhere, gives false with no message.
        return body();
    } catch (...) {
        AbortOpen(ShapeDocMgr::GetInstance()->GetDoc());
    }
    return false;
}

bool WriteBackRebuiltShape(const TDF_Label& label, const TopoDS_Shape& shape)
{
    if (label.IsNull() || shape.IsNull())
        return false;
    // A label that no longer holds a shape is left untouched.
    const TopoDS_Shape current = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    if (current.IsNull())
        return false;
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // Inside a caller's open command (a step that holds the whole rebuild) the write joins it:
    // a new command here would commit the caller's before its end.
    const bool ownCommand = !doc.IsNull() && !doc->HasOpenCommand();
    try {
        if (ownCommand)
            doc->NewCommand();
        SarnTopGUIManager::GetInstance()->UpdateShapeToDoc(current, shape);
        if (ownCommand)
            doc->CommitCommand();
    } catch (...) {
        if (ownCommand)
            AbortOpen(doc);
        return false;
    }
    // The views are refreshed only after a successful write.
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    return true;
}

std::vector<TDF_Label> RebuildInputLabels(const TDF_Label& label)
{
    // The inputs are copied out of the history item; a label without a resolvable feature gives an
    // empty list.
    const FeatureHistoryItem* feature = FeatureHistoryManager::GetInstance().ResolveFeatureForRebuild(label);
    return feature ? feature->inputs : std::vector<TDF_Label>();
}

double ParamDouble(const FeatureParams& params, const char* key, double fallback)
{
    const auto it = params.constFind(QString::fromLatin1(key));
    if (it == params.constEnd())
        return fallback;
    bool ok = false;
    const double value = it.value().toDouble(&ok);
    return ok ? value : fallback;
}

bool PlainDocumentStep(IUICommand* command, bool undo)
{
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    // Without a document there is nothing to step, so the answer is true; the views are refreshed
    // in either case.
    bool done = true;
    if (!doc.IsNull())
        done = undo ? command->UndoDocumentSteps(doc) : command->RedoDocumentSteps(doc);
    SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
    return done;
}

namespace {

// Whether the document still holds the command's transactions where the command left them.
bool HoldsSteps(IUICommand* command, const Handle(TDocStd_Document)& doc, bool undo)
{
    // A positive count needs at least that many undos or redos available, a negative count needs
    // at least one, and zero always passes; for example, 2 steps with 1 undo available answers
    // false.
    const int steps = command->GetDocumentStepCount();
    if (steps <= 0)
        return steps < 0 ? (undo ? doc->GetAvailableUndos() > 0 : doc->GetAvailableRedos() > 0) : true;
    return undo ? doc->GetAvailableUndos() >= steps : doc->GetAvailableRedos() >= steps;
}

// The body with the guarded forms' reports; false after a throw.
bool GuardedStep(const std::function<bool()>& body, const char* occText, const char* unknownText)
{
    // Reports the same way as RunInTransaction but aborts no transaction.
    try {
        return body();
    } catch (const Standard_Failure& failure) {
        WarnFailure(failure, occText);
    } catch (...) {
        Warn(unknownText);
    }
    return false;
}

} // namespace

bool NewResultDocumentStep(IUICommand* command, const TDF_Label& resultLabel, bool undo,
                           const StepFailureTexts& texts)
{
    if (resultLabel.IsNull())
        return false;
    return GuardedStep(
        [&] {
            const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
            SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
            if (undo) {
                // The shape is taken out of the viewer before the document undo, while the label
                // still holds it.
                const TopoDS_Shape shown = ShapeLabelMgr::GetInstance()->GetShapeByLabel(resultLabel);
                if (!shown.IsNull())
                    gui->RemoveShapeFromDoc(shown, false);
                RefreshGeometryTree();
                if (!doc.IsNull() && !command->UndoDocumentSteps(doc))
                    return false;
                return true;
            }
            // The document steps come first, so the label holds its shape again before
            // ShowLabelShape shows it.
            if (!doc.IsNull() && !command->RedoDocumentSteps(doc))
                return false;
            ShowLabelShape(resultLabel);
            gui->UpdateGeometryTreeAndViewer();
            return true;
        },
        undo ? texts.undoOcc : texts.redoOcc, undo ? texts.undoUnknown : texts.redoUnknown);
}

bool InPlaceDocumentStep(IUICommand* command, const std::vector<TDF_Label>& inputLabels, bool undo,
                         const StepFailureTexts& texts, const std::function<void()>& beforeStep,
                         const std::function<void()>& afterStep)
{
    if (inputLabels.empty())
        return false;
    return GuardedStep(
        [&] {
            const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
            // The shapes are read from the same labels before and after the step, and each pair
            // that differs is swapped.
            const std::vector<TopoDS_Shape> before = ShapesOf(inputLabels);
            if (!doc.IsNull()) {
                // This runs before any hook, so a document that no longer holds the steps leaves
                // everything untouched.
                if (!HoldsSteps(command, doc, undo))
                    return false;
                if (beforeStep)
                    beforeStep();
                const bool done = undo ? command->UndoDocumentSteps(doc) : command->RedoDocumentSteps(doc);
                if (!done)
                    return false;
                if (afterStep)
                    afterStep();
            }
            const std::vector<TopoDS_Shape> after = ShapesOf(inputLabels);
            SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
            for (std::size_t i = 0; i < before.size(); ++i) {
                // A pair is skipped when either side is null or both are the same shape.
                if (before[i].IsNull() || after[i].IsNull() || before[i].IsSame(after[i]))
                    continue;
                gui->UpdateShapeToDocNoUpdateTree(before[i], after[i]);
            }
            SelectShapes(after);
            RefreshWithSelection();
            return true;
        },
        undo ? texts.undoOcc : texts.redoOcc, undo ? texts.undoUnknown : texts.redoUnknown);
}

TopoDS_Shape HalfSpaceCommon(const TopoDS_Shape& shape, const gp_XYZ& base, const gp_XYZ& normal, bool front)
{
    // A zero normal is refused before gp_Dir, which cannot take one.
    if (shape.IsNull() || IsZeroVector(normal.X(), normal.Y(), normal.Z()))
        return TopoDS_Shape();
    const gp_Dir direction(normal);
    BRepBuilderAPI_MakeFace face(gp_Pln(gp_Pnt(base), direction));
    if (!face.IsDone())
        return TopoDS_Shape();
    const gp_XYZ unit = direction.XYZ();
    // The reference point one unit from the plane picks the kept side: base plus the unit normal
    // for front, base minus it otherwise.
    const gp_Pnt reference(front ? base + unit : base - unit);
    BRepPrimAPI_MakeHalfSpace half(face.Face(), reference);
    BRepAlgoAPI_Common common(shape, half.Solid());
    common.Build();
    if (!common.IsDone())
        return TopoDS_Shape();
    const TopoDS_Shape piece = common.Shape();
    // A part that misses the shape comes back as a finished, empty compound.
    if (piece.IsNull() || !TopExp_Explorer(piece, TopAbs_VERTEX).More())
        return TopoDS_Shape();
    // The kernel wraps every result in a compound: a solid cut once stays a solid.
    if (piece.ShapeType() == TopAbs_COMPOUND) {
        // Only a compound with exactly one child is unwrapped; one with two or more children comes
        // back as it is.
        TopoDS_Iterator it(piece);
        if (it.More()) {
            const TopoDS_Shape only = it.Value();
            it.Next();
            if (!it.More())
                return only;
        }
    }
    return piece;
}

} // namespace feature_commands
