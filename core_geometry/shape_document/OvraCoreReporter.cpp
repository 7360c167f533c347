/*
 * Sends information, warning and error messages to one process-wide handler that callers may
 * install. With no handler installed, DefaultHandler shows a modal message box when
 * CanShowModalBox allows it, and otherwise writes the message to the log. The handler is swapped
 * under a mutex but copied out before it is called.
 */
#include "OvraCoreReporter.h"

#include "TXLogTool.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>

#include <mutex>

namespace {

// Function-local statics are built on first use, so reporting does not depend on static
// initialisation order.
std::mutex& HandlerMutex()
{
    static std::mutex mutex;
    return mutex;
}

OvraCoreReporter::Handler& InstalledHandler()
{
    static OvraCoreReporter::Handler handler;
    return handler;
}

// Warning maps to 1, Error to 2 and every other kind to 0, as MessageLog's type argument.
int LogType(OvraCoreReporter::Kind kind)
{
    switch (kind) {
    case OvraCoreReporter::Kind::Warning:
        return 1;
    case OvraCoreReporter::Kind::Error:
        return 2;
    default:
        return 0;
    }
}

} // namespace

void OvraCoreReporter::Information(const QString& title, const QString& text)
{
    Report(Kind::Information, title, text);
}

void OvraCoreReporter::Warning(const QString& title, const QString& text)
{
    Report(Kind::Warning, title, text);
}

void OvraCoreReporter::Error(const QString& title, const QString& text)
{
    Report(Kind::Error, title, text);
}

void OvraCoreReporter::Report(Kind kind, const QString& title, const QString& text)
{
    // Copying under the lock and calling outside it lets a handler report again or call SetHandler
    // without deadlocking on the non-recursive mutex.
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerMutex());
        handler = InstalledHandler();
    }
    if (handler)
        handler(kind, title, text);
    else
        DefaultHandler(kind, title, text);
}

OvraCoreReporter::Handler OvraCoreReporter::SetHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(HandlerMutex());
    Handler previous = InstalledHandler();
    // The previous handler is returned so the caller can restore it later.
    InstalledHandler() = std::move(handler);
    return previous;
}

void OvraCoreReporter::ResetHandler()
{
    // An empty handler makes Report fall back to DefaultHandler.
    SetHandler(Handler());
}

bool OvraCoreReporter::CanShowModalBox()
{
    // A QCoreApplication without widgets, or no application at all, cannot host a message box.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return false;
    // Message boxes are shown only from the application's own thread.
    if (QThread::currentThread() != app->thread())
        return false;
    // Platforms without a screen would leave a modal loop nobody can close.
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void OvraCoreReporter::DefaultHandler(Kind kind, const QString& title, const QString& text)
{
    if (CanShowModalBox()) {
        switch (kind) {
        case Kind::Warning:
            QMessageBox::warning(nullptr, title, text);
            break;
        case Kind::Error:
            QMessageBox::critical(nullptr, title, text);
            break;
        default:
            QMessageBox::information(nullptr, title, text);
            break;
        }
        return;
    }
    // e.g. title "Load" and text "Bad file" log "Load: Bad file"; passing it through "%s" keeps
    // any % in the text from being read as a format directive.
    const QByteArray line = (title + QStringLiteral(": ") + text).toUtf8();
    MessageLog(LogType(kind), "%s", line.constData());
}
