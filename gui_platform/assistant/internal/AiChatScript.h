#pragma once
// The inspection and replay script of an assistant conversation, built from the conversation's
// records alone, so that it can be made and checked without a panel or a network.

#include <QJsonArray>
#include <QString>

namespace TirvelAiChatScript {

// The text as the rest of a comment line: carriage returns and NULs dropped, every line feed
// followed by "# ", so that nothing of it can become a line of code.
QString commentText(const QString& text);

// The fixed Python part of the script, which begins with two line feeds; %1 to %4 stand for the
// base64 of the request, reply and tool-call records and of the transcript.
QString body();

// The whole script; empty when there is neither a request nor a tool call.
QString build(const QJsonArray& requestLog, const QJsonArray& responseLog,
              const QJsonArray& toolCallLog, const QString& transcript);

// Writes the script's UTF-8 bytes to the path, making its missing folders; false with the
// file's own error text when it cannot be opened or written whole.
bool writeFile(const QString& path, const QString& script, QString* error);

} // namespace TirvelAiChatScript
