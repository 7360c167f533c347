#include "OvraDebugLogFile.h"

#include "MessageFormatting.h"

#include <chrono>
#include <mutex>

std::ofstream OvraDebugLogFile::m_fileIns;
OvraDebugLogFile* OvraDebugLogFile::m_pInstance = nullptr;

OvraDebugLogFile::~OvraDebugLogFile()
{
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
    if (!m_fileIns.is_open())
        return;
    m_fileIns << ovra_foundation::AppLogLine(std::chrono::system_clock::now(), text) << '\n';
    m_fileIns.flush();
}
