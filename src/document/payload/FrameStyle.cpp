/*
 * Maps stored integer codes to frames and frames to chooser labels, relying on enumerators
 * numbered from 0 without gaps.
 */
#include "document/payload/FrameStyle.h"

namespace pictavo::FrameStyleInfo {

std::optional<FrameStyle> fromRaw(std::int64_t code) {
    // The cast itself accepts any integer; this check keeps out values without an enumerator: 7
    // gives ipad, 8 gives nullopt.
    if (code < 0 || code >= static_cast<std::int64_t>(count))
        return std::nullopt;
    return static_cast<FrameStyle>(code);
}

const std::array<FrameStyle, count> &allCases() {
    // A list shorter than `count` would still compile, its tail filled with none.
    static const std::array<FrameStyle, count> all{
        FrameStyle::none, FrameStyle::macWindow, FrameStyle::winWindow, FrameStyle::macbook,
        FrameStyle::imac, FrameStyle::iphone,    FrameStyle::android,   FrameStyle::ipad};
    return all;
}

QString title(FrameStyle f) {
    switch (f) {
    case FrameStyle::none:
        return QStringLiteral("なし");
    case FrameStyle::macWindow:
        return QStringLiteral("Mac");
    case FrameStyle::winWindow:
        return QStringLiteral("Win");
    case FrameStyle::macbook:
        return QStringLiteral("MacBook");
    case FrameStyle::imac:
        return QStringLiteral("iMac");
    case FrameStyle::iphone:
        return QStringLiteral("iPhone");
    case FrameStyle::android:
        return QStringLiteral("Android");
    case FrameStyle::ipad:
        return QStringLiteral("iPad");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

} // namespace pictavo::FrameStyleInfo
