#pragma once
// Which origins may see the session token: https anywhere, plain http only on this machine
// (the local stand-in service), so a mistyped "apiBase" cannot send the token in the clear.
#include <QUrl>

namespace Origin {
[[nodiscard]] bool isLoopback(const QUrl &url);
[[nodiscard]] bool mayCarryToken(const QUrl &url);
} // namespace Origin
