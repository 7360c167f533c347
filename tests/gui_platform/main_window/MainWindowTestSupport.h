#pragma once
// What the main window tests share: the manager's menus built alone, the texts of menus and
// toolbars as lists, and a queue of answers for the modal dialogs that a slot opens one after
// the other.

#include "SarnTopGUIManager.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QToolBar>

#include <deque>
#include <functional>
#include <memory>

// Reaches the manager's menu builder, which start-up runs as the first of its steps.
class SarnTopGUIManagerMenuTestAccess
{
public:
    static void CreateMenu(SarnTopGUIManager* manager) { manager->CreateMenu(); }
    static QMenu* RecentFilesMenu(SarnTopGUIManager* manager) { return manager->m_pRecentFilesMenu; }
    static QMenu* MeshMenu(SarnTopGUIManager* manager) { return manager->m_pMeshMenu; }
    static QToolBar* MeshToolBar(SarnTopGUIManager* manager) { return manager->m_pMeshToolBar; }
    static QMenu* ToolsMenu(SarnTopGUIManager* manager) { return manager->m_pToolsMenu; }
};

namespace main_window_test {

// Entries of a menu or toolbar: the text of each action, "|" for a separator and "<title>>"
// for a submenu.
inline QStringList Entries(const QWidget* container)
{
    QStringList texts;
    for (QAction* action : container->actions()) {
        if (action->isSeparator())
            texts << QStringLiteral("|");
        else if (action->menu())
            texts << action->text() + QLatin1Char('>');
        else
            texts << action->text();
    }
    return texts;
}

// The action of the container with the text; null when there is none.
inline QAction* FindAction(const QWidget* container, const QString& text)
{
    for (QAction* action : container->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// The menu of the bar with the title; null when there is none.
inline QMenu* FindMenu(const QMainWindow& window, const QString& title)
{
    for (QAction* action : window.menuBar()->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

// What a dialog showed when it was answered.
struct SeenDialog
{
    QString kind;  // "file", "message", "input" or "other"
    QString title; // window title
    QString text;  // message box text, input label, file dialog's proposed file
    QStringList items;   // input dialog's items
    QString directory;   // file dialog's folder
};

// Answers the modal dialogs that come up, one answer each, in order. Keep it alive while the
// code under test runs; Seen() lists the dialogs answered.
class DialogQueue
{
public:
    using Answer = std::function<void(QWidget*)>;

    explicit DialogQueue(std::deque<Answer> answers)
        : m_state(std::make_shared<State>())
    {
        m_state->answers = std::move(answers);
        m_state->timer.setInterval(10);
        std::weak_ptr<State> weak = m_state;
        QObject::connect(&m_state->timer, &QTimer::timeout, [weak] {
            std::shared_ptr<State> state = weak.lock();
            if (!state)
                return;
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == state->last.data())
                return;
            state->last = modal;
            state->seen.push_back(Describe(modal));
            if (state->answers.empty()) {
                // More dialogs than answers: the case fails on Seen(); close it to go on.
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                return;
            }
            Answer answer = std::move(state->answers.front());
            state->answers.pop_front();
            answer(modal);
        });
        m_state->timer.start();
    }
    DialogQueue()
        : DialogQueue(std::deque<Answer>{})
    {
    }
    ~DialogQueue() { m_state->timer.stop(); }
    DialogQueue(const DialogQueue&) = delete;
    DialogQueue& operator=(const DialogQueue&) = delete;

    const std::vector<SeenDialog>& Seen() const { return m_state->seen; }
    QStringList Titles() const
    {
        QStringList titles;
        for (const SeenDialog& seen : m_state->seen)
            titles << seen.title;
        return titles;
    }

private:
    static SeenDialog Describe(QWidget* modal)
    {
        SeenDialog seen;
        seen.title = modal->windowTitle();
        seen.kind = QStringLiteral("other");
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.kind = QStringLiteral("message");
            seen.text = box->text();
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            seen.kind = QStringLiteral("file");
            seen.text = files->selectedFiles().value(0);
            seen.directory = files->directory().absolutePath();
        } else if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            seen.kind = QStringLiteral("input");
            seen.text = input->labelText();
            seen.items = input->comboBoxItems();
        }
        return seen;
    }

    struct State
    {
        std::deque<Answer> answers;
        QTimer timer;
        QPointer<QWidget> last;
        std::vector<SeenDialog> seen;
    };
    std::shared_ptr<State> m_state;
};

// Common answers.
inline DialogQueue::Answer Reject()
{
    return [](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    };
}

inline DialogQueue::Answer ChooseFile(const QString& path)
{
    return [path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            Reject()(modal);
            return;
        }
        // The path is the answer, whether or not a file is there.
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->selectFile(path);
        // The name field too: selectFile leaves it alone when the folder changes.
        if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            edit->setText(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

inline DialogQueue::Answer ChooseItem(int index)
{
    return [index](QWidget* modal) {
        auto* dialog = qobject_cast<QInputDialog*>(modal);
        if (!dialog) {
            Reject()(modal);
            return;
        }
        dialog->setTextValue(dialog->comboBoxItems().value(index));
        dialog->accept();
    };
}

inline DialogQueue::Answer Click(QMessageBox::StandardButton button)
{
    return [button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box && box->button(button)) {
            box->button(button)->click();
            return;
        }
        Reject()(modal);
    };
}

} // namespace main_window_test
