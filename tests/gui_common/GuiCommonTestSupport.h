#pragma once
// What the common GUI tests share: the application (offscreen, German default locale so that
// no number reading leans on the locale), switches set per case, a recorder in place of the
// modal warning box, and finders of controls by object name.

#include "OvraGuiTestApplication.h"
#include "OvraWarningReporter.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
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

// Replaces the information box and the Yes/No question by recorders for the life of the
// object; questions are answered with the queued answers (No once they run out).
class BoxRecorder
{
public:
    BoxRecorder()
    {
        m_previousInformation = OvraWarningReporter::SetInformationHandler(
            [this](QWidget* parent, const QString& title, const QString& text) {
                m_information.push_back({parent, title, text});
            });
        m_previousQuestion = OvraWarningReporter::SetQuestionHandler(
            [this](QWidget* parent, const QString& title, const QString& text) {
                m_questions.push_back({parent, title, text});
                if (m_answers.empty())
                    return false;
                const bool answer = m_answers.front();
                m_answers.erase(m_answers.begin());
                return answer;
            });
    }
    ~BoxRecorder()
    {
        OvraWarningReporter::SetInformationHandler(m_previousInformation);
        OvraWarningReporter::SetQuestionHandler(m_previousQuestion);
    }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    void Answer(bool yes) { m_answers.push_back(yes); }
    const std::vector<RecordedWarning>& Information() const { return m_information; }
    const std::vector<RecordedWarning>& Questions() const { return m_questions; }
    void Clear()
    {
        m_information.clear();
        m_questions.clear();
    }

private:
    std::vector<RecordedWarning> m_information;
    std::vector<RecordedWarning> m_questions;
    std::vector<bool> m_answers;
    OvraWarningReporter::Handler m_previousInformation;
    OvraWarningReporter::QuestionHandler m_previousQuestion;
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

inline void Type(QWidget* dialog, const char* edit, const QString& text)
{
    Find<QLineEdit>(dialog, edit)->setText(text);
}

// One control of a fixed form: its parent's object name, its place and its text (a line
// edit's initial value, a group box's title).
struct Control
{
    const char* name;
    const char* parent;
    std::vector<int> geometry;
    const char* text; // UTF-8
};

inline void ExpectForm(QWidget* dialog, const std::vector<Control>& controls)
{
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name);
        auto* widget = Find<QWidget>(dialog, c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromLatin1(c.parent));
        EXPECT_EQ(GeometryOf(widget), c.geometry);
        QString text;
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            text = edit->text();
        else if (auto* label = qobject_cast<QLabel*>(widget))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(widget))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            text = group->title();
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

} // namespace gui_common_test
