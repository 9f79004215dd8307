/*
 * Keeps the texts of each transition kind in one table, kKinds, which every function here reads.
 * Going from a kind to its text indexes the table by the enum's value, so the rows must follow
 * declaration order; going from text to a kind scans the rows. fromRaw is strict and may give
 * none, while parse normalises what was typed and falls back to dissolve.
 */
#include "video/model/VideoTransitionType.h"

#include <initializer_list>

namespace pictavo::VideoTransitionTypeInfo {

namespace {

struct KindRow {
    VideoTransitionType type;
    std::string_view raw;
    const char *badge; // UTF-8
    const char *label; // UTF-8, the Japanese source text
    // Normalised names (lower case, no "-" or "_") that `parse` maps to the kind.
    std::initializer_list<std::string_view> aliases;
};

using T = VideoTransitionType;

// In declaration order. A name listed by two rows would go to the first; none is.
const KindRow kKinds[] = {
    {T::none, "none", "", "なし", {"none", ""}},
    {T::fade,
     "fade",
     "Fd",
     "フェード(黒)",
     {"fade", "fadeblack", "fadetoblack", "dip", "dipblack"}},
    {T::dissolve,
     "dissolve",
     "Ds",
     "ディゾルブ",
     {"dissolve", "crossfade", "cross", "crossdissolve"}},
    {T::wipeLeft, "wipeLeft", "W←", "ワイプ ←", {"wipel", "wipeleft"}},
    {T::wipeRight, "wipeRight", "W→", "ワイプ →", {"wiper", "wiperight", "wipe"}},
    {T::wipeUp, "wipeUp", "W↑", "ワイプ ↑", {"wipeu", "wipeup"}},
    {T::wipeDown, "wipeDown", "W↓", "ワイプ ↓", {"wiped", "wipedown"}},
    {T::slideLeft,
     "slideLeft",
     "S←",
     "スライド ←",
     {"slidel", "slideleft", "slide", "push", "pushleft"}},
    {T::slideRight, "slideRight", "S→", "スライド →", {"slider", "slideright", "pushright"}},
    {T::slideUp, "slideUp", "S↑", "スライド ↑", {"slideu", "slideup", "pushup"}},
    {T::slideDown, "slideDown", "S↓", "スライド ↓", {"slided", "slidedown", "pushdown"}},
    {T::zoom, "zoom", "Zm", "ズーム", {"zoom", "zoomin", "scale"}},
    {T::rotate, "rotate", "Rt", "回転", {"rotate", "spin", "rotation"}},
};
// Catches a missing or extra row, but not a wrong order: two swapped rows would still compile and
// give each kind the other's texts.
static_assert(std::size(kKinds) == count);

const KindRow &row(VideoTransitionType type) {
    // The type must be a declared kind, 0 to 12; a number cast from elsewhere would index past the
    // table.
    return kKinds[static_cast<std::size_t>(type)];
}

} // namespace

const std::array<VideoTransitionType, count> &allCases() {
    static const std::array<VideoTransitionType, count> all = [] {
        std::array<VideoTransitionType, count> out{};
        for (std::size_t i = 0; i < count; ++i)
            out[i] = kKinds[i].type;
        return out;
    }();
    return all;
}

// The view points at a string literal, so it stays valid for the whole run of the program.
std::string_view rawValue(VideoTransitionType type) {
    return row(type).raw;
}

std::optional<VideoTransitionType> fromRaw(std::string_view text) {
    for (const auto &k : kKinds)
        if (k.raw == text)
            return k.type;
    return std::nullopt;
}

QString badge(VideoTransitionType type) {
    return QString::fromUtf8(row(type).badge);
}

QString label(VideoTransitionType type) {
    return QString::fromUtf8(row(type).label);
}

VideoTransitionType parse(const QString &text) {
    // "Wipe-Left" becomes "wipeleft" and finds wipeLeft. Spaces are kept, so "wipe left" matches
    // nothing and ends as dissolve.
    QString normal = text.toLower();
    normal.remove(QLatin1Char('-'));
    normal.remove(QLatin1Char('_'));
    const std::string key = normal.toStdString();
    for (const auto &k : kKinds)
        for (const auto alias : k.aliases)
            if (alias == key)
                return k.type;
    // Compares the text as typed, since raw values carry capitals that the normalised key has
    // lost.
    if (const auto exact = fromRaw(text.toStdString()))
        return *exact;
    return VideoTransitionType::dissolve;
}

} // namespace pictavo::VideoTransitionTypeInfo
