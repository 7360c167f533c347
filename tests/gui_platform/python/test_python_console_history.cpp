// The code console's history (kept in the settings, browsed with Up and Down), its dock, and
// the primitive command object.

#include "CommandTestSupport.h"
#include "PythonCADCommands.h"
#include "PythonConsole.h"
#include "ProjectState.h"
#include "ShapeLabelMgr.h"

#include "OvraGuiTestApplication.h"

#include <gtest/gtest.h>

#include <GProp_GProps.hxx>
#include <BRepGProp.hxx>

#include <QPushButton>
#include <QTest>

#include <cmath>

namespace test_python_console_history_cpp {

namespace {

// Exercises the code console's history, kept in the product settings under kKey, along with its
// dock and the primitive creation slots of PythonCADCommands. Each history case writes the stored
// list before building a console, because the console takes the list when it is constructed.
// Recording writes the list back, and Stored reads it again through MakeProductSettings. Keys are
// sent with QTest, so browsing, cursor moves and Ctrl+Return go through the console's own key
// handling. The last case checks the created shapes through the shape label manager and the
// geometry library's volume properties.
const char* const kKey = "PythonConsole/History";

QStringList Stored()
{
    // Read afresh on each call, so a check sees what the console last wrote.
    return MakeProductSettings()->value(kKey).toStringList();
}

class PythonConsoleHistoryTest : public ::testing::Test
{
protected:
    // Only the application is needed; these cases start no interpreter.
    void SetUp() override { ovra_test::GuiApplication(); }

    // A console with history entries already recorded.
    std::unique_ptr<PythonConsole> ConsoleWith(const QStringList& entries)
    {
        // Written before construction, so the new console starts with exactly these entries.
        MakeProductSettings()->setValue(kKey, entries);
        return std::make_unique<PythonConsole>();
    }
};

TEST_F(PythonConsoleHistoryTest, LoadsTheNewestHundred)
{
    QStringList entries;
    // 150 entries against a limit of 100: the oldest 50, x = 0 to x = 49, are dropped, so the
    // loaded list runs from x = 50 to x = 149.
    for (int i = 0; i < 150; ++i)
        entries << QStringLiteral("x = %1").arg(i);
    auto console = ConsoleWith(entries);
    ASSERT_EQ(console->history().size(), 100);
    EXPECT_EQ(console->history().front(), QStringLiteral("x = 50"));
    EXPECT_EQ(console->history().back(), QStringLiteral("x = 149"));
    // Loading the history puts no entry in the editor; it shows its placeholder comment.
    EXPECT_EQ(console->toPlainText(), QStringLiteral("# Enter your Python code here\n"));

    // Recording one more keeps a hundred and writes them.
    console->setPlainText("x = 150");
    // Adding x = 150 pushes out x = 50, so the stored list starts at x = 51 and still holds 100
    // entries.
    console->addToHistory();
    EXPECT_EQ(Stored().size(), 100);
    EXPECT_EQ(Stored().front(), QStringLiteral("x = 51"));
}

TEST_F(PythonConsoleHistoryTest, RecordsNoRepeatsAndNoBlanks)
{
    // Five calls store three entries. The repeated 'a = 1' is dropped, and so is the
    // whitespace-only text. The last 'a = 1' is kept because it follows 'b = 2', so only a repeat
    // of the newest entry is skipped.
    auto console = ConsoleWith({});
    console->setPlainText("a = 1");
    console->addToHistory();
    console->addToHistory();
    console->setPlainText("  \n\t");
    console->addToHistory();
    console->setPlainText("b = 2");
    console->addToHistory();
    console->setPlainText("a = 1");
    console->addToHistory();
    EXPECT_EQ(Stored(), (QStringList{"a = 1", "b = 2", "a = 1"}));
}

TEST_F(PythonConsoleHistoryTest, UpAndDownBrowse)
{
    auto console = ConsoleWith({"first", "second"});
    // The text being typed is kept aside, and stepping Down past the newest entry brings it back.
    console->setPlainText("typing");
    QTest::keyClick(console.get(), Qt::Key_Up);
    EXPECT_EQ(console->toPlainText(), QStringLiteral("second"));
    QTest::keyClick(console.get(), Qt::Key_Up);
    EXPECT_EQ(console->toPlainText(), QStringLiteral("first"));
    QTest::keyClick(console.get(), Qt::Key_Up); // nothing older
    EXPECT_EQ(console->toPlainText(), QStringLiteral("first"));
    QTest::keyClick(console.get(), Qt::Key_Down);
    // From 'first', one Down reaches 'second' and the next one returns to the typed text.
    QTest::keyClick(console.get(), Qt::Key_Down);
    EXPECT_EQ(console->toPlainText(), QStringLiteral("typing"));

    // Another key ends browsing: Up starts again from the newest entry.
    QTest::keyClick(console.get(), Qt::Key_Up);
    // Z is inserted into the browsed text, giving 'secondz', and browsing ends.
    QTest::keyClick(console.get(), Qt::Key_Z);
    QTest::keyClick(console.get(), Qt::Key_Up);
    EXPECT_EQ(console->toPlainText(), QStringLiteral("second"));
    QTest::keyClick(console.get(), Qt::Key_Down);
    // Down past the newest entry restores 'secondz', the text saved when the second browse began.
    EXPECT_EQ(console->toPlainText(), QStringLiteral("secondz"));
}

TEST_F(PythonConsoleHistoryTest, ArrowsMoveTheCursorInsideTextOrWithModifiers)
{
    auto console = ConsoleWith({"old"});
    console->setPlainText("line one\nline two");
    console->moveCursor(QTextCursor::End);
    // The cursor is on the second of two lines, so Up only moves it to the first line and leaves
    // the text alone.
    QTest::keyClick(console.get(), Qt::Key_Up);
    EXPECT_EQ(console->toPlainText(), QStringLiteral("line one\nline two"));
    EXPECT_EQ(console->textCursor().blockNumber(), 0);
    // In the first line Up browses.
    QTest::keyClick(console.get(), Qt::Key_Up);
    EXPECT_EQ(console->toPlainText(), QStringLiteral("old"));

    console->setPlainText("single");
    // With Shift or Control held, Up is not taken for browsing, even on a single line.
    QTest::keyClick(console.get(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(console->toPlainText(), QStringLiteral("single"));
    QTest::keyClick(console.get(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(console->toPlainText(), QStringLiteral("single"));
}

TEST_F(PythonConsoleHistoryTest, CtrlReturnAndTheDockRecordOnce)
{
    // Cleared, so the stored list holds only what this case records.
    MakeProductSettings()->setValue(kKey, QStringList());
    PythonDockWidget dock;
    EXPECT_EQ(dock.windowTitle(), QStringLiteral("Python Console"));
    PythonConsole* console = dock.console();
    int requests = 0;
    // Counts executeRequested emissions. Ctrl+Return must emit it once and leave the text in
    // place.
    QObject::connect(console, &PythonConsole::executeRequested, [&requests] { ++requests; });
    console->setPlainText("v = 3");
    QTest::keyClick(console, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(console->toPlainText(), QStringLiteral("v = 3"));
    // The execute button also ran the text, yet the stored list holds 'v = 3' only once.
    dock.findChild<QPushButton*>("executeButton")->click();
    EXPECT_EQ(Stored(), QStringList{"v = 3"});
}

TEST(PythonCADCommands, TorusWithoutAnglesIsWhole)
{
    // A document is started before any shape is created, and the shape counts below are checked
    // against it.
    command_test::StartWithDocument();
    PythonCADCommands commands;
    // Invoked by name with five doubles: a position at the origin, radius 50 and sweep radius 20.
    // No angles are passed.
    ASSERT_TRUE(QMetaObject::invokeMethod(&commands, "createTorus", Q_ARG(double, 0), Q_ARG(double, 0),
                                          Q_ARG(double, 0), Q_ARG(double, 50), Q_ARG(double, 20)));
    ASSERT_EQ(command_test::ShapeCount(), 1);
    TopoDS_Shape torus;
    // Keeps the last non-null shape among all labels. With one shape created, this is the torus.
    for (const TDF_Label& label : ShapeLabelMgr::GetInstance()->GetAllShapeLabes())
        if (!ShapeLabelMgr::GetInstance()->GetShapeByLabel(label).IsNull())
            torus = ShapeLabelMgr::GetInstance()->GetShapeByLabel(label);
    GProp_GProps props;
    BRepGProp::VolumeProperties(torus, props);
    // A whole torus has volume 2π²Rr², so 2 × π² × 50 × 20² ≈ 394784, checked within 1.
    EXPECT_NEAR(props.Mass(), 2.0 * M_PI * M_PI * 50.0 * 20.0 * 20.0, 1.0);

    // The other primitives, through their full signatures.
    ASSERT_TRUE(QMetaObject::invokeMethod(&commands, "createBox", Q_ARG(double, 0), Q_ARG(double, 0),
                                          Q_ARG(double, 0), Q_ARG(double, 1), Q_ARG(double, 2), Q_ARG(double, 3)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&commands, "createCylinder", Q_ARG(double, 0), Q_ARG(double, 0),
                                          Q_ARG(double, 0), Q_ARG(double, 1), Q_ARG(double, 2)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&commands, "createSphere", Q_ARG(double, 0), Q_ARG(double, 0),
                                          Q_ARG(double, 0), Q_ARG(double, 1)));
    ASSERT_TRUE(QMetaObject::invokeMethod(&commands, "createCone", Q_ARG(double, 0), Q_ARG(double, 0),
                                          Q_ARG(double, 0), Q_ARG(double, 2), Q_ARG(double, 1), Q_ARG(double, 3)));
    // The torus plus the box, cylinder, sphere and cone make five shapes.
    EXPECT_EQ(command_test::ShapeCount(), 5);
}

} // namespace

} // namespace test_python_console_history_cpp
