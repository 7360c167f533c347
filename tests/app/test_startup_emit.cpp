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

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QString CasePath(const char* name)
{
    return QString::fromStdString(ovra_test::CaseFolder()) + QLatin1Char('/') + QString::fromUtf8(name);
}

QVariantMap SampleResult()
{
    QVariantMap result = MakeStartupFailureResult(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Bad."));
    result.insert(QStringLiteral("data"), QVariantMap{{"zeta", 1}, {"alpha", QVariantList{1, 2}}});
    return result;
}

// Key positions in the text, in the order given; all found and increasing.
bool KeysInOrder(const QByteArray& text, const QList<QByteArray>& keys)
{
    qsizetype last = -1;
    for (const QByteArray& key : keys) {
        const qsizetype at = text.indexOf("\"" + key + "\":");
        if (at <= last)
            return false;
        last = at;
    }
    return true;
}

} // namespace

TEST(StartupEmit, WritesSortedIndentedJsonToTheFile)
{
    const QString path = CasePath("out/result.json");
    QDir().mkpath(CasePath("out"));
    startup_test::WriteFile(path, QByteArray(10000, 'x')); // truncated by the write
    ASSERT_TRUE(EmitStartupAgentActionResult(SampleResult(), path));

    const QByteArray text = startup_test::ReadFile(path);
    const QJsonDocument document = QJsonDocument::fromJson(text);
    ASSERT_TRUE(document.isObject()) << text.constData();
    EXPECT_EQ(document.object().toVariantMap(), QJsonDocument::fromVariant(SampleResult()).object().toVariantMap());
    EXPECT_TRUE(KeysInOrder(text, {"action", "artifacts", "code", "data", "alpha", "zeta", "elapsed_ms", "job_id",
                                   "message", "ok", "request_id", "retryable", "side_effects", "state", "warnings"}))
        << text.constData();
    EXPECT_TRUE(text.contains("\n    \"action\": \"agent.startup\",\n")) << text.constData();
}

TEST(StartupEmit, RelativePathIsTakenAgainstTheCurrentFolder)
{
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(ovra_test::CaseFolder())));
    ASSERT_TRUE(EmitStartupAgentActionResult(SampleResult(), QStringLiteral("relative.json")));
    EXPECT_TRUE(QJsonDocument::fromJson(startup_test::ReadFile(CasePath("relative.json"))).isObject());
}

TEST(StartupEmit, BlankPathWritesToStandardOutput)
{
    const QString path = CasePath("stdout.txt");
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int target = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(target, 0);
    ::dup2(target, STDOUT_FILENO);
    const bool ok = EmitStartupAgentActionResult(SampleResult(), QStringLiteral("  "));
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(target);

    EXPECT_TRUE(ok);
    const QByteArray text = startup_test::ReadFile(path);
    EXPECT_TRUE(QJsonDocument::fromJson(text).isObject()) << text.constData();
    EXPECT_TRUE(KeysInOrder(text, {"action", "code", "message", "ok", "warnings"})) << text.constData();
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
    const Row rows[] = {
        {"missing parent folder", CasePath("no/such/folder/out.json"), "[StartupAgentAction] Failed to open output file:"},
        {"a folder", CasePath("a-folder"), "[StartupAgentAction] Failed to open output file:"},
        {"a full device", QStringLiteral("/dev/full"), "[StartupAgentAction] Failed to write output file:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        startup_test::MessageCapture capture;
        EXPECT_FALSE(EmitStartupAgentActionResult(SampleResult(), row.path));
        ASSERT_EQ(capture.warnings().size(), 1);
        EXPECT_TRUE(capture.warnings().front().startsWith(QLatin1String(row.warning)))
            << capture.warnings().front().toStdString();
        EXPECT_TRUE(capture.warnings().front().endsWith(QDir::current().absoluteFilePath(row.path)));
    }
    EXPECT_TRUE(QFileInfo(CasePath("a-folder")).isDir());
}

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
    RunStartupAgentActionIfRequested(options);
    EXPECT_EQ(QJsonDocument::fromJson(startup_test::ReadFile(options.outputPath)).object().value("code").toString(),
              QStringLiteral("INVALID_ARGUMENT"));
}
