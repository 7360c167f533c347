// The command line read into the two option records: each parser walks the whole list by
// itself, later options win, a bare script name counts only before any script was named, and
// a missing value is a warning that stops nothing.

#include "StartupOptions.h"
#include "StartupTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace test_startup_options_cpp {

namespace {

// One row holds a command line, the expected value of every field of both option records, and at
// most one expected warning.
struct ParseCase
{
    const char* name;
    QStringList arguments;
    QString scriptPath;
    bool exitAfterScript;
    QString payloadJson;
    QString payloadFile;
    QString outputPath;
    QString sessionRoot;
    bool exitAfterAgentAction;
    QString warning; // empty: no warning expected
};

// Puts a fixed program name first as argument zero, so each row lists only the real arguments.
QStringList Args(std::initializer_list<const char*> items)
{
    QStringList list{QStringLiteral("Tirvel")};
    for (const char* item : items)
        list.append(QString::fromUtf8(item));
    return list;
}

} // namespace

TEST(StartupOptions, ParsesEachRowOfTheTable)
{
    // The script parser treats the value after --agent-action-file as a bare word, so payload.py
    // also becomes the script. A value that looks like an option is consumed by the agent parser,
    // yet the script parser still sees it as its own flag. "--Script" is unknown, "a" lacks the
    // suffix, and "--script=b.py" counts only as a bare .py word.
    const ParseCase cases[] = {
        {"nothing", Args({}), "", false, "", "", "", "", false, ""},
        {"script and exit", Args({"--script", "a.py", "--exit-after-script"}), "a.py", true, "", "", "", "", false, ""},
        {"later script wins", Args({"--script", "a.py", "--script", "b.py"}), "b.py", false, "", "", "", "", false, ""},
        {"bare before option loses", Args({"first.py", "--script", "second.py"}), "second.py", false, "", "", "", "", false, ""},
        {"bare after option ignored", Args({"--script", "named.py", "later.py"}), "named.py", false, "", "", "", "", false, ""},
        {"bare capital suffix", Args({"X.PY"}), "X.PY", false, "", "", "", "", false, ""},
        {"first bare wins", Args({"one.py", "two.py"}), "one.py", false, "", "", "", "", false, ""},
        {"not a script suffix", Args({"x.pyc", "notes.txt"}), "", false, "", "", "", "", false, ""},
        {"agent options",
         Args({"--agent-action-json", "{\"action\":\"a\"}", "--agent-action-output", "out.json", "--exit-after-agent-action"}),
         "", false, "{\"action\":\"a\"}", "", "out.json", "", true, ""},
        {"payload file named .py is also the script", Args({"--agent-action-file", "payload.py"}), "payload.py", false,
         "", "payload.py", "", "", false, ""},
        {"session root kept untrimmed", Args({"--agent-session-root", " root "}), "", false, "", "", "", " root ", false, ""},
        {"later agent option wins", Args({"--agent-action-output", "a", "--agent-action-output", "b"}), "", false, "", "",
         "b", "", false, ""},
        {"script value missing", Args({"--exit-after-script", "--script"}), "", true, "", "", "", "", false,
         "[StartupScript] Missing path after --script"},
        {"json value missing", Args({"--agent-action-json"}), "", false, "", "", "", "", false,
         "[StartupAgentAction] Missing payload after --agent-action-json"},
        {"file value missing", Args({"--agent-action-file"}), "", false, "", "", "", "", false,
         "[StartupAgentAction] Missing path after --agent-action-file"},
        {"output value missing", Args({"--agent-action-output"}), "", false, "", "", "", "", false,
         "[StartupAgentAction] Missing path after --agent-action-output"},
        {"root value missing", Args({"--agent-session-root"}), "", false, "", "", "", "", false,
         "[StartupAgentAction] Missing path after --agent-session-root"},
        // An option's value is consumed by its parser only: the other one still sees it.
        {"value that looks like an option", Args({"--agent-action-output", "--exit-after-script"}), "", true, "", "",
         "--exit-after-script", "", false, ""},
        {"names compared exactly", Args({"--Script", "a", "--script=b.py"}), "--script=b.py", false, "", "", "", "", false, ""},
    };
    // Each row is parsed by both parsers inside its own capture, so warnings cannot leak from one
    // row to the next.
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        startup_test::MessageCapture capture;
        const StartupScriptOptions script = ParseStartupScriptOptions(c.arguments);
        const StartupAgentActionOptions agent = ParseStartupAgentActionOptions(c.arguments);
        // Values are compared as std::string so that gtest prints the differing text.
        EXPECT_EQ(script.scriptPath.toStdString(), c.scriptPath.toStdString());
        EXPECT_EQ(script.exitAfterScript, c.exitAfterScript);
        EXPECT_EQ(agent.payloadJson.toStdString(), c.payloadJson.toStdString());
        EXPECT_EQ(agent.payloadFile.toStdString(), c.payloadFile.toStdString());
        EXPECT_EQ(agent.outputPath.toStdString(), c.outputPath.toStdString());
        EXPECT_EQ(agent.sessionRoot.toStdString(), c.sessionRoot.toStdString());
        EXPECT_EQ(agent.exitAfterAgentAction, c.exitAfterAgentAction);
        // Rows without a warning must produce none. Otherwise exactly one warning is expected
        // across both parsers, coming from the parser that owns the option with the missing value.
        if (c.warning.isEmpty())
            EXPECT_TRUE(capture.warnings().isEmpty()) << capture.warnings().join('|').toStdString();
        else
            EXPECT_EQ(capture.warnings(), QStringList{c.warning}) << capture.warnings().join('|').toStdString();
    }
}

// The save prompt is suppressed by a non-blank session root or by either exit flag. A
// whitespace-only root does not count, and neither does a script or a payload on its own.
TEST(StartupOptions, SessionsAndExitOptionsSuppressTheSavePrompt)
{
    struct Row
    {
        QStringList arguments;
        bool suppressed;
    };
    const Row rows[] = {
        {Args({}), false},
        {Args({"--script", "a.py"}), false},
        {Args({"--agent-action-json", "{}"}), false},
        {Args({"--agent-session-root", "   "}), false},
        {Args({"--agent-session-root", "root"}), true},
        {Args({"--exit-after-script"}), true},
        {Args({"--exit-after-agent-action"}), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.arguments.join(' ').toStdString());
        // Both parsers receive the same full argument list, since each one walks the whole list by
        // itself.
        EXPECT_EQ(SuppressSavePromptOnClose(ParseStartupScriptOptions(row.arguments),
                                            ParseStartupAgentActionOptions(row.arguments)),
                  row.suppressed);
    }
}

} // namespace test_startup_options_cpp
