#pragma once
// What the geometry edit slots share: the trace line, the level-2 warning, the copy of the
// selection a slot works on, the small number prompts and the yes/no question, and the
// hand-over of a filled command. Internal to the library.

#include <QMessageBox>

#include <TopoDS_Shape.hxx>

#include <vector>

class IUICommand;

namespace edit_slots {

// "SarnTopGUIManager::<slot>()" at level 0, shown only while the message-dump switch is on.
void Trace(const char* slot);
// The translated text at level 2.
void Warn(const char* text);
// The selection as it is now, in selection order; later changes do not reach it.
std::vector<TopoDS_Shape> SelectionCopy();

// Modal number prompts without parent, step 1; false when cancelled.
bool AskDouble(const char* title, const char* label, double value, double minimum, double maximum, int decimals,
               double& answer);
bool AskInt(const char* title, const char* label, int value, int minimum, int maximum, int& answer);

// A modal question without parent, Yes and No (translated), the given default; true only
// when Yes was pressed (closing the box is No).
bool AskYesNoQuestion(const char* title, const char* text, QMessageBox::StandardButton defaultButton);

// The command's own check first: a refusing command (which wrote its reason) is destroyed;
// otherwise it goes to the command manager.
void RunIfExecutable(IUICommand* command);

} // namespace edit_slots
