// The interactive console: how each kind of line is run and shown, hints for failing
// shorthand calls, clearing output and variables.

#include "PythonScriptWidget.h"
#include "PythonTestSupport.h"

#include "OvraGuiTestApplication.h"

#include <QLineEdit>
#include <QMetaObject>
#include <QTextEdit>

namespace test_python_console_cpp {

using ovra_test::RunPythonOrFail;

namespace {

class PythonConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ovra_test::GuiApplication();
        ASSERT_TRUE(OvraPythonBridge::Initialize());
        m_console = std::make_unique<PythonScriptWidget>();
        RunPythonOrFail(ovra_test::PythonCadStandIn());
        // Looked up by object name. A renamed child leaves the pointer null, and the assertion
        // below stops the case.
        m_output = m_console->findChild<QTextEdit*>("outputEdit");
        m_input = m_console->findChild<QLineEdit*>("inputLine");
        ASSERT_TRUE(m_output && m_input);
    }

    // Types a line and presses Return; returns the lines it added to the pane.
    QStringList Enter(const QString& line)
    {
        // Counted before typing, so that mid(before) keeps only the lines this entry appended.
        const qsizetype before = Lines().size();
        m_input->setText(line);
        // The widget lives in this thread, so the default connection makes this a direct call. The
        // returned bool is not checked; a failed lookup would show up as an empty list of added
        // lines.
        QMetaObject::invokeMethod(m_console.get(), "executeCommand");
        // The console clears its input after taking a line, and every entry checks this.
        EXPECT_TRUE(m_input->text().isEmpty());
        return Lines().mid(before);
    }

    // Splits the whole plain text on line feeds. Text that ends in a line feed yields a trailing
    // empty element, which the banner check relies on.
    QStringList Lines() const { return m_output->toPlainText().split('\n'); }

    // Owned here and destroyed after each case. The two pointers below are non-owning pointers to
    // its children.
    std::unique_ptr<PythonScriptWidget> m_console;
    QTextEdit* m_output = nullptr;
    QLineEdit* m_input = nullptr;
};

TEST_F(PythonConsoleTest, StartsWithItsBannerAfterTheSetUp)
{
    // Checked as SetUp left it: a fixed first line, the header somewhere in between, and an empty
    // last element.
    const QStringList lines = Lines();
    EXPECT_EQ(lines.first(), QStringLiteral("Initializing Python environment..."));
    EXPECT_TRUE(lines.contains(QStringLiteral("=== Python Interactive Console ===")));
    EXPECT_EQ(lines.last(), QString());
}

TEST_F(PythonConsoleTest, ShapeCallIsAnnounced)
{
    const QStringList lines = Enter("box(10, 20, 30)");
    // The set-up's capture notice was still in the buffer: it comes with the first line.
    EXPECT_EQ(lines, (QStringList{">>> box(10, 20, 30)", "[DBG] executing: box(10, 20, 30)",
                                  "[DBG] expr result: shape_1", "✓ Shape created: shape_1",
                                  "[PythonScriptWidget] stdout capture is active"}));
    // mid(3) also skips the expression result line, leaving only the announcement. Numbering
    // continues in the same interpreter, so the second box is shape_2.
    EXPECT_EQ(Enter("box(1, 2, 3)").mid(3), (QStringList{"✓ Shape created: shape_2"}));
}

TEST_F(PythonConsoleTest, AssignmentsShowTheBoundValue)
{
    // An expression shows its debug result line and then the value, while an assignment shows the
    // name and its bound value. For example, x += 1 reports x = 2, the empty string gives
    // 'Variable s assigned', and a bare '' gives '(no result)' with no debug line.
    const struct
    {
        const char* line;
        QStringList shown; // after the echo and the executing line
    } cases[] = {
        {"a = box(1, 2, 3)", {"a = shape_1"}},
        {"a", {"[DBG] expr result: shape_1", "shape_1"}},
        {"x = 1", {"x = 1"}},
        {"x += 1", {"x = 2"}},
        {"n: int = 7", {"n = 7"}},
        {"s = ''", {"Variable 's' assigned"}},
        {"x == 2", {"[DBG] expr result: True", "True"}},
        {"x != 2", {"[DBG] expr result: False", "False"}},
        {"x >= 2", {"[DBG] expr result: True", "True"}},
        {"[v for v in (1, 2) if v == 2]", {"[DBG] expr result: [2]", "[2]"}},
        {"box(1, 2, 3, name='m')", {"[DBG] expr result: shape_2", "✓ Shape created: shape_2"}},
        {"'a=b'", {"[DBG] expr result: a=b", "a=b"}},
        {"None", {"[DBG] expr result: None", "(None)"}},
        {"''", {"(no result)"}},
        {"len('abc')  # a comment", {"[DBG] expr result: 3", "3"}},
    };
    Enter("pass"); // drains the set-up notice
    for (const auto& c : cases)
        EXPECT_EQ(Enter(QString::fromUtf8(c.line)).mid(2), c.shown) << c.line;
    // Checks that the bindings reached the interpreter's globals and not just the pane: x went
    // from 1 to 2 through x += 1, and a holds the shape name string.
    RunPythonOrFail("assert x == 2 and a == 'shape_1' and n == 7");
}

TEST_F(PythonConsoleTest, StatementsAndPrints)
{
    // Drains the set-up notice, so each case's output starts right after its echo and executing
    // line.
    Enter("pass");
    // Statements without a value show 'Statement executed', followed by any printed lines. A
    // print-only line first reports the captured length: 'hi\n' plus '<b>&\n' is 3 + 5 = 8
    // characters, and the markup-like text appears as typed. print(end='') captures 0 and shows
    // 'Print executed'.
    const struct
    {
        const char* line;
        QStringList shown;
    } cases[] = {
        {"import os", {"Statement executed"}},
        {"y = 3", {"y = 3"}},
        {"del y", {"Statement executed"}},
        {"global z", {"Statement executed"}},
        {"assert True", {"Statement executed"}},
        {"for i in range(2): print(i)", {"Statement executed", "0", "1"}},
        {"print('hi'); print('<b>&')", {"[DBG] captured len=8", "hi", "<b>&"}},
        {"print(end='')", {"[DBG] captured len=0", "Print executed"}},
        {"print()", {"[DBG] captured len=1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Enter(QString::fromUtf8(c.line)).mid(2), c.shown) << c.line;
    // del y removed the binding that y = 3 made.
    RunPythonOrFail("assert 'y' not in globals()");
    // A blank line does nothing at all.
    const qsizetype before = Lines().size();
    m_input->setText("   ");
    QMetaObject::invokeMethod(m_console.get(), "executeCommand");
    EXPECT_EQ(Lines().size(), before);
}

TEST_F(PythonConsoleTest, FailingLinesShowTheErrorAndNoSuccess)
{
    Enter("pass");
    // Each failing line shows exactly one error line, made of the exception type and message. No
    // assignment notice or printed value follows it.
    const struct
    {
        const char* line;
        QStringList shown;
    } cases[] = {
        {"1 / 0", {"[Error] ZeroDivisionError: division by zero"}},
        {"undefined_name", {"[Error] NameError: name 'undefined_name' is not defined"}},
        {"q = 1 / 0", {"[Error] ZeroDivisionError: division by zero"}},
        {"raise ValueError('no')", {"[Error] ValueError: no"}},
        {"del nothing_here", {"[Error] NameError: name 'nothing_here' is not defined"}},
        {"print(1 / 0)", {"[Error] ZeroDivisionError: division by zero"}},
        {"import no_such_module_here", {"[Error] ModuleNotFoundError: No module named 'no_such_module_here'"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Enter(QString::fromUtf8(c.line)).mid(2), c.shown) << c.line;
    // The failing right-hand side left q unbound.
    RunPythonOrFail("assert 'q' not in globals()");
}

TEST_F(PythonConsoleTest, FailingShorthandCallsGetTheirHint)
{
    Enter("pass");
    // Too many arguments for unite: the usage text.
    QStringList lines = Enter("unite('a', 'b', 'c')").mid(2);
    // Stops the case before first() is called on an empty list.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("[Error] unite() accepts 0, 1(list) or 2 parameters"));
    // A list literal splits at its inner comma into two pieces: no hint, the exception's own text.
    RunPythonOrFail("CAD.failing.add('uniteShapes')");
    lines = Enter("unite(['a', 'b'])");
    // Uses contains rather than equality, and the joined lines are printed on failure.
    EXPECT_TRUE(lines.contains("[Error] RuntimeError: uniteShapes failed")) << lines.join('|').toStdString();
    RunPythonOrFail("CAD.failing.add('createTorusAt')");
    // With createTorusAt failing, torus(10, 20) gets a two-line hint, because 10 is not greater
    // than 20.
    lines = Enter("torus(10, 20)").mid(2);
    EXPECT_EQ(lines, (QStringList{"[Error] torus() requires radius > sweepRadius to keep the torus renderable",
                                  "Example: torus(50, 20)"}));
}

TEST(PythonConsoleHints, ArgumentHintTable)
{
    // shorthandHint is static and needs neither a widget nor an interpreter. For example,
    // sphere(r) names the parameter radius while box(1, x, 3) gives its position 2; torus_at with
    // equal radii 10 and 10 breaks the radius > sweepRadius rule; a trailing comma, chop(a, b) and
    // extrude with five arguments give no hint.
    const struct
    {
        const char* line;
        const char* firstLine; // empty: no hint
    } cases[] = {
        {"box(1, 2)", "[Error] box() requires at least 3 parameters: length, width, height"},
        {"box(1, 2, 3, 4, 5, 6, 7)", "[Error] box() accepts at most 6 parameters"},
        {"box(1, x, 3)", "[Error] Parameter 2 must be a number"},
        {"box(1, 2, 3)", ""},
        {"box(1, 2, 3,)", ""},
        {"box_at(1, 2, 3)", "[Error] box_at() requires exactly 6 parameters: x, y, z, length, width, height"},
        {"box_at(1, 2, 3, 4, 5, q)", "[Error] Parameter 6 must be a number"},
        {"cylinder(1)", "[Error] cylinder() requires at least 2 parameters: radius, height"},
        {"cylinder(1, 2, 3, 4, 5, 6)", "[Error] cylinder() accepts at most 5 parameters"},
        {"sphere()", "[Error] sphere() requires at least 1 parameter: radius"},
        {"sphere(r)", "[Error] Parameter radius must be a number"},
        {"sphere(1, 2, 3, 4, 5)", "[Error] sphere() accepts at most 4 parameters"},
        {"torus(a, 20)", "[Error] Parameter 1 must be a number"},
        {"torus(-1, 20)", "[Error] torus() requires positive radius and sweepRadius"},
        {"torus(50, 20)", ""},
        {"torus_at(1, 2, 3, 10, 10)", "[Error] torus_at() requires radius > sweepRadius to keep the torus renderable"},
        {"torus_at(1, 2, 3, 4)", "[Error] torus_at() requires at least 5 parameters: x, y, z, radius, sweepRadius"},
        {"cone(1, 2)", "[Error] cone() requires at least 3 parameters: radius1, radius2, height"},
        {"cone_at(1, 2, 3, 4, 5, 6, 7)", "[Error] cone_at() requires exactly 6 parameters: x, y, z, radius1, radius2, height"},
        {"subtract(a, b, c)", "[Error] subtract() accepts 0, 1(list) or 2 parameters"},
        {"chop(a, b)", ""},
        {"rotate(a)", "[Error] rotate() accepts: rotate(shapes=None, angle_deg, axis=(x,y,z), base=(x,y,z))"},
        {"rotate(a, b)", "[Error] rotate(): angle_deg must be a number"},
        {"rotate(a, 90, (1, 0, 0))", ""},
        {"scale(a, f)", "[Error] scale(): factor must be a number"},
        {"draft(a)", "[Error] draft() accepts: draft(shapes=None, angle_deg, base=(x,y,z), pull_dir=(x,y,z))"},
        {"sweep(a, b, c)", "[Error] sweep() accepts: sweep(section=None, path=None)"},
        {"loft(a, b, c, d)", "[Error] loft() accepts: loft(sections=None, solid=True, ruled=False)"},
        {"shell()", "[Error] shell() accepts: shell(shapes=None, thickness)"},
        {"CAD.createBoxAt(1)", "[Error] CAD function parameter error"},
        {"extrude(a, b, c, d, e)", ""},
        {"no_call", ""},
    };
    for (const auto& c : cases) {
        const QString hint = PythonScriptWidget::shorthandHint(QString::fromUtf8(c.line));
        // section('\n', 0, 0) keeps only the text before the first line feed, so a hint followed
        // by an example line is compared by its error line. An empty hint stays empty.
        EXPECT_EQ(hint.section('\n', 0, 0), QString::fromUtf8(c.firstLine)) << c.line;
    }
    // Leading spaces and a CAD method call count as shorthand. A capitalised name and an
    // assignment do not, which matches the earlier case where 'a = box(1, 2, 3)' printed a binding
    // rather than a shape announcement.
    EXPECT_TRUE(PythonScriptWidget::isShorthandCall("  CAD.executeCommand(\"Extrude\", {})"));
    EXPECT_FALSE(PythonScriptWidget::isShorthandCall("Box(1, 2, 3)"));
    EXPECT_FALSE(PythonScriptWidget::isShorthandCall("a = box(1, 2, 3)"));
}

TEST_F(PythonConsoleTest, ClearVariablesKeepsObjectsPreludeAndModules)
{
    // Creates a user variable (mine), an imported module (json) and a user-assigned File. After
    // clearing, only mine must be gone, while the prelude functions, math names, CAD, File and
    // json stay usable.
    RunPythonOrFail("import json\nmine = 1\nFile = object()\n");
    QMetaObject::invokeMethod(m_console.get(), "clearVariables");
    EXPECT_TRUE(Lines().contains(QStringLiteral("✓ All user variables cleared")));
    RunPythonOrFail("assert 'mine' not in globals()\n"
                    "assert callable(box) and callable(run_file) and callable(help)\n"
                    "assert sin(0) == 0 and pi > 3 and e > 2\n"
                    "assert CAD is not None and File is not None and json.dumps(1) == '1'");
    // Shapes can still be created through the shorthand after the clear.
    const QStringList lines = Enter("box(1, 2, 3)");
    EXPECT_TRUE(lines.contains(QStringLiteral("✓ Shape created: shape_1"))) << lines.join('|').toStdString();
}

TEST_F(PythonConsoleTest, ClearOutputAndHelp)
{
    QMetaObject::invokeMethod(m_console.get(), "clearOutput");
    // clearOutput leaves only the header and the notice; the empty third element comes from the
    // trailing line feed.
    EXPECT_EQ(Lines(), (QStringList{"=== Python Interactive Console ===", "Output cleared", ""}));
    QMetaObject::invokeMethod(m_console.get(), "showHelp");
    EXPECT_TRUE(Lines().contains(QStringLiteral("=== Available CAD Commands ===")));
    EXPECT_TRUE(Lines().contains(QStringLiteral("Boolean: unite, subtract, common, chop")));
}

} // namespace

} // namespace test_python_console_cpp
