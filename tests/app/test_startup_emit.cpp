// The one-shot result written as indented JSON with sorted keys, to standard output or a file;
// a place that cannot take it is reported, never passed off as written.

#include "StartupOptions.h"
#include "StartupTestSupport.h"

#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <Message.hxx>
#include <Message_Messenger.hxx>

#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

namespace test_startup_emit_cpp {

namespace {

// Joins the case folder and a relative name with a slash. The name may include subfolders, such as
// "out/result.json".
QString CasePath(const char* name)
{
    return QString::fromStdString(ovra_test::CaseFolder()) + QLatin1Char('/') + QString::fromUtf8(name);
}

// Builds a failure result whose data map is given with zeta before alpha, so the output can be
// checked for sorted nested keys.
QVariantMap SampleResult()
{
    QVariantMap result = MakeStartupFailureResult(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Bad."));
    result.insert(QStringLiteral("data"), QVariantMap{{"zeta", 1}, {"alpha", QVariantList{1, 2}}});
    return result;
}

// Key positions in the text, in the order given; all found and increasing.
bool KeysInOrder(const QByteArray& text, const QList<QByteArray>& keys)
{
    // Starting at -1 lets the first key sit at any position from 0. A key that is not found gives
    // -1, which is not above last, so the check fails.
    qsizetype last = -1;
    for (const QByteArray& key : keys) {
        // Matches the quoted key followed directly by a colon, which is how the indented output
        // writes keys. Only the first occurrence counts.
        const qsizetype at = text.indexOf("\"" + key + "\":");
        if (at <= last)
            return false;
        last = at;
    }
    return true;
}

} // namespace

// Writes to a file that already holds longer content. The new content must replace it entirely,
// keep the original values and print keys sorted at every level.
TEST(StartupEmit, WritesSortedIndentedJsonToTheFile)
{
    const QString path = CasePath("out/result.json");
    QDir().mkpath(CasePath("out"));
    // These 10000 bytes are far longer than the result. Leftover bytes would break parsing if the
    // write did not truncate the file.
    startup_test::WriteFile(path, QByteArray(10000, 'x')); // truncated by the write
    ASSERT_TRUE(EmitStartupAgentActionResult(SampleResult(), path));

    const QByteArray text = startup_test::ReadFile(path);
    const QJsonDocument document = QJsonDocument::fromJson(text);
    ASSERT_TRUE(document.isObject()) << text.constData();
    // Comparing variant maps checks content only. Order is checked separately below.
    EXPECT_EQ(document.object().toVariantMap(), QJsonDocument::fromVariant(SampleResult()).object().toVariantMap());
    // alpha and zeta fall between data and elapsed_ms. Nested keys are therefore sorted too and
    // printed inside their parent's place in the order.
    EXPECT_TRUE(KeysInOrder(text, {"action", "artifacts", "code", "data", "alpha", "zeta", "elapsed_ms", "job_id",
                                   "message", "ok", "request_id", "retryable", "side_effects", "state", "warnings"}))
        << text.constData();
    // Shows the four-space indent at the first level and ": " between a key and its value.
    EXPECT_TRUE(text.contains("\n    \"action\": \"agent.startup\",\n")) << text.constData();
}

TEST(StartupEmit, RelativePathIsTakenAgainstTheCurrentFolder)
{
    // The relative name can only land in the case folder because that folder is made the working
    // folder first.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(ovra_test::CaseFolder())));
    ASSERT_TRUE(EmitStartupAgentActionResult(SampleResult(), QStringLiteral("relative.json")));
    EXPECT_TRUE(QJsonDocument::fromJson(startup_test::ReadFile(CasePath("relative.json"))).isObject());
}

// A whitespace-only path counts as blank and sends the result to standard output.
TEST(StartupEmit, BlankPathWritesToStandardOutput)
{
    const QString path = CasePath("stdout.txt");
    // Buffered stdio is flushed before the descriptor is swapped, so earlier output does not reach
    // the capture file. dup keeps the real stdout so it can be restored.
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int target = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(target, 0);
    ::dup2(target, STDOUT_FILENO);
    const bool ok = EmitStartupAgentActionResult(SampleResult(), QStringLiteral("  "));
    // Flushes again before restoring, so the result goes into the file and not to the real stdout.
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(target);

    EXPECT_TRUE(ok);
    const QByteArray text = startup_test::ReadFile(path);
    EXPECT_TRUE(QJsonDocument::fromJson(text).isObject()) << text.constData();
    // Only a subset of keys is listed. Each listed key must appear after the one before it.
    EXPECT_TRUE(KeysInOrder(text, {"action", "code", "message", "ok", "warnings"})) << text.constData();
}

// Standard output is reserved only when a payload is given with no output file and no session
// root. Once reserved, output from other writers goes to stderr and stdout carries the JSON result
// alone.
TEST(StartupEmit, AReservedStandardOutputCarriesTheResultAlone)
{
    struct Row
    {
        const char* what;
        const char* json;
        const char* file;
        const char* output;
        const char* session;
        bool reserved;
    };
    // Blank output paths and session roots count as absent, so the payload-file row still
    // reserves. An output file or a session root prevents reservation even when a payload is
    // present.
    const Row rows[] = {
        {"no payload", "", "", "", "", false},
        {"an output file", "{}", "", "out.json", "", false},
        {"a session root", "{}", "", "", "session", false},
        {"a payload file and a blank output path", "", "action.json", "  ", " ", true},
        {"a payload text", "{\"action\": \"context.get\"}", "", "", "", true},
    };
    for (const Row& row : rows) {
        StartupAgentActionOptions options;
        options.payloadJson = QString::fromUtf8(row.json);
        options.payloadFile = QString::fromUtf8(row.file);
        options.outputPath = QString::fromUtf8(row.output);
        options.sessionRoot = QString::fromUtf8(row.session);
        EXPECT_EQ(StartupAgentResultGoesToStandardOutput(options), row.reserved) << row.what;
    }

    // The process's two streams into files of the case, as a client's pipes would take them.
    const QString outPath = CasePath("stdout.txt");
    const QString errPath = CasePath("stderr.txt");
    // Every buffer is flushed before the descriptors are redirected, so earlier output does not
    // land in the capture files.
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = ::dup(STDOUT_FILENO);
    const int savedErr = ::dup(STDERR_FILENO);
    const int out = ::open(outPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    ASSERT_GE(err, 0);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::close(out);
    ::close(err);

    StartupAgentActionOptions options;
    options.payloadJson = QStringLiteral("{\"action\": \"context.get\"}");
    // This copy names an output file, so reserving with it must be refused. It is tried before the
    // real reservation.
    StartupAgentActionOptions refused = options;
    refused.outputPath = QStringLiteral("out.json");
    const bool refusedReserved = ReserveStandardOutputForAgentResult(refused);
    const bool reserved = ReserveStandardOutputForAgentResult(options);
    // Reserving again while already reserved still returns true.
    const bool again = ReserveStandardOutputForAgentResult(options);
    // What the kernel's default printer, a library and a script's print do.
    Message::DefaultMessenger()->Send("kernel line", Message_Info);
    std::cout << "stream line" << std::endl;
    std::printf("stdio line\n");
    std::fflush(stdout);
    // An empty path writes to standard output, and the reservation does not divert it.
    const bool emitted = EmitStartupAgentActionResult(SampleResult(), QString());
    // Output printed after the result is still diverted, because the reservation stays in force.
    std::printf("after the result\n");
    std::fflush(stdout);

    std::cout.flush();
    ::dup2(savedOut, STDOUT_FILENO);
    ::dup2(savedErr, STDERR_FILENO);
    ::close(savedOut);
    ::close(savedErr);

    EXPECT_FALSE(refusedReserved);
    EXPECT_TRUE(reserved);
    EXPECT_TRUE(again);
    EXPECT_TRUE(emitted);
    const QByteArray printed = startup_test::ReadFile(outPath);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(printed, &error);
    // All of stdout parses as one JSON document with no error, so none of the four lines leaked
    // into it.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << printed.constData();
    EXPECT_TRUE(document.isObject()) << printed.constData();
    EXPECT_EQ(document.object().value("code").toString(), "INVALID_ARGUMENT");
    const QByteArray diverted = startup_test::ReadFile(errPath);
    // Each diverted line is found in stderr. The kernel line is checked without a newline, since
    // its exact format is not fixed here.
    for (const char* line : {"kernel line", "stream line\n", "stdio line\n", "after the result\n"})
        EXPECT_TRUE(diverted.contains(line)) << line << " in: " << diverted.constData();
}

TEST(StartupEmit, UnwritablePlacesAreReported)
{
    QDir().mkpath(CasePath("a-folder"));
    struct Row
    {
        const char* name;
        QString path;
        const char* warning;
    };
    // A missing parent folder and a folder path both fail at open. /dev/full opens but every write
    // to it fails for lack of space, so that row warns at write.
    const Row rows[] = {
        {"missing parent folder", CasePath("no/such/folder/out.json"), "[StartupAgentAction] Failed to open output file:"},
        {"a folder", CasePath("a-folder"), "[StartupAgentAction] Failed to open output file:"},
        {"a full device", QStringLiteral("/dev/full"), "[StartupAgentAction] Failed to write output file:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The capture collects warnings for this row only. Exactly one warning is expected per
        // failed write.
        startup_test::MessageCapture capture;
        EXPECT_FALSE(EmitStartupAgentActionResult(SampleResult(), row.path));
        ASSERT_EQ(capture.warnings().size(), 1);
        EXPECT_TRUE(capture.warnings().front().startsWith(QLatin1String(row.warning)))
            << capture.warnings().front().toStdString();
        // The warning names the absolute form of the path, computed against the current folder.
        EXPECT_TRUE(capture.warnings().front().endsWith(QDir::current().absoluteFilePath(row.path)));
    }
    // The failed write to a folder path leaves that folder in place.
    EXPECT_TRUE(QFileInfo(CasePath("a-folder")).isDir());
}

// The payload "[]" is refused, and writing that refusal fails at open. This gives two warnings in
// order: the open failure, then the failed emit.
TEST(StartupEmit, ActionRunWarnsTwiceWhenTheResultCannotBeWritten)
{
    StartupAgentActionOptions options;
    options.payloadJson = QStringLiteral("[]");
    options.outputPath = CasePath("missing/out.json");
    startup_test::MessageCapture capture;
    RunStartupAgentActionIfRequested(options);
    ASSERT_EQ(capture.warnings().size(), 2) << capture.warnings().join('|').toStdString();
    EXPECT_TRUE(capture.warnings().at(0).startsWith(QLatin1String("[StartupAgentAction] Failed to open output file:")));
    EXPECT_EQ(capture.warnings().at(1), QStringLiteral("[StartupAgentAction] Failed to emit result payload"));
}

// With a session root set, the one-shot run writes nothing to the output path and creates no
// session folder.
TEST(StartupEmit, SessionRootLeavesThePayloadAlone)
{
    StartupAgentActionOptions options;
    options.payloadJson = QStringLiteral("[]");
    options.outputPath = CasePath("out.json");
    options.sessionRoot = CasePath("session");
    RunStartupAgentActionIfRequested(options);
    EXPECT_FALSE(QFileInfo::exists(options.outputPath));
    EXPECT_FALSE(QFileInfo::exists(options.sessionRoot));

    // A refusal without a session root is written.
    options.sessionRoot = QStringLiteral("   ");
    // A whitespace-only root counts as none, so the same refusal is now written to the output
    // file.
    RunStartupAgentActionIfRequested(options);
    EXPECT_EQ(QJsonDocument::fromJson(startup_test::ReadFile(options.outputPath)).object().value("code").toString(),
              QStringLiteral("INVALID_ARGUMENT"));
}

} // namespace test_startup_emit_cpp
