/*
 * Helpers that drive an AgentActionSessionServer through its folder. They start the application
 * and a server on a root, and build compact JSON request texts. They put each request into
 * <root>/requests by writing a staging file and renaming it, so the request name appears only with
 * complete bytes. They also read responses and the session manifest back as JSON objects.
 */
#include "SessionTestSupport.h"

#include "CoreDocument.h"
#include "OvraGuiTestApplication.h"
#include "OvraEventPump.h"
#include "OvraFolderListing.h"
#include "OvraTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>

namespace session_test {

void StartApplication()
{
    ovra_test::GuiApplication();
    CoreDocument::GetInstance();
}

QString CaseFolder()
{
    return QString::fromStdString(ovra_test::CaseFolder());
}

QString SessionRoot(const QString& name)
{
    return CaseFolder() + QLatin1Char('/') + name;
}

std::unique_ptr<AgentActionSessionServer> StartedServer(const QString& root)
{
    StartApplication();
    auto server = std::make_unique<AgentActionSessionServer>(root);
    QString error;
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a void function; the caller
    // still gets the server.
    EXPECT_TRUE(server->start(&error)) << error.toStdString();
    return server;
}

QByteArray Request(const QString& requestId, const QString& sessionId, const QString& action, const QString& clientId,
                   const QString& argsJson)
{
    QJsonObject request;
    request.insert(QStringLiteral("request_id"), requestId);
    request.insert(QStringLiteral("client_id"), clientId);
    request.insert(QStringLiteral("expected_session_id"), sessionId);
    request.insert(QStringLiteral("action"), action);
    // Args text that is not a JSON object becomes an empty object.
    request.insert(QStringLiteral("args"), QJsonDocument::fromJson(argsJson.toUtf8()).object());
    return QJsonDocument(request).toJson(QJsonDocument::Compact);
}

void WriteRequest(const QString& root, const QString& fileName, const QByteArray& bytes)
{
    const QString staging = root + QStringLiteral("/requests/.staging.tmp");
    QFile file(staging);
    // A failed ASSERT here leaves only WriteRequest, not the test, so callers check
    // HasFatalFailure to stop.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_TRUE(QFile::rename(staging, root + QStringLiteral("/requests/") + fileName));
}

QJsonObject ReadJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Unparsable or non-object content yields an empty object, the same as a missing file.
    return QJsonDocument::fromJson(file.readAll()).object();
}

QJsonObject Response(const QString& root, const QString& fileName)
{
    return ReadJson(root + QStringLiteral("/responses/") + fileName);
}

QJsonObject Manifest(const QString& root)
{
    return ReadJson(root + QStringLiteral("/session_manifest.json"));
}

QStringList Listing(const QString& folder, const QStringList& skippedPrefixes)
{
    return ovra_test::FolderListing(folder, skippedPrefixes);
}

bool PumpUntil(const std::function<bool()>& condition, int limitMs)
{
    return ovra_test::PumpUntil(condition, limitMs);
}

} // namespace session_test
