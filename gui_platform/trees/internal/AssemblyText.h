#pragma once

// Small text helpers shared by the assembly store, its solver, its files and the tree edits.
#include <QString>

#include <cstdint>
#include <string>

namespace assembly_text {

// Sets the caller's message when it asked for one.
inline void SetMessage(QString* message, const QString& text)
{
    if (message)
        *message = text;
}

inline QString Utf8(const std::string& text)
{
    return QString::fromStdString(text);
}

// Six significant digits, as the constraint texts show values.
inline QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

inline QString AxisLetter(std::int32_t axis)
{
    return axis == 1 ? QStringLiteral("Y") : axis == 2 ? QStringLiteral("Z") : QStringLiteral("X");
}

} // namespace assembly_text
