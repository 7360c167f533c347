// The console widget: layout, the line runner and the three buttons.

#include "PythonScriptWidget.h"

#include "DrawerOutput.h"
#include "OvraPythonBridge.h"
#include "PythonConsoleLines.h"
#include "PythonScriptEnv.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Translation context "PythonScriptWidget", separate from the dialog's context.
QString TrWidget(const char* text)
{
    return QCoreApplication::translate("PythonScriptWidget", text);
}

// Goes to the DrawerOutput dump in local 8-bit encoding, not to the console pane; it passes
// through "%s", so a "%" in the text is harmless.
void DebugLog(const QString& text)
{
    DrawerOutput::GetInstance()->DumpMessage(0, "%s", text.toLocal8Bit().constData());
}

// Every name of the main module that the user bound goes; the scripting objects, the prelude
// and modules stay, so the console keeps working after a clear.
const char* const kClearVariables = R"py(def _ovra_clear_variables():
    import types
    g = globals()
    keep = set(g.get('_prelude_names', ())) | {'CAD', 'File', 'Sim', 'ModuleManager'}
    _user_vars = [name for name, value in g.items()
                  if not name.startswith('_') and name not in keep
                  and not isinstance(value, types.ModuleType)]
    for name in _user_vars:
        del g[name]
_ovra_clear_variables()
del _ovra_clear_variables
)py";

// A plain prefix test on the line as given, so "a = box(1, 2, 3)" does not match because it starts
// with "a".
bool StartsWithAny(const QString& line, const QStringList& prefixes)
{
    for (const QString& prefix : prefixes)
        if (line.startsWith(prefix))
            return true;
    return false;
}

// Built once on first use; it only picks the "Shape created" wording for expression results and
// does not affect what runs.
const QStringList& ShapeCreatingPrefixes()
{
    static const QStringList prefixes = {
        "box(", "box_at(", "cylinder(", "sphere(", "torus(", "torus_at(", "cone(", "cone_at(",
        "unite(", "subtract(", "common(", "chop(", "rotate(", "scale(", "slice(", "shell(",
        "split(", "draft(", "sweep(", "loft(", "move(", "copy(", "array(", "circular_array(",
        "mirror(", "edit_box(", "edit_cylinder(", "edit_sphere(", "edit_cone(", "edit_torus(",
        "CAD.createBox", "CAD.createCylinder", "CAD.createSphere", "CAD.createTorus",
        "CAD.createCone", "CAD.uniteShapes", "CAD.subtractShapes", "CAD.commonShapes",
        "CAD.chopShapes", "CAD.rotateShapes", "CAD.scaleShapes", "CAD.sliceShapes",
        "CAD.shellShapes", "CAD.splitShapes", "CAD.draftShapes", "CAD.sweepShape",
        "CAD.sweep2Shape", "CAD.loftShapes", "CAD.executeCommand(\"Move\"",
        "CAD.executeCommand(\"Copy\"", "CAD.executeCommand(\"Array\"",
        "CAD.executeCommand(\"CircularArray\"", "CAD.executeCommand(\"Mirror\"",
    };
    return prefixes;
}

// Reads and empties the capture buffer through _get_print_output. Without the prelude it yields an
// empty string, and if the read itself fails it returns an empty result. The temporary _captured
// is deleted so it does not stay in the main module.
QString TakeCaptured()
{
    if (!OvraPythonBridge::EvalFile(QStringLiteral(
                                        "_captured = _get_print_output() if '_get_print_output' "
                                        "in globals() else ''"))
             .ok)
        return QString();
    const QString text = OvraPythonBridge::ReadVariable(QStringLiteral("_captured")).toString();
    OvraPythonBridge::EvalFile(QStringLiteral("del _captured"));
    return text;
}

} // namespace

PythonScriptWidget::PythonScriptWidget(QWidget* parent) : QWidget(parent)
{
    // The UI must exist before the environment is set up, because its set-up messages are appended
    // to m_output.
    setupUi();
    setupPythonEnvironment();
    connect(m_input, &QLineEdit::returnPressed, this, &PythonScriptWidget::executeCommand);
    connect(m_clearOutputButton, &QPushButton::clicked, this, &PythonScriptWidget::clearOutput);
    connect(m_clearVariablesButton, &QPushButton::clicked, this, &PythonScriptWidget::clearVariables);
    connect(m_helpButton, &QPushButton::clicked, this, &PythonScriptWidget::showHelp);
    // The banner comes after the environment's set-up report, so it appears below those lines.
    appendOutput(TrWidget("=== Python Interactive Console ==="), QStringLiteral("title"));
    appendOutput(TrWidget("Type Python commands and press Enter to execute"), QStringLiteral("info"));
    appendOutput(TrWidget("Use 'Clear Variables' to reset all Python variables"), QStringLiteral("info"));
    appendOutput(QString(), QString());
}

PythonScriptWidget::~PythonScriptWidget() = default;

void PythonScriptWidget::setupUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(5, 5, 5, 5);

    m_output = new QTextEdit(this);
    m_output->setObjectName(QStringLiteral("outputEdit"));
    m_output->setReadOnly(true);
    m_output->setMinimumHeight(60);
    layout->addWidget(m_output);

    auto* inputRow = new QHBoxLayout;
    auto* prompt = new QLabel(QStringLiteral(">>>"), this);
    prompt->setMinimumWidth(30);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("inputLine"));
    m_input->setMinimumHeight(30);
    inputRow->addWidget(prompt);
    inputRow->addWidget(m_input);
    layout->addLayout(inputRow);

    auto* buttonRow = new QHBoxLayout;
    m_clearOutputButton = new QPushButton(TrWidget("Clear Output"), this);
    m_clearOutputButton->setObjectName(QStringLiteral("clearOutputButton"));
    m_clearOutputButton->setMaximumWidth(100);
    m_clearVariablesButton = new QPushButton(TrWidget("Clear Variables"), this);
    m_clearVariablesButton->setObjectName(QStringLiteral("clearVariablesButton"));
    m_clearVariablesButton->setMaximumWidth(120);
    m_helpButton = new QPushButton(TrWidget("Help"), this);
    m_helpButton->setObjectName(QStringLiteral("helpButton"));
    m_helpButton->setMaximumWidth(60);
    buttonRow->addWidget(m_clearOutputButton);
    buttonRow->addWidget(m_clearVariablesButton);
    buttonRow->addWidget(m_helpButton);
    buttonRow->addStretch();
    layout->addLayout(buttonRow);

    // The input line gets the focus, so typing can start at once.
    m_input->setFocus();
}

void PythonScriptWidget::setupPythonEnvironment()
{
    // The environment's progress and warnings appear in this console's pane as they are reported.
    PythonScriptEnv::SetupCommonEnvironment(
        [this](const QString& text, const QString& kind) { appendOutput(text, kind); });
}

void PythonScriptWidget::appendOutput(const QString& text, const QString& kind)
{
    // Uses the console's styles: here "output" lines stay unwrapped, while "command" and "result"
    // lines are coloured.
    m_output->append(
        PythonScriptEnv::FormatOutputLine(text, kind, PythonScriptEnv::OutputPane::Console));
    m_output->moveCursor(QTextCursor::End);
}

void PythonScriptWidget::appendLines(const QString& text, const QString& kind)
{
    // Blank lines are skipped; each other line becomes its own entry of the given kind.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.isEmpty())
            appendOutput(line, kind);
}

void PythonScriptWidget::executeCommand()
{
    const QString line = m_input->text().trimmed();
    // Blank input is ignored and left in the field.
    if (line.isEmpty())
        return;
    // The echo comes before the run, so errors and results appear under their command.
    appendOutput(QStringLiteral(">>> %1").arg(line), QStringLiteral("command"));
    runConsoleLine(line);
    // The field is cleared after the run, whether or not it succeeded.
    m_input->clear();
    m_input->setFocus();
}

void PythonScriptWidget::reportFailure(const QString& line, const QString& error)
{
    // The usage hint is shown only for a shorthand call whose hint is non-empty; every other
    // failure shows just the last line of the traceback.
    if (isShorthandCall(line)) {
        const QString hint = shorthandHint(line);
        if (!hint.isEmpty()) {
            appendOutput(hint, QStringLiteral("error"));
            return;
        }
    }
    appendOutput(QStringLiteral("[Error] %1").arg(OvraPython::LastErrorLine(error)),
                 QStringLiteral("error"));
}

void PythonScriptWidget::runConsoleLine(const QString& line)
{
    // Without a main module nothing is classified or run.
    if (!OvraPythonBridge::HasMainModule()) {
        appendOutput(TrWidget("[Error] Python environment not available"), QStringLiteral("error"));
        return;
    }
    appendOutput(QStringLiteral("[DBG] executing: %1").arg(line), QStringLiteral("info"));

    QString target;
    // For assignments the classifier fills in target, which is then spliced into source as a
    // variable name.
    switch (OvraPython::ClassifyConsoleLine(line, &target)) {
    case OvraPython::ConsoleLineKind::Print: {
        const auto result = OvraPythonBridge::EvalFile(line);
        if (!result.ok) {
            reportFailure(line, result.error);
            break;
        }
        // Reading the buffer here leaves it empty, so the capture at the end of the method does
        // not print these lines again.
        const QString captured = TakeCaptured();
        appendOutput(QStringLiteral("[DBG] captured len=%1").arg(captured.size()), QStringLiteral("info"));
        if (!captured.isEmpty())
            appendLines(captured, QStringLiteral("result"));
        else
            appendOutput(TrWidget("Print executed"), QStringLiteral("success"));
        break;
    }
    case OvraPython::ConsoleLineKind::Assignment: {
        const auto result = OvraPythonBridge::EvalFile(line);
        if (!result.ok) {
            reportFailure(line, result.error);
            break;
        }
        QString value;
        // If str() of the value raises, value stays empty and the plain "assigned" message is
        // used.
        if (OvraPythonBridge::EvalFile(QStringLiteral("_show_var_str = str(%1)").arg(target)).ok)
            value = OvraPythonBridge::ReadVariable(QStringLiteral("_show_var_str")).toString();
        if (!value.isEmpty())
            appendOutput(QStringLiteral("%1 = %2").arg(target, value), QStringLiteral("result"));
        else
            appendOutput(TrWidget("Variable '%1' assigned").arg(target), QStringLiteral("success"));
        // Removes the temporary variable so it is not left in the main module.
        OvraPythonBridge::EvalFile(QStringLiteral("_show_var_str = None\ndel _show_var_str"));
        break;
    }
    case OvraPython::ConsoleLineKind::Statement: {
        // Statements show only success or the error; what they print is picked up by the capture
        // after the switch.
        const auto result = OvraPythonBridge::EvalFile(line);
        if (result.ok)
            appendOutput(TrWidget("Statement executed"), QStringLiteral("success"));
        else
            reportFailure(line, result.error);
        break;
    }
    case OvraPython::ConsoleLineKind::Expression: {
        DebugLog(QStringLiteral("[PythonScriptWidget] Evaluating expression: %1").arg(line));
        // On lines of their own, so that a trailing comment cannot swallow the bracket.
        const auto result = OvraPythonBridge::EvalFile(QStringLiteral("_result_str = str(\n%1\n)").arg(line));
        if (!result.ok) {
            DebugLog(QStringLiteral("[PythonScriptWidget] Expression evaluation failed for line: %1").arg(line));
            reportFailure(line, result.error);
            break;
        }
        // str() was applied in Python, so a valid result should be text; for example "1 + 2" is
        // read back as "3".
        const QVariant value = OvraPythonBridge::ReadVariable(QStringLiteral("_result_str"));
        DebugLog(QStringLiteral("[PythonScriptWidget] Eval result valid: %1 type: %2 value: %3")
                     .arg(value.isValid())
                     .arg(QString::fromLatin1(value.typeName()), value.toString()));
        const QString text = value.toString();
        // An invalid value or empty text, such as the result of the expression '' (an empty
        // string), gives "(no result)".
        if (value.isValid() && !text.isEmpty()) {
            appendOutput(QStringLiteral("[DBG] expr result: %1").arg(text), QStringLiteral("info"));
            // A shape call that returns None, such as "box(1, 2, 3)" reading back "None", is
            // reported as created successfully; any other text is shown after "Shape created:".
            if (StartsWithAny(line, ShapeCreatingPrefixes())) {
                if (text != QLatin1String("None"))
                    appendOutput(TrWidget("✓ Shape created: %1").arg(text), QStringLiteral("success"));
                else
                    appendOutput(TrWidget("✓ Shape created successfully"), QStringLiteral("success"));
            } else if (text != QLatin1String("None")) {
                appendOutput(text, QStringLiteral("result"));
            } else {
                // A None result from a non-shape expression is shown as "(None)" rather than as a
                // plain result.
                appendOutput(QStringLiteral("(None)"), QStringLiteral("info"));
            }
        } else {
            appendOutput(TrWidget("(no result)"), QStringLiteral("info"));
        }
        // The temporary is deleted only on success, since a failure breaks out before this line.
        OvraPythonBridge::EvalFile(QStringLiteral("del _result_str"));
        break;
    }
    }

    // What the line printed (and anything left in the buffer before it).
    const QString captured = TakeCaptured();
    // Failed lines also reach this point through break, so anything they printed before raising is
    // still shown.
    if (!captured.isEmpty())
        appendLines(captured, QStringLiteral("result"));
}

void PythonScriptWidget::clearOutput()
{
    // Clears only the pane; Python variables and the capture buffer are untouched.
    m_output->clear();
    appendOutput(TrWidget("=== Python Interactive Console ==="), QStringLiteral("title"));
    appendOutput(TrWidget("Output cleared"), QStringLiteral("info"));
    appendOutput(QString(), QString());
    m_input->setFocus();
}

void PythonScriptWidget::clearVariables()
{
    if (!OvraPythonBridge::HasMainModule()) {
        appendOutput(TrWidget("[Error] Python environment not available"), QStringLiteral("error"));
        return;
    }
    // The helper function deletes itself after running, so clearing leaves no name of its own
    // behind.
    const auto result = OvraPythonBridge::EvalFile(QString::fromLatin1(kClearVariables));
    if (!result.ok) {
        // Only the last traceback line is shown, and the success lines are skipped.
        appendOutput(TrWidget("[Error] Failed to clear variables: %1").arg(OvraPython::LastErrorLine(result.error)),
                     QStringLiteral("error"));
        return;
    }
    appendOutput(TrWidget("✓ All user variables cleared"), QStringLiteral("success"));
    appendOutput(TrWidget("Built-in functions (sin, cos, etc.) are preserved"), QStringLiteral("info"));
    appendOutput(QString(), QString());
    m_input->setFocus();
}

void PythonScriptWidget::showHelp()
{
    appendOutput(QString(), QString());
    appendOutput(TrWidget("=== Available CAD Commands ==="), QStringLiteral("title"));
    const char* const lines[] = {
        "Primitives: box, cylinder, sphere, torus, cone",
        "  Example: a = box(100, 200, 20)",
        "Edit: extrude, revolve, offset, fillet, chamfer, sweep, loft, shell, split, draft, scale, slice",
        "Boolean: unite, subtract, common, chop",
        "Transform: move, copy, rotate, mirror, array, circular_array",
        "Manage: delete_shape, set_visible, set_color, set_material, rename_shape, group",
        "Measure: measure_volume, measure_area, measure_length, measure_distance, measure_angle, mass_properties",
        "Math: sin, cos, tan, sqrt, pi, e  (from math import *)",
        "Type help() in the console for full Python function documentation.",
    };
    // Each help line is translated on its own and printed with the info kind.
    for (const char* line : lines)
        appendOutput(TrWidget(line), QStringLiteral("info"));
    appendOutput(QString(), QString());
}
