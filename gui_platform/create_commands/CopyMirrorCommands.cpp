/*
 * Copies shapes by a translation and mirrors them by a transform. Each result is cloned at its own
 * document label, recorded as a feature derived from its source and shown. Copy takes its offset
 * from SetOffset or, failing that, from a MoveInput dialog, and resolves every target label before
 * it opens one transaction. Mirror clones target by target inside one transaction, drops results
 * whose topology is lost, and commits only when something was kept. Undo and redo step the
 * document back or forward, then take the result shapes off the display or show them again at
 * their labels.
 */
#include "TransformCommands.h"

#include "BooleanFeatureServices.h"
#include "CommandMessages.h"
#include "CoreDocument.h"
#include "FeatureHistoryManager.h"
#include "MoveInput.h"
#include "OvraSelectionMgr.h"
#include "SarnTopGUIManager.h"
#include "ShapeBuilder.h"
#include "ShapeDocMgr.h"
#include "ShapeLabelMgr.h"

#include <QCoreApplication>
#include <QDialog>

#include <Standard_Failure.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Vec.hxx>

#include <exception>

using ovra_commands::Output;

namespace {

const char* const kCopyMirrorContext = "TransformCommand";

QString TrCopyMirror(const char* text)
{
    return QCoreApplication::translate(kCopyMirrorContext, text);
}

// The copy recorded as derived from its source, then shown; a label that already has a
// feature keeps it.
void RecordAndShowCopy(const TDF_Label& copy, const TDF_Label& source, const char* type)
{
    FeatureHistoryManager& history = FeatureHistoryManager::GetInstance();
    // The type string is passed as both the first and the second argument of AddFeature, with the
    // source label as the only entry of the list.
    if (!history.GetFeatureByLabel(copy))
        history.AddFeature(type, type, copy, {source});
    SarnTopGUIManager::GetInstance()->AddShapeToDoc(copy);
}

// Copies taken off the display after their labels went with a document undo.
void TakeOffDisplay(const std::vector<TopoDS_Shape>& shapes)
{
    for (const TopoDS_Shape& shape : shapes)
        SarnTopGUIManager::GetInstance()->RemoveShapeFromDoc(shape, false);
}

// The copies at their labels shown again after a document redo.
void ShowAgain(const std::vector<TopoDS_Shape>& shapes)
{
    for (const TopoDS_Shape& shape : shapes)
        ShowLabelShape(ShapeLabelMgr::GetInstance()->GetShapeLabel(shape));
}

} // namespace

// ---- copy -------------------------------------------------------------------------------------

void CopyObjectCommand::SetOffset(double dx, double dy, double dz)
{
    m_dx = dx;
    m_dy = dy;
    m_dz = dz;
    // Once this is set, Execute uses these values and skips the dialog.
    m_offsetGiven = true;
}

void CopyObjectCommand::Execute()
{
    // The status stays 1 unless a later step changes it: a cancelled dialog gives 4, a missing
    // document 3, and an unknown or null target leaves 1.
    m_nStatus = 1;
    double dx = m_dx, dy = m_dy, dz = m_dz;
    if (!m_offsetGiven) {
        MoveInput dialog;
        if (dialog.exec() != QDialog::Accepted) {
            m_nStatus = 4;
            return;
        }
        // The dialog's values are used only for this run; m_dx, m_dy and m_dz stay as they were.
        dialog.GetMoveData(dx, dy, dz);
    }
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    if (doc.IsNull()) {
        m_nStatus = 3;
        return;
    }
    const Handle(XCAFDoc_ShapeTool) tool = XCAFDoc_DocumentTool::ShapeTool(doc->Main());
    // Every target is looked up before anything is copied: one the document does not know
    // ends the command with nothing changed.
    std::vector<TDF_Label> sources;
    for (const TopoDS_Shape& shape : m_targetShapes) {
        TDF_Label label;
        if (shape.IsNull() || !tool->FindShape(shape, label, false))
            return;
        sources.push_back(label);
    }
    gp_Trsf translation;
    translation.SetTranslation(gp_Vec(dx, dy, dz));
    // One transaction holds every copy of the run, so they are committed together.
    doc->NewCommand();
    m_resultShapes.clear();
    m_resultLabels.clear();
    for (TDF_Label& source : sources) {
        // A clone that fails gives a null label and is skipped, while the other copies are still
        // committed.
        const TDF_Label copy = ShapeBuilder::PerformClone(source, translation);
        if (copy.IsNull())
            continue;
        m_resultShapes.push_back(ShapeLabelMgr::GetInstance()->GetShapeByLabel(copy));
        m_resultLabels.push_back(copy);
        RecordAndShowCopy(copy, source, "Copy");
    }
    doc->CommitCommand();
    // The status is 0 after the commit, even when every clone was skipped.
    m_nStatus = 0;
}

bool CopyObjectCommand::Undo()
{
    // The callback takes the recorded copies off the display and refreshes the tree and viewer.
    // m_resultLabels is left as it is so Redo can find the copies again.
    return RunDocumentUndo(
        this, {},
        [this] {
            TakeOffDisplay(m_resultShapes);
            SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
        },
        false);
}

bool CopyObjectCommand::Redo()
{
    return RunDocumentRedo(
        this, {},
        [this] {
            // The shapes are read back from the stored labels, which the redo fills again. A label
            // that now holds no shape is left out.
            m_resultShapes.clear();
            for (const TDF_Label& label : m_resultLabels) {
                const TopoDS_Shape shape = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
                if (!shape.IsNull())
                    m_resultShapes.push_back(shape);
            }
            ShowAgain(m_resultShapes);
            SarnTopGUIManager::GetInstance()->UpdateGeometryTreeAndViewer();
        },
        false);
}

// ---- mirror -----------------------------------------------------------------------------------

bool MirrorCommand::CanExecute()
{
    if (!m_targetShapes.empty())
        return true;
    Output(2, TrCopyMirror("No shape selected for mirror."));
    return false;
}

void MirrorCommand::Execute()
{
    // The status stays 1 unless the transaction commits with at least one result. Without a
    // document no transaction is opened, so it also stays 1.
    m_nStatus = 1;
    m_resultShapes.clear();
    const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
    bool opened = false;
    ShapeLabelMgr* labels = ShapeLabelMgr::GetInstance();
    try {
        if (!doc.IsNull()) {
            doc->NewCommand();
            opened = true;
        }
        for (const TopoDS_Shape& shape : m_targetShapes) {
            // The source is counted before cloning, so the result can later be checked for lost
            // solids.
            const ShapeStats source = CollectShapeStats(shape);
            TDF_Label label = labels->GetShapeLabel(shape);
            // A target without a label is skipped without a message.
            if (label.IsNull())
                continue;
            const std::string name = labels->GetShapeName(&shape);
            const TDF_Label copy = ShapeBuilder::PerformClone(label, m_trsf);
            if (copy.IsNull()) {
                if (!name.empty()) {
                    // The translated text is the format string, so a translation must keep %s
                    // before %d.
                    Output(2, QString::asprintf(TrCopyMirror("Mirror failed for shape=%s type=%d.").toUtf8().constData(),
                                                name.c_str(), static_cast<int>(ShapeBuilder::GetShapeType(label))));
                }
                // This general warning follows the named one whenever the name is known.
                Output(2, TrCopyMirror("Mirror failed for selected shape."));
                continue;
            }
            const TopoDS_Shape mirrored = labels->GetShapeByLabel(copy);
            const ShapeStats stats = CollectShapeStats(mirrored);
            const int total = stats.solidCount + stats.shellCount + stats.faceCount + stats.edgeCount;
            // A result is refused when it is null, has no solid, shell, face or edge, or has lost
            // every solid of a solid source. For example, a source with 1 solid and a result with
            // 0 solids and 6 faces is refused even though its total is 6.
            if (mirrored.IsNull() || total <= 0 || (source.solidCount > 0 && stats.solidCount == 0)) {
                // The refused clone's label is removed at once, inside the still open transaction.
                labels->RemoveShapeByLabel(copy);
                Output(2, QString::asprintf(TrCopyMirror("Mirror produced invalid topology for shape=%s (srcSolid=%d "
                                               "dstSolid=%d dstFace=%d dstEdge=%d valid=%d).")
                                                .toUtf8()
                                                .constData(),
                                            name.c_str(), source.solidCount, stats.solidCount, stats.faceCount,
                                            stats.edgeCount, stats.valid ? 1 : 0));
                continue;
            }
            // A result the checker calls invalid is kept and only warned about. The literal 0 for
            // dstValid holds because this branch runs only when stats.valid is false.
            if (!stats.valid) {
                Output(2, QString::asprintf(TrCopyMirror("Mirror topology warning for shape=%s (srcValid=%d dstValid=%d "
                                               "dstSolid=%d dstFace=%d). Kept result for downstream repair.")
                                                .toUtf8()
                                                .constData(),
                                            name.c_str(), source.valid ? 1 : 0, 0, stats.solidCount,
                                            stats.faceCount));
            }
            m_resultShapes.push_back(mirrored);
            RecordAndShowCopy(copy, label, "Mirror");
        }
        if (opened) {
            // A run with no kept result is aborted, so no empty transaction is committed.
            if (m_resultShapes.empty()) {
                doc->AbortCommand();
            } else {
                doc->CommitCommand();
                m_nStatus = 0;
            }
        }
    } catch (const Standard_Failure& failure) {
        // HasOpenCommand keeps the abort from running when no transaction is open.
        if (opened && doc->HasOpenCommand())
            doc->AbortCommand();
        Output(2, ovra_commands::FailureText(failure));
        Output(2, TrCopyMirror("Mirror OCC exception."));
        m_nStatus = 1;
        // Returning here skips the selection and view update below.
        return;
    } catch (...) {
        if (opened && doc->HasOpenCommand())
            doc->AbortCommand();
        Output(2, TrCopyMirror("Mirror unknown exception."));
        m_nStatus = 1;
        return;
    }
    OvraSelectionMgr* selection = OvraSelectionMgr::GetInstance();
    // The selection is replaced by the mirrored shapes, or left empty when none were kept, before
    // the tree and viewer refresh.
    selection->ClearSelList();
    if (!m_resultShapes.empty())
        selection->AddShapesToSelectionList(m_resultShapes);
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    gui->UpdateGeometryTreeAndViewer();
    gui->Update_After_Selection_Changed();
}

bool MirrorCommand::Step(bool undo)
{
    SarnTopGUIManager* gui = SarnTopGUIManager::GetInstance();
    try {
        const Handle(TDocStd_Document) doc = ShapeDocMgr::GetInstance()->GetDoc();
        // Without a document nothing is undone or redone, yet the view is still refreshed and true
        // is returned.
        if (!doc.IsNull()) {
            // Exactly the command's own transactions.
            if (undo) {
                // A failed document step returns false before the display is touched.
                if (!UndoDocumentSteps(doc))
                    return false;
                TakeOffDisplay(m_resultShapes);
            } else {
                if (!RedoDocumentSteps(doc))
                    return false;
                // The shapes kept in m_resultShapes are shown again at the labels the document now
                // gives them.
                ShowAgain(m_resultShapes);
            }
        }
        gui->UpdateGeometryTreeAndViewer();
        gui->Update_After_Selection_Changed();
        return true;
    } catch (const Standard_Failure& failure) {
        Output(2, ovra_commands::FailureText(failure));
        Output(2, TrCopyMirror(undo ? "Mirror undo OCC exception." : "Mirror redo OCC exception."));
    } catch (...) {
        Output(2, TrCopyMirror(undo ? "Mirror undo unknown exception." : "Mirror redo unknown exception."));
    }
    // This line is reached only through a caught exception.
    return false;
}

bool MirrorCommand::Undo()
{
    return Step(true);
}

bool MirrorCommand::Redo()
{
    return Step(false);
}
