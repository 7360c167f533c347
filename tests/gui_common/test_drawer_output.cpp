// The message channel: formatting, the two switches, the log copy and delivery.

#include "DrawerOutput.h"
#include "GuiCommonTestSupport.h"
#include "OvraTestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace test_drawer_output_cpp {

namespace {

using gui_common_test::SetSwitch;

// Lines of the application log in the case folder; none when it was never written.
std::vector<std::string> LogLines()
{
    // The text is split at each '\n', and a final newline adds no empty line: "a\nb\n" gives "a"
    // and "b", because start reaches the text size after the second break. An empty text gives an
    // empty list.
    std::vector<std::string> lines;
    const std::string text = ovra_test::ReadFile("ovraApplog.txt");
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// A log line ends with "(ms): " and the text.
bool LogLineHolds(const std::string& line, const std::string& text)
{
    // Only the end of the line is compared, so whatever comes before "(ms): " is ignored. The size
    // check has to come first, because a shorter line would make the unsigned offset wrap around.
    const std::string tail = "(ms): " + text;
    return line.size() >= tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
}

class DrawerOutputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gui_common_test::Application();
        // The spy is made after the application exists and before any call in the test. It records
        // each MessageWidgetMessage emission as its list of arguments, level then text. Tests
        // clear it before each step so that only that step's emissions are counted.
        m_spy = std::make_unique<QSignalSpy>(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage);
    }

    struct Message
    {
        int level;
        QString text;
    };
    // Each spy record becomes a Message, with argument 0 read as the int level and argument 1 as
    // the QString text.
    std::vector<Message> Emitted() const
    {
        std::vector<Message> messages;
        for (const QList<QVariant>& args : *m_spy)
            messages.push_back({args.at(0).toInt(), args.at(1).toString()});
        return messages;
    }

    std::unique_ptr<QSignalSpy> m_spy;
};

struct SwitchCase
{
    const char* name;
    bool dump;
    bool toFile;
    bool outputLogged;
    bool dumpDelivered;
};

TEST_F(DrawerOutputTest, SwitchesGateTracesAndTheLogCopy)
{
    // The columns are the dump switch, the to-file switch, whether OutputMessage adds a log line,
    // and whether DumpMessage emits. By these rows OutputMessage always emits, and its log copy
    // follows only the to-file switch. DumpMessage emits only with dump on, and logs only when
    // both switches are on.
    const SwitchCase cases[] = {
        {"no switch", false, false, false, false},
        {"only dump to file", false, true, true, false},
        {"only dump", true, false, false, true},
        {"both", true, true, true, true},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetSwitch("OVRA_DUMP_MESSAGE", c.dump);
        SetSwitch("OVRA_DUMP_MESSAGE_TO_FILE", c.toFile);
        m_spy->clear();
        // The log file keeps growing across cases and tests, so only the number of lines added by
        // this call is checked.
        const std::size_t linesBefore = LogLines().size();

        DrawerOutput::GetInstance()->OutputMessage(2, "Failed %d times", 3);
        ASSERT_EQ(Emitted().size(), 1u);
        EXPECT_EQ(Emitted()[0].level, 2);
        EXPECT_EQ(Emitted()[0].text, QStringLiteral("Failed 3 times"));
        std::vector<std::string> lines = LogLines();
        ASSERT_EQ(lines.size(), linesBefore + (c.outputLogged ? 1 : 0));
        if (c.outputLogged)
            EXPECT_TRUE(LogLineHolds(lines.back(), "Failed 3 times")) << lines.back();

        m_spy->clear();
        DrawerOutput::GetInstance()->DumpMessage(1, "trace %s", "step");
        EXPECT_EQ(Emitted().size(), c.dumpDelivered ? 1u : 0u);
        if (c.dumpDelivered) {
            EXPECT_EQ(Emitted()[0].level, 1);
            EXPECT_EQ(Emitted()[0].text, QStringLiteral("trace step"));
        }
        // lines still holds the listing taken after OutputMessage, so this counts only what
        // DumpMessage added.
        const std::size_t afterOutput = lines.size();
        lines = LogLines();
        EXPECT_EQ(lines.size(), afterOutput + (c.dumpDelivered && c.toFile ? 1 : 0));
        if (c.dumpDelivered && c.toFile)
            EXPECT_TRUE(LogLineHolds(lines.back(), "trace step")) << lines.back();
    }
}

struct FormatCase
{
    const char* name;
    int level;
    std::string format;
    QString expected;
};

TEST_F(DrawerOutputTest, FormatsAsPrintfDoesAndPassesLevelsThrough)
{
    SetSwitch("OVRA_DUMP_MESSAGE", true);
    SetSwitch("OVRA_DUMP_MESSAGE_TO_FILE", true);
    // With "100%% done" the text is expected with a single '%', which shows the input is run
    // through printf formatting. Levels -1 and 42 must come back unchanged, so no range is
    // enforced. The empty case compares against a null QString, which QString equality treats as
    // equal to an empty one.
    const FormatCase cases[] = {
        {"no conversion", 0, "Plain text, 100 percent", QStringLiteral("Plain text, 100 percent")},
        {"escaped percent", 0, "100%% done", QStringLiteral("100% done")},
        {"empty", 3, "", QString()},
        {"negative level", -1, "odd level", QStringLiteral("odd level")},
        {"large level", 42, "odd level", QStringLiteral("odd level")},
        {"utf-8", 0, "Fl\xC3\xA4" "che", QString::fromUtf8("Fl\xC3\xA4" "che")},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both switches are on, so each case runs through OutputMessage and DumpMessage and must
        // both emit and log in either path.
        for (bool dump : {false, true}) {
            m_spy->clear();
            const std::size_t linesBefore = LogLines().size();
            // Passing a runtime format is exactly what the cases exercise.
            const char* format = c.format.c_str();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
            if (dump)
                DrawerOutput::GetInstance()->DumpMessage(c.level, format);
            else
                DrawerOutput::GetInstance()->OutputMessage(c.level, format);
#pragma GCC diagnostic pop
            ASSERT_EQ(Emitted().size(), 1u);
            EXPECT_EQ(Emitted()[0].level, c.level);
            EXPECT_EQ(Emitted()[0].text, c.expected);
            const std::vector<std::string> lines = LogLines();
            ASSERT_EQ(lines.size(), linesBefore + 1);
            // toStdString gives UTF-8, so the "utf-8" case is matched byte for byte against the
            // log.
            EXPECT_TRUE(LogLineHolds(lines.back(), c.expected.toStdString())) << lines.back();
        }
    }
    EXPECT_EQ(DrawerOutput::GetQStringFromChar("Snap Middle:%4.5f, %5.5f", 1.5, -2.0),
        QStringLiteral("Snap Middle:1.50000, -2.00000"));
    m_spy->clear();
    DrawerOutput::GetQStringFromChar("nothing %s", "emitted");
    EXPECT_TRUE(Emitted().empty());
}

struct LongCase
{
    const char* name;
    std::string unit; // repeated to 200,000 bytes
    std::size_t keptBytes;
};

// A text longer than the buffer is cut to it, never in the middle of a UTF-8 character.
TEST_F(DrawerOutputTest, OverlongArgumentIsCutAtAWholeCharacter)
{
    // For the character cases, 102,399 is odd, so two-byte text keeps 102,398 bytes. 102,399 is 3
    // × 34,133, so three-byte text keeps every byte. 102,399 % 4 is 3, so four-byte text keeps
    // 102,396 bytes.
    const std::size_t limit = DrawerOutput::kBufferSize - 1; // 102,399 bytes and the zero
    const LongCase cases[] = {
        {"ascii", "x", limit},
        {"two-byte characters", "\xC3\xA9", limit - 1},
        {"three-byte characters", "\xE2\x82\xAC", limit - (limit % 3)},
        {"four-byte characters", "\xF0\x9F\x94\xA7", limit - (limit % 4)},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string argument;
        // Only whole units are appended, so the argument holds at least 200,000 bytes (three-byte
        // units give 200,001), well past the limit.
        while (argument.size() < 200000)
            argument += c.unit;
        // The three paths are OutputMessage, DumpMessage and the returned string of
        // GetQStringFromChar, and all must cut at the same place. Operation 1 turns the dump
        // switch on first, because otherwise DumpMessage would emit nothing.
        for (int operation = 0; operation < 3; ++operation) {
            m_spy->clear();
            QString text;
            if (operation == 0) {
                DrawerOutput::GetInstance()->OutputMessage(0, "%s", argument.c_str());
            } else if (operation == 1) {
                SetSwitch("OVRA_DUMP_MESSAGE", true);
                DrawerOutput::GetInstance()->DumpMessage(0, "%s", argument.c_str());
            } else {
                text = DrawerOutput::GetQStringFromChar("%s", argument.c_str());
            }
            if (operation < 2) {
                ASSERT_EQ(Emitted().size(), 1u);
                text = Emitted()[0].text;
            }
            EXPECT_EQ(text.toUtf8().toStdString(), argument.substr(0, c.keptBytes)) << "operation " << operation;
        }
    }
}

TEST_F(DrawerOutputTest, MessageFromAnotherThreadArrivesQueuedInOrder)
{
    QObject receiver;
    std::vector<QString> received;
    // The receiver lives on the test thread while the signal is emitted from the worker. Qt's
    // automatic connection therefore queues the call instead of running it on the worker.
    QObject::connect(DrawerOutput::GetInstance(), &DrawerOutput::MessageWidgetMessage, &receiver,
        [&](int, QString text) { received.push_back(text); });

    std::thread worker([] {
        DrawerOutput::GetInstance()->OutputMessage(0, "first %d", 1);
        DrawerOutput::GetInstance()->OutputMessage(0, "second %d", 2);
    });
    // join makes sure both sends are finished, so an empty list here means the calls were queued,
    // not merely late. processEvents then delivers them in the order they were sent.
    worker.join();
    EXPECT_TRUE(received.empty()); // not delivered on the sending thread
    QCoreApplication::processEvents();
    EXPECT_EQ(received, (std::vector<QString>{QStringLiteral("first 1"), QStringLiteral("second 2")}));
}

TEST_F(DrawerOutputTest, OneInstanceWithTheFixedSignal)
{
    EXPECT_EQ(DrawerOutput::GetInstance(), DrawerOutput::GetInstance());
    // The singleton has no QObject parent, so no object tree owns or deletes it.
    EXPECT_EQ(DrawerOutput::GetInstance()->parent(), nullptr);
    const QMetaObject* meta = DrawerOutput::GetInstance()->metaObject();
    EXPECT_EQ(QString::fromLatin1(meta->className()), QStringLiteral("DrawerOutput"));
    EXPECT_GE(meta->indexOfSignal("MessageWidgetMessage(int,QString)"), 0);
    // This subtracts the methods inherited from base classes, so the result counts only
    // DrawerOutput's own meta methods. A value of 1 means the signal is its only one, with no
    // slots or invokables.
    EXPECT_EQ(meta->methodCount() - meta->methodOffset(), 1);
}

} // namespace

} // namespace test_drawer_output_cpp
