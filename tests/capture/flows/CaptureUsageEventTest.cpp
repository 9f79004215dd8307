/*
 * Compares the usage event's properties as whole JSON objects, so an extra key fails just as a
 * missing one does: a success has `ms` and no `reason`, a failure the reverse.
 */
#include "capture/flows/CaptureUsageEvent.h"

#include <gtest/gtest.h>

using namespace pictavo;

TEST(CaptureUsageEvent, SuccessCarriesMillisecondsFailureCarriesItsReason) {
    const auto ok = CaptureUsageEvent::properties("area", true, std::nullopt, 42, 2, false);
    EXPECT_EQ(ok,
              (nlohmann::json{
                  {"kind", "area"}, {"ok", true}, {"displays", 2}, {"retina", false}, {"ms", 42}}));
    const auto failed =
        CaptureUsageEvent::properties("window", false, "capture_failed", std::nullopt, 1, true);
    // Without a duration the `ms` key is absent, not null.
    EXPECT_EQ(failed, (nlohmann::json{{"kind", "window"},
                                      {"ok", false},
                                      {"displays", 1},
                                      {"retina", true},
                                      {"reason", "capture_failed"}}));
}
