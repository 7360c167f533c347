// The one-shot action's payload read and checked before anything runs, and the executor that
// runs an accepted one on an automation service of its own.

#include "StartupOptions.h"
#include "StartupTestSupport.h"

#include "CoreDocument.h"
#include "OvraEventPump.h"
#include "OvraGuiTestApplication.h"
#include "OvraTestSupport.h"
#include "TirvelAutomationService.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

namespace test_startup_payload_cpp {

namespace {

// Joins the per-test case folder with a file name. The tests use it both for files they write and
// for names that are meant not to exist.
QString CasePath(const char* name)
{
    return QString::fromStdString(ovra_test::CaseFolder()) + QLatin1Char('/') + QString::fromUtf8(name);
}

// A JSON object of exactly size bytes: the action, then blanks.
QByteArray PaddedPayload(qint64 size)
{
    // The action object is 24 bytes long, so a size of 100 appends 76 blanks. Trailing blanks keep
    // the JSON valid while only its byte count changes.
    QByteArray bytes("{\"action\":\"context.get\"}");
    bytes.append(QByteArray(size - bytes.size(), ' '));
    return bytes;
}

} // namespace

// The refusal map holds the same thirteen keys as any result. QVariantMap::keys returns them
// sorted, which is why the expected list is in alphabetical order.
TEST(StartupPayload, RefusalCarriesEveryKeyOfAResult)
{
    const QVariantMap result = MakeStartupFailureResult(QStringLiteral("SOME_CODE"), QStringLiteral("Some text."));
    const QStringList keys = {"action", "artifacts", "code", "data", "elapsed_ms", "job_id", "message",
                              "ok", "request_id", "retryable", "side_effects", "state", "warnings"};
    // Comparing the whole key list also fails if any extra key appears, not only if one is
    // missing.
    EXPECT_EQ(result.keys(), keys);
    EXPECT_EQ(result.value("action").toString(), QStringLiteral("agent.startup"));
    EXPECT_FALSE(result.value("ok").toBool());
    EXPECT_EQ(result.value("code").toString(), QStringLiteral("SOME_CODE"));
    EXPECT_EQ(result.value("message").toString(), QStringLiteral("Some text."));
    EXPECT_EQ(result.value("state").toString(), QStringLiteral("failed"));
    // Besides the values, the refusal pins the types: elapsed_ms is an int and data is a map, even
    // though nothing ran.
    EXPECT_EQ(result.value("elapsed_ms").userType(), QMetaType::Int);
    EXPECT_EQ(result.value("data").userType(), QMetaType::QVariantMap);
    EXPECT_EQ(result.value("request_id").toString(), QString());
}

// Each row sets the inline JSON, the file name and the exit flag, then expects either a refusal
// with a given code and message, or acceptance with a given action.
TEST(StartupPayload, ReadsOrRefusesEachPayloadOfTheTable)
{
    const QString limitFile = CasePath("limit.json");
    const QString overFile = CasePath("over.json");
    const QString goodFile = CasePath("good.json");
    const QString blankFile = CasePath("blank.json");
    // The file holding exactly kMaxStartupAgentPayloadBytes is accepted, and the one with a single
    // byte more is refused as too large.
    startup_test::WriteFile(limitFile, PaddedPayload(kMaxStartupAgentPayloadBytes));
    startup_test::WriteFile(overFile, PaddedPayload(kMaxStartupAgentPayloadBytes + 1));
    // The action text has blanks around it, and the row reading this file expects plain
    // "document.new", so the action is trimmed.
    startup_test::WriteFile(goodFile, "{\"action\":\" document.new \",\"args\":{\"name\":\"x\"}}");
    startup_test::WriteFile(blankFile, " \n\t ");
    // A folder with a .json name cannot be opened as a file, so it gets the same open failure as a
    // missing file.
    QDir().mkpath(CasePath("folder.json"));

    struct Row
    {
        const char* name;
        QString json;
        QString file;
        bool exitAfter;
        QString code;    // empty: no refusal
        QString message;
        QString action;  // the accepted action, empty with nothing to do
    };
    const QString invalid = QStringLiteral("INVALID_ARGUMENT");
    const QString notObject = QStringLiteral("Agent action payload must be a JSON object.");
    const QString noAction = QStringLiteral("Agent action payload is missing action.");
    const QString noFile = QStringLiteral("Failed to open agent action file.");
    // Read together, the rows show these rules. Inline JSON wins over a file, even a missing one.
    // Blank JSON, a blank file name or a blank file all mean nothing to do, without a refusal. The
    // exit flag is refused only for the background actions listed, and the same action without the
    // flag is accepted.
    const Row rows[] = {
        {"file missing", "", CasePath("missing.json"), false, invalid, noFile, ""},
        {"file is a folder", "", CasePath("folder.json"), false, invalid, noFile, ""},
        {"relative file missing", "", "nowhere/x.json", true, invalid, noFile, ""},
        {"number", "42", "", false, invalid, notObject, ""},
        {"array", "[{\"action\":\"context.get\"}]", "", false, invalid, notObject, ""},
        {"broken", "{\"action\":", "", false, invalid, notObject, ""},
        {"no action", "{\"args\":{}}", "", false, invalid, noAction, ""},
        {"blank action", "{\"action\":\"  \"}", "", false, invalid, noAction, ""},
        {"action not text", "{\"action\":[\"context.get\"]}", "", false, invalid, noAction, ""},
        {"background with exit", "{\"action\":\"import.step.start\"}", "", true, "UNSUPPORTED_OPERATION",
         "exit-after-agent-action is unsupported for background actions.", ""},
        {"other background with exit", "{\"action\":\"check.collision.global.start\"}", "", true,
         "UNSUPPORTED_OPERATION", "exit-after-agent-action is unsupported for background actions.", ""},
        {"background without exit", "{\"action\":\"import.step.start\"}", "", false, "", "", "import.step.start"},
        {"file at the limit", "", limitFile, true, "", "", "context.get"},
        {"file over the limit", "", overFile, true, invalid, "Agent action payload file is too large.", ""},
        {"file read and trimmed", "", goodFile, false, "", "", "document.new"},
        {"json wins over a missing file", " {\"action\":\"context.get\"} ", CasePath("missing.json"), false, "", "",
         "context.get"},
        {"json wins over a file", "{\"action\":\"context.get\"}", goodFile, false, "", "", "context.get"},
        {"blank json, no file", " \t ", "", true, "", "", ""},
        {"blank json, blank file name", "  ", "  ", true, "", "", ""},
        {"blank file", "", blankFile, true, "", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StartupAgentActionOptions options;
        options.payloadJson = row.json;
        options.payloadFile = row.file;
        options.exitAfterAgentAction = row.exitAfter;
        const StartupAgentActionRequest request = ReadStartupAgentActionPayload(options);
        // An empty code means the row expects acceptance. An empty accepted action with no failure
        // is the nothing-to-do case.
        if (row.code.isEmpty()) {
            EXPECT_TRUE(request.failure.isEmpty()) << request.failure.value("message").toString().toStdString();
            EXPECT_EQ(request.action.toStdString(), row.action.toStdString());
        } else {
            EXPECT_EQ(request.failure.value("code").toString().toStdString(), row.code.toStdString());
            EXPECT_EQ(request.failure.value("message").toString().toStdString(), row.message.toStdString());
            // Every reading refusal names agent.startup as its action, whatever action was asked
            // for, and it leaves request.action empty.
            EXPECT_EQ(request.failure.value("action").toString(), QStringLiteral("agent.startup"));
            EXPECT_TRUE(request.action.isEmpty());
        }
    }
}

// The args value is taken only when it is a JSON object. An array, string, number or null gives
// empty args without refusing the payload, and the action is still read.
TEST(StartupPayload, ArgumentsAreTheObjectOrNothing)
{
    StartupAgentActionOptions options;
    options.payloadJson = QStringLiteral("{\"action\":\"a\",\"args\":{\"n\":1,\"s\":\"t\"}}");
    // Each call parses the payload anew, so the two calls read the same options independently.
    EXPECT_EQ(ReadStartupAgentActionPayload(options).args.value("s").toString(), QStringLiteral("t"));
    EXPECT_EQ(ReadStartupAgentActionPayload(options).args.value("n").toInt(), 1);
    for (const char* args : {"[1,2]", "\"text\"", "3", "null"}) {
        // %1 is replaced by the raw JSON text of each candidate, giving for example
        // {"action":"a","args":[1,2]}.
        options.payloadJson = QStringLiteral("{\"action\":\"a\",\"args\":%1}").arg(QLatin1String(args));
        const StartupAgentActionRequest request = ReadStartupAgentActionPayload(options);
        EXPECT_TRUE(request.failure.isEmpty()) << args;
        EXPECT_TRUE(request.args.isEmpty()) << args;
        EXPECT_EQ(request.action, QStringLiteral("a"));
    }
}

// The executor has three outcomes: an empty map when there is nothing to do, the reader's refusal
// map as it stands, or the result of running the action.
TEST(StartupPayload, ExecutorReturnsNothingARefusalOrTheServiceResult)
{
    // A GUI application and the CoreDocument instance exist before any action is executed. Each
    // test sets them up itself.
    ovra_test::GuiApplication();
    CoreDocument::GetInstance();

    StartupAgentActionOptions blank;
    blank.payloadJson = QStringLiteral("   ");
    blank.exitAfterAgentAction = true;
    // A blank payload returns an empty map even with the exit flag set. Having nothing to do is
    // not a refusal.
    EXPECT_TRUE(ExecuteStartupAgentActionPayload(blank).isEmpty());

    StartupAgentActionOptions refused;
    refused.payloadJson = QStringLiteral("[]");
    EXPECT_EQ(ExecuteStartupAgentActionPayload(refused).value("message").toString(),
              QStringLiteral("Agent action payload must be a JSON object."));

    StartupAgentActionOptions context;
    context.payloadJson = QStringLiteral("{\"action\":\"context.get\"}");
    const QVariantMap result = ExecuteStartupAgentActionPayload(context);
    EXPECT_EQ(result.value("action").toString(), QStringLiteral("context.get"));
    EXPECT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    // A plain action leaves no service behind.
    EXPECT_TRUE(QCoreApplication::instance()->findChildren<TirvelAutomationService*>().isEmpty());

    StartupAgentActionOptions unknown;
    unknown.payloadJson = QStringLiteral("{\"action\":\"no.such.action\"}");
    // An action that reading accepts but that cannot run comes back with ok false under its own
    // name. This differs from reading refusals, which name agent.startup.
    const QVariantMap refusal = ExecuteStartupAgentActionPayload(unknown);
    EXPECT_FALSE(refusal.value("ok").toBool());
    EXPECT_EQ(refusal.value("action").toString(), QStringLiteral("no.such.action"));
}

// A background start returns at once with a job id. The test then checks that the service running
// the job is still there after the call returns.
TEST(StartupPayload, BackgroundJobKeepsItsServiceAlive)
{
    ovra_test::GuiApplication();
    CoreDocument::GetInstance();

    StartupAgentActionOptions options;
    options.payloadJson = QStringLiteral("{\"action\":\"check.collision.global.start\"}");
    const QVariantMap result = ExecuteStartupAgentActionPayload(options);
    ASSERT_TRUE(result.value("ok").toBool()) << result.value("message").toString().toStdString();
    ASSERT_FALSE(result.value("job_id").toString().isEmpty());

    // The job refers to the service that started it: that service outlives the call.
    const QList<TirvelAutomationService*> services =
        QCoreApplication::instance()->findChildren<TirvelAutomationService*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(services.size(), 1);
    // Events are pumped for up to 60000 ms until the service has no active jobs, so the test ends
    // with the job finished. If it is still running by then, the test fails.
    EXPECT_TRUE(ovra_test::PumpUntil([&] { return services.front()->activeJobCount() == 0; }, 60000));
}

} // namespace test_startup_payload_cpp
