// The geometry edit entries: what the edit slots share, the Booleans, copy, move, delete,
// undo and redo. Features are in SarnTopGUIManagerEditSlotsFeature.cpp, transforms and
// patterns in SarnTopGUIManagerEditSlotsTransform.cpp.

#include "SarnTopGUIManager.h"

#include "EditSlotSupport.h"

#include "BooleanCommands.h"
#include "BooleanFeatureCommands.h"
#include "DeleteFacesCommand.h"
#include "DrawerOutput.h"
#include "OvraCommandManager.h"
#include "OvraSelectionMgr.h"
#include "TransformCommands.h"

#include <QAbstractButton>
#include <QInputDialog>

#include <memory>

namespace edit_slots {

// Writes "SarnTopGUIManager::<slot>()" through DumpMessage at level 0, with the slot name filling
// %1 of the translated pattern; the text goes in as the argument of a "%s" format rather than as
// the format itself.
void Trace(const char* slot)
{
    DrawerOutput::GetInstance()->DumpMessage(
        0, "%s", SarnTopGUIManager::tr("SarnTopGUIManager::%1()").arg(QLatin1String(slot)).toUtf8().constData());
}

// Translates the English text in the manager's context and sends it through OutputMessage at level
// 2, the same level the delete slot uses for its error.
void Warn(const char* text)
{
    DrawerOutput::GetInstance()->OutputMessage(2, "%s", SarnTopGUIManager::tr(text).toUtf8().constData());
}

// Hands back the selection manager's shape list by value, so the caller may move it into a
// command.
std::vector<TopoDS_Shape> SelectionCopy()
{
    return OvraSelectionMgr::GetInstance()->GetshapeListNoptr();
}

// Shows a modal number dialog limited to [minimum, maximum] with the given decimals and a step of
// 1.0; answer is written only when the user accepts, so on cancel the caller's variable keeps what
// it had, and the return value says which happened.
bool AskDouble(const char* title, const char* label, double value, double minimum, double maximum, int decimals,
               double& answer)
{
    bool ok = false;
    const double typed = QInputDialog::getDouble(nullptr, SarnTopGUIManager::tr(title), SarnTopGUIManager::tr(label),
                                                 value, minimum, maximum, decimals, &ok, Qt::WindowFlags(), 1.0);
    if (ok)
        answer = typed;
    return ok;
}

// Same as AskDouble for whole numbers with a step of 1: answer changes only on acceptance.
bool AskInt(const char* title, const char* label, int value, int minimum, int maximum, int& answer)
{
    bool ok = false;
    const int typed = QInputDialog::getInt(nullptr, SarnTopGUIManager::tr(title), SarnTopGUIManager::tr(label), value,
                                           minimum, maximum, 1, &ok);
    if (ok)
        answer = typed;
    return ok;
}

// Modal Yes/No box with translated button texts and the given default; the result is true only
// when Yes was the button clicked, so closing the box counts as No.
bool AskYesNoQuestion(const char* title, const char* text, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(SarnTopGUIManager::tr(title));
    box.setText(SarnTopGUIManager::tr(text));
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(SarnTopGUIManager::tr("Yes"));
    box.button(QMessageBox::No)->setText(SarnTopGUIManager::tr("No"));
    box.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setDefaultButton(defaultButton);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

void RunIfExecutable(IUICommand* command)
{
    // Takes ownership at once: when CanExecute refuses, the unique_ptr deletes the command on
    // return and nothing reaches the command manager.
    std::unique_ptr<IUICommand> owned(command);
    if (!owned->CanExecute())
        return;
    // release() passes ownership on to RunUICommand, so the unique_ptr does not delete it as well.
    RunUICommand(owned.release());
}

} // namespace edit_slots

using namespace edit_slots;

namespace {

// Copy, move and delete go to the command manager at once, refreshing trees and viewer
// themselves.
void RunRefreshing(IUICommand* command)
{
    // Set before the hand-over, so the flag is in place when the command runs.
    command->SetRefreshTreeAfterExecute(true);
    RunUICommand(command);
}

} // namespace

// ---- Booleans: the commands judge the candidates; the selection is cleared whatever came of it.

void SarnTopGUIManager::m_Slot_Unite()
{
    Trace("m_Slot_Unite");
    auto* command = new UniteCommand();
    // The whole selection goes in as candidates; whether they suit a union is left to the command.
    command->SetUniteCandidates(SelectionCopy());
    RunUICommand(command);
    // Cleared even when the command did nothing, and m_Slot_SelectionChanged then runs just as it
    // does for any other selection change.
    OvraSelectionMgr::GetInstance()->ClearSelList();
    m_Slot_SelectionChanged();
}

void SarnTopGUIManager::m_Slot_Subtract()
{
    Trace("m_Slot_Subtract");
    auto* command = new SubtractCommand();
    command->SetSubtractCandidates(SelectionCopy());
    RunUICommand(command);
    OvraSelectionMgr::GetInstance()->ClearSelList();
    m_Slot_SelectionChanged();
}

void SarnTopGUIManager::m_Slot_Chop()
{
    Trace("m_Slot_Chop");
    auto* command = new ChopCommand();
    command->SetChopCandidates(SelectionCopy());
    RunUICommand(command);
    OvraSelectionMgr::GetInstance()->ClearSelList();
    m_Slot_SelectionChanged();
}

void SarnTopGUIManager::m_Slot_Common()
{
    Trace("m_Slot_Common");
    auto* command = new CommonCommand();
    command->SetCommonCandidates(SelectionCopy());
    RunUICommand(command);
    OvraSelectionMgr::GetInstance()->ClearSelList();
    m_Slot_SelectionChanged();
}

// ---- copy, move, delete: the commands ask for their offsets when they run.

void SarnTopGUIManager::m_Slot_CopyShape()
{
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    // An empty selection only warns; no command is created.
    if (shapes.empty()) {
        Warn("No Shape Selected!");
        return;
    }
    auto* command = new CopyObjectCommand();
    // Moved in, since the slot does not use the list again.
    command->SetShapes(std::move(shapes));
    RunRefreshing(command);
}

void SarnTopGUIManager::m_Slot_MoveShape()
{
    Trace("m_Slot_MoveShape");
    std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No Shape Selected!");
        return;
    }
    auto* command = new MoveObjectCommand();
    command->SetShapes(std::move(shapes));
    RunRefreshing(command);
}

void SarnTopGUIManager::m_Slot_DeleteShape()
{
    const std::vector<TopoDS_Shape> shapes = SelectionCopy();
    if (shapes.empty()) {
        Warn("No Shape Selected!");
        return;
    }
    QString error;
    // A null result means no command could be built; error then holds the reason, which is printed
    // at level 2.
    IUICommand* command = CreateDeleteCommandForShapes(shapes, &error);
    if (!command) {
        DrawerOutput::GetInstance()->OutputMessage(2, "%s", error.toUtf8().constData());
        return;
    }
    RunRefreshing(command);
}

// ---- undo and redo: run here directly, so that they never land on a stack themselves.

void SarnTopGUIManager::m_Slot_Undo()
{
    Trace("m_Slot_Undo");
    // Executed on a local object instead of through RunUICommand, and destroyed when the slot
    // returns.
    UndoCommand command;
    command.Execute();
}

void SarnTopGUIManager::m_Slot_Redo()
{
    Trace("m_Slot_Redo");
    RedoCommand command;
    command.Execute();
}
