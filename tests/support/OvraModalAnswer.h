#pragma once
// Answering the modal dialogs that code under test opens (message boxes, input and file
// dialogs): a repeating timer watches for the application's active modal widget and hands it
// to the answer, which must close it (accept, reject, click a button). Header only, like the
// event pump: the shared test main does not link Qt.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace ovra_test {

// Watches until one modal dialog has been answered or the limit has passed. Keep the returned
// object alive while the code under test runs; `answered()` tells whether a dialog came up.
class ModalAnswer
{
public:
    ModalAnswer(std::function<void(QWidget*)> answer, int limitMs = 10000)
        : m_state(std::make_shared<State>())
    {
        m_state->answer = std::move(answer);
        m_state->timer = new QTimer();
        m_state->timer->setInterval(20);
        std::weak_ptr<State> weak = m_state;
        QObject::connect(m_state->timer, &QTimer::timeout, [weak, limitMs] {
            std::shared_ptr<State> state = weak.lock();
            if (!state || state->done)
                return;
            state->elapsedMs += 20;
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                if (state->elapsedMs > limitMs) {
                    state->done = true;
                    state->timer->stop();
                }
                return;
            }
            state->done = true;
            state->answered = true;
            state->timer->stop();
            state->title = modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                state->text = box->text();
            state->answer(modal);
        });
        m_state->timer->start();
    }
    ~ModalAnswer()
    {
        m_state->timer->stop();
        m_state->timer->deleteLater();
    }
    ModalAnswer(const ModalAnswer&) = delete;
    ModalAnswer& operator=(const ModalAnswer&) = delete;

    bool answered() const { return m_state->answered; }
    // The window title and, for a message box, the text of the dialog that was answered.
    QString title() const { return m_state->title; }
    QString text() const { return m_state->text; }

private:
    struct State
    {
        std::function<void(QWidget*)> answer;
        QTimer* timer = nullptr;
        int elapsedMs = 0;
        bool done = false;
        bool answered = false;
        QString title;
        QString text;
    };
    std::shared_ptr<State> m_state;
};

// Common answers.
inline std::function<void(QWidget*)> ClickMessageBoxButton(QMessageBox::StandardButton button)
{
    return [button](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* b = box->button(button)) {
                b->click();
                return;
            }
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    };
}

inline std::function<void(QWidget*)> RejectDialog()
{
    return [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    };
}

} // namespace ovra_test
