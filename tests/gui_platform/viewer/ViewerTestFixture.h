#pragma once
// The start the viewer cases share: the application with a fresh document and a 400 by 300
// viewer, initialised but neither shown nor handed to the manager; each case's fixture does
// that itself, as it needs the viewer registered, shown or observed.

#include "CommandTestSupport.h"

#include "SarnBasicViewer.h"

#include <gtest/gtest.h>

#include <memory>

namespace viewer_test {

class ViewerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        command_test::StartWithDocument();
        m_viewer = std::make_unique<SarnBasicViewer>();
        m_viewer->resize(400, 300);
        m_viewer->InitViewer();
    }

    std::unique_ptr<SarnBasicViewer> m_viewer;
};

} // namespace viewer_test
