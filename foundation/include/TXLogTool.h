#pragma once
// Process-wide message log "drommel.log" and the printf-style entry point MessageLog.

#include "ovra_foundation_export.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if defined(__GNUC__)
#define OVRA_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define OVRA_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

// Kinds of process exit understood by TXLogTool::msgExit.
OVRA_FOUNDATION_EXPORT extern const int msgInternalError;
OVRA_FOUNDATION_EXPORT extern const int msgImpossible;
OVRA_FOUNDATION_EXPORT extern const int msgUnimplemented;
OVRA_FOUNDATION_EXPORT extern const int msgInputError;
OVRA_FOUNDATION_EXPORT extern const int msgArgumentError;
OVRA_FOUNDATION_EXPORT extern const int msgCommandHelp;
OVRA_FOUNDATION_EXPORT extern const int msgSystemError;
OVRA_FOUNDATION_EXPORT extern const int msgQuiet;
OVRA_FOUNDATION_EXPORT extern const int msgLastMessageType;

// Message types: 1 warning, 2 error, anything else information.
OVRA_FOUNDATION_EXPORT void MessageLog(int type, const char* format, ...) OVRA_PRINTF_FORMAT(2, 3);
OVRA_FOUNDATION_EXPORT void MessageLogv(int type, const char* format, va_list args) OVRA_PRINTF_FORMAT(2, 0);

class OVRA_FOUNDATION_EXPORT TXLogTool
{
public:
    virtual ~TXLogTool();

    TXLogTool(const TXLogTool& other);
    TXLogTool& operator=(const TXLogTool& other);

    // The shared messager, created on first use; never destroyed.
    static TXLogTool& getMessager();

    virtual void msgExit(const char* text, int exitType, int detail, int status);
    virtual void msgExit(FILE* file, const char* tag, int type, const char* text, int exitType, int detail,
                         int status);
    virtual void msgExitStrm(FILE* file, const char* tag, int type, const char* text, int exitType, int detail,
                             int status);
    virtual void msgClean();
    virtual void msgCreate(short level);
    virtual void msgFlush();
    virtual void msgPrint(FILE* file, const char* tag, int type, const char* text);
    virtual void msgPrint(const char* text);
    virtual void msgPrintStrm(FILE* file, const char* tag, int type, const char* text);
    virtual void msgPrintStrm(FILE* file, std::string text);
    virtual void msgStartRecord();
    virtual void msgStopRecord();

    // The handle of "drommel.log"; null when it could not be opened.
    static FILE* logFile();

    static TXLogTool* g_tMessager;
    // Serialises the writing of one message line across threads. Recursive because an error
    // printed under it may re-print through the shared messager before the process ends.
    static std::recursive_mutex hCriticalSection;

protected:
    TXLogTool();
    static TXLogTool& initializeMessager(TXLogTool* tool, bool exitOnError);

    short m_recording = 0;
    short m_level = 1;
    // Copies of a messager share its recording buffer.
    std::shared_ptr<std::vector<std::string>> m_buffer;
    bool m_exitOnError = true;
};
