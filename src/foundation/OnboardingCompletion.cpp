#include "foundation/OnboardingCompletion.h"

#include "platform/Defaults.h"

namespace pictavo::OnboardingCompletion {

void migrate(const std::vector<std::string> &legacyKeys, Defaults &defaults) {
    if (defaults.has(key))
        return;
    for (const auto &legacy : legacyKeys) {
        if (!defaults.has(legacy))
            continue;
        defaults.setBool(key, defaults.boolReading(legacy));
        return;
    }
}

} // namespace pictavo::OnboardingCompletion
