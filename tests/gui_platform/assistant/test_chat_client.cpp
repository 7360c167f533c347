// The chat-completions client against a fake service on 127.0.0.1: what it posts, the order
// of its signals, how failures read, what it refuses before anything is sent, and where a
// key may go. Every case makes at most ten requests and waits at most ten seconds.
#include "AssistantTestSupport.h"
#include "FakeChatServer.h"

#include "ChatEndpoint.h"
#include "DeepSeekChatClient.h"

#include "../../support/OvraGuiTestApplication.h"

#include <QDeadlineTimer>
#include <QJsonParseError>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace test_chat_client_cpp {

using assistant_test::CannedReply;
using assistant_test::FakeChatServer;

namespace {

// Budget in milliseconds for a whole case. SetUp restarts CaseDeadline with it, and every wait in
// the case gets only what is left, so three waits share the ten seconds rather than getting ten
// each.
constexpr int kCaseWaitMs = 10000;

// One deadline for all the waits of a case, set when the case starts.
QDeadlineTimer& CaseDeadline()
{
    static QDeadlineTimer deadline;
    return deadline;
}

int RemainingMs()
{
    // remainingTime() can be -1 for a timer that never expires, so it is clamped at 0. With 2500
    // ms left the wait gets 2500; past the deadline it gets 0, and qWaitFor checks its condition
    // once and returns.
    return int(std::max<qint64>(0, CaseDeadline().remainingTime()));
}

// The client's signals in order of emission, as "started", "finished", "succeeded: <json>"
// and "failed: <message>", with whether a request was pending inside each receiver.
struct SignalLog
{
    // Each connection uses the client as its context and everything runs on one thread, so the
    // receivers run directly inside the emission. That is what lets add read hasPendingRequest at
    // the moment the signal fires.
    explicit SignalLog(DeepSeekChatClient& client)
    {
        QObject::connect(&client, &DeepSeekChatClient::requestStarted, &client, [this, &client] {
            add(QStringLiteral("started"), client);
        });
        QObject::connect(&client, &DeepSeekChatClient::requestFinished, &client, [this, &client] {
            add(QStringLiteral("finished"), client);
        });
        QObject::connect(&client, &DeepSeekChatClient::requestSucceeded, &client,
                         [this, &client](const QJsonObject& payload) {
                             add(QStringLiteral("succeeded: ") + assistant_test::Compact(payload),
                                 client);
                         });
        QObject::connect(&client, &DeepSeekChatClient::requestFailed, &client,
                         [this, &client](const QString& message) {
                             add(QStringLiteral("failed: ") + message, client);
                         });
    }

    // Appends to both lists together, so an event and its pending flag share an index. The first
    // case expects {true, false, false}: the request is pending during "started" and already
    // cleared by "finished".
    void add(const QString& event, const DeepSeekChatClient& client)
    {
        events.append(event);
        pendingInside.append(client.hasPendingRequest());
    }

    // Waits until the last request has reported its outcome.
    bool waitForOutcomes(int count)
    {
        // qWaitFor keeps processing events, which is what lets the reply be delivered at all, and
        // returns false once RemainingMs runs out. Only "succeeded" and "failed" count, so a count
        // of 3 can be met by two refusals and one success.
        return QTest::qWaitFor(
            [this, count] {
                int outcomes = 0;
                for (const QString& event : events)
                    outcomes += event.startsWith(QLatin1String("succeeded")) || event.startsWith(QLatin1String("failed"));
                return outcomes >= count;
            },
            RemainingMs());
    }

    QStringList events;
    QList<bool> pendingInside;
};

// The provider name becomes the prefix of every message the client writes for this request, as in
// "Prov request failed: ...". The messages array is left unset.
DeepSeekChatClient::Request MakeRequest(const QString& baseUrl, const char* provider = "Prov")
{
    DeepSeekChatClient::Request request;
    request.providerName = QString::fromLatin1(provider);
    request.apiKey = QStringLiteral("sk-test");
    request.baseUrl = baseUrl;
    request.model = QStringLiteral("chat-model");
    request.temperature = 0.5;
    return request;
}

// The default body is a JSON object, so a reply carrying it ends in "succeeded: {\"choices\":[]}".
// Status and reason keep CannedReply's defaults.
CannedReply Ok(const char* body = "{\"choices\":[]}")
{
    CannedReply reply;
    reply.body = body;
    return reply;
}

CannedReply Status(int status, const char* reason, const char* body)
{
    CannedReply reply;
    reply.status = status;
    reply.reason = reason;
    reply.body = body;
    return reply;
}

// A held reply keeps the client's request pending. The cases that use it end the wait with
// releaseHeld(), abortCurrentRequest() or by destroying the client.
CannedReply Held()
{
    CannedReply reply = Ok();
    reply.hold = true;
    return reply;
}

class ChatClient : public ::testing::Test
{
protected:
    // The application object exists before any client is made, and the deadline restarts so one
    // case's waiting cannot eat into the next case's.
    void SetUp() override
    {
        ovra_test::GuiApplication();
        CaseDeadline() = QDeadlineTimer(kCaseWaitMs);
    }
};

} // namespace

TEST_F(ChatClient, PostsTheFiveKeyBodyWithTheBearerKeyToTheTrimmedUrl)
{
    FakeChatServer server({Ok("{\"id\":\"r1\",\"choices\":[{\"message\":{\"content\":\"hi\"}}]}")});
    ASSERT_TRUE(server.listening());
    DeepSeekChatClient client;
    SignalLog log(client);

    DeepSeekChatClient::Request request;
    request.providerName = QStringLiteral(" Prov ");
    request.apiKey = QStringLiteral("  sk-secret\t");
    // Blanks around the URL and the trailing slashes of "/v1///" must be dropped before
    // "/chat/completions" is appended, giving the path checked below. The key, model and provider
    // are padded too and must reach the wire trimmed.
    request.baseUrl = QStringLiteral("  ") + server.baseUrl("/v1///") + QStringLiteral(" ");
    request.model = QStringLiteral(" chat-model ");
    request.temperature = 0.25;
    request.messages = assistant_test::Array("[{\"role\":\"user\",\"content\":\"hi\"}]");
    client.sendChatCompletion(request);
    // The request counts as running as soon as sendChatCompletion returns, before the event loop
    // has run.
    EXPECT_TRUE(client.hasPendingRequest());
    ASSERT_TRUE(log.waitForOutcomes(1));

    // The payload is a re-serialized QJsonObject, whose keys come out sorted. So "choices"
    // precedes "id" here although the server sent "id" first, and the posted body puts "content"
    // before "role".
    EXPECT_EQ(log.events,
              (QStringList{QStringLiteral("started"), QStringLiteral("finished"),
                           QStringLiteral("succeeded: {\"choices\":[{\"message\":{\"content\":"
                                          "\"hi\"}}],\"id\":\"r1\"}")}));
    EXPECT_EQ(log.pendingInside, (QList<bool>{true, false, false}));
    EXPECT_FALSE(client.hasPendingRequest());

    ASSERT_EQ(server.requests().size(), 1);
    const assistant_test::RecordedRequest& posted = server.requests().first();
    EXPECT_EQ(posted.method, QByteArray("POST"));
    EXPECT_EQ(posted.path, QByteArray("/v1/chat/completions"));
    EXPECT_EQ(posted.headers.value("content-type"), QByteArray("application/json"));
    EXPECT_EQ(posted.headers.value("authorization"), QByteArray("Bearer sk-secret"));
    // Compact, exactly five keys, the tools sent even when empty.
    EXPECT_EQ(posted.body, QByteArray("{\"messages\":[{\"content\":\"hi\",\"role\":\"user\"}],"
                                      "\"model\":\"chat-model\",\"temperature\":0.25,"
                                      "\"tool_choice\":\"auto\",\"tools\":[]}"));
}

TEST_F(ChatClient, HttpErrorsCarryTheNetworkTextAndTheBodyAsReceived)
{
    struct Case
    {
        CannedReply reply;
        QString bodyLine;
    };
    // A body with content is expected after a newline, exactly as received and with its trailing
    // newline. A blank or empty body adds nothing, not even the newline.
    const Case cases[] = {
        {Status(500, "Internal Server Error", "{\"error\": \"boom\"}\n"),
         QStringLiteral("\n{\"error\": \"boom\"}\n")},
        {Status(401, "Unauthorized", " \r\n\t"), QString()},
        {Status(503, "Service Unavailable", ""), QString()}};
    for (const Case& c : cases) {
        FakeChatServer server({c.reply});
        DeepSeekChatClient client;
        SignalLog log(client);
        client.sendChatCompletion(MakeRequest(server.baseUrl()));
        ASSERT_TRUE(log.waitForOutcomes(1));
        ASSERT_EQ(log.events.size(), 3);
        EXPECT_EQ(log.events.at(1), QStringLiteral("finished"));
        const QString message = log.events.at(2);
        ASSERT_TRUE(message.startsWith(QStringLiteral("failed: Prov request failed: ")))
            << message.toStdString();
        // 29 is the length of "failed: Prov request failed: " (8 + 21 characters). The network
        // text is whatever lies between that prefix and the body line; in the 500 case, that is
        // everything before "\n{\"error\": \"boom\"}\n".
        const QString networkText = message.mid(29, message.size() - 29 - c.bodyLine.size());
        EXPECT_FALSE(networkText.trimmed().isEmpty());
        EXPECT_FALSE(networkText.contains(QLatin1Char('\n')));
        EXPECT_TRUE(message.endsWith(c.bodyLine));
    }
}

TEST_F(ChatClient, BodiesThatAreNoJsonObjectFail)
{
    QJsonParseError broken;
    // The expected messages take Qt's own errorString for the same bodies, so they follow Qt's
    // wording. "[1,2]" parses without error, so its message ends in the no-error text: an array is
    // refused only because it is not an object.
    QJsonDocument::fromJson("{\"choices\":", &broken);
    const std::pair<const char*, QString> cases[] = {
        {"[1,2]", QStringLiteral("failed: Prov returned invalid JSON: no error occurred")},
        {"{\"choices\":", QStringLiteral("failed: Prov returned invalid JSON: ") + broken.errorString()},
        {"", QStringLiteral("failed: Prov returned invalid JSON: ")
                 + [] { QJsonParseError e; QJsonDocument::fromJson("", &e); return e.errorString(); }()}};
    for (const auto& [body, expected] : cases) {
        FakeChatServer server({Ok(body)});
        DeepSeekChatClient client;
        SignalLog log(client);
        client.sendChatCompletion(MakeRequest(server.baseUrl()));
        ASSERT_TRUE(log.waitForOutcomes(1));
        EXPECT_EQ(log.events, (QStringList{QStringLiteral("started"), QStringLiteral("finished"), expected}))
            << body;
    }
}

TEST_F(ChatClient, RefusalsEmitOnlyTheFailureAndSendNothing)
{
    FakeChatServer server({Ok()});
    const QString good = server.baseUrl();
    struct Case
    {
        const char* provider;
        const char* key;
        QString baseUrl;
        const char* model;
        const char* message;
    };
    // The rows fix the order of the checks: key before URL (row two has an empty key and a remote
    // http URL), then blank URL, then model before scheme (row five). A provider name that is
    // empty or all blanks is reported as "AI", and a URL without a scheme is refused as not https.
    const Case cases[] = {
        {"Prov", "  ", good, "m", "Prov API key is empty."},
        {"Prov", "", QStringLiteral("http://remote.invalid"), "m", "Prov API key is empty."},
        {"  ", "k", QStringLiteral(" \t"), "m", "AI base URL is empty."},
        {"Prov", "k", good, " ", "Prov model is empty."},
        {"Prov", "k", QStringLiteral("http://remote.invalid/v1"), "", "Prov model is empty."},
        {"Prov", "k", QStringLiteral("http://remote.invalid/v1"), "m", "Prov base URL must use https."},
        {"Prov", "k", QStringLiteral("http://10.0.0.1:8080"), "m", "Prov base URL must use https."},
        {"Prov", "k", QStringLiteral("http://localhost.invalid"), "m", "Prov base URL must use https."},
        {"Prov", "k", QStringLiteral("ftp://127.0.0.1/"), "m", "Prov base URL must use https."},
        {"", "k", QStringLiteral("127.0.0.1:8080"), "m", "AI base URL must use https."}};
    for (const Case& c : cases) {
        DeepSeekChatClient client;
        SignalLog log(client);
        DeepSeekChatClient::Request request;
        request.providerName = QString::fromLatin1(c.provider);
        request.apiKey = QString::fromLatin1(c.key);
        request.baseUrl = c.baseUrl;
        request.model = QString::fromLatin1(c.model);
        client.sendChatCompletion(request);
        // A refused request emits exactly one event, with neither "started" nor "finished".
        EXPECT_EQ(log.events, QStringList{QStringLiteral("failed: ") + QString::fromLatin1(c.message)})
            << c.baseUrl.toStdString();
        EXPECT_FALSE(client.hasPendingRequest());
    }
    // Gives any request that did get sent time to reach the fake server before its record is
    // checked.
    QTest::qWait(50);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(ChatClient, KeysGoOnlyOverHttpsOrToLoopbackHosts)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://api.remote.invalid/v1", true},
        {"HTTPS://api.remote.invalid", true},
        {"http://127.0.0.1:9/v1", true},
        {"http://127.200.3.4", true},
        {"http://[::1]:8080/v1", true},
        {"http://localhost:8080", true},
        {"http://LocalHost", true},
        {"http://128.0.0.1", false},
        {"http://127.0.0.1.remote.invalid", false},
        {"http://localhost.remote.invalid", false},
        {"http://[::2]", false},
        {"http://0.0.0.0", false},
        {"http://192.168.1.2", false},
        {"ws://127.0.0.1", false},
        {"file:///tmp/x", false},
        {"", false}};
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(TirvelChatEndpoint::allowsApiKey(QUrl(QString::fromLatin1(url), QUrl::TolerantMode)),
                  allowed)
            << url;
}

TEST_F(ChatClient, TlsFailuresAreNotIgnored)
{
    // The fake service speaks plain HTTP: an https request to it must fail, never succeed.
    FakeChatServer server({Ok()});
    DeepSeekChatClient client;
    SignalLog log(client);
    client.sendChatCompletion(MakeRequest(
        QStringLiteral("https://127.0.0.1:") + QString::number(server.port())));
    ASSERT_TRUE(log.waitForOutcomes(1));
    ASSERT_EQ(log.events.size(), 3);
    EXPECT_EQ(log.events.at(0), QStringLiteral("started"));
    EXPECT_TRUE(log.events.at(2).startsWith(QStringLiteral("failed: Prov request failed: ")))
        << log.events.at(2).toStdString();
    EXPECT_TRUE(server.requests().isEmpty());
    // Bytes arrived that formed no HTTP request. So the client did connect, and the failure came
    // before any request could be read.
    EXPECT_GT(server.strayBytes(), 0);
}

TEST_F(ChatClient, RedirectsToAnotherOriginAreNotFollowed)
{
    FakeChatServer elsewhere({Ok()});
    CannedReply redirect = Status(307, "Temporary Redirect", "");
    // The Location points at a second fake server on another port, so the redirect target has a
    // different origin.
    redirect.extraHeaders = "Location: " + elsewhere.baseUrl("/v1/chat/completions").toLatin1() + "\r\n";
    FakeChatServer server({redirect});
    DeepSeekChatClient client;
    SignalLog log(client);
    client.sendChatCompletion(MakeRequest(server.baseUrl()));
    ASSERT_TRUE(log.waitForOutcomes(1));
    // Leaves time for a followed redirect to reach the second server before both records are
    // checked.
    QTest::qWait(50);
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    ASSERT_EQ(log.events.size(), 3);
    EXPECT_TRUE(log.events.at(2).startsWith(QStringLiteral("failed: ")))
        << log.events.at(2).toStdString();
}

TEST_F(ChatClient, ASecondRequestWhileOneRunsIsRefusedAndTheFirstGoesOn)
{
    FakeChatServer server({Held()});
    DeepSeekChatClient client;
    SignalLog log(client);
    client.sendChatCompletion(MakeRequest(server.baseUrl(), "First"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, RemainingMs()));
    client.sendChatCompletion(MakeRequest(server.baseUrl(), "Second"));
    // An empty provider name falls back to "AI", which is why the expected text reads "A AI
    // request is already running.".
    client.sendChatCompletion(MakeRequest(server.baseUrl(), ""));
    EXPECT_TRUE(client.hasPendingRequest());
    // Each refusal emits only "failed", named after the refused request's provider, and leaves the
    // first request pending.
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("started"),
                                       QStringLiteral("failed: A Second request is already running."),
                                       QStringLiteral("failed: A AI request is already running.")}));
    server.releaseHeld();
    // Three outcomes: the two refusals, then the held request's success. mid(3) skips "started"
    // and the two refusals.
    ASSERT_TRUE(log.waitForOutcomes(3));
    EXPECT_EQ(log.events.mid(3), (QStringList{QStringLiteral("finished"),
                                              QStringLiteral("succeeded: {\"choices\":[]}")}));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ChatClient, ReceiversOfTheOutcomeMayStartTheNextRequest)
{
    const std::pair<const char*, CannedReply> cases[] = {
        {"finished", Ok()}, {"succeeded", Ok()}, {"failed", Status(500, "Internal Server Error", "")}};
    for (const auto& [signal, firstReply] : cases) {
        // The two canned replies are served in order: the first decides which signal fires, and
        // the second answers the follow-up.
        FakeChatServer server({firstReply, Ok("{\"n\":2}")});
        DeepSeekChatClient client;
        SignalLog log(client);
        // The flag limits the follow-up to one. "finished" and "succeeded" fire again for the
        // second request, and without it each would start yet another.
        bool sent = false;
        auto sendNext = [&] {
            if (!sent) {
                sent = true;
                client.sendChatCompletion(MakeRequest(server.baseUrl(), "Next"));
            }
        };
        // sendNext is connected after the log's receivers, and Qt calls receivers in connection
        // order. So the log records each outcome before the next "started".
        if (qstrcmp(signal, "finished") == 0)
            QObject::connect(&client, &DeepSeekChatClient::requestFinished, &client, sendNext);
        else if (qstrcmp(signal, "succeeded") == 0)
            QObject::connect(&client, &DeepSeekChatClient::requestSucceeded, &client, sendNext);
        else
            QObject::connect(&client, &DeepSeekChatClient::requestFailed, &client, sendNext);
        client.sendChatCompletion(MakeRequest(server.baseUrl()));
        ASSERT_TRUE(log.waitForOutcomes(2)) << signal;
        EXPECT_EQ(server.requests().size(), 2) << signal;
        EXPECT_EQ(log.events.count(QStringLiteral("started")), 2) << signal;
        EXPECT_EQ(log.events.last(), QStringLiteral("succeeded: {\"n\":2}")) << signal;
        // No "already running" refusal shows the client is idle by the time each of the three
        // signals is emitted.
        EXPECT_FALSE(log.events.join(QLatin1Char('|')).contains(QStringLiteral("already running")));
    }
}

TEST_F(ChatClient, AbortEndsTheRunningRequestWithAFailure)
{
    FakeChatServer server({Held(), Ok()});
    DeepSeekChatClient client;
    SignalLog log(client);
    // Aborting while idle must emit nothing; the short wait lets any queued emission arrive before
    // the check.
    client.abortCurrentRequest();
    QTest::qWait(20);
    EXPECT_TRUE(log.events.isEmpty());

    client.sendChatCompletion(MakeRequest(server.baseUrl()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, RemainingMs()));
    client.abortCurrentRequest();
    ASSERT_TRUE(log.waitForOutcomes(1));
    // An abort reads like a network failure: "finished", then "failed" with Qt's
    // canceled-operation text after the provider prefix.
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("started"), QStringLiteral("finished"),
                                       QStringLiteral("failed: Prov request failed: Operation canceled")}));
    EXPECT_FALSE(client.hasPendingRequest());
    // Idle again: the next request goes through.
    client.sendChatCompletion(MakeRequest(server.baseUrl()));
    ASSERT_TRUE(log.waitForOutcomes(2));
    EXPECT_EQ(log.events.last(), QStringLiteral("succeeded: {\"choices\":[]}"));
    // Two requests in all; the second canned reply served the request sent after the abort.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(ChatClient, AReplyLostBeforeItsHandlerIsReported)
{
    DeepSeekChatClient client;
    SignalLog log(client);
    // The slot is called by name with no reply in flight. invokeMethod returns false if the slot
    // is not invokable, and the ASSERT then stops the case.
    ASSERT_TRUE(QMetaObject::invokeMethod(&client, "onReplyFinished", Qt::DirectConnection));
    // Nothing was started, yet the handler still emits "finished" before the failure.
    EXPECT_EQ(log.events, (QStringList{QStringLiteral("finished"),
                                       QStringLiteral("failed: AI reply was lost before completion.")}));
}

TEST_F(ChatClient, DestroyingTheClientWithARunningRequestEmitsNothing)
{
    FakeChatServer server({Held()});
    QStringList events;
    {
        DeepSeekChatClient client;
        client.sendChatCompletion(MakeRequest(server.baseUrl()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.requests().size() == 1; }, RemainingMs()));
        // These receivers have no context object and are connected only once the request is
        // running, so they catch anything the client emits up to and during its destruction.
        QObject::connect(&client, &DeepSeekChatClient::requestFinished, [&] { events.append(QStringLiteral("finished")); });
        QObject::connect(&client, &DeepSeekChatClient::requestFailed,
                         [&](const QString& m) { events.append(m); });
    }
    // The held reply is released only after the client is gone, and the wait gives any late
    // delivery time to reach the list.
    server.releaseHeld();
    QTest::qWait(50);
    EXPECT_TRUE(events.isEmpty()) << events.join(QLatin1Char('|')).toStdString();
}

} // namespace test_chat_client_cpp
