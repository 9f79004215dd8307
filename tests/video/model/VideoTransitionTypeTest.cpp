// Transition kinds: raw values, badges and labels, and the tolerant name parser.
#include "video/model/VideoTransitionType.h"

#include <gtest/gtest.h>

using namespace pictavo;
using T = VideoTransitionType;

TEST(VideoTransitionType, RawValuesBadgesAndLabelsInDeclarationOrder) {
    const struct {
        T type;
        const char *raw, *badge, *label;
    } rows[] = {
        {T::none, "none", "", "なし"},
        {T::fade, "fade", "Fd", "フェード(黒)"},
        {T::dissolve, "dissolve", "Ds", "ディゾルブ"},
        {T::wipeLeft, "wipeLeft", "W\u2190", "ワイプ \u2190"},
        {T::wipeRight, "wipeRight", "W\u2192", "ワイプ \u2192"},
        {T::wipeUp, "wipeUp", "W\u2191", "ワイプ \u2191"},
        {T::wipeDown, "wipeDown", "W\u2193", "ワイプ \u2193"},
        {T::slideLeft, "slideLeft", "S\u2190", "スライド \u2190"},
        {T::slideRight, "slideRight", "S\u2192", "スライド \u2192"},
        {T::slideUp, "slideUp", "S\u2191", "スライド \u2191"},
        {T::slideDown, "slideDown", "S\u2193", "スライド \u2193"},
        {T::zoom, "zoom", "Zm", "ズーム"},
        {T::rotate, "rotate", "Rt", "回転"},
    };
    // Ties the table to the enum: a new kind needs a row here. As an ASSERT it also stops the loop
    // from indexing past the end when the counts differ.
    ASSERT_EQ(std::size(rows), VideoTransitionTypeInfo::count);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const auto &r = rows[i];
        // The order of allCases is part of what is tested, so rows must stay in the order of the
        // declaration.
        EXPECT_EQ(VideoTransitionTypeInfo::allCases()[i], r.type);
        EXPECT_EQ(VideoTransitionTypeInfo::rawValue(r.type), r.raw);
        // rawValue and fromRaw must undo each other, since files store the raw name.
        EXPECT_EQ(VideoTransitionTypeInfo::fromRaw(r.raw), r.type);
        EXPECT_EQ(VideoTransitionTypeInfo::badge(r.type), QString::fromUtf8(r.badge));
        EXPECT_EQ(VideoTransitionTypeInfo::label(r.type), QString::fromUtf8(r.label));
    }
    // The stored name is exact: no other case, no alias.
    for (const char *text : {"Fade", "FADE", "wipeleft", "cross", "", " fade"})
        EXPECT_FALSE(VideoTransitionTypeInfo::fromRaw(text).has_value()) << text;
}

TEST(VideoTransitionType, ParseTakesAliasesInAnyCaseAndFallsBackToDissolve) {
    // Case, hyphens and underscores do not count: CROSS_DISSOLVE is matched as crossdissolve, and
    // "--" is left with nothing and means none, like the empty text. A space does count, so "wipe
    // left" is unknown and becomes a dissolve, as "blur" does. A bare "wipe" goes right, while a
    // bare "slide" or "push" goes left.
    const struct {
        const char *text;
        T type;
    } cases[] = {
        {"cross-dissolve", T::dissolve},
        {"CROSS_DISSOLVE", T::dissolve},
        {"wipe", T::wipeRight},
        {"push", T::slideLeft},
        {"blur", T::dissolve},
        {"", T::none},
        {"None", T::none},
        {"Fade", T::fade},
        {"fade-to-black", T::fade},
        {"Dip_Black", T::fade},
        {"crossfade", T::dissolve},
        {"wipe-l", T::wipeLeft},
        {"WipeRight", T::wipeRight},
        {"wipe_u", T::wipeUp},
        {"wipeDown", T::wipeDown},
        {"slide", T::slideLeft},
        {"push-right", T::slideRight},
        {"PUSHUP", T::slideUp},
        {"slide_d", T::slideDown},
        {"zoom-in", T::zoom},
        {"scale", T::zoom},
        {"spin", T::rotate},
        {"rotation", T::rotate},
        {"wipe left", T::dissolve},
        {"--", T::none},
    };
    // parse returns a kind for whatever it is given and cannot report a misspelling, which is why
    // project files are read with fromRaw's exact names instead.
    for (const auto &c : cases)
        EXPECT_EQ(VideoTransitionTypeInfo::parse(QString::fromUtf8(c.text)), c.type) << c.text;
}
