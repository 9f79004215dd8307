#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace pictavo {

// The kind of a transition at a cut of the base video. Project files and the control server
// name a kind by its raw value ("dissolve", "wipeLeft"...).
enum class VideoTransitionType {
    none,
    fade,
    dissolve,
    wipeLeft,
    wipeRight,
    wipeUp,
    wipeDown,
    slideLeft,
    slideRight,
    slideUp,
    slideDown,
    zoom,
    rotate,
};

namespace VideoTransitionTypeInfo {

inline constexpr std::size_t count = 13;

// Every kind in declaration order.
const std::array<VideoTransitionType, count> &allCases();

// The stored name: the case name ("none", "fade", "dissolve", "wipeLeft"...).
std::string_view rawValue(VideoTransitionType type);
// The kind whose raw value is exactly `text` (case-sensitive); none for any other text.
std::optional<VideoTransitionType> fromRaw(std::string_view text);

// The short mark drawn on the timeline at the cut ("Fd", "W←"...); empty for none.
QString badge(VideoTransitionType type);
// The menu title: the Japanese source text, which menus pass through LE().
QString label(VideoTransitionType type);

// A kind from a name someone typed (the timeline's menu, a control command). Lower-cased and
// stripped of "-" and "_", the text is looked up among the names and aliases of each kind
// ("crossdissolve", "push", "wipe"...); any other text gives the kind whose raw value it is
// exactly, else dissolve. Never fails.
VideoTransitionType parse(const QString &text);

} // namespace VideoTransitionTypeInfo

} // namespace pictavo
