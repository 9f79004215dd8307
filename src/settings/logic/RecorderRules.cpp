#include "settings/logic/RecorderRules.h"

#include "foundation/KeyCombo.h"

#include <algorithm>

namespace pictavo::RecorderRules {

Decision decide(std::uint16_t keyCode, std::uint64_t flags) {
    if (keyCode == escapeKey)
        return Decision::cancel;
    if (keyCode == deleteKey || keyCode == forwardDeleteKey)
        return Decision::remove;
    if (flags & commandLike)
        return Decision::accept;
    const auto &f = KeyCombo::fKeyCodes;
    return std::find(f.begin(), f.end(), keyCode) != f.end() ? Decision::accept : Decision::reject;
}

} // namespace pictavo::RecorderRules
