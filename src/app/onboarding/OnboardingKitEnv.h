#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pictavo::OnboardingKitEnv {

// Reads one environment variable (std::getenv unless a test gives another reader).
using Reader = std::function<std::optional<std::string>(const std::string &name)>;
Reader processEnvironment();

// Whether "ZANTREL_ONBOARDING" (or one of `legacy`) is exactly "1": onboarding then shows at
// every launch. Any other value, "true" included, does not force it.
bool forced(const std::vector<std::string> &legacy, const Reader &env = processEnvironment());

// The page "ZANTREL_ONBOARDING_PAGE" (or the first of `legacy` that qualifies) pins: its value
// must be a whole signed decimal number ("+3", "-5"; no blanks or letters, no overflow).
std::optional<long long> pinnedPage(const std::vector<std::string> &legacy,
                                    const Reader &env = processEnvironment());

} // namespace pictavo::OnboardingKitEnv
