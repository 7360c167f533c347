#pragma once
// What every feature command shares: its messages, the selection fallback and the final
// selection, the zero-vector test, default result names, the guarded document transaction of
// Execute, the write-back of a rebuild and the three undo and redo forms that run over the
// document (plain, new result, in place). The fourth form, the hooked one, is
// IUICommand::RunDocumentUndo and RunDocumentRedo themselves.
//
// Undo and redo revert and repeat every transaction the command committed (counted by the
// command manager around Execute; a command run without the manager reverts one).
// GUI thread only.

#include "ovra_gui_platform_export.h"

#include "IUICommand.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <Standard_Handle.hxx>
#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_XYZ.hxx>

#include <functional>
#include <string>
#include <vector>

#include "FeatureHistoryItem.h"

class Standard_Failure;

// The parameter map of a recorded feature.
using FeatureParams = QMap<QString, QVariant>;

namespace feature_commands {

// Translation context of the feature commands' fixed texts.
extern const char* const kContext;

// The text through the translation table of the feature commands.
OVRA_GUI_PLATFORM_EXPORT QString Tr(const char* text);
// The text as it stands, at the level, through the message channel ("%s": a "%" in a kernel
// text is shown, never read as a format).
OVRA_GUI_PLATFORM_EXPORT void Say(int level, const QString& text);
// The translated text at level 2.
OVRA_GUI_PLATFORM_EXPORT void Warn(const char* text);
// A kernel failure: its own text (when it has one), then the command's translated text,
// both at level 2.
OVRA_GUI_PLATFORM_EXPORT void WarnFailure(const Standard_Failure& failure, const char* ownText);

// A continuity level (0 position, 1 tangent, 2 curvature): below 0 gives 0, above 2 gives 2.
OVRA_GUI_PLATFORM_EXPORT int ClampContinuity(int continuity);

// Squared length below the smallest normal double.
OVRA_GUI_PLATFORM_EXPORT bool IsZeroVector(double x, double y, double z);

// The selection list copied into the shapes when they are empty.
OVRA_GUI_PLATFORM_EXPORT void TakeSelectionWhenEmpty(std::vector<TopoDS_Shape>& shapes);
// The label of each shape, in order; null where the shape is not in the document.
OVRA_GUI_PLATFORM_EXPORT std::vector<TDF_Label> LabelsOf(const std::vector<TopoDS_Shape>& shapes);
// The current shape of each label, in order; null where a label holds none.
OVRA_GUI_PLATFORM_EXPORT std::vector<TopoDS_Shape> ShapesOf(const std::vector<TDF_Label>& labels);
// Clears the selection and selects the shapes (nothing selected for an empty list).
OVRA_GUI_PLATFORM_EXPORT void SelectShapes(const std::vector<TopoDS_Shape>& shapes);
// Trees and viewer, then the selection mirrored into viewer, trees and property panel.
OVRA_GUI_PLATFORM_EXPORT void RefreshWithSelection();
// The prefix followed by the next value of the process-wide default-name counter.
OVRA_GUI_PLATFORM_EXPORT std::string DefaultName(const std::string& prefix);

// ---- the features a command recorded ---------------------------------------------------------
// The feature history keeps no rebuild function across the document's undo and redo (an undone
// label's features are dropped, a redone label's come back from its stored record without one),
// so a command keeps what it recorded: undo takes its features out, redo records them again.
class OVRA_GUI_PLATFORM_EXPORT FeatureRecords
{
public:
    // FeatureHistoryManager::AddFeature, remembered; its id.
    int Add(const std::string& type, const std::string& name, const TDF_Label& label,
            const std::vector<TDF_Label>& inputs, const FeatureParams& params, FeatureRebuildFunc rebuild);
    // Every remembered feature out of the history (after the command's undo).
    void Forget();
    // Every remembered feature recorded again, with its rebuild function (after a redo).
    void RecordAgain();
    void Clear() { m_records.clear(); }
    bool Empty() const { return m_records.empty(); }

private:
    struct Record
    {
        std::string type;
        std::string name;
        TDF_Label label;
        std::vector<TDF_Label> inputs;
        FeatureParams params;
        FeatureRebuildFunc rebuild;
        int id = -1;
        // The label carried other items when the feature was made (a feature made in place).
        bool sharesLabel = false;
        // The history made an item for it; false when it took the record for the label's last
        // item, which then belongs to the step that made that one.
        bool owned = true;
    };
    std::vector<Record> m_records;
};

// ---- Execute's transaction ------------------------------------------------------------------
// Runs the body inside one transaction of the active document (none without a document; the
// body then sees a null handle). The body answers whether to commit: true commits, false
// aborts. Whatever it throws aborts the open transaction and is reported: a kernel failure
// with its own text and then occText, anything else with unknownText; the answer is then false.
OVRA_GUI_PLATFORM_EXPORT bool RunInTransaction(const std::function<bool(const Handle(TDocStd_Document)&)>& body,
                                               const char* occText, const char* unknownText);

// Texts of a contained Execute, one per kind of exception.
struct ExecuteFailureTexts
{
    const char* occ;
    const char* standard;
    const char* unknown;
};

// Runs the body with every exception contained, so that no Execute leaves an open command: a
// throw aborts the transaction left open on the active document and is reported at level 2, a
// kernel failure or a standard exception with its own text (when it has one) and then the
// matching text, anything else with the unknown text alone. False after a throw.
OVRA_GUI_PLATFORM_EXPORT bool RunContained(const std::function<void()>& body, const ExecuteFailureTexts& texts);

// ---- rebuild ----------------------------------------------------------------------------------
// The rebuild body with every exception contained: a throw aborts a transaction left open
// and answers false.
OVRA_GUI_PLATFORM_EXPORT bool GuardedRebuild(const std::function<bool()>& body);
// The rebuilt shape onto the label in an undoable transaction of its own: false when the
// label or the shape is null or the label holds no shape now; otherwise the shape replaces
// the label's current one (entity and viewer following), the transaction is committed and
// trees and viewer are refreshed.
OVRA_GUI_PLATFORM_EXPORT bool WriteBackRebuiltShape(const TDF_Label& label, const TopoDS_Shape& shape);
// The input labels of the feature recorded for (or being rebuilt at) the label; empty when
// there is none.
OVRA_GUI_PLATFORM_EXPORT std::vector<TDF_Label> RebuildInputLabels(const TDF_Label& label);
// A double parameter, or the default when the key is missing or not a number.
OVRA_GUI_PLATFORM_EXPORT double ParamDouble(const FeatureParams& params, const char* key, double fallback);

// ---- undo and redo ----------------------------------------------------------------------------
// Plain form: the command's transactions undone (redone) on the active document when there is
// one, trees and viewer refreshed; true, also without a document. False when the document no
// longer holds the command's transactions where they were left.
OVRA_GUI_PLATFORM_EXPORT bool PlainDocumentStep(IUICommand* command, bool undo);

// Texts of the guarded undo and redo forms.
struct StepFailureTexts
{
    const char* undoOcc;
    const char* undoUnknown;
    const char* redoOcc;
    const char* redoUnknown;
};

// New-result form. Undo: the result's shape out of the viewer and the tree refreshed, then the
// document undo. Redo: the document redo, then the label's shape shown again. False for a null
// result label; any throw is reported with the texts and answers false.
OVRA_GUI_PLATFORM_EXPORT bool NewResultDocumentStep(IUICommand* command, const TDF_Label& resultLabel, bool undo,
                                                    const StepFailureTexts& texts);

// In-place form: the shapes on the input labels before and after the document step, each old
// one replaced by the new one in viewer and entities, the new ones selected, trees, viewer and
// selection refreshed. False for no input labels; throws as above. The hooks run just before
// and just after the document step (for shapes of the command outside its input labels) and
// must commit nothing.
OVRA_GUI_PLATFORM_EXPORT bool InPlaceDocumentStep(IUICommand* command, const std::vector<TDF_Label>& inputLabels,
                                                  bool undo, const StepFailureTexts& texts,
                                                  const std::function<void()>& beforeStep = {},
                                                  const std::function<void()>& afterStep = {});

// ---- the plane cut of slice and split ----------------------------------------------------------
// The common part of the shape and the half-space bounded by the plane through the base point
// with the normal, on the normal's side (front) or the other. Null for a null shape, a zero
// normal, a kernel that does not finish or a part without any vertex; kernel failures pass.
// A result of one shape comes out of the kernel's compound.
OVRA_GUI_PLATFORM_EXPORT TopoDS_Shape HalfSpaceCommon(const TopoDS_Shape& shape, const gp_XYZ& base,
                                                      const gp_XYZ& normal, bool front);

} // namespace feature_commands
