/*
 * Two scripting commands that each add one curve shape to the document. Execute runs inside
 * RunContained: it opens a document transaction, makes the curve, names it, shows it, records a
 * feature only when the label has none, commits, and refreshes the tree and viewer. The status is
 * set to 0 only at the end of that path. When RunContained reports failure, DiscardFailedNewShape
 * removes whatever the command had shown and labelled. Undo and redo go through PlainDocumentStep,
 * and the B-spline command catches exceptions from it and turns them into warnings.
 */
#include "CurveCommands.h"

#include "BSplineShapeParaCreator.h"
#include "CurveOp.h"
#include "FeatureCommandSupport.h"
#include "FeatureHistoryManager.h"
#include "SarnTopGUIManager.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"
#include "SweepLoftUtilities.h"

#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>

using namespace feature_commands;

namespace {

const char* const kTooFewPoints = QT_TRANSLATE_NOOP("FeatureCommand", "CreateBSplineCurve: need at least 2 points.");
const char* const kCreationFailed = QT_TRANSLATE_NOOP("FeatureCommand", "CreateBSplineCurve: creation failed.");
const ExecuteFailureTexts kBSplineFailures{
    QT_TRANSLATE_NOOP("FeatureCommand", "CreateBSplineCurve OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "CreateBSplineCurve std exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "CreateBSplineCurve unknown exception."),
};
const StepFailureTexts kBSplineSteps{
    QT_TRANSLATE_NOOP("FeatureCommand", "CreateBSplineCurve undo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "CreateBSplineCurve undo unknown exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "CreateBSplineCurve redo OCC exception."),
    QT_TRANSLATE_NOOP("FeatureCommand", "CreateBSplineCurve redo unknown exception."),
};

const char* const kNullCurve = QT_TRANSLATE_NOOP("FeatureCommand", "CurveOp: curve is null.");
const char* const kCurveOpFailed = QT_TRANSLATE_NOOP("FeatureCommand", "CurveOp: operation failed.");
// Every kind of failure in a curve operation reports the same text.
const ExecuteFailureTexts kCurveOpFailures{kCurveOpFailed, kCurveOpFailed, kCurveOpFailed};

// The name given to the label's shape, when there is a name and a shape.
void NameLabelShape(const TDF_Label& label, const std::string& name)
{
    // A null label or an empty name changes nothing, so the shape keeps the name it already had.
    if (label.IsNull() || name.empty())
        return;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    const TopoDS_Shape shape = labels->GetShapeByLabel(label);
    if (!shape.IsNull())
        labels->SetShapeName(&shape, name);
}

// A curve keeps the plain feature its display gave the label; the command's own record is made
// only for a label that has none.
void RecordWhenUnrecorded(const TDF_Label& label, const std::string& type)
{
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    if (!history.GetFeatureByLabel(label))
        history.AddFeature(type, type, label, {});
}

// With no active document, no transaction is opened, and the steps that follow still run outside
// one.
void OpenTransaction(const Handle(TDocStd_Document)& doc)
{
    if (!doc.IsNull())
        doc->NewCommand();
}

void CommitTransaction(const Handle(TDocStd_Document)& doc)
{
    if (!doc.IsNull())
        doc->CommitCommand();
}

// The plain document step, whose failures are reported with the command's texts alone.
bool GuardedPlainStep(IUICommand* command, bool undo, const StepFailureTexts& texts)
{
    // An exception becomes a warning in the command's own words and a false return.
    try {
        return PlainDocumentStep(command, undo);
    } catch (const Standard_Failure&) {
        Warn(undo ? texts.undoOcc : texts.redoOcc);
    } catch (...) {
        Warn(undo ? texts.undoUnknown : texts.redoUnknown);
    }
    return false;
}

} // namespace

// ---- B-spline curve ---------------------------------------------------------------------------

CreateBSplineCurveCommand::CreateBSplineCurveCommand() = default;
CreateBSplineCurveCommand::~CreateBSplineCurveCommand() = default;

bool CreateBSplineCurveCommand::CanExecute()
{
    // Only the number of points is checked here; the degree and periodic flag go to the creator
    // without checks.
    if (m_points.size() < 2) {
        Warn(kTooFewPoints);
        return false;
    }
    return true;
}

void CreateBSplineCurveCommand::Execute()
{
    m_nStatus = 1;
    if (!CanExecute())
        return;
    TopoDS_Shape shown;
    TDF_Label label;
    const bool ran = RunContained(
        [&] {
            const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
            OpenTransaction(doc);
            BSplineShapeParaCreator creator;
            label = creator.CreateBSplineEx(m_points, m_degree, m_periodic);
            // A null label aborts the open transaction and leaves the status at 1.
            if (label.IsNull()) {
                if (!doc.IsNull())
                    doc->AbortCommand();
                Warn(kCreationFailed);
                return;
            }
            NameLabelShape(label, m_name);
            // Shown and recorded inside the transaction, so that the undo takes the curve's
            // entity and record away with it.
            shown = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
            if (!shown.IsNull())
                SarnTopGUIManager::GetInstance()->AddShapeToDoc(shown);
            RecordWhenUnrecorded(label, "BSplineCurve");
            CommitTransaction(doc);
            SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
            m_nStatus = 0;
        },
        kBSplineFailures);
    if (!ran) {
        // The aborted transaction took the curve's label away; its display and records go too.
        DiscardFailedNewShape(shown, label);
        m_nStatus = 1;
    }
}

bool CreateBSplineCurveCommand::Undo()
{
    return GuardedPlainStep(this, true, kBSplineSteps);
}

bool CreateBSplineCurveCommand::Redo()
{
    return GuardedPlainStep(this, false, kBSplineSteps);
}

// ---- curve operations -------------------------------------------------------------------------

CurveOpCommand::CurveOpCommand() = default;
CurveOpCommand::~CurveOpCommand() = default;

bool CurveOpCommand::CanExecute()
{
    if (m_curve.IsNull()) {
        Warn(kNullCurve);
        return false;
    }
    // Only an offset of exactly zero is refused here.
    if (m_operation == Offset && m_offsetDistance == 0.0)
        return false;
    // Written as a negated test so that NaN is refused along with zero and negative lengths.
    if (m_operation == Extend && !(m_extendDistance > 0.0))
        return false;
    return true;
}

void CurveOpCommand::Execute()
{
    // The status stays 1 unless a labelled result is committed.
    m_nStatus = 1;
    TopoDS_Shape shown;
    TDF_Label label;
    const bool ran = RunContained(
        [&] {
            TopoDS_Shape result;
            // Any code other than the three operations leaves the result null, and that is
            // reported below as a failed operation.
            switch (m_operation) {
            case Offset:
                result = CurveOp::OffsetCurve(m_curve, m_offsetDistance);
                break;
            case Extend:
                result = CurveOp::ExtendCurve(m_curve, m_extendDistance, m_atEnd);
                break;
            case Trim:
                result = CurveOp::TrimCurve(m_curve, m_trimStart, m_trimEnd);
                break;
            default:
                break;
            }
            // This return happens before any transaction is opened, so nothing needs to be aborted
            // or discarded.
            if (result.IsNull()) {
                Warn(kCurveOpFailed);
                return;
            }
            const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
            OpenTransaction(doc);
            // shown is set before AddShapeToDoc, so an exception thrown inside the add still lets
            // the discard find the shape.
            shown = result;
            SarnTopGUIManager::GetInstance()->AddShapeToDoc(result);
            // The label is looked up only after AddShapeToDoc has put the result into the
            // document.
            label = ShapeLabelMgr::GetInstance()->GetShapeLabel(result);
            NameLabelShape(label, m_resultName);
            if (!label.IsNull())
                RecordWhenUnrecorded(label, "CurveOp");
            // The commit happens even without a label, and in that case the status stays 1.
            CommitTransaction(doc);
            SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
            // Without a label the result is nowhere: the command did nothing worth undoing.
            if (!label.IsNull())
                m_nStatus = 0;
        },
        kCurveOpFailures);
    if (!ran) {
        DiscardFailedNewShape(shown, label);
        m_nStatus = 1;
    }
}

bool CurveOpCommand::Undo()
{
    // No guard wraps this call, unlike the B-spline command, so anything PlainDocumentStep throws
    // reaches the caller.
    return PlainDocumentStep(this, true);
}

bool CurveOpCommand::Redo()
{
    return PlainDocumentStep(this, false);
}
