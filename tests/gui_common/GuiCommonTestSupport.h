#pragma once
// What the common GUI tests share: the application (offscreen, German default locale so that
// no number reading leans on the locale), switches set per case, a recorder in place of the
// modal warning box, and finders of controls by object name.

#include "OvraGuiTestApplication.h"
#include "OvraWarningReporter.h"

#include <QLocale>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace gui_common_test {

inline QApplication* Application()
{
    QApplication* app = ovra_test::GuiApplication();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    return app;
}

// Sets or clears an environment switch for the rest of the case (each case is a process).
inline void SetSwitch(const char* name, bool on)
{
    if (on)
        ::setenv(name, "1", 1);
    else
        ::unsetenv(name);
}

struct RecordedWarning
{
    QWidget* parent;
    QString title;
    QString text;
};

// Replaces the warning box by a recorder for the life of the object.
class WarningRecorder
{
public:
    WarningRecorder()
    {
        m_previous = OvraWarningReporter::SetHandler([this](QWidget* parent, const QString& title, const QString& text) {
            m_warnings.push_back({parent, title, text});
        });
    }
    ~WarningRecorder() { OvraWarningReporter::SetHandler(m_previous); }
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;

    const std::vector<RecordedWarning>& Warnings() const { return m_warnings; }

private:
    std::vector<RecordedWarning> m_warnings;
    OvraWarningReporter::Handler m_previous;
};

// The child of `root` with that object name and type; the case fails when there is none.
template <typename T>
T* Find(const QWidget* root, const char* name)
{
    T* found = root->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << "no control " << name;
    return found;
}

// Geometry (x, y, width, height) of a control relative to its parent.
inline std::vector<int> GeometryOf(const QWidget* widget)
{
    const QRect r = widget->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

} // namespace gui_common_test
