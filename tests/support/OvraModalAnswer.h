#pragma once
// Answering the modal dialogs that code under test opens (message boxes, input and file
// dialogs): a repeating timer watches for the application's active modal widget and hands it
// to the answer, which must close it (accept, reject, click a button). Header only, like the
// event pump: the shared test main does not link Qt.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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

// What a dialog asked when it came up.
struct SeenDialog
{
    QString kind;  // "file", "message", "input" or "other"
    QString title; // window title
    QString text;  // message box text, input label, file dialog's proposed file
    QStringList items; // input dialog's items
    QString directory; // file dialog's folder
    // Input dialogs: the number value, range and decimals (-1 for whole numbers).
    bool integer = false;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    int decimals = -1;
    // Message boxes: the button Return would press.
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Answers a run of modal dialogs, one answer per dialog in the order they come up, and records
// what each asked. A dialog is handed on when it is the application's active modal widget and
// was not the last one handed on; a dialog beyond the answers is rejected and counted, so a
// case that asks too much fails instead of hanging. Keep it alive while the code under test
// runs.
class ModalScript
{
public:
    using Answer = std::function<void(QWidget*)>;

    struct Options
    {
        // Progress dialogs are passed over, never handed to an answer.
        bool passProgress = false;
        // A dialog is handed on once only, even when it becomes the active one again after a
        // dialog on top of it closed (a result dialog whose answer opened a file dialog).
        bool eachOnce = false;
        // Only a shown dialog is handed on.
        bool visibleOnly = false;
        // A dialog that stays up this long after its answer is rejected and counted (0: never).
        int giveUpMs = 0;
        // Dialogs beyond the answers are left alone and not recorded, instead of rejected.
        bool leaveExtra = false;
    };

    explicit ModalScript(std::vector<Answer> answers = {}) : ModalScript(std::move(answers), Options()) {}
    ModalScript(std::vector<Answer> answers, Options options) : m_state(std::make_shared<State>())
    {
        m_state->answers = std::move(answers);
        m_state->options = options;
        m_state->timer = new QTimer();
        m_state->timer->setInterval(kTickMs);
        std::weak_ptr<State> weak = m_state;
        QObject::connect(m_state->timer, &QTimer::timeout, [weak] {
            if (std::shared_ptr<State> state = weak.lock())
                state->Tick();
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

    // Every dialog met, in order.
    const std::vector<SeenDialog>& Seen() const { return m_state->seen; }
    QStringList Titles() const
    {
        QStringList titles;
        for (const SeenDialog& seen : m_state->seen)
            titles << seen.title;
        return titles;
    }
    // The message-box text of every dialog met (empty for other dialogs), in order.
    QStringList Texts() const
    {
        QStringList texts;
        for (const SeenDialog& seen : m_state->seen)
            texts << (seen.kind == QLatin1String("message") ? seen.text : QString());
        return texts;
    }
    // Answers that ran, and dialogs rejected because no answer was left or the answer was not taken.
    int StepsRun() const { return static_cast<int>(m_state->next); }
    int Extra() const { return m_state->extra; }

    static SeenDialog Describe(QWidget* modal)
    {
        SeenDialog seen;
        seen.title = modal->windowTitle();
        seen.kind = QStringLiteral("other");
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.kind = QStringLiteral("message");
            seen.text = box->text();
            if (QPushButton* button = box->defaultButton())
                seen.defaultButton = box->standardButton(button);
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            seen.kind = QStringLiteral("file");
            seen.text = files->selectedFiles().value(0);
            seen.directory = files->directory().absolutePath();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            seen.kind = QStringLiteral("input");
            seen.text = input->labelText();
            seen.items = input->comboBoxItems();
            if (input->inputMode() == QInputDialog::IntInput) {
                seen.integer = true;
                seen.value = input->intValue();
                seen.minimum = input->intMinimum();
                seen.maximum = input->intMaximum();
            } else {
                seen.value = input->doubleValue();
                seen.minimum = input->doubleMinimum();
                seen.maximum = input->doubleMaximum();
                seen.decimals = input->doubleDecimals();
            }
        }
        return seen;
    }

private:
    static constexpr int kTickMs = 10;

    struct State
    {
        std::vector<Answer> answers;
        Options options;
        std::size_t next = 0;
        int extra = 0;
        int stuckMs = 0;
        QTimer* timer = nullptr;
        QPointer<QWidget> last;
        QList<QPointer<QWidget>> handled;
        std::vector<SeenDialog> seen;

        static void Close(QWidget* modal)
        {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }

        void Tick()
        {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || (options.visibleOnly && !modal->isVisible()) ||
                (options.passProgress && qobject_cast<QProgressDialog*>(modal)))
                return;
            if (modal == last.data()) {
                if (options.giveUpMs > 0 && (stuckMs += kTickMs) == options.giveUpMs) {
                    ++extra;
                    Close(modal);
                }
                return;
            }
            if (options.eachOnce) {
                for (const QPointer<QWidget>& earlier : handled) {
                    if (earlier.data() == modal)
                        return;
                }
            }
            if (next >= answers.size() && options.leaveExtra)
                return;
            stuckMs = 0;
            last = modal;
            handled.append(modal);
            seen.push_back(Describe(modal));
            if (next < answers.size()) {
                Answer answer = answers[next++];
                answer(modal);
                return;
            }
            ++extra;
            Close(modal);
        }
    };
    std::shared_ptr<State> m_state;
};

// Common answers.
inline std::function<void(QWidget*)> RejectDialog()
{
    return [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    };
}

inline std::function<void(QWidget*)> ClickMessageBoxButton(QMessageBox::StandardButton button)
{
    return [button](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* b = box->button(button)) {
                b->click();
                return;
            }
        }
        RejectDialog()(modal);
    };
}

// Presses a message box's default button (its first one without a default), else accepts.
inline std::function<void(QWidget*)> AcceptDialog()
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

// Closes the window as its close button would.
inline std::function<void(QWidget*)> CloseWindow()
{
    return [](QWidget* modal) { modal->close(); };
}

// Types the value into a number prompt and accepts it.
inline std::function<void(QWidget*)> TypeNumber(double value)
{
    return [value](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        if (dialog->inputMode() == QInputDialog::IntInput)
            dialog->setIntValue(static_cast<int>(value));
        else
            dialog->setDoubleValue(value);
        dialog->accept();
    };
}

// Fills the named line edits of one of our dialogs, then presses its OK button.
inline std::function<void(QWidget*)> FillAndOk(std::vector<std::pair<const char*, const char*>> texts)
{
    return [texts](QWidget* modal) {
        for (const auto& [name, text] : texts) {
            if (auto* edit = modal->findChild<QLineEdit*>(QLatin1String(name)))
                edit->setText(QLatin1String(text));
        }
        if (auto* ok = modal->findChild<QPushButton*>(QStringLiteral("pushButton_OK")))
            ok->click();
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept();
    };
}

// Picks the item of an input dialog's list and accepts it.
inline std::function<void(QWidget*)> ChooseItem(int index)
{
    return [index](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (!dialog) {
            RejectDialog()(modal);
            return;
        }
        dialog->setTextValue(dialog->comboBoxItems().value(index));
        dialog->accept();
    };
}

// Answers a file dialog with the path, whether or not a file is there; the dialog closes
// once the event loop runs.
inline std::function<void(QWidget*)> ChooseFile(const QString& path)
{
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            RejectDialog()(modal);
            return;
        }
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(path);
        // The name field too: selectFile leaves it alone when the folder changes.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

// Types the path into a file dialog's name field and accepts it at once; a dialog that still
// stays open (its own checks refused the path) is rejected, so no case waits on it.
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

} // namespace ovra_test
