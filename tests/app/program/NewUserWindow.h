#pragma once
// A new user's first start, in process: main's start-up path on a fresh machine (empty home,
// configuration and working folder), under the case's X server, the window built, shown and
// settled as the program shows it. Cases that look at the window derive their fixture from
// NewUserWindowTest.

#include "OvraAppMain.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <memory>

namespace program_test {

class NewUserWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<OvraAppMain> m_window;
};

// The window as the screen shows it, kept in the artifacts folder CI collects as
// "<name>.png", with "-<width>x<height>" of the screen before ".png" on any screen but the
// 1280x1024 one.
QImage KeepPicture(OvraAppMain& window, const QString& name);

} // namespace program_test
