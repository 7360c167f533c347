/*
 * Each method holds the one mutex for its whole body, so lines recorded from any thread, start,
 * stop and the readers never see a half-done change; the target is held only weakly.
 */
#include "CommandRecordingSession.h"

#include <QMutexLocker>

CommandRecordingSession& CommandRecordingSession::instance()
{
    static CommandRecordingSession session;
    return session;
}

void CommandRecordingSession::start(QObject* target)
{
    QMutexLocker lock(&m_mutex);
    m_target = target;
    m_lines.clear();
    m_active = true;
    m_startTime = QDateTime::currentDateTime();
}

QStringList CommandRecordingSession::stop()
{
    QMutexLocker lock(&m_mutex);
    m_active = false;
    m_target.clear();
    return m_lines;
}

void CommandRecordingSession::recordLine(const QString& line)
{
    QMutexLocker lock(&m_mutex);
    if (!m_active || line.trimmed().isEmpty())
        return;
    m_lines.append(line);
    // A destroyed target reads as null here, and the line is still kept but not handed on. On the
    // target's own thread the slot runs before the mutex is released.
    if (QObject* target = m_target.data())
        QMetaObject::invokeMethod(target, "addRecordedCommand", Qt::AutoConnection, Q_ARG(QString, line));
}

QStringList CommandRecordingSession::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

bool CommandRecordingSession::isActive() const
{
    QMutexLocker lock(&m_mutex);
    return m_active;
}

QDateTime CommandRecordingSession::startTime() const
{
    QMutexLocker lock(&m_mutex);
    return m_startTime;
}
