// Hostile session requests: ids that point elsewhere, links and special files planted in the
// folder, a huge file and deep nesting. Nothing is written, read through a link or removed
// outside the session root, and every response is one plain file in "responses".

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace test_session_hostile_cpp {

using namespace session_test;

namespace {

// Truncate makes a rewrite replace the old content; the ASSERT only leaves this helper, so the
// calling test goes on after a failed open.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// A missing file reads as "<missing>", which no check expects, so a removed file fails the
// comparison instead of passing as empty.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(AgentSessionHostile, NothingLeavesTheRootAndNoLinkIsFollowed)
{
    const QString root = SessionRoot();
    const QString outside = CaseFolder() + "/outside";
    ASSERT_TRUE(QDir().mkpath(outside));
    auto server = StartedServer(root);
    const QString sid = server->sessionId();
    // The linked request asks for shutdown; had the server read it through the link, the manifest
    // state checked at the end would no longer be running.
    WriteFile(outside + "/secret.json", Request("link", sid, "agent.session.shutdown"));
    WriteFile(outside + "/target.json", "keep");

    // Ids that name other places: answered under the request file's stem.
    WriteRequest(root, "a.json", Request("../../x", sid, "context.get"));
    WriteRequest(root, "b.json", Request("/abs/evil", sid, "context.get"));
    WriteRequest(root, "c.json", Request("..", sid, "context.get"));
    WriteRequest(root, "d.json", Request(".", sid, "context.get"));
    // 129 characters, one over the longest id the reader accepts.
    WriteRequest(root, "e.json", Request(QString(129, 'q'), sid, "context.get"));
    // A plain id that differs from its stem is answered under the id, as "f-plain.json"; the ids
    // above fall back to their file stems.
    WriteRequest(root, "f.json", Request("f-plain", sid, "context.get"));
    // Links and special entries in "requests": neither read, nor removed, nor counted.
    ASSERT_TRUE(QFile::link(outside + "/secret.json", root + "/requests/link.json"));
    // A FIFO: opening it to read would block until a writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/requests/fifo.json").constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(root + "/requests/dir.json"));
    // Links planted where the server writes: replaced, their targets untouched and uncreated.
    ASSERT_TRUE(QFile::link(outside + "/target.json", root + "/responses/g.json"));
    WriteRequest(root, "g.json", Request("g", sid, "context.get"));
    // This link points at a file that does not exist yet; writing through it would create
    // outside/created.json.
    ASSERT_TRUE(QFile::link(outside + "/created.json", root + "/responses/h.json"));
    WriteRequest(root, "h.json", Request("h", sid, "context.get"));
    ASSERT_TRUE(QFile::remove(root + "/session_manifest.json"));
    // The manifest itself becomes a dangling link to a file outside the root.
    ASSERT_TRUE(QFile::link(outside + "/manifest.json", root + "/session_manifest.json"));
    // A huge file and deep nesting.
    QByteArray huge = Request("i", sid, "context.get");
    // 10 MiB of padding, well over the size limit, so the file is refused unread and its
    // request_id comes from the file name.
    huge.append(QByteArray(10 * 1024 * 1024, '\n'));
    WriteRequest(root, "i.json", huge);
    // 200000 levels of nested arrays, answered as a payload that is not a JSON object.
    WriteRequest(root, "j.json", QByteArray(200000, '[') + QByteArray(200000, ']'));
    QByteArray deepArgs = "{\"request_id\":\"k\",\"client_id\":\"client-a\",\"expected_session_id\":\"" + sid.toUtf8() +
                          "\",\"action\":\"context.get\",\"args\":" + QByteArray(5000, '[') + QByteArray(5000, ']') +
                          "}";
    // Nesting 5000 deep inside args; only the request_id of its response is checked.
    WriteRequest(root, "k.json", deepArgs);

    const QStringList before = Listing(CaseFolder(), {QStringLiteral("session")});
    // One poll handles every planted file; the two listings of the case folder taken around it
    // must be equal.
    server->pollRequests();
    const QStringList after = Listing(CaseFolder(), {QStringLiteral("session")});
    EXPECT_EQ(after, before) << "outside the root now:\n" << after.join('\n').toStdString();
    EXPECT_EQ(ReadFile(outside + "/target.json"), "keep");
    EXPECT_FALSE(QFileInfo::exists(outside + "/created.json"));
    EXPECT_FALSE(QFileInfo::exists(outside + "/manifest.json"));
    EXPECT_EQ(ReadFile(outside + "/secret.json"), Request("link", sid, "agent.session.shutdown"));

    // A null code or requestId skips that check, as for e.json's over-long id and k.json's deep
    // args.
    const struct
    {
        const char* file;
        const char* code;
        const char* requestId;
    } expected[] = {
        {"a.json", "SESSION_REQUEST_ID_PATH_MISMATCH", "../../x"},
        {"b.json", "SESSION_REQUEST_ID_PATH_MISMATCH", "/abs/evil"},
        {"c.json", "SESSION_REQUEST_ID_PATH_MISMATCH", ".."},
        {"d.json", "SESSION_REQUEST_ID_PATH_MISMATCH", "."},
        {"e.json", "SESSION_REQUEST_ID_PATH_MISMATCH", nullptr},
        {"f-plain.json", "SESSION_REQUEST_ID_PATH_MISMATCH", "f-plain"},
        {"g.json", "OK", "g"},
        {"h.json", "OK", "h"},
        {"i.json", "INVALID_ARGUMENT", "i"},
        {"j.json", "INVALID_ARGUMENT", "j"},
        {"k.json", nullptr, "k"},
    };
    QStringList names;
    for (const auto& row : expected) {
        SCOPED_TRACE(row.file);
        names.append(QString::fromLatin1(row.file));
        const QJsonObject response = Response(root, QString::fromLatin1(row.file));
        // Every row needs a response file; the ASSERT stops the test at the first one missing.
        ASSERT_FALSE(response.isEmpty());
        if (row.code)
            EXPECT_EQ(response.value("code").toString(), QString::fromLatin1(row.code));
        if (row.requestId)
            EXPECT_EQ(response.value("request_id").toString(), QString::fromLatin1(row.requestId));
        // A response written where a link was planted must be a plain file, not the link.
        EXPECT_FALSE(QFileInfo(root + "/responses/" + row.file).isSymLink());
    }
    EXPECT_EQ(Response(root, "i.json").value("message").toString(), "Session request file is too large.");
    EXPECT_EQ(Response(root, "j.json").value("message").toString(), "Session request payload must be a JSON object.");
    // Sorted the same way as entryList, so the comparison fails on any extra entry in responses,
    // not only on a missing one.
    names.sort();
    EXPECT_EQ(QDir(root + "/responses").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                  QDir::Name),
              names);
    // Every regular request was removed; the link, the FIFO and the directory stay untouched.
    EXPECT_EQ(QDir(root + "/requests").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                 QDir::Name),
              QStringList({"dir.json", "fifo.json", "link.json"}));

    const QJsonObject manifest = Manifest(root);
    EXPECT_FALSE(QFileInfo(root + "/session_manifest.json").isSymLink());
    EXPECT_EQ(manifest.value("pending_request_count").toInt(-1), 0);
    // a.json to k.json make 11; the three special entries count neither as pending nor as
    // processed.
    EXPECT_EQ(manifest.value("processed_request_count").toInt(), 11);
    EXPECT_EQ(manifest.value("state").toString(), "running"); // the linked shutdown was never read
}

} // namespace test_session_hostile_cpp
