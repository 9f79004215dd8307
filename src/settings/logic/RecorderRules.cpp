#include "settings/logic/RecorderRules.h"

#include "foundation/KeyCombo.h"
#include "platform/KeyNames.h"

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
    if (std::find(f.begin(), f.end(), keyCode) != f.end())
        return Decision::accept;
    // Print alone or with Shift is the usual capture key of Linux desktops; Pause and Scroll
    // Lock, like the function keys, do nothing else there.
    const bool bare = keyCode == KeyNames::printKey || keyCode == KeyNames::pauseKey ||
                      keyCode == KeyNames::scrollLockKey;
    return bare ? Decision::accept : Decision::reject;
}

} // namespace pictavo::RecorderRules
