#include "OvraWarningReporter.h"

#include "OvraCoreReporter.h"

#include <QMessageBox>

namespace {

OvraWarningReporter::Handler& InstalledHandler()
{
    static OvraWarningReporter::Handler handler;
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
    Handler previous = std::move(InstalledHandler());
    InstalledHandler() = std::move(handler);
    return previous;
}

void OvraWarningReporter::DefaultHandler(QWidget* parent, const QString& title, const QString& text)
{
    if (OvraCoreReporter::CanShowModalBox()) {
        QMessageBox::warning(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    OvraCoreReporter::Warning(title, text);
}
