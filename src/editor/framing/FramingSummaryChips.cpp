/*
 * Reads the canvas's framing once and turns it into a list of short localized texts. Background,
 * padding and corner chips appear for every canvas; the others are added only when their value
 * differs visibly from its neutral state. The helpers above the main function turn raw numbers,
 * the background kind and the alignment into display text, and nothing in the document is changed.
 * The order of the appends is the display order.
 */
#include "editor/framing/FramingSummaryChips.h"

#include "canvas/CanvasView.h"
#include "canvas/layout/CardLayout.h"
#include "foundation/Localization.h"

#include <array>
#include <cmath>
#include <numbers>

namespace pictavo {

namespace {

// Whole numbers as the chips show them: truncated toward zero.
long long truncated(double v) {
    // The clamp keeps the cast within the range of `long long`, and NaN or infinity shows as 0.
    // 12.9 gives 12 and -12.9 gives -12.
    return std::isfinite(v) ? (long long)std::trunc(std::clamp(v, -1e15, 1e15)) : 0;
}

long long rounded(double v) {
    return std::isfinite(v) ? std::llround(std::clamp(v, -1e15, 1e15)) : 0;
}

QString backgroundName(BGKind kind) {
    switch (kind) {
    case BGKind::none:
        return LE("なし");
    case BGKind::gradient:
        return LE("グラデ");
    case BGKind::solid:
        return LE("単色");
    case BGKind::wallpaper:
        return LE("壁紙");
    case BGKind::blurred:
        return LE("ぼかし");
    case BGKind::transparent:
        return LE("透過");
    case BGKind::linearGradient:
        return LE("線形グラデ");
    }
    return LE("なし");
}

QString placementWord(const CardAlign &align) {
    const double x = align.x.value_or(0.5), y = align.y.value_or(0.5);
    const QString h = x < 0.34 ? "左" : x > 0.66 ? "右" : "中央";
    const QString v = y < 0.34 ? "上" : y > 0.66 ? "下" : "中";
    if (h == "中央" && v == "中")
        return {};
    return LE(v + h);
}

} // namespace

QStringList framingSummaryChips(const CanvasView &canvas) {
    const CanvasDocument &doc = canvas.document();
    const CanvasFraming &f = doc.framing;
    QStringList chips;
    chips << LE("背景 %@", backgroundName(f.bgKind));
    chips << LE("余白 %d", truncated(f.bgPadding));

    struct RatioEntry {
        double value;
        const char *label;
    };
    // The entry with value 0 has no label: it matches a ratio of 0 and ends the search without a
    // chip.
    static constexpr std::array<RatioEntry, 6> ratios{{{0, ""},
                                                       {1, "1:1"},
                                                       {4.0 / 3, "4:3"},
                                                       {16.0 / 9, "16:9"},
                                                       {3.0 / 2, "3:2"},
                                                       {9.0 / 16, "9:16"}}};
    for (std::size_t i = 0; i < ratios.size(); ++i) {
        // The tolerance lets a stored 1.7778 match 16/9. A ratio that matches no entry gets no
        // chip.
        if (std::abs(f.bgRatio - ratios[i].value) < 0.001) {
            if (i > 0)
                chips << LE("比率 %@", QString::fromLatin1(ratios[i].label));
            break;
        }
    }
    if (f.bgBlur > 0.5)
        chips << LE("ぼかし %d", truncated(f.bgBlur));
    if (std::abs(f.bgBrightness) > 0.001) {
        // One displayed step is 0.006 of brightness: 0.3 shows as "+50" and -0.3 as "-50". A small
        // value such as 0.002 passes the test above but rounds to a plain 0.
        const long long n = rounded(f.bgBrightness / 0.006);
        chips << LE("明度 %@", n >= 1 ? QString("+%1").arg(n) : QString::number(n));
    }
    if (f.bgAutoBalance)
        chips << LE("自動調整");
    for (const ShadowSpec &s : f.bgShadowSpecs) {
        // Written as a negated comparison so that a NaN opacity is skipped too.
        if (!(s.opacity > 0.001))
            continue;
        chips << LE("ぼかし %d", truncated(s.blur));
        chips << LE("濃さ %d", truncated(s.opacity * 100));
        if (f.bgShadowSpecs.size() >= 2)
            chips << QString(QChar(0x00D7)) + QString::number(f.bgShadowSpecs.size());
        // Only the first visible shadow is described; the × chip gives the size of the whole list,
        // faint entries included.
        break;
    }
    chips << (f.bgCornerRadii ? LE("角丸 ミックス") : LE("角丸 %d", truncated(f.bgCorner)));
    // The rotation is stored in radians, so π/4 shows as 45°.
    if (std::abs(f.bgRotation) > 0.0001)
        chips << LE("ロール %d°", rounded(f.bgRotation * 180 / std::numbers::pi));
    if (f.bgInset > 0)
        chips << LE("アウトライン1 %d", truncated(f.bgInset));
    if (f.bgInset2 > 0)
        chips << LE("アウトライン2 %d", truncated(f.bgInset2));
    if (f.bgFrame != FrameStyle::none)
        chips << LE("フレーム %@", LE(FrameStyleInfo::title(f.bgFrame)));
    const QString place = placementWord(effectiveCardAlign(f, doc.layout()));
    if (!place.isEmpty())
        chips << LE("配置 %@", place);
    return chips;
}

} // namespace pictavo
