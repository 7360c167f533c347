#include "OvraDebugLogFile.h"

#include "MessageFormatting.h"

#include <chrono>
#include <mutex>

std::ofstream OvraDebugLogFile::m_fileIns;
OvraDebugLogFile* OvraDebugLogFile::m_pInstance = nullptr;

namespace {

// Any thread may write: the STEP reader logs from its worker thread while the GUI thread logs
// picks. Each line goes out whole, with its flush, under this lock.
std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

OvraDebugLogFile::~OvraDebugLogFile()
{
    const std::lock_guard<std::mutex> lock(LogMutex());
    if (m_fileIns.is_open())
        m_fileIns.close();
}

OvraDebugLogFile* OvraDebugLogFile::GetInstance()
{
    static std::once_flag once;
    std::call_once(once, [] {
        m_pInstance = new OvraDebugLogFile();
        m_fileIns.open("ovraApplog.txt", std::ios::out | std::ios::app);
    });
    return m_pInstance;
}

void OvraDebugLogFile::dumpToFile(std::string text)
{
    // The line is made outside the lock; only the write and its flush are shared.
    const std::string line = ovra_foundation::AppLogLine(std::chrono::system_clock::now(), text);
    const std::lock_guard<std::mutex> lock(LogMutex());
    if (!m_fileIns.is_open())
        return;
    m_fileIns << line << '\n';
    m_fileIns.flush();
}
