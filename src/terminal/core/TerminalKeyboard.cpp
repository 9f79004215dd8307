// The enhanced keyboard protocol's control sequences: one flag value and one stack per screen.
#include "terminal/core/Terminal.h"

namespace pictavo::term {

bool Terminal::handleKittyKeyboardProtocol(std::span<const std::int64_t> pars, ByteSpan collect) {
    // Exactly one prefix byte selects the action; false tells the caller that the sequence was not
    // handled here.
    if (collect.size() != 1)
        return false;
    KittyKeyboardModeState &state =
        isCurrentBufferAlternate() ? keyboardModeAlt : keyboardModeNormal;
    const std::int64_t p1 = pars.empty() ? 0 : pars[0];
    const auto masked = [](std::int64_t v) {
        return KittyKeyboardFlags{std::uint32_t(v) & KittyKeyboardFlags::knownMask};
    };
    switch (collect[0]) {
    case '?':
        sendResponse(csiIntroducer() + "?" + std::to_string(state.flags.rawValue) + "u");
        return true;
    case '>':
        // A full stack gives up its oldest entry, so a push still succeeds and the newest states
        // are kept.
        if (state.stack.size() >= KittyKeyboardModeState::maxStack)
            state.stack.erase(state.stack.begin());
        state.stack.push_back(state.flags);
        state.flags = masked(p1);
        return true;
    case '<': {
        // A missing, zero or negative count pops one entry. With three entries, popping two
        // restores the second and leaves one on the stack; popping four empties the stack and
        // clears the flags.
        const std::size_t n = p1 > 1 ? std::size_t(std::min<std::int64_t>(p1, 1 << 20)) : 1;
        if (state.stack.size() < n) {
            state.stack.clear();
            state.flags = {};
        } else {
            state.flags = state.stack[state.stack.size() - n];
            state.stack.resize(state.stack.size() - n);
        }
        return true;
    }
    case '=': {
        const auto value = masked(p1).rawValue;
        const std::int64_t mode = pars.size() > 1 ? pars[1] : 1;
        // With flags 5 and a masked value of 3, mode 1 gives 3, mode 2 gives 7 and mode 3 gives 4.
        // Another mode leaves the flags alone, yet the sequence still counts as handled.
        if (mode == 1)
            state.flags.rawValue = value;
        else if (mode == 2)
            state.flags.rawValue |= value;
        else if (mode == 3)
            state.flags.rawValue &= ~value;
        return true;
    }
    default:
        return false;
    }
}

} // namespace pictavo::term
