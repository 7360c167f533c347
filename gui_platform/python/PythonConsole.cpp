/*
 * A plain-text editor that keeps entered commands in the product settings and swaps earlier ones
 * in with Up and Down, and a dock that pairs it with an Execute button. Ctrl+Enter and the button
 * both reach addToHistory, which appends, trims and saves the list. Any other key, or a new
 * record, clears the browsing position and the stashed text.
 */
#include "PythonConsole.h"

#include "ProjectState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString kHistoryKey = QStringLiteral("PythonConsole/History");

// Removes from the front, so the newest kMaxHistory entries survive.
void TrimHistory(QStringList& history)
{
    while (history.size() > PythonConsole::kMaxHistory)
        history.removeFirst();
}

} // namespace

PythonConsole::PythonConsole(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(false);
    setUndoRedoEnabled(true);
    setPlainText(QStringLiteral("# Enter your Python code here\n"));
    loadHistory();
}

void PythonConsole::loadHistory()
{
    m_commandHistory = MakeProductSettings()->value(kHistoryKey).toStringList();
    TrimHistory(m_commandHistory);
}

void PythonConsole::resetBrowsing()
{
    // -1 means not browsing; otherwise it is the index of the shown entry, where the history size
    // stands for the stashed text.
    m_historyPosition = -1;
    m_pendingText.clear();
}

void PythonConsole::addToHistory()
{
    const QString text = toPlainText();
    if (text.trimmed().isEmpty())
        return;
    // A repeat of the newest entry is neither stored nor saved.
    if (!m_commandHistory.isEmpty() && m_commandHistory.last() == text) {
        resetBrowsing();
        return;
    }
    m_commandHistory.append(text);
    TrimHistory(m_commandHistory);
    resetBrowsing();
    MakeProductSettings()->setValue(kHistoryKey, m_commandHistory);
}

void PythonConsole::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        addToHistory();
        Q_EMIT executeRequested();
        event->accept();
        return;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        resetBrowsing();
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    const QTextCursor cursor = textCursor();
    // Modifiers are compared without the keypad flag, which arrow keys may carry.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    bool browse = plain && !cursor.hasSelection() && !m_commandHistory.isEmpty();
    // In multi-line text, Up browses only from the first line and Down only from the last.
    if (browse && document()->blockCount() > 1) {
        const int block = cursor.blockNumber();
        browse = key == Qt::Key_Up ? block == 0 : block == document()->blockCount() - 1;
    }
    if (browse) {
        const int size = static_cast<int>(m_commandHistory.size());
        // With 3 entries, the first Up stashes the text and shows index 2. Up at index 0 gives -1
        // and falls through to the editor. Down from 2 gives 3, which restores the stash.
        const int start = m_historyPosition == -1 ? size : m_historyPosition;
        const int next = key == Qt::Key_Up ? start - 1 : start + 1;
        if (next >= 0 && next <= size) {
            if (m_historyPosition == -1)
                m_pendingText = toPlainText();
            m_historyPosition = next;
            setPlainText(next == size ? m_pendingText : m_commandHistory.at(next));
            // Further Up presses then walk the shown entry's lines before browsing resumes.
            moveCursor(QTextCursor::End);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

PythonDockWidget::PythonDockWidget(QWidget* parent)
    : QDockWidget(QCoreApplication::translate("PythonDockWidget", "Python Console"), parent)
{
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    m_console = new PythonConsole(this);
    m_executeButton = new QPushButton(QCoreApplication::translate("PythonDockWidget", "Execute"), content);
    m_executeButton->setObjectName(QStringLiteral("executeButton"));
    m_executeButton->setMaximumWidth(100);
    layout->addWidget(m_console);
    layout->addWidget(m_executeButton);
    // After Ctrl+Enter this reaches addToHistory a second time, which finds a repeat and only
    // resets browsing.
    connect(m_console, &PythonConsole::executeRequested, this, &PythonDockWidget::executePythonCode);
    connect(m_executeButton, &QPushButton::clicked, this, &PythonDockWidget::executePythonCode);
    setWidget(content);
}

PythonDockWidget::~PythonDockWidget() = default;

void PythonDockWidget::executePythonCode()
{
    m_console->addToHistory();
}
