/*
 * Routes typed, tagged messages to a shared log file or standard output, optionally holding text
 * in a buffer. The process-wide messager comes from getMessager or initializeMessager. Every
 * instance adds to a live count; the default constructor opens the file and the last destructor
 * closes it. msgPrint writes the header, timestamp and text. An error on a messager set to exit on
 * errors continues into msgExit, which prints once more and ends the process. MessageLog formats
 * printf-style text into a fixed buffer and passes it to the shared messager.
 */
#include "TXLogTool.h"

#include "MessageFormatting.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

const int msgInternalError = 0;
const int msgImpossible = 1;
const int msgUnimplemented = 2;
const int msgInputError = 3;
const int msgArgumentError = 4;
const int msgCommandHelp = 5;
const int msgSystemError = 6;
const int msgQuiet = 7;
const int msgLastMessageType = 8;

TXLogTool* TXLogTool::g_tMessager = nullptr;
std::recursive_mutex TXLogTool::hCriticalSection;

namespace {

// Largest formatted message, terminator included.
constexpr std::size_t kMessageBufferSize = 102400;

FILE* g_logFile = nullptr;
// Live messagers; the log closes with the last of them, so destroying a copy does not
// silence the shared messager.
int g_liveMessagers = 0;
std::mutex g_creationMutex;

// Set while the process is on its way out through msgExit, so that re-printing the message
// through a messager that itself exits on errors does not enter the exit path again.
std::atomic<bool> g_exiting{false};

void openLogIfNeeded()
{
    // "a+" creates the file when it is missing and appends every write. If fopen fails, g_logFile
    // stays null and the next default constructor tries again.
    if (!g_logFile)
        g_logFile = std::fopen("drommel.log", "a+");
}

void printUnknownExitType(TXLogTool& messager, FILE* file, const char* tag, int exitType, int detail,
                          bool asWarning)
{
    char line[128];
    std::snprintf(line, sizeof line, "unknown message type %d and %d\n", exitType, detail);
    if (asWarning)
        messager.msgPrint(file, tag, 1, line);
    else
        messager.msgPrint(line);
}

} // namespace

TXLogTool::TXLogTool()
{
    std::lock_guard<std::recursive_mutex> lock(hCriticalSection);
    openLogIfNeeded();
    ++g_liveMessagers;
}

TXLogTool::TXLogTool(const TXLogTool& other)
    : m_recording(other.m_recording)
    , m_level(other.m_level)
    , m_buffer(other.m_buffer)
    , m_exitOnError(other.m_exitOnError)
{
    std::lock_guard<std::recursive_mutex> lock(hCriticalSection);
    ++g_liveMessagers;
}

// Assignment copies the settings but leaves the live count alone, since no object is added. The
// copied shared_ptr means both messagers use one buffer.
TXLogTool& TXLogTool::operator=(const TXLogTool& other)
{
    m_recording = other.m_recording;
    m_level = other.m_level;
    m_buffer = other.m_buffer;
    m_exitOnError = other.m_exitOnError;
    return *this;
}

TXLogTool::~TXLogTool()
{
    std::lock_guard<std::recursive_mutex> lock(hCriticalSection);
    if (--g_liveMessagers == 0 && g_logFile) {
        std::fclose(g_logFile);
        g_logFile = nullptr;
    }
}

FILE* TXLogTool::logFile() { return g_logFile; }

TXLogTool& TXLogTool::getMessager()
{
    std::lock_guard<std::mutex> lock(g_creationMutex);
    if (!g_tMessager) {
        auto* messager = new TXLogTool();
        // A messager built here does not exit on errors; initializeMessager can change that later.
        messager->m_exitOnError = false;
        g_tMessager = messager;
    }
    return *g_tMessager;
}

TXLogTool& TXLogTool::initializeMessager(TXLogTool* tool, bool exitOnError)
{
    std::lock_guard<std::mutex> lock(g_creationMutex);
    // The given tool is taken only when no shared messager exists yet. The exit flag is applied to
    // the shared messager either way.
    if (!g_tMessager)
        g_tMessager = tool;
    g_tMessager->m_exitOnError = exitOnError;
    return *g_tMessager;
}

void TXLogTool::msgExit(const char* text, int exitType, int detail, int status)
{
    // Setting g_exiting first keeps the print below from re-entering msgExit when the shared
    // messager exits on errors.
    g_exiting = true;
    TXLogTool& shared = getMessager();
    shared.msgPrint(text ? text : "");
    // Exit types above 7 (msgQuiet) get an extra line naming both numbers.
    if (exitType > 7)
        printUnknownExitType(shared, nullptr, nullptr, exitType, detail, false);
    std::fflush(stdout);
    std::exit(status);
}

void TXLogTool::msgExit(FILE* /*file*/, const char* tag, int type, const char* text, int exitType, int detail,
                        int status)
{
    g_exiting = true;
    TXLogTool& shared = getMessager();
    // The message goes to the shared log file, not to a file given by the caller.
    shared.msgPrint(g_logFile, tag, type, text ? text : "");
    if (exitType > 7)
        printUnknownExitType(shared, g_logFile, tag, exitType, detail, true);
    std::fflush(stdout);
    std::exit(status);
}

void TXLogTool::msgExitStrm(FILE* file, const char* tag, int type, const char* text, int exitType, int detail,
                            int status)
{
    g_exiting = true;
    TXLogTool& shared = getMessager();
    if (file)
        shared.msgPrintStrm(file, tag, type, text);
    else
        shared.msgPrint(nullptr, tag, type, text ? text : "");
    if (exitType > 7)
        printUnknownExitType(shared, g_logFile, tag, exitType, detail, true);
    std::fflush(stdout);
    if (file)
        std::fflush(file);
    std::exit(status);
}

void TXLogTool::msgClean()
{
    // This returns the messager to level 1 with no buffer, so msgPrint writes directly again.
    m_level = 1;
    m_buffer.reset();
}

void TXLogTool::msgCreate(short level)
{
    m_level = level;
    // Only levels above 1 get a buffer. A fresh buffer replaces any shared one instead of clearing
    // it, so copies keep the old buffer.
    if (level > 1)
        m_buffer = std::make_shared<std::vector<std::string>>();
    else
        m_buffer.reset();
}

void TXLogTool::msgFlush()
{
    // Buffered texts are printed only when recording is off; while recording, they are kept for
    // later.
    if (!m_recording && m_buffer) {
        for (const std::string& text : *m_buffer)
            std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        m_buffer->clear();
    }
    std::fflush(stdout);
}

void TXLogTool::msgPrint(FILE* file, const char* tag, int type, const char* text)
{
    if (!text)
        text = "";
    // The mutex is recursive because msgExit re-enters msgPrint on the same thread while this lock
    // is held.
    std::lock_guard<std::recursive_mutex> lock(hCriticalSection);

    const std::string stamp =
        ovra_foundation::MessageTimeStamp(ovra_foundation::LocalTime(std::time(nullptr)));
    // Information lines carrying this marker are dropped, but only in the unbuffered form.
    const bool solverSignal = std::strstr(text, "SOLVER SIGNAL:") != nullptr;
    const bool isError = type == 2;

    if (!m_buffer) {
        const bool information = type != 1 && type != 2;
        // In the unbuffered form, a null file means nothing is printed.
        if (!(information && solverSignal) && file) {
            const std::string header = ovra_foundation::MessageHeader(tag, type, false);
            std::fprintf(file, "%s", header.c_str());
            std::fprintf(file, "%s%s\n", stamp.c_str(), text);
        }
    } else if (tag) {
        const std::string header = ovra_foundation::MessageHeader(tag, type, true);
        if (file) {
            std::fprintf(file, "%s", header.c_str());
            std::fprintf(file, "%s%s", stamp.c_str(), text);
            std::fflush(file);
        } else {
            // With a buffer but no file, header and text go through the one-argument msgPrint.
            // That call stores them while recording and otherwise prints to standard output; the
            // timestamp is left out.
            msgPrint(header.c_str());
            msgPrint(text);
        }
    } else if (file) {
        std::fprintf(file, "%s%s", stamp.c_str(), text);
        std::fflush(file);
    } else {
        msgPrint(text);
    }

    // Type 2 is an error. exitType 3 matches msgInputError, and 1 is the process exit status.
    if (isError && m_exitOnError && !g_exiting)
        msgExit(file, tag, 2, text, 3, 0, 1);
    if (file)
        std::fflush(file);
}

void TXLogTool::msgPrint(const char* text)
{
    if (!text)
        return;
    if (m_recording && m_buffer)
        m_buffer->emplace_back(text);
    else
        std::fputs(text, stdout);
}

void TXLogTool::msgPrintStrm(FILE* file, const char* tag, int type, const char* text)
{
    if (!file || !text)
        return;
    if (tag) {
        // Unlike MessageHeader, this form ends in a space instead of tabs and carries no
        // timestamp.
        const bool tagged = *tag != '\0';
        const char* kind = type == 1 ? "Warning" : type == 2 ? "Error" : "Information";
        if (tagged)
            std::fprintf(file, "*%s %s* ", tag, kind);
        else
            std::fprintf(file, "*%s* ", kind);
    }
    std::fprintf(file, "%s ", text);
    if (type == 2 && m_exitOnError && !g_exiting)
        msgExitStrm(file, tag, 2, text, 3, 0, 1);
}

void TXLogTool::msgPrintStrm(FILE* file, std::string text)
{
    // While recording with a buffer, the text is stored even when file is null.
    if (m_recording && m_buffer) {
        m_buffer->push_back(std::move(text));
        return;
    }
    if (!file)
        return;
    std::fprintf(file, "%s ", text.c_str());
}

void TXLogTool::msgStartRecord() { m_recording = 1; }

void TXLogTool::msgStopRecord() { m_recording = 0; }

void MessageLogv(int type, const char* format, va_list args)
{
    if (!format)
        return;
    // The 102400-byte buffer lives on the heap, not the stack. A 200000-character message keeps
    // its first 102399 characters.
    std::unique_ptr<char[]> text(new char[kMessageBufferSize]);
    // Truncates what does not fit; the terminator is always written.
    std::vsnprintf(text.get(), kMessageBufferSize, format, args);
    TXLogTool& messager = TXLogTool::getMessager();
    // Messages go to the shared log file. When that file could not be opened, the unbuffered path
    // prints nothing.
    messager.msgPrint(TXLogTool::logFile(), nullptr, type, text.get());
}

void MessageLog(int type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    MessageLogv(type, format, args);
    va_end(args);
}
