// The dispatcher as an outside client meets it: routing order, the meta actions, each family's
// answer while it is not built, the last error detail, the busy rule and the slots.
#include "AutomationTestSupport.h"

#include "PythonCommandManager.h"
#include "scripting/ScriptingTestSupport.h"
#include "TirvelAutomationService.h"
#include "TirvelContextProvider.h"
#include "TirvelPythonLiteral.h"

#include <QJsonArray>
#include <QMetaMethod>

#include <gtest/gtest.h>

namespace test_automation_dispatch_cpp {

using namespace automation_test;

namespace {

// Each test starts the shared scripting runtime first, so every service built inside a test finds
// a scripting object to route legacy and edit actions to.
class AutomationDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override { scripting_test::StartScripting(); }
};

// This is the dispatcher's own fallback text, used only when no action family claims the name; the
// document, view and geometry families answer their unknown names with their own text.
const QString kNotImplemented = "Action is not implemented in TirvelAutomationService.";

} // namespace

// Names are matched exactly as given. A leading or trailing space, or a capital letter, is enough
// to miss every family and fall through to the dispatcher's fallback, as the " context.get" and
// "edit.undo " cases show.
TEST_F(AutomationDispatchTest, RoutingOrder)
{
    TirvelAutomationService service;
    struct Case
    {
        QString action;
        QString code;
        QString message;
    };
    // The order of the table follows the routing order: unmatched names first, then family
    // fallbacks, then one transform case that fails on a missing shape, then the meta actions,
    // which answer in one line.
    const std::vector<Case> cases = {
        // No family matches: the dispatcher's own answer.
        {"Document.open", "NOT_IMPLEMENTED", kNotImplemented},
        {" context.get", "NOT_IMPLEMENTED", kNotImplemented},
        {"edit.cut", "NOT_IMPLEMENTED", kNotImplemented},
        {"edit.undo ", "NOT_IMPLEMENTED", kNotImplemented},
        {"geometry", "NOT_IMPLEMENTED", kNotImplemented},
        {"", "NOT_IMPLEMENTED", kNotImplemented},
        {"jobs.list", "NOT_IMPLEMENTED", kNotImplemented},
        // The document and view families answer their own unknown names.
        {"document.close", "NOT_IMPLEMENTED", "Document action is not implemented."},
        {"view.top", "NOT_IMPLEMENTED", "View action is not implemented."},
        {"view.", "NOT_IMPLEMENTED", "View action is not implemented."},
        // Without a family's dot the general geometry handler answers, with its own text.
        {"geometry.booleanunite", "NOT_IMPLEMENTED", "Geometry action is not implemented."},
        // The transform frame checks for a target before it looks for a body.
        {"geometry.transform.move", "INVALID_ARGUMENT", "Transform action requires at least one shape."},
        // The one-line meta answers.
        {"contract.get_version", "OK", "Contract version retrieved."},
        {"capability.list", "OK", "Capability list retrieved."},
        {"context.get", "OK", "Context retrieved."},
        {"diagnostics.get_last_error_detail", "OK", "Last error detail retrieved."},
        {"legacy_command.list", "OK", "Legacy command list retrieved."},
        {"capability.describe", "INVALID_ARGUMENT", "Missing required argument: action"},
        {"legacy_command.describe", "INVALID_ARGUMENT", "Missing required argument: command_name"},
        {"edit.undo", "SCRIPT_EXECUTION_FAILED", "Edit operation failed."},
        {"edit.redo", "SCRIPT_EXECUTION_FAILED", "Edit operation failed."},
    };
    // The same envelope rules hold for every case. "ok" is true only when the code is OK, "state"
    // is "succeeded" or "failed" to match, and none of these answers is marked retryable.
    for (const Case& c : cases) {
        const QJsonObject result = Call(service, c.action);
        EXPECT_EQ(result.value("action").toString(), c.action);
        EXPECT_EQ(result.value("code").toString(), c.code) << c.action.toStdString();
        EXPECT_EQ(result.value("message").toString(), c.message) << c.action.toStdString();
        EXPECT_EQ(result.value("ok").toBool(), c.code == "OK") << c.action.toStdString();
        EXPECT_EQ(result.value("state").toString(), c.code == "OK" ? "succeeded" : "failed");
        EXPECT_FALSE(result.value("retryable").toBool());
        // Every answer carries the same 13 keys, whether it succeeded or failed. A client can
        // therefore read any key without first checking the outcome.
        EXPECT_EQ(result.size(), 13);
    }
}

TEST_F(AutomationDispatchTest, MetaActions)
{
    TirvelAutomationService service;

    const QJsonObject version = Call(service, "contract.get_version");
    EXPECT_EQ(version.value("data").toObject(),
              (QJsonObject{{"product", "Tirvel"}, {"capability_contract_version", "1.0"}}));

    const QJsonObject list = Call(service, "capability.list");
    // 221 is the size of the capability catalogue, and context.get reports the same number as
    // capability_count below. Adding or removing a capability changes both figures.
    EXPECT_EQ(list.value("data").toObject().value("capabilities").toArray().size(), 221);

    struct Describe
    {
        QString args;
        QString status;
        QString category;
    };
    // capability.describe trims its argument before looking it up. A name it does not know, or a
    // value that is not a string, still answers OK but with status "missing" and category
    // "unknown".
    const std::vector<Describe> describes = {
        {R"({"action": "geometry.create_box"})", "stable", "geometry"},
        {R"({"action": "  geometry.create_box  "})", "stable", "geometry"},
        {R"({"action": "nothing.here"})", "missing", "unknown"},
        {R"({"action": 5})", "missing", "unknown"},
    };
    for (const Describe& d : describes) {
        const QJsonObject result = Call(service, "capability.describe", d.args);
        EXPECT_EQ(result.value("code").toString(), "OK") << d.args.toStdString();
        EXPECT_EQ(result.value("action").toString(), "capability.describe");
        EXPECT_EQ(result.value("data").toObject().value("status").toString(), d.status) << d.args.toStdString();
        EXPECT_EQ(result.value("data").toObject().value("category").toString(), d.category);
    }
    // A name that is empty once trimmed is refused as missing. This differs from an unknown name,
    // which is answered OK.
    const QJsonObject blank = Call(service, "capability.describe", R"({"action": "   "})");
    EXPECT_EQ(blank.value("code").toString(), "INVALID_ARGUMENT");
    EXPECT_EQ(blank.value("message").toString(), "Missing required argument: action");
    EXPECT_EQ(blank.value("action").toString(), "capability.describe");

    // A fresh service has no project open and no jobs running. The format lists are fixed: one
    // native project format, and STEP and STL for both import and export.
    const QJsonObject context = Call(service, "context.get");
    const QJsonObject data = context.value("data").toObject();
    EXPECT_EQ(data.value("product").toString(), "Tirvel");
    EXPECT_EQ(data.value("contract_version").toString(), "1.0");
    EXPECT_EQ(data.value("capability_count").toInt(), 221);
    EXPECT_EQ(data.value("active_job_count").toInt(), 0);
    EXPECT_EQ(data.value("current_project_path").toString(), "");
    EXPECT_EQ(data.value("supported_document_formats").toArray(), (QJsonArray{"Native Project (*.xml)"}));
    EXPECT_EQ(data.value("supported_import_formats").toArray(), (QJsonArray{"STEP (*.step *.stp)", "STL (*.stl)"}));
    EXPECT_EQ(data.value("supported_export_formats").toArray(), (QJsonArray{"STEP (*.step *.stp)", "STL (*.stl)"}));

    const QJsonObject commands = Call(service, "legacy_command.list");
    const QJsonArray names = commands.value("data").toObject().value("commands").toArray();
    EXPECT_TRUE(names.contains(QJsonValue("Box")));
    EXPECT_TRUE(names.contains(QJsonValue("ZoomExtents")));

    // legacy_command.describe turns a number into its text, so 5 becomes "5". An unknown command
    // still answers OK, with a fallback help sentence rather than an error.
    const QJsonObject help = Call(service, "legacy_command.describe", R"({"command_name": 5})");
    EXPECT_EQ(help.value("code").toString(), "OK");
    EXPECT_EQ(help.value("data").toObject().value("command_name").toString(), "5");
    EXPECT_EQ(help.value("data").toObject().value("help").toString(), "No help available for command: 5");
    // The command name is trimmed, and the help text is the scripting object's own help for that
    // command, passed through unchanged.
    const QJsonObject boxHelp = Call(service, "legacy_command.describe", R"({"command_name": " Box "})");
    EXPECT_EQ(boxHelp.value("data").toObject().value("command_name").toString(), "Box");
    EXPECT_EQ(boxHelp.value("data").toObject().value("help").toString(),
              ScriptingObjectOf(service)->getCommandHelp("Box"));
    EXPECT_FALSE(boxHelp.value("data").toObject().value("help").toString().startsWith("No help available"));

    // No command has failed through this service yet, so the detail comes back as an empty string
    // rather than being left out.
    const QJsonObject detail = Call(service, "diagnostics.get_last_error_detail");
    EXPECT_EQ(detail.value("data").toObject(), (QJsonObject{{"detail", ""}}));
}

// With all three sources null, the provider still answers the two fixed keys. A copy of it answers
// the same.
TEST_F(AutomationDispatchTest, ContextProviderWithNullPointers)
{
    const TirvelContextProvider provider(nullptr, nullptr, nullptr);
    EXPECT_EQ(provider.currentContext(), (QVariantMap{{"product", "Tirvel"}, {"contract_version", "1.0"}}));
    const TirvelContextProvider copy = provider;
    EXPECT_EQ(copy.currentContext().size(), 2);
}

// The error detail is read from the scripting object behind one service. Its failures travel on
// that service's later failed answers, while a second service built alongside it shows none of
// them.
TEST_F(AutomationDispatchTest, LastErrorDetailTravelsWithLaterFailures)
{
    scripting_test::AddNamedBox("A");
    TirvelAutomationService service;
    TirvelAutomationService fresh;
    PythonCommandManager* cad = ScriptingObjectOf(service);
    ASSERT_NE(cad, nullptr);
    // A box of length 0 is refused. That leaves a non-empty detail on the scripting object for the
    // rest of the test to follow.
    EXPECT_FALSE(cad->executeCommand("Box", {{"length", 0.0}}));
    const QString detail = cad->getLastErrorDetail();
    ASSERT_FALSE(detail.isEmpty());

    const QJsonObject failure = Call(service, "no.such.action");
    // A failure answer carries the detail trimmed under last_error_detail. The diagnostics action
    // returns it exactly as the scripting object holds it.
    EXPECT_EQ(failure.value("data").toObject(), (QJsonObject{{"last_error_detail", detail.trimmed()}}));
    EXPECT_EQ(Call(service, "diagnostics.get_last_error_detail").value("data").toObject().value("detail").toString(),
              detail);
    EXPECT_TRUE(Call(fresh, "no.such.action").value("data").toObject().isEmpty());
}

// The service must refuse a second action while one is running, even when the second call comes
// from the same thread during the first.
TEST_F(AutomationDispatchTest, NestedCallIsAnsweredBusy)
{
    TirvelAutomationService service;
    // The preset action logs that no viewer is there; a call made from inside that action
    // (as a local event loop would make it) meets a busy service.
    static TirvelAutomationService* s_service = nullptr;
    static QVariantMap s_nested;
    s_service = &service;
    s_nested.clear();
    // A plain function pointer can't capture, so the handler reaches the service through the
    // statics. It makes its nested call only once: on the first "viewer not available" message,
    // while s_nested is still empty.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (s_service && s_nested.isEmpty() && text.contains("viewer not available"))
            s_nested = s_service->executeAction("document.new", {{"name", "Nested"}});
    });
    const QVariantMap outer = service.executeAction("view.iso");
    // The old handler goes back right after the outer call, so logging during the assertions and
    // later tests is not caught here.
    qInstallMessageHandler(previous);
    s_service = nullptr;

    // view.iso fails because there is no viewer. Its log message is what set off the nested call
    // while the service was still busy.
    EXPECT_EQ(outer.value("code").toString(), "SCRIPT_EXECUTION_FAILED");
    ASSERT_FALSE(s_nested.isEmpty());
    EXPECT_EQ(s_nested.value("code").toString(), "SERVICE_BUSY");
    EXPECT_EQ(s_nested.value("message").toString(), "Automation service is busy with another action.");
    EXPECT_TRUE(s_nested.value("retryable").toBool());
    EXPECT_FALSE(s_nested.value("ok").toBool());
    EXPECT_EQ(s_nested.value("action").toString(), "document.new");
    // Nothing was created, and the service answers again once idle.
    EXPECT_EQ(Call(service, "document.get_current_path").value("data").toObject().value("current_project_path"), "");
    EXPECT_EQ(Call(service, "context.get").value("code").toString(), "OK");
}

// methodOffset skips the QObject methods, so only the service's own slots are listed, in
// declaration order. moc gives a slot with a default argument one extra entry per omitted
// argument, which is why executeAction appears twice.
TEST_F(AutomationDispatchTest, SlotsThroughTheMetaObject)
{
    TirvelAutomationService service;
    const QMetaObject* meta = service.metaObject();
    QStringList slots;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        slots.append(QString::fromLatin1(meta->method(i).methodSignature()));
    EXPECT_EQ(slots, (QStringList{"executeAction(QString,QVariantMap)", "executeAction(QString)", "getContext()",
                                  "getContractVersion()", "listCapabilities()", "describeCapability(QString)",
                                  "activeJobCount()", "activeJobSummaries()"}));
    QVariantMap result;
    // Invoking by name with one QString picks the one-argument entry, and it answers like
    // executeAction with empty arguments.
    ASSERT_TRUE(QMetaObject::invokeMethod(&service, "executeAction", Qt::DirectConnection,
                                          Q_RETURN_ARG(QVariantMap, result), Q_ARG(QString, "contract.get_version")));
    EXPECT_EQ(result.value("code").toString(), "OK");
    int count = -1;
    ASSERT_TRUE(QMetaObject::invokeMethod(&service, "activeJobCount", Qt::DirectConnection, Q_RETURN_ARG(int, count)));
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(service.activeJobSummaries().isEmpty());
}

// The literal is always single-quoted. A single quote and a backslash get a backslash, CR and LF
// become \r and \n, and other control characters, tab included, become \x with two hex digits.
// Double quotes and non-ASCII letters pass through unchanged.
TEST(AutomationPythonLiteral, EscapesEveryLineBreakingCharacter)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"", "''"},
        {"high_fidelity_v1", "'high_fidelity_v1'"},
        {"it's", "'it\\'s'"},
        {"a\\b", "'a\\\\b'"},
        {"l1\r\nl2", "'l1\\r\\nl2'"},
        {QString("t\tx") + QChar(0x01) + QChar(0x1f), "'t\\x09x\\x01\\x1f'"},
        {QString::fromUtf8("\"Ä€\""), QString::fromUtf8("'\"Ä€\"'")},
    };
    for (const auto& [text, literal] : cases)
        EXPECT_EQ(pythonSingleQuotedLiteral(text), literal) << text.toStdString();
}

} // namespace test_automation_dispatch_cpp
