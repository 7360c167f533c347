#pragma once
// What the import, export and project command tests share: the application, a fresh document
// made the way the program makes it, the messages of the message channel, and modal boxes
// answered by timers.

#include "CoreDocument.h"
#include "DrawerOutput.h"
#include "IoTestSupport.h"
#include "OvraGuiTestApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <utility>
#include <vector>

namespace io_test {

// The program's first document, made as at start-up (through the entity document).
inline Handle(TDocStd_Document) FreshCommandDocument()
{
    ovra_test::GuiApplication();
    CoreDocument::GetInstance();
    return ShapeDocMgr::GetInstance()->GetDoc();
}

// Collects every message delivered while it lives.
class CapturedMessages
{
public:
    CapturedMessages()
    {
        ovra_test::GuiApplication();
        m_connection = QObject::connect(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage,
                                        [this](int level, const QString& text) { m_messages.emplace_back(level, text); });
    }
    ~CapturedMessages() { QObject::disconnect(m_connection); }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    bool Has(int level, const QString& text) const
    {
        for (const auto& message : m_messages)
            if (message.first == level && message.second == text)
                return true;
        return false;
    }
    bool Contains(const QString& text) const
    {
        for (const auto& message : m_messages)
            if (message.second.contains(text))
                return true;
        return false;
    }
    const std::vector<std::pair<int, QString>>& All() const { return m_messages; }
    void Clear() { m_messages.clear(); }

private:
    QMetaObject::Connection m_connection;
    std::vector<std::pair<int, QString>> m_messages;
};

// Answers the next modal message box by the button whose text is given; records the box's
// text. The timer keeps looking until a box shows.
class BoxAnswer
{
public:
    explicit BoxAnswer(QString button)
        : m_button(std::move(button))
    {
        ovra_test::GuiApplication();
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_text = box->text();
            ++m_shown;
            for (QAbstractButton* button : box->buttons()) {
                if (button->text().remove(QLatin1Char('&')) == m_button) {
                    button->click();
                    return;
                }
            }
            box->reject();
        });
        m_timer.start();
    }

    int Shown() const { return m_shown; }
    QString Text() const { return m_text; }

private:
    QString m_button;
    QTimer m_timer;
    QString m_text;
    int m_shown = 0;
};

} // namespace io_test
