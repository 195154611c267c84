/*
 * Keeps two process-wide callbacks, each empty until set; setting one again replaces it.
 */
#include "SignOn.h"

namespace {
std::function<void()> &handler()
{
    static std::function<void()> h;
    return h;
}
std::function<void()> &signedOutHandler()
{
    static std::function<void()> h;
    return h;
}
} // namespace

namespace SignOn {

void setRefusedHandler(std::function<void()> h)
{
    handler() = std::move(h);
}

void refused()
{
    // Calling an empty std::function throws, so the test must come first.
    if (handler())
        handler()();
}

void setSignedOutHereHandler(std::function<void()> h)
{
    signedOutHandler() = std::move(h);
}

void signedOutHere()
{
    if (signedOutHandler())
        signedOutHandler()();
}

} // namespace SignOn
