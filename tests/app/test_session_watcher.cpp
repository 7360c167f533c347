// The requests folder's change notice: a request is answered without waiting for the poll
// timer, and the notice serves one file after another.

#include "SessionTestSupport.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTimer>

namespace test_session_watcher_cpp {

using namespace session_test;

TEST(AgentSessionWatcher, AChangeInTheRequestsFolderStartsAPassWithoutThePollTimer)
{
    const QString root = SessionRoot();
    auto server = StartedServer(root);
    // The poll timer is the server's only direct timer child: with it stopped, only the
    // folder's change notice can start a pass.
    const QList<QTimer*> timers = server->findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(timers.size(), 1);
    timers.front()->stop();

    for (const char* id : {"w-1", "w-2"}) {
        SCOPED_TRACE(id);
        const QString file = QString::fromLatin1(id) + QStringLiteral(".json");
        WriteRequest(root, file, Request(id, server->sessionId(), "context.get"));
        ASSERT_TRUE(PumpUntil([&] { return !Response(root, file).isEmpty(); }));
        EXPECT_EQ(Response(root, file).value("ok"), QJsonValue(true));
        EXPECT_FALSE(QFileInfo::exists(root + "/requests/" + file));
    }
    EXPECT_EQ(Manifest(root).value("processed_request_count").toInt(), 2);
    EXPECT_FALSE(timers.front()->isActive());
}

} // namespace test_session_watcher_cpp
