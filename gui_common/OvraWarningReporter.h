#pragma once
// Every modal warning of the common GUI library goes through here. The default shows a
// warning box with one OK button when a box can be shown, and otherwise hands the text to
// the geometry core's reporter (which logs it), so no library call blocks a headless run.
// Tests and hosts replace the handler.

#include "ovra_gui_common_export.h"

#include <QString>

#include <functional>

class QWidget;

class OVRA_GUI_COMMON_EXPORT OvraWarningReporter
{
public:
    using Handler = std::function<void(QWidget* parent, const QString& title, const QString& text)>;

    static void Warn(QWidget* parent, const QString& title, const QString& text);

    // Installs a handler and returns the previous one; an empty handler restores the default.
    static Handler SetHandler(Handler handler);

    static void DefaultHandler(QWidget* parent, const QString& title, const QString& text);
};
