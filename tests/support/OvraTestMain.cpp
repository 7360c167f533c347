/*
 * Entry point shared by the test programs: it starts Google Mock, then appends a listener that
 * puts each case in a new temporary folder, with a config subfolder named by XDG_CONFIG_HOME, as
 * the working directory, and restores the previous directory at the end. CaseFolder reads the
 * global the listener sets.
 */
#include "OvraTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

std::string g_caseFolder;

// Gives every test case a fresh working folder and configuration home, and removes them
// afterwards. Logs the code under test opens by plain names therefore land there.
class CaseFolderListener : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo&) override
    {
        namespace fs = std::filesystem;
        m_previous = fs::current_path();
        // mkdtemp overwrites the trailing XXXXXX in place, so the pattern is kept in a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "ovra-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::cerr << "cannot create a temporary folder\n";
            std::abort();
        }
        g_caseFolder = pattern;
        fs::create_directories(fs::path(g_caseFolder) / "config");
        ::setenv("XDG_CONFIG_HOME", (fs::path(g_caseFolder) / "config").c_str(), 1);
        fs::current_path(g_caseFolder);
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::current_path(m_previous, ec);
        // Any value of OVRA_KEEP_TEST_FOLDERS keeps the folder; the error code stops a failed
        // removal from throwing.
        if (!std::getenv("OVRA_KEEP_TEST_FOLDERS"))
            fs::remove_all(g_caseFolder, ec);
    }

private:
    std::filesystem::path m_previous;
};

} // namespace

namespace ovra_test {
const std::string& CaseFolder() { return g_caseFolder; }
} // namespace ovra_test

int main(int argc, char** argv)
{
    ::testing::InitGoogleMock(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CaseFolderListener);
    return RUN_ALL_TESTS();
}
