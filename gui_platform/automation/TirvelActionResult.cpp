/*
 * Builds the result record of an automation action as one QVariantMap. The default constructor
 * seeds every key. The two factories start from those defaults and overwrite only the fields that
 * differ, and each setter replaces the value of a single key. Nothing here removes a key, so a
 * record built this way always carries all keys. Moves hand the map over and leave the source
 * holding an empty map rather than the defaults.
 */
#include "TirvelActionResult.h"

#include <utility>

TirvelActionResult::TirvelActionResult()
{
    // QVariantMap keeps its keys sorted, so the order of these inserts does not affect the order
    // of the output.
    m_map.insert(QStringLiteral("action"), QString());
    m_map.insert(QStringLiteral("ok"), false);
    m_map.insert(QStringLiteral("code"), QStringLiteral("UNSET"));
    m_map.insert(QStringLiteral("message"), QString());
    m_map.insert(QStringLiteral("request_id"), QString());
    m_map.insert(QStringLiteral("state"), QStringLiteral("failed"));
    m_map.insert(QStringLiteral("job_id"), QString());
    m_map.insert(QStringLiteral("artifacts"), QVariantMap());
    m_map.insert(QStringLiteral("warnings"), QVariantMap());
    m_map.insert(QStringLiteral("retryable"), false);
    m_map.insert(QStringLiteral("side_effects"), QVariantMap());
    // This key is seeded as a 32-bit integer while setElapsedMs stores a 64-bit one, so the
    // variant type under "elapsed_ms" depends on whether the setter ran.
    m_map.insert(QStringLiteral("elapsed_ms"), qint32(0));
    m_map.insert(QStringLiteral("data"), QVariantMap());
}

TirvelActionResult::TirvelActionResult(TirvelActionResult&& other) noexcept
    : m_map(std::exchange(other.m_map, QVariantMap()))
{
}

TirvelActionResult& TirvelActionResult::operator=(TirvelActionResult&& other) noexcept
{
    // A self-move leaves the map as it is.
    if (this != &other)
        m_map = std::exchange(other.m_map, QVariantMap());
    return *this;
}

TirvelActionResult TirvelActionResult::failure(const QString& action, const QString& code, const QString& message,
                                               bool retryable)
{
    // Keys the factory does not touch keep their constructor defaults: a failure keeps empty
    // "data", "job_id" and "request_id".
    TirvelActionResult record;
    record.setAction(action);
    record.setOk(false);
    record.setCode(code);
    record.setMessage(message);
    record.setState(QStringLiteral("failed"));
    record.setRetryable(retryable);
    return record;
}

TirvelActionResult TirvelActionResult::success(const QString& action, const QString& message,
                                               const QVariantMap& data)
{
    TirvelActionResult record;
    record.setAction(action);
    // Keys not set here keep their defaults, so a success reports "retryable" false.
    record.setOk(true);
    record.setCode(QStringLiteral("OK"));
    record.setMessage(message);
    record.setState(QStringLiteral("succeeded"));
    record.setData(data);
    return record;
}

// QVariantMap::insert replaces an existing value, so every setter overwrites its key and never
// adds a second entry.
void TirvelActionResult::setAction(const QString& value) { m_map.insert(QStringLiteral("action"), value); }
void TirvelActionResult::setOk(bool value) { m_map.insert(QStringLiteral("ok"), value); }
void TirvelActionResult::setCode(const QString& value) { m_map.insert(QStringLiteral("code"), value); }
void TirvelActionResult::setMessage(const QString& value) { m_map.insert(QStringLiteral("message"), value); }
void TirvelActionResult::setRequestId(const QString& value) { m_map.insert(QStringLiteral("request_id"), value); }
void TirvelActionResult::setState(const QString& value) { m_map.insert(QStringLiteral("state"), value); }
void TirvelActionResult::setJobId(const QString& value) { m_map.insert(QStringLiteral("job_id"), value); }
void TirvelActionResult::setArtifacts(const QVariantMap& value) { m_map.insert(QStringLiteral("artifacts"), value); }
void TirvelActionResult::setWarnings(const QVariantMap& value) { m_map.insert(QStringLiteral("warnings"), value); }
void TirvelActionResult::setRetryable(bool value) { m_map.insert(QStringLiteral("retryable"), value); }
void TirvelActionResult::setSideEffects(const QVariantMap& value)
{
    m_map.insert(QStringLiteral("side_effects"), value);
}
void TirvelActionResult::setElapsedMs(qint64 value) { m_map.insert(QStringLiteral("elapsed_ms"), value); }
void TirvelActionResult::setData(const QVariantMap& value) { m_map.insert(QStringLiteral("data"), value); }
