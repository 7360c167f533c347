#pragma once
// The interactive Python console of the main window's "Python Script" dock: one line at a
// time in the shared main module, echoed, with its value or printed output in colour; calls
// of the shorthand helpers are announced as created shapes, and a failing one gets a usage
// hint.

#include "ovra_gui_platform_export.h"

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QTextEdit;

class OVRA_GUI_PLATFORM_EXPORT PythonScriptWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PythonScriptWidget(QWidget* parent = nullptr);
    ~PythonScriptWidget() override;

    void appendOutput(const QString& text, const QString& kind);
    void runConsoleLine(const QString& line);

    static bool isShorthandCall(const QString& line);
    static QString shorthandHint(const QString& line);
    static QString shorthandArgumentHint(const QString& name, const QStringList& pieces);

private Q_SLOTS:
    void executeCommand();
    void clearOutput();
    void clearVariables();
    void showHelp();

private:
    void setupUi();
    void setupPythonEnvironment();
    void appendLines(const QString& text, const QString& kind);
    void reportFailure(const QString& line, const QString& error);

    QTextEdit* m_output = nullptr;
    QLineEdit* m_input = nullptr;
    QPushButton* m_clearOutputButton = nullptr;
    QPushButton* m_clearVariablesButton = nullptr;
    QPushButton* m_helpButton = nullptr;
};
