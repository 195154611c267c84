#include "Keep.h"

namespace {
std::function<bool(Job *)> &keeper()
{
    static std::function<bool(Job *)> keep;
    return keep;
}
} // namespace

bool keepCreation(Job *job)
{
    return job && keeper() ? keeper()(job) : false;
}

void setCreationKeeper(std::function<bool(Job *)> keep)
{
    keeper() = std::move(keep);
}
