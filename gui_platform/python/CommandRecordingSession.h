#pragma once
// The process-wide session of command recording: while it is on, every scripting command that
// ran successfully becomes one Python line, kept here and handed to the target (the script
// editor, or any object with a slot "addRecordedCommand(QString)"). The lines stay after a
// stop, for the export of the recorded script, until the next start.

#include "ovra_gui_platform_export.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>

class OVRA_GUI_PLATFORM_EXPORT CommandRecordingSession
{
public:
    // Created on first use (thread-safe), destroyed at process exit.
    static CommandRecordingSession& instance();

    CommandRecordingSession(const CommandRecordingSession&) = delete;
    CommandRecordingSession& operator=(const CommandRecordingSession&) = delete;

    // Starts recording into target, forgetting the lines of the previous recording.
    void start(QObject* target);
    // Stops recording and returns a copy of the lines recorded since the start.
    QStringList stop();
    // While recording, keeps a recorded Python line (blank lines are dropped) and hands it to
    // the target's "addRecordedCommand" slot, directly on the target's thread and queued from
    // any other. The command recorder feeds it.
    void recordLine(const QString& line);
    // A copy of the lines of the current or last recording.
    QStringList lines() const;
    bool isActive() const;
    QDateTime startTime() const;

private:
    CommandRecordingSession() = default;

    QPointer<QObject> m_target;
    bool m_active = false;
    QStringList m_lines;
    QDateTime m_startTime;
    mutable QMutex m_mutex;
};
