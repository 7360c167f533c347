/*
 * Tests the message and application logs. MessageLog formats a printf-style text and appends a
 * line to drommel.log: a header for the message type, a date stamp, the text and a newline.
 * TXLogTool messagers can hold console output in a recording buffer that copies share, print to
 * any FILE, and end the process on errors or through msgExit. OvraDebugLogFile appends timestamped
 * lines with milliseconds to ovraApplog.txt, from several threads at once, without losing or
 * mixing lines.
 */
#include "MessageFormatting.h"
#include "OvraDebugLogFile.h"
#include "OvraTestSupport.h"
#include "TXLogTool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace test_message_log_cpp {

namespace {

// Exposes the protected constructor; a messager of its own never touches the shared one.
class TestMessager : public TXLogTool
{
public:
    // Exiting on errors is switched off so that error messages in these cases do not end the test
    // process. The death test turns it back on.
    TestMessager() { m_exitOnError = false; }
    void setExitOnError(bool value) { m_exitOnError = value; }
    // Copies share m_buffer, and bufferSize counts one entry per recorded msgPrint call.
    bool hasBuffer() const { return static_cast<bool>(m_buffer); }
    std::size_t bufferSize() const { return m_buffer ? m_buffer->size() : 0; }
};

// The stream is flushed and rewound so that everything written through file can be read back from
// the start. The caller still closes the file.
std::string readStream(FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, n);
    return text;
}

// The stamp is a date with slashes, a time and a tab, which separates the header from the text.
const std::string kStamp = R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\t)";

} // namespace

TEST(MessageLog, LinesCarryHeaderStampAndText)
{
    struct Case {
        int type;
        const char* text;
        std::string header;
    };
    // Type 1 is a warning and type 2 an error; 0, 3 and any other value give Information. Warning
    // and error headers end with two tabs, Information with one.
    const Case cases[] = {
        {1, "careful", R"(\*Warning\*\t\t)"},
        {2, "broken", R"(\*Error\*\t\t)"},
        {0, "note", R"(\*Information\*\t)"},
        {3, "three is information", R"(\*Information\*\t)"},
        {1, "SOLVER SIGNAL: as a warning", R"(\*Warning\*\t\t)"},
    };
    // The "SOLVER SIGNAL:" prefix is kept when sent as a warning, as the last case shows.
    for (const Case& c : cases)
        MessageLog(c.type, "%s", c.text);
    // An information message starting with "SOLVER SIGNAL:" is dropped entirely.
    MessageLog(0, "SOLVER SIGNAL: dropped");

    const std::string log = ovra_test::ReadFile("drommel.log");
    std::string expected;
    for (const Case& c : cases) {
        // Each text's regex metacharacters are escaped, so it matches literally inside the
        // pattern.
        std::string escaped = std::regex_replace(std::string(c.text), std::regex(R"([.*+?^${}()|\[\]\\])"), R"(\$&)");
        expected += c.header + kStamp + escaped + "\n";
    }
    // regex_match covers the whole file, so the log must hold exactly these five lines in order
    // and nothing more.
    EXPECT_TRUE(std::regex_match(log, std::regex(expected))) << log;
    EXPECT_EQ(log.find("dropped"), std::string::npos);
}

TEST(MessageLog, FormatsArgumentsAndTruncatesLongTexts)
{
    MessageLog(0, "value %d of %s", 42, "x");
    const std::string huge(200000, 'a');
    MessageLog(1, "%s", huge.c_str());
    const std::string log = ovra_test::ReadFile("drommel.log");
    EXPECT_NE(log.find("value 42 of x\n"), std::string::npos);
    // 102,399 characters of the text survive, the rest is cut.
    const auto start = log.find("aaaa");
    ASSERT_NE(start, std::string::npos);
    // A newline still follows the cut text, so the truncated length runs from the first 'a' up to
    // that newline.
    const auto end = log.find('\n', start);
    EXPECT_EQ(end - start, 102399u);
}

TEST(MessageLog, FormatTextIsNeverInterpretedFromArguments)
{
    // The argument is copied literally; its % sequences are never expanded a second time.
    MessageLog(2, "%s", "100%s %n %d");
    const std::string log = ovra_test::ReadFile("drommel.log");
    EXPECT_NE(log.find("100%s %n %d\n"), std::string::npos);
}

TEST(MessageLog, TaggedHeadersAndBufferedVariants)
{
    using ovra_foundation::MessageHeader;
    // The tag goes before the type word, separated by a space. Unbuffered warning and error
    // headers end with two tabs and information with one; buffered ones all end with one tab. An
    // empty or null tag acts like no tag, and an unknown type 5 falls back to Information.
    EXPECT_EQ(MessageHeader("Mesh", 1, false), "*Mesh Warning*\t\t");
    EXPECT_EQ(MessageHeader("Mesh", 2, false), "*Mesh Error*\t\t");
    EXPECT_EQ(MessageHeader("Mesh", 0, false), "*Mesh Information*\t");
    EXPECT_EQ(MessageHeader("", 1, false), "*Warning*\t\t");
    EXPECT_EQ(MessageHeader(nullptr, 5, false), "*Information*\t");
    EXPECT_EQ(MessageHeader("Mesh", 1, true), "*Mesh Warning*\t");
    EXPECT_EQ(MessageHeader("Mesh", 2, true), "*Mesh Error*\t");
    EXPECT_EQ(MessageHeader(nullptr, 2, true), "*Error*\t");
    EXPECT_EQ(MessageHeader(nullptr, 0, true), "*Information*\t");
}

TEST(MessageLog, TimeStampFormat)
{
    // tm_year counts from 1900 and tm_mon from zero, so these fields mean 31 January 2025. The
    // stamp must come out zero-padded with slashes and a trailing tab.
    std::tm t{};
    t.tm_year = 2025 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 31;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 7;
    EXPECT_EQ(ovra_foundation::MessageTimeStamp(t), "2025/01/31 14:03:07\t");
}

TEST(MessageLog, RecordingBufferHoldsConsoleTextUntilFlushed)
{
    TestMessager messager;
    // Level 2 creates the recording buffer; level 1 does not, as the next case shows.
    messager.msgCreate(2);
    ASSERT_TRUE(messager.hasBuffer());
    messager.msgStartRecord();
    testing::internal::CaptureStdout();
    messager.msgPrint("recorded ");
    messager.msgPrint("text");
    // While recording, console text is held in the buffer and nothing reaches stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(messager.bufferSize(), 2u);

    // Stopping the recording prints nothing. msgFlush then writes the entries in order and empties
    // the buffer.
    messager.msgStopRecord();
    testing::internal::CaptureStdout();
    messager.msgFlush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "recorded text");
    EXPECT_EQ(messager.bufferSize(), 0u);
}

TEST(MessageLog, LevelOneHasNoBufferAndPrintsAtOnce)
{
    TestMessager messager;
    messager.msgCreate(1);
    EXPECT_FALSE(messager.hasBuffer());
    // Without a buffer, starting a recording has no effect and text prints at once.
    messager.msgStartRecord();
    testing::internal::CaptureStdout();
    messager.msgPrint("now");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "now");
}

TEST(MessageLog, BufferedModeWritesTaggedHeaderWithoutNewline)
{
    TestMessager messager;
    messager.msgCreate(2);
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // In buffered mode the tagged warning gets a one-tab header, a stamp and the text, with no
    // newline. The untagged information message gets only the stamp before its text.
    messager.msgPrint(file, "Tag", 1, "one");
    messager.msgPrint(file, nullptr, 0, "two");
    const std::string text = readStream(file);
    std::fclose(file);
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\*Tag Warning\*\t)" + kStamp + "one" + kStamp + "two")))
        << text;
}

TEST(MessageLog, StreamPrintingBuildsOneLine)
{
    TestMessager messager;
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // Stream printing writes "*Tag Type* ", then the text and a space, with no stamp or newline.
    // An empty tag still gives a header, while a null tag gives none. A null file writes nothing
    // at all.
    messager.msgPrintStrm(file, "Io", 1, "first");
    messager.msgPrintStrm(file, "", 0, "second");
    messager.msgPrintStrm(file, nullptr, 0, "third");
    messager.msgPrintStrm(nullptr, "Io", 1, "lost");
    // The string overload writes only the text and a trailing space.
    messager.msgPrintStrm(file, std::string("fourth"));
    EXPECT_EQ(readStream(file), "*Io Warning* first *Information* second third fourth ");
    std::fclose(file);
}

TEST(MessageLog, CopiesShareTheBufferAndKeepTheLogOpen)
{
    TestMessager messager;
    messager.msgCreate(2);
    messager.msgStartRecord();
    {
        // The copy shares the original's buffer, so text it prints grows the original's buffer
        // count.
        TestMessager copy(messager);
        copy.msgPrint("shared");
        EXPECT_EQ(messager.bufferSize(), 1u);
    }
    // Destroying a copy must not close the process log.
    MessageLog(1, "still logged");
    // The shared log must still accept and show a new line after the copy is destroyed.
    EXPECT_NE(ovra_test::ReadFile("drommel.log").find("still logged"), std::string::npos);
}

TEST(MessageLogDeathTest, ErrorEndsProcessWhenExitOnErrorIsSet)
{
    // EXPECT_EXIT runs the block in a child process. An error printed with exit-on-error set must
    // end it with code 1.
    EXPECT_EXIT(
        {
            TestMessager messager;
            messager.setExitOnError(true);
            messager.msgPrint(TXLogTool::logFile(), nullptr, 2, "fatal");
        },
        testing::ExitedWithCode(1), "");
    // Written once by the messager and once more by the shared messager on the way out.
    const std::string log = ovra_test::ReadFile("drommel.log");
    // A second match after the first confirms the text was written twice.
    const auto first = log.find("fatal");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("fatal", first + 1), std::string::npos);
}

TEST(MessageLogDeathTest, ExitReportsUnknownExitType)
{
    // msgExit ends the process with code 3, the last argument here. It also logs that types 9 and
    // 4 are unknown.
    EXPECT_EXIT(TXLogTool::getMessager().msgExit(TXLogTool::logFile(), nullptr, 2, "bye", 9, 4, 3),
                testing::ExitedWithCode(3), "");
    EXPECT_NE(ovra_test::ReadFile("drommel.log").find("unknown message type 9 and 4"), std::string::npos);
}

TEST(AppLog, LineFormatAndMilliseconds)
{
    using namespace std::chrono;
    // A whole second is used as the base, so the millisecond field equals the offset that was
    // added.
    const system_clock::time_point base = system_clock::from_time_t(1740837909); // any whole second
    const std::string at0 = ovra_foundation::AppLogLine(base, "zero");
    const std::string at7 = ovra_foundation::AppLogLine(base + milliseconds(7), "seven");
    const std::string at999 = ovra_foundation::AppLogLine(base + milliseconds(999), "last");
    const std::regex prefix(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.)");
    // Milliseconds are not zero-padded: 0 gives ".0", 7 gives ".7" and 999 gives ".999".
    EXPECT_TRUE(std::regex_match(at0, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.0\(ms\): zero)"))) << at0;
    EXPECT_TRUE(std::regex_match(at7, std::regex(R"(.*:\d{2}\.7\(ms\): seven)"))) << at7;
    EXPECT_TRUE(std::regex_match(at999, std::regex(R"(.*:\d{2}\.999\(ms\): last)"))) << at999;
}

TEST(AppLog, DumpToFileAppendsFlushedLines)
{
    OvraDebugLogFile* log = OvraDebugLogFile::GetInstance();
    ASSERT_EQ(log, OvraDebugLogFile::GetInstance());
    log->dumpToFile("first");
    log->dumpToFile("second");
    const std::string text = ovra_test::ReadFile("ovraApplog.txt");
    // Matching the whole file proves there are exactly two lines, each ending in a newline, in the
    // order they were appended.
    EXPECT_TRUE(std::regex_match(
        text, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{1,3}\(ms\): first\n)"
                         R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{1,3}\(ms\): second\n)")))
        << text;
}

// The STEP reader's worker thread and the GUI thread log at the same time: every line arrives
// whole, none is lost or interleaved with another.
TEST(AppLog, LinesFromSeveralThreadsArriveWhole)
{
    OvraDebugLogFile* log = OvraDebugLogFile::GetInstance();
    // Four writers times 200 lines each gives 800 lines expected.
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([log, t] {
            // Each line carries its thread, its index and 64 copies of a letter unique to that
            // thread ('a' plus t), so a spliced line would fail the match.
            for (int i = 0; i < kLines; ++i)
                log->dumpToFile("thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                                std::string(64, static_cast<char>('a' + t)));
        });
    }
    for (std::thread& writer : writers)
        writer.join();

    std::istringstream text(ovra_test::ReadFile("ovraApplog.txt"));
    const std::regex whole(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{1,3}\(ms\): thread (\d) line (\d+) ([a-d]{64}))");
    std::set<std::string> seen;
    std::string line;
    int lines = 0;
    while (std::getline(text, line)) {
        ++lines;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        const int thread = std::stoi(match[1]);
        // The filler letters must belong to the thread named in the same line; a line mixed from
        // two threads fails here.
        EXPECT_EQ(match[3].str(), std::string(64, static_cast<char>('a' + thread))) << line;
        seen.insert(match[1].str() + ":" + match[2].str());
    }
    // Equal line and unique-key counts mean no line was lost and none was written twice.
    EXPECT_EQ(lines, kThreads * kLines);
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
}

} // namespace test_message_log_cpp
