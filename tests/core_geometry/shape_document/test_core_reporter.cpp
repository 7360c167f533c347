/*
 * Checks that OvraCoreReporter passes each Information, Warning or Error message to an installed
 * handler, and stops once SetHandler({}) replaces that handler. It also checks that, with no
 * handler, a message returns at once with no modal box: with no application object, under a
 * console QCoreApplication, and under a QApplication on the offscreen platform. The handler is
 * process-wide state, so the first test uninstalls it before its captured vector goes out of
 * scope.
 */
#include "OvraCoreReporter.h"

#include <QApplication>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace test_core_reporter_cpp {

namespace {

struct Recorded
{
    OvraCoreReporter::Kind kind;
    QString title;
    QString text;
};

} // namespace

TEST(ShapeDocReporter, RecordingHandlerReceivesAndCanBeRemoved)
{
    std::vector<Recorded> seen;
    // The lambda captures seen by reference, so it must be uninstalled before this test returns;
    // the SetHandler({}) below does that.
    OvraCoreReporter::SetHandler([&](OvraCoreReporter::Kind kind, const QString& title, const QString& text) {
        seen.push_back({kind, title, text});
    });
    OvraCoreReporter::Information("Error", "Negative Value");
    OvraCoreReporter::Warning("W", "w");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, OvraCoreReporter::Kind::Information);
    EXPECT_EQ(seen[0].title, "Error");
    EXPECT_EQ(seen[0].text, "Negative Value");
    EXPECT_EQ(seen[1].kind, OvraCoreReporter::Kind::Warning);

    // SetHandler returns the handler it replaces. Passing an empty callable uninstalls the
    // recording lambda, so later messages take the default path.
    OvraCoreReporter::Handler previous = OvraCoreReporter::SetHandler({});
    EXPECT_TRUE(static_cast<bool>(previous));
    OvraCoreReporter::Information("Error", "after reset");
    // The count stays at 2, which shows the message sent after the reset never reached the lambda.
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ShapeDocReporter, HeadlessDefaultReturnsAtOnce)
{
    // No application object.
    EXPECT_FALSE(OvraCoreReporter::CanShowModalBox());
    // These calls must return without blocking; finishing the test is the real assertion.
    OvraCoreReporter::Information("Error", "Negative Value");
    OvraCoreReporter::Error("Error", "still no box");
}

TEST(ShapeDocReporter, NonGuiApplicationAndOffscreenGuiDoNotBlock)
{
    // Qt keeps references to argc and argv, so both must outlive each application object created
    // below.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    {
        // Each application object lives in its own block because Qt allows only one at a time; the
        // first must be destroyed before the QApplication is built.
        QCoreApplication app(argc, argv);
        EXPECT_FALSE(OvraCoreReporter::CanShowModalBox());
        OvraCoreReporter::Information("Error", "Negative Value");
    }
    {
        // The tests run on the offscreen platform, where a modal box could never be closed.
        QApplication app(argc, argv);
        EXPECT_FALSE(OvraCoreReporter::CanShowModalBox());
        OvraCoreReporter::Information("Error", "Negative Value");
    }
}

} // namespace test_core_reporter_cpp
