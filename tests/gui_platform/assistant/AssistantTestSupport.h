#pragma once
// Helpers of the assistant's tests: readable QString output in failed assertions and JSON
// made from compact text.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace assistant_test {

inline QJsonObject Object(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

inline QJsonArray Array(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).array();
}

inline QString Compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace assistant_test
