#pragma once
// A code editor with a command history kept in the settings ("PythonConsole/History", at most
// 100 entries) and browsed with Up and Down; and the "Python Console" dock that holds it.

#include "ovra_gui_platform_export.h"

#include <QDockWidget>
#include <QPlainTextEdit>
#include <QStringList>

class QPushButton;

class OVRA_GUI_PLATFORM_EXPORT PythonConsole : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int kMaxHistory = 100;

    explicit PythonConsole(QWidget* parent = nullptr);

    // Records the current text (not blank, not equal to the newest entry) and saves the list.
    void addToHistory();
    void loadHistory();
    QStringList history() const { return m_commandHistory; }

Q_SIGNALS:
    void executeRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void resetBrowsing();

    QStringList m_commandHistory;
    QString m_pendingText;
    int m_historyPosition = -1;
};

class OVRA_GUI_PLATFORM_EXPORT PythonDockWidget : public QDockWidget
{
    Q_OBJECT

public:
    explicit PythonDockWidget(QWidget* parent = nullptr);
    ~PythonDockWidget() override;

    PythonConsole* console() const { return m_console; }

public Q_SLOTS:
    // Records the console's text in its history; running it is the console's owner's business.
    void executePythonCode();

private:
    PythonConsole* m_console = nullptr;
    QPushButton* m_executeButton = nullptr;
};
