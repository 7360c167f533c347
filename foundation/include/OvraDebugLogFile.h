#pragma once
// The application log "ovraApplog.txt": time-stamped diagnostic lines, flushed one by one.

#include "ovra_foundation_export.h"

#include <fstream>
#include <string>

class OVRA_FOUNDATION_EXPORT OvraDebugLogFile
{
public:
    ~OvraDebugLogFile();
    OvraDebugLogFile& operator=(const OvraDebugLogFile&) { return *this; }

    // Opens the log (appending) on the first call; the instance is never freed.
    static OvraDebugLogFile* GetInstance();

    void dumpToFile(std::string text);

private:
    OvraDebugLogFile() = default;

    static std::ofstream m_fileIns;
    static OvraDebugLogFile* m_pInstance;
};
