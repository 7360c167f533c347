#pragma once
// What the session tests share: a started server on a folder of the case, requests written
// as an outside client writes them (a staging name, then a rename), files read back as JSON,
// and a listing of the case folder outside the session root.

#include "AgentActionSessionServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace session_test {

// Makes the application object (and the document the service works on) once per process.
void StartApplication();

// The case folder.
QString CaseFolder();
// "<case folder>/session" unless a name is given.
QString SessionRoot(const QString& name = QStringLiteral("session"));

// A started server on the root (the test fails when it does not start).
std::unique_ptr<AgentActionSessionServer> StartedServer(const QString& root);

// {"request_id", "client_id", "expected_session_id", "action", "args"} as JSON text.
QByteArray Request(const QString& requestId, const QString& sessionId, const QString& action,
                   const QString& clientId = QStringLiteral("client-a"), const QString& argsJson = QStringLiteral("{}"));

// Writes the bytes as "<root>/requests/<fileName>" through a staging file the server skips.
void WriteRequest(const QString& root, const QString& fileName, const QByteArray& bytes);

// The file as a JSON object; empty when it is missing or not one.
QJsonObject ReadJson(const QString& path);
QJsonObject Response(const QString& root, const QString& fileName);
QJsonObject Manifest(const QString& root);

// The folder's listing (ovra_test::FolderListing in OvraFolderListing.h).
QStringList Listing(const QString& folder, const QStringList& skippedPrefixes = {});

// Runs the event loop until the condition holds; false after the limit.
bool PumpUntil(const std::function<bool()>& condition, int limitMs = 15000);

} // namespace session_test

#include <ostream>

// Readable texts in the failure messages of the session tests.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
