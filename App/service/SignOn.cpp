#include "SignOn.h"

namespace {
std::function<void()> &handler()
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
    if (handler())
        handler()();
}

} // namespace SignOn
