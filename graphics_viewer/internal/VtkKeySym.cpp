/*
 * Translates a Qt key and its text into the X11 key symbol string that VTK interactors compare
 * against. Named keys come from a fixed table; otherwise the single printable ASCII character the
 * key produced is used; anything else gives an empty string.
 */
#include "VtkKeySym.h"

#include <Qt>

#include <unordered_map>

namespace ovra_viewer {

std::string VtkKeySym(int qtKey, const QString& text)
{
    // Built once, on the first call. Enter maps to Return and Backtab to Tab. Modifiers get
    // left-side names, since a Qt key code does not tell the sides apart.
    static const std::unordered_map<int, const char*> named = {
        {Qt::Key_Backspace, "BackSpace"}, {Qt::Key_Tab, "Tab"}, {Qt::Key_Backtab, "Tab"},
        {Qt::Key_Clear, "Clear"}, {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Return"},
        {Qt::Key_Shift, "Shift_L"}, {Qt::Key_Control, "Control_L"}, {Qt::Key_Alt, "Alt_L"},
        {Qt::Key_Meta, "Super_L"}, {Qt::Key_Pause, "Pause"}, {Qt::Key_CapsLock, "Caps_Lock"},
        {Qt::Key_Escape, "Escape"}, {Qt::Key_Space, "space"}, {Qt::Key_PageUp, "Prior"},
        {Qt::Key_PageDown, "Next"}, {Qt::Key_End, "End"}, {Qt::Key_Home, "Home"},
        {Qt::Key_Left, "Left"}, {Qt::Key_Up, "Up"}, {Qt::Key_Right, "Right"}, {Qt::Key_Down, "Down"},
        {Qt::Key_Select, "Select"}, {Qt::Key_Execute, "Execute"}, {Qt::Key_Print, "Print"},
        {Qt::Key_Insert, "Insert"}, {Qt::Key_Delete, "Delete"}, {Qt::Key_Help, "Help"},
        {Qt::Key_NumLock, "Num_Lock"}, {Qt::Key_ScrollLock, "Scroll_Lock"},
        {Qt::Key_F1, "F1"}, {Qt::Key_F2, "F2"}, {Qt::Key_F3, "F3"}, {Qt::Key_F4, "F4"},
        {Qt::Key_F5, "F5"}, {Qt::Key_F6, "F6"}, {Qt::Key_F7, "F7"}, {Qt::Key_F8, "F8"},
        {Qt::Key_F9, "F9"}, {Qt::Key_F10, "F10"}, {Qt::Key_F11, "F11"}, {Qt::Key_F12, "F12"},
        {Qt::Key_Plus, "plus"}, {Qt::Key_Minus, "minus"}, {Qt::Key_Asterisk, "asterisk"},
        {Qt::Key_Slash, "slash"}, {Qt::Key_Period, "period"}, {Qt::Key_Comma, "comma"},
    };
    // The table wins over the text, so "+" comes out as "plus" and "*" as "asterisk".
    const auto found = named.find(qtKey);
    if (found != named.end())
        return found->second;
    // Printable ASCII from 0x21 to 0x7E only: Shift+a gives "A". Multi-character text, non-ASCII
    // characters and control characters give an empty symbol.
    if (text.size() == 1 && text.at(0).unicode() >= 0x21 && text.at(0).unicode() < 0x7F)
        return std::string(1, static_cast<char>(text.at(0).unicode()));
    return std::string();
}

} // namespace ovra_viewer
