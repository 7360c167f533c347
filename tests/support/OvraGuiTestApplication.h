#pragma once
// The QApplication of a GUI test program: made on first use, kept until the process ends
// (each case runs in a process of its own). Programs that include this link Qt6::Widgets.

#include <QApplication>

namespace ovra_test {

inline QApplication* GuiApplication()
{
    static int argc = 1;
    static char name[] = "ovra-gui-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

} // namespace ovra_test
