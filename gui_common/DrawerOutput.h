#pragma once
// The one channel through which the GUI libraries report to the user: a caller hands it a
// level and a printf-style format; the channel formats the text, copies it to the
// application log when OVRA_DUMP_MESSAGE_TO_FILE is set, and emits it to the message panel.
// A ready-made text that may hold "%" goes as the argument of "%s", never as the format.
// Callable from any thread; a message from another thread reaches the panel queued.

#include "ovra_gui_common_export.h"

#include "TXLogTool.h" // OVRA_PRINTF_FORMAT

#include <QObject>
#include <QString>

#include <cstddef>

class OVRA_GUI_COMMON_EXPORT DrawerOutput : public QObject
{
    Q_OBJECT

public:
    // Size of each call's formatting buffer, the terminating zero included. A longer text is
    // cut to it at a whole UTF-8 character.
    static constexpr std::size_t kBufferSize = 102400;

    ~DrawerOutput() override;

    // Created with no parent on the first call (on the GUI thread at start-up); never freed.
    static DrawerOutput* GetInstance();

    // A user-facing message, always delivered; the formatted bytes are read as UTF-8.
    void OutputMessage(int nLevel, const char* format, ...) OVRA_PRINTF_FORMAT(3, 4);
    // A debug trace, delivered only while OVRA_DUMP_MESSAGE is set; the formatted bytes are
    // read in the local 8-bit encoding.
    void DumpMessage(int nLevel, const char* format, ...) OVRA_PRINTF_FORMAT(3, 4);
    // Formats only (local 8-bit decoding); emits and logs nothing.
    static QString GetQStringFromChar(const char* format, ...) OVRA_PRINTF_FORMAT(1, 2);

Q_SIGNALS:
    // The message panel connects to this by name and parameter types.
    void MessageWidgetMessage(int nLevel, QString str);

private:
    DrawerOutput();

    void Deliver(int nLevel, const QString& text);

    static DrawerOutput* m_ConnectorInstance;
};
