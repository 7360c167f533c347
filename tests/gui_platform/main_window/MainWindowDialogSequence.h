#pragma once
// Answers a sequence of modal dialogs, one answer per dialog in the order they come up (an
// input dialog followed by a second one, say); each answer closes its dialog. Records the
// titles of the dialogs it answered.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace main_window_test {

class DialogSequence
{
public:
    explicit DialogSequence(std::vector<std::function<void(QWidget*)>> answers)
        : m_state(std::make_shared<State>())
    {
        m_state->answers = std::move(answers);
        m_state->timer = new QTimer();
        m_state->timer->setInterval(20);
        std::weak_ptr<State> weak = m_state;
        QObject::connect(m_state->timer, &QTimer::timeout, [weak] {
            std::shared_ptr<State> state = weak.lock();
            if (!state)
                return;
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == state->last || state->next >= state->answers.size())
                return;
            state->last = modal;
            state->titles << modal->windowTitle();
            state->answers[state->next++](modal);
        });
        m_state->timer->start();
    }
    ~DialogSequence()
    {
        m_state->timer->stop();
        m_state->timer->deleteLater();
    }
    DialogSequence(const DialogSequence&) = delete;
    DialogSequence& operator=(const DialogSequence&) = delete;

    QStringList titles() const { return m_state->titles; }

private:
    struct State
    {
        std::vector<std::function<void(QWidget*)>> answers;
        std::size_t next = 0;
        QPointer<QWidget> last;
        QTimer* timer = nullptr;
        QStringList titles;
    };
    std::shared_ptr<State> m_state;
};

// Types the path into a file dialog's name field and accepts it; a dialog that still stays
// open (its own checks refused the path) is rejected, so no case waits on it.
inline void AcceptFile(QFileDialog* dialog, const QString& path)
{
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        edit->setText(path);
    else
        dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();
    if (dialog->isVisible())
        dialog->reject();
}

} // namespace main_window_test
