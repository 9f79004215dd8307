#include "document/presets/NextAnnotationStyle.h"

#include "platform/Defaults.h"

namespace pictavo {

namespace {
constexpr std::int64_t kLastLineEnd = 4; // circleFilled

std::int64_t storedHead(const Defaults &defaults, std::string_view key, std::int64_t fallback) {
    const auto code = defaults.integer(key);
    return code && *code >= 0 && *code <= kLastLineEnd ? *code : fallback;
}
} // namespace

std::int64_t NextAnnotationStyle::savedHeadStart(const Defaults &defaults) {
    return storedHead(defaults, headStartKey, 0);
}

std::int64_t NextAnnotationStyle::savedHeadEnd(const Defaults &defaults) {
    return storedHead(defaults, headEndKey, 2);
}

NextAnnotationStyle NextAnnotationStyle::initial(const Defaults &defaults) {
    NextAnnotationStyle s;
    s.styleHeadStart = savedHeadStart(defaults);
    s.styleHeadEnd = savedHeadEnd(defaults);
    return s;
}

NextAnnotationStyle NextAnnotationStyle::initial() {
    return initial(Defaults::standard());
}

} // namespace pictavo
