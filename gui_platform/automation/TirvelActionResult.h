#pragma once
// The one result map of every automation action: thirteen keys, always present, with fixed
// value types. Handlers build a record with one of the two factories, adjust it with the
// setters and hand out `toVariantMap`; callers only ever see the Qt map.

#include "ovra_gui_platform_export.h"

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

class OVRA_GUI_PLATFORM_EXPORT TirvelActionResult
{
public:
    // All thirteen keys at their defaults: "code" "UNSET", "state" "failed", "ok" false,
    // empty texts and maps, "retryable" false, "elapsed_ms" 0.
    TirvelActionResult();
    TirvelActionResult(const TirvelActionResult& other) = default;
    TirvelActionResult& operator=(const TirvelActionResult& other) = default;
    // The source keeps an empty map.
    TirvelActionResult(TirvelActionResult&& other) noexcept;
    TirvelActionResult& operator=(TirvelActionResult&& other) noexcept;
    ~TirvelActionResult() = default;

    // "ok" false, the code and message, "state" "failed", the retryable flag; "data" empty.
    static TirvelActionResult failure(const QString& action, const QString& code, const QString& message,
                                      bool retryable);
    // "ok" true, "code" "OK", "state" "succeeded", the message and the data.
    static TirvelActionResult success(const QString& action, const QString& message, const QVariantMap& data);

    void setAction(const QString& value);
    void setOk(bool value);
    void setCode(const QString& value);
    void setMessage(const QString& value);
    void setRequestId(const QString& value);
    void setState(const QString& value);
    void setJobId(const QString& value);
    void setArtifacts(const QVariantMap& value);
    void setWarnings(const QVariantMap& value);
    void setRetryable(bool value);
    void setSideEffects(const QVariantMap& value);
    // Stored as given (64 bits); nothing in the system measures it, so results carry 0.
    void setElapsedMs(qint64 value);
    // Replaces the whole payload.
    void setData(const QVariantMap& value);

    // A shared copy of the map.
    QVariantMap toVariantMap() const { return m_map; }

private:
    QVariantMap m_map;
};
