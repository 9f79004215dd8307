#pragma once

#include <string>
#include <vector>

namespace pictavo {

class Defaults;

// The onboarding-completed flag and its migration from older keys.
namespace OnboardingCompletion {

inline constexpr const char *key = "onboardingCompleted";

// When "onboardingCompleted" holds no value, the first legacy key that holds any value gives
// it its Bool reading; the legacy key stays. Otherwise nothing changes. Never fails.
void migrate(const std::vector<std::string> &legacyKeys, Defaults &defaults);

} // namespace OnboardingCompletion

} // namespace pictavo
