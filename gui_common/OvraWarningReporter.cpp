/*
 * Keeps one installable handler for each kind of message, each in a function-local static built on
 * first use. Warn, Inform and Ask copy the current handler, run it if it is set and otherwise fall
 * back to the default. The defaults show a box when the core reporter allows one, and otherwise
 * pass the text to that reporter, with a question then answered false. Each setter returns the
 * previous handler, so a caller can put it back afterwards.
 */
#include "OvraWarningReporter.h"

#include "OvraCoreReporter.h"

#include <QMessageBox>

namespace {

// Being a function-local static, the handler is constructed on its first use, even when that use
// comes from another static's initializer.
OvraWarningReporter::Handler& InstalledHandler()
{
    static OvraWarningReporter::Handler handler;
    return handler;
}

OvraWarningReporter::Handler& InstalledInformationHandler()
{
    static OvraWarningReporter::Handler handler;
    return handler;
}

OvraWarningReporter::QuestionHandler& InstalledQuestionHandler()
{
    static OvraWarningReporter::QuestionHandler handler;
    return handler;
}

} // namespace

void OvraWarningReporter::Warn(QWidget* parent, const QString& title, const QString& text)
{
    // A copy, so that a handler may replace itself while it runs.
    const Handler handler = InstalledHandler();
    if (handler)
        handler(parent, title, text);
    else
        DefaultHandler(parent, title, text);
}

OvraWarningReporter::Handler OvraWarningReporter::SetHandler(Handler handler)
{
    // Returns whatever was installed, which is empty while the default was in use.
    Handler previous = std::move(InstalledHandler());
    InstalledHandler() = std::move(handler);
    return previous;
}

void OvraWarningReporter::DefaultHandler(QWidget* parent, const QString& title, const QString& text)
{
    if (OvraCoreReporter::CanShowModalBox()) {
        // Only OK is offered; NoButton leaves the choice of default button to Qt.
        QMessageBox::warning(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    OvraCoreReporter::Warning(title, text);
}

void OvraWarningReporter::Inform(QWidget* parent, const QString& title, const QString& text)
{
    const Handler handler = InstalledInformationHandler();
    if (handler)
        handler(parent, title, text);
    else
        DefaultInformationHandler(parent, title, text);
}

bool OvraWarningReporter::Ask(QWidget* parent, const QString& title, const QString& text)
{
    const QuestionHandler handler = InstalledQuestionHandler();
    // An empty handler falls through to the default; whichever answers, true means Yes.
    return handler ? handler(parent, title, text) : DefaultQuestionHandler(parent, title, text);
}

OvraWarningReporter::Handler OvraWarningReporter::SetInformationHandler(Handler handler)
{
    Handler previous = std::move(InstalledInformationHandler());
    InstalledInformationHandler() = std::move(handler);
    return previous;
}

OvraWarningReporter::QuestionHandler OvraWarningReporter::SetQuestionHandler(QuestionHandler handler)
{
    QuestionHandler previous = std::move(InstalledQuestionHandler());
    InstalledQuestionHandler() = std::move(handler);
    return previous;
}

void OvraWarningReporter::DefaultInformationHandler(QWidget* parent, const QString& title, const QString& text)
{
    if (OvraCoreReporter::CanShowModalBox()) {
        QMessageBox::information(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    OvraCoreReporter::Information(title, text);
}

bool OvraWarningReporter::DefaultQuestionHandler(QWidget* parent, const QString& title, const QString& text)
{
    if (OvraCoreReporter::CanShowModalBox())
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::NoButton) == QMessageBox::Yes;
    // Nobody can answer: the question is declined, which changes nothing.
    OvraCoreReporter::Information(title, text);
    return false;
}
