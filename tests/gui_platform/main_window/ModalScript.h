#pragma once
// Answers a run of modal dialogs, one step per dialog, in the order they come up: a settings
// dialog, then a result dialog whose step presses a button (later, once the step has returned)
// that opens a file dialog and a message box. A dialog is handed to the next step when it is
// the application's active modal widget and has not been handed to a step before; a step that
// wants an earlier dialog closed keeps a pointer to it. Progress dialogs are passed over.
// Dialogs beyond the steps are rejected and counted, so a test never hangs on one.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace modal_script {

class ModalScript
{
public:
    using Step = std::function<void(QWidget*)>;

    explicit ModalScript(std::vector<Step> steps) : m_state(std::make_shared<State>())
    {
        m_state->steps = std::move(steps);
        m_state->timer = new QTimer();
        m_state->timer->setInterval(20);
        std::weak_ptr<State> weak = m_state;
        QObject::connect(m_state->timer, &QTimer::timeout, [weak] {
            std::shared_ptr<State> state = weak.lock();
            if (!state)
                return;
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || qobject_cast<QProgressDialog*>(modal))
                return;
            for (const QPointer<QWidget>& seen : state->seen) {
                if (seen.data() == modal)
                    return;
            }
            state->seen.append(modal);
            state->titles.append(modal->windowTitle());
            auto* box = qobject_cast<QMessageBox*>(modal);
            state->texts.append(box ? box->text() : QString());
            if (state->next < state->steps.size()) {
                Step step = state->steps[state->next++];
                step(modal);
                return;
            }
            ++state->extra;
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_state->timer->start();
    }
    ~ModalScript()
    {
        m_state->timer->stop();
        m_state->timer->deleteLater();
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // Steps that ran, and dialogs rejected because no step was left.
    int StepsRun() const { return static_cast<int>(m_state->next); }
    int Extra() const { return m_state->extra; }
    // Title and message-box text (empty for other dialogs) of every dialog met, in order.
    const QStringList& Titles() const { return m_state->titles; }
    const QStringList& Texts() const { return m_state->texts; }

private:
    struct State
    {
        std::vector<Step> steps;
        std::size_t next = 0;
        int extra = 0;
        QTimer* timer = nullptr;
        QList<QPointer<QWidget>> seen;
        QStringList titles;
        QStringList texts;
    };
    std::shared_ptr<State> m_state;
};

// Common steps.
inline ModalScript::Step Accept()
{
    return [](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* button = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                                                : box->buttons().value(0)) {
                button->click();
                return;
            }
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    };
}

inline ModalScript::Step Reject()
{
    return [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    };
}

} // namespace modal_script
