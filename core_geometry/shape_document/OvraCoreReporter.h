#pragma once
// The one place where the geometry core shows a modal message to the user. With a running
// GUI application the default handler shows a message box; in a headless process it logs
// the text and returns at once, so nothing in the core ever blocks an automated run.
// Tests (and any host that wants the messages elsewhere) install a handler of their own.

#include "ovra_core_geometry_export.h"

#include <QString>

#include <functional>

class OVRA_CORE_GEOMETRY_EXPORT OvraCoreReporter
{
public:
    enum class Kind
    {
        Information,
        Warning,
        Error
    };

    using Handler = std::function<void(Kind kind, const QString& title, const QString& text)>;

    // Modal information box ("Error" / "Negative Value" and the like) or a log line.
    static void Information(const QString& title, const QString& text);
    static void Warning(const QString& title, const QString& text);
    static void Error(const QString& title, const QString& text);
    static void Report(Kind kind, const QString& title, const QString& text);

    // Installs a handler and returns the previous one; an empty handler restores the default.
    static Handler SetHandler(Handler handler);
    static void ResetHandler();

    // The built-in behaviour, usable by a custom handler that only wants to observe.
    static void DefaultHandler(Kind kind, const QString& title, const QString& text);

    // True when the default handler would show a box (a QApplication on an interactive
    // platform, called from its thread).
    static bool CanShowModalBox();
};
