#pragma once
// Every modal message box of the common GUI library goes through here: warnings,
// information boxes and Yes/No questions. The defaults show the box (one OK button, or Yes
// and No with no default button) when a box can be shown, and otherwise hand the text to the
// geometry core's reporter (which logs it; a question is then answered No), so no library
// call blocks a headless run. Tests and hosts replace the handlers.

#include "ovra_gui_common_export.h"

#include <QString>

#include <functional>

class QWidget;

class OVRA_GUI_COMMON_EXPORT OvraWarningReporter
{
public:
    using Handler = std::function<void(QWidget* parent, const QString& title, const QString& text)>;
    // Answers true for Yes.
    using QuestionHandler = std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

    static void Warn(QWidget* parent, const QString& title, const QString& text);
    static void Inform(QWidget* parent, const QString& title, const QString& text);
    static bool Ask(QWidget* parent, const QString& title, const QString& text);

    // Each installs a handler and returns the previous one; an empty handler restores the
    // default.
    static Handler SetHandler(Handler handler);
    static Handler SetInformationHandler(Handler handler);
    static QuestionHandler SetQuestionHandler(QuestionHandler handler);

    static void DefaultHandler(QWidget* parent, const QString& title, const QString& text);
    static void DefaultInformationHandler(QWidget* parent, const QString& title, const QString& text);
    static bool DefaultQuestionHandler(QWidget* parent, const QString& title, const QString& text);
};
