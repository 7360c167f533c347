#pragma once
// Where a chat request may carry its key.

#include <QUrl>

namespace TirvelChatEndpoint {

// True for https, and for plain http to a loopback host (127.0.0.0/8, ::1, "localhost"):
// a key never crosses the network in clear.
bool allowsApiKey(const QUrl& url);

} // namespace TirvelChatEndpoint
