// The update feed: any body gives a feed or nothing, and the version rules take any text.
#include "Fuzz.h"
#include "UpdateFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto feed = UpdateFeed::parse(Fuzz::bytes(data, size));
    if (!feed)
        return 0;
    (void)UpdateRules::newer(*feed);
    (void)UpdateRules::words(*feed);
    const int ab = UpdateRules::compareNumeric(feed->version, feed->build.value_or(QString()));
    const int ba = UpdateRules::compareNumeric(feed->build.value_or(QString()), feed->version);
    Fuzz::check((ab > 0) == (ba < 0) && (ab == 0) == (ba == 0), "version order is not antisymmetric");
    Fuzz::check(UpdateRules::compareNumeric(feed->version, feed->version) == 0, "a version differs from itself");
    return 0;
}
