/*
 * Reads two launch overrides from environment variables through an injectable reader, trying the
 * current name first and then each legacy name in order. A name whose value does not qualify is
 * passed over, so a later one can still decide.
 */
#include "app/onboarding/OnboardingKitEnv.h"

#include <cerrno>
#include <cstdlib>

namespace pictavo::OnboardingKitEnv {

namespace {

std::vector<std::string> envNames(const char *first, const std::vector<std::string> &legacy) {
    std::vector<std::string> names{first};
    names.insert(names.end(), legacy.begin(), legacy.end());
    return names;
}

// strtoll alone would skip leading blanks and stop quietly at the first letter, so the characters
// are checked first: "+3" gives 3, while " 3", "3x" and a bare "-" give nothing.
std::optional<long long> parseWholeInteger(const std::string &text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9')
            return std::nullopt;
    // strtoll sets errno only on failure, so an old ERANGE must be cleared first.
    errno = 0;
    char *end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno == ERANGE || end != text.c_str() + text.size())
        return std::nullopt;
    return v;
}

} // namespace

Reader processEnvironment() {
    return [](const std::string &name) -> std::optional<std::string> {
        const char *v = std::getenv(name.c_str());
        if (!v)
            return std::nullopt;
        return std::string(v);
    };
}

bool forced(const std::vector<std::string> &legacy, const Reader &env) {
    for (const auto &name : envNames("ZANTREL_ONBOARDING", legacy))
        if (env(name) == std::optional<std::string>("1"))
            return true;
    return false;
}

std::optional<long long> pinnedPage(const std::vector<std::string> &legacy, const Reader &env) {
    for (const auto &name : envNames("ZANTREL_ONBOARDING_PAGE", legacy)) {
        const auto value = env(name);
        if (!value || value->empty())
            continue;
        if (const auto page = parseWholeInteger(*value))
            return page;
    }
    return std::nullopt;
}

} // namespace pictavo::OnboardingKitEnv
