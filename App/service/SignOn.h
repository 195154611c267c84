#pragma once
// The service client's line to the menu-bar sign-on. The client sits below the shell, so the
// shell's sign-on registers its handler here at start-up instead of being called directly.
#include <functional>

namespace SignOn {
// Installs what runs when the service refuses the session token (HTTP 401).
void setRefusedHandler(std::function<void()> handler);
// Called by the client after it has deleted a refused token; does nothing without a handler.
void refused();

// Installs what runs when the user signs out in this app: from then on the menu-bar sign-on
// must not sign in silently.
void setSignedOutHereHandler(std::function<void()> handler);
// Called by the app state's sign-out; does nothing without a handler.
void signedOutHere();
} // namespace SignOn
