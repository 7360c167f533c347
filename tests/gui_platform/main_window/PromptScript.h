#pragma once
// Answers a row of modal dialogs in turn (number prompts, questions, our own input dialogs)
// and writes down what each one asked: title, label, initial value, range and decimals of a
// number prompt; text and default button of a question. A dialog beyond the script is
// rejected and counted, so a case that asks too much fails instead of hanging.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace prompt_test {

struct Asked
{
    QString title;
    QString label;
    bool integer = false;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    int decimals = -1;
    // Questions only.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

using Answer = std::function<void(QWidget*)>;

// Types the value into a number prompt and accepts it.
inline Answer Type(double value)
{
    return [value](QWidget* w) {
        auto* dialog = qobject_cast<QInputDialog*>(w);
        if (!dialog) {
            w->close();
            return;
        }
        if (dialog->inputMode() == QInputDialog::IntInput)
            dialog->setIntValue(static_cast<int>(value));
        else
            dialog->setDoubleValue(value);
        dialog->accept();
    };
}

inline Answer Cancel()
{
    return [](QWidget* w) {
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    };
}

// Closes the window as its close button would.
inline Answer CloseWindow()
{
    return [](QWidget* w) { w->close(); };
}

inline Answer Click(QMessageBox::StandardButton button)
{
    return [button](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (QAbstractButton* b = box->button(button)) {
                b->click();
                return;
            }
        }
        w->close();
    };
}

// Fills the named line edits of one of our dialogs, then presses its OK button.
inline Answer Fill(std::vector<std::pair<const char*, const char*>> texts)
{
    return [texts](QWidget* w) {
        for (const auto& [name, text] : texts) {
            if (auto* edit = w->findChild<QLineEdit*>(QLatin1String(name)))
                edit->setText(QLatin1String(text));
        }
        if (auto* ok = w->findChild<QPushButton*>(QStringLiteral("pushButton_OK")))
            ok->click();
        else if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->accept();
    };
}

class PromptScript
{
public:
    explicit PromptScript(std::vector<Answer> answers) : m_state(std::make_shared<State>())
    {
        m_state->answers = std::move(answers);
        m_state->timer = new QTimer();
        m_state->timer->setInterval(10);
        std::weak_ptr<State> weak = m_state;
        QObject::connect(m_state->timer, &QTimer::timeout, [weak] {
            std::shared_ptr<State> state = weak.lock();
            if (!state)
                return;
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (modal == state->last) {
                // An answer the dialog did not take: give up on it after a while.
                if (++state->stuckTicks == 300) {
                    ++state->unexpected;
                    Cancel()(modal);
                }
                return;
            }
            state->stuckTicks = 0;
            state->last = modal;
            state->asked.push_back(Describe(modal));
            if (state->next < state->answers.size())
                state->answers[state->next++](modal);
            else {
                ++state->unexpected;
                Cancel()(modal);
            }
        });
        m_state->timer->start();
    }
    ~PromptScript()
    {
        m_state->timer->stop();
        m_state->timer->deleteLater();
    }
    PromptScript(const PromptScript&) = delete;
    PromptScript& operator=(const PromptScript&) = delete;

    const std::vector<Asked>& asked() const { return m_state->asked; }
    // Dialogs that came beyond the script.
    int unexpected() const { return m_state->unexpected; }

private:
    static Asked Describe(QWidget* w)
    {
        Asked a;
        a.title = w->windowTitle();
        if (auto* dialog = qobject_cast<QInputDialog*>(w)) {
            a.label = dialog->labelText();
            if (dialog->inputMode() == QInputDialog::IntInput) {
                a.integer = true;
                a.value = dialog->intValue();
                a.minimum = dialog->intMinimum();
                a.maximum = dialog->intMaximum();
            } else {
                a.value = dialog->doubleValue();
                a.minimum = dialog->doubleMinimum();
                a.maximum = dialog->doubleMaximum();
                a.decimals = dialog->doubleDecimals();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(w)) {
            a.label = box->text();
            if (QPushButton* d = box->defaultButton())
                a.defaultButton = box->standardButton(d);
        }
        return a;
    }

    struct State
    {
        std::vector<Answer> answers;
        std::size_t next = 0;
        std::vector<Asked> asked;
        int unexpected = 0;
        int stuckTicks = 0;
        QPointer<QWidget> last;
        QTimer* timer = nullptr;
    };
    std::shared_ptr<State> m_state;
};

} // namespace prompt_test
