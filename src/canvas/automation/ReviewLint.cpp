/*
 * Judges a canvas of annotations as a layout and answers in JSON: the contrast of one annotation
 * with what lies behind it, a list of warnings with a pass flag, or a report on the place,
 * overlaps and legibility of each annotation. The checks read a LintCanvas, which joins the
 * document to a source for the layers below and to optional hooks for ids and backdrops;
 * withCanvas builds one for the length of a single call. Annotations are known by their index in
 * the document's list, and the rectangles measured up front are kept in the same order.
 */
#include "canvas/automation/ReviewLint.h"

#include "canvas/CanvasView.h"
#include "canvas/geometry/AnnotationGeometry.h"
#include "canvas/interaction/Alignment.h"
#include "canvas/painters/AutoContrast.h"
#include "canvas/painters/BelowSource.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

namespace pictavo::ReviewLint {

namespace {

using json = nlohmann::json;

constexpr double kBackdropPPP = 0.35;
// At most 24 x 16 = 384 samples are read for the statistics, however large the text's box is.
constexpr int kMaxSampleW = 24;
constexpr int kMaxSampleH = 16;
constexpr int kDefaultMinElements = 5;
constexpr int kDefaultEmptyMaxPct = 45;
// 10 x 8 makes 80 cells, so one cell is 1.25 points of the empty percentage.
constexpr int kGridCols = 10;
constexpr int kGridRows = 8;

double round2(double v) {
    return std::round(v * 100) / 100;
}

double round1(double v) {
    return std::round(v * 10) / 10;
}

// The first `n` user-perceived characters of a text.
std::string lintPrefix(const QString &text, int n) {
    // Cutting at grapheme boundaries keeps an emoji or a combined accent whole, where a cut by
    // QChar count could split it. toNextBoundary gives -1 past the end, so a text shorter than `n`
    // comes back complete.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int end = 0;
    for (int i = 0; i < n; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = int(next);
    }
    return text.left(end).toStdString();
}

// Callouts are not texts here, though debugLayoutReport measures their contrast too. An empty text
// gets no text warnings but still counts as an element.
bool isLintText(const Annotation &a) {
    return a.tool == Tool::text && !a.text.isEmpty();
}

// A rectangle with a negative or zero side has area 0, so callers test for a positive area before
// dividing by it.
double area(const QRectF &r) {
    return r.width() > 0 && r.height() > 0 ? r.width() * r.height() : 0;
}

// The overlap of two rectangles; empty when they do not meet.
QRectF lintOverlap(const QRectF &a, const QRectF &b) {
    const double l = std::max(a.left(), b.left()), t = std::max(a.top(), b.top());
    const double r = std::min(a.right(), b.right()), bt = std::min(a.bottom(), b.bottom());
    // Rectangles that only touch pass this test and give a result of zero width or height, whose
    // area is 0.
    if (r < l || bt < t)
        return {};
    return QRectF(l, t, r - l, bt - t);
}

// Whether two rectangles meet, edges included.
bool lintMeets(const QRectF &a, const QRectF &b) {
    // The comparisons are inclusive, unlike QRectF::intersects: a shared edge counts, and so does
    // a rectangle of zero height, such as the bounds of a level line.
    return std::max(a.left(), b.left()) <= std::min(a.right(), b.right()) &&
           std::max(a.top(), b.top()) <= std::min(a.bottom(), b.bottom());
}

bool lintContains(const QRectF &outer, const QRectF &inner) {
    return inner.left() >= outer.left() && inner.right() <= outer.right() &&
           inner.top() >= outer.top() && inner.bottom() <= outer.bottom();
}

// Hue (0...1), saturation and brightness of a colour's components.
struct Hsb {
    double h = 0, s = 0, b = 0;
};

std::optional<Hsb> lintHsb(const Color &c) {
    // std::clamp does not remove a NaN, which would otherwise travel on into the hue and to lround
    // in hueBucket, where the result is unspecified.
    if (!std::isfinite(c.red) || !std::isfinite(c.green) || !std::isfinite(c.blue))
        return std::nullopt;
    const double r = std::clamp(c.red, 0.0, 1.0), g = std::clamp(c.green, 0.0, 1.0),
                 b = std::clamp(c.blue, 0.0, 1.0);
    const double v = std::max({r, g, b}), m = std::min({r, g, b}), chroma = v - m;
    Hsb out;
    out.b = v;
    out.s = v > 0 ? chroma / v : 0;
    if (chroma > 0) {
        // The largest component picks one of three ranges of the six-part hue circle. Orange (1,
        // 0.5, 0) gives 0.5, hence hue 0.083; (1, 0, 0.5) gives -0.5, which wraps to 5.5 and hue
        // 0.917.
        double h6 = v == r ? (g - b) / chroma : v == g ? (b - r) / chroma + 2 : (r - g) / chroma + 4;
        if (h6 < 0)
            h6 += 6;
        out.h = h6 / 6;
    }
    return out;
}

// The hue bucket of a colour that counts as chromatic, else none.
std::optional<int> hueBucket(const Color &c) {
    const auto hsb = lintHsb(c);
    // Faint, greyish and dark colours carry no hue worth counting, and neither do pale tints near
    // white: (1, 0.8, 0.8) has saturation 0.2 at brightness 1 and gives none. Writing the alpha
    // test as a negation also refuses a NaN alpha.
    if (!hsb || !(c.alpha > 0.2) || hsb->s < 0.14 || hsb->b < 0.22 ||
        (hsb->s < 0.25 && hsb->b > 0.92))
        return std::nullopt;
    // Twelve buckets are centred on multiples of 30 degrees. The remainder joins both ends of the
    // circle: hue 0.98 gives 11.76, rounds to 12 and lands in bucket 0 with pure red.
    return int(std::lround(hsb->h * 12)) % 12;
}

// A whole number of a thresholds entry; the default for a missing or non-numeric value.
int thresholdValue(const json &entry, const char *key, int fallback) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number())
        return fallback;
    const double v = it->get<double>();
    if (!std::isfinite(v))
        return fallback;
    // Clamping comes before the cast because converting a double outside int's range is undefined.
    // 44.9 becomes 44.
    return int(std::clamp(std::trunc(v), -1e9, 1e9));
}

// The level decides whether a warning spoils the result: debugBannerLint counts "warn" towards
// `passed`, but not "info".
json warning(const char *check, std::string note, const char *level = "warn") {
    return {{"check", check}, {"note", std::move(note)}, {"level", level}};
}

json indexedWarning(const LintCanvas &canvas, const char *check, std::string note,
                    std::int64_t index) {
    json w = warning(check, std::move(note));
    w["index"] = index;
    // Without a uidOf hook the id is 0, so the index is then what identifies the annotation.
    w["id"] = canvas.uidOf ? canvas.uidOf(index) : 0;
    return w;
}

// The rectangle the lint measures for each annotation.
QRectF lintRect(const Annotation &a) {
    QRectF r = a.tool == Tool::text ? Alignment::visualBounds(a)
                                    : AnnotationGeometry::annotationBounds(a);
    // A NaN or infinite component becomes 0, so that the later area sums and comparisons work on
    // ordinary numbers.
    const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
    return QRectF(finite(r.x()), finite(r.y()), finite(r.width()), finite(r.height()));
}

// The plate a text lies on and how far off its centre the text sits, for plate_misalign.
std::optional<json> plateMisalign(const LintCanvas &canvas, const std::vector<QRectF> &rects,
                                  std::size_t i, double canvasArea) {
    const auto &list = canvas.document.annotations();
    const QRectF &R = rects[i];
    if (!(area(R) > 0))
        return std::nullopt;
    // The first shape that qualifies as a plate settles the answer: if it carries other texts too,
    // or the text is centred well enough, the search ends without trying further shapes.
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (k == i || !ToolInfo::isShape(list[k].tool) || !list[k].filled)
            continue;
        const QRectF &P = rects[k];
        const double plateArea = area(P);
        // A shape of 40% of the canvas or more is taken for background, not a plate, and over 90%
        // of the text must lie on the shape.
        if (!(plateArea > 0 && plateArea < 0.4 * canvasArea) ||
            !(area(lintOverlap(P, R)) / area(R) > 0.9))
            continue;
        int onPlate = 0;
        for (std::size_t t = 0; t < list.size(); ++t) {
            if (isLintText(list[t]) && area(rects[t]) > 0 &&
                area(lintOverlap(P, rects[t])) / area(rects[t]) > 0.9)
                ++onPlate;
        }
        // The count includes the text being tested, so 1 means it has the plate to itself. With
        // several texts sharing a plate, none of them is expected to sit at its centre.
        if (onPlate != 1)
            return std::nullopt;
        // The offset is a share of the plate's size, with sides held to at least 1 to keep the
        // division tame. On a 200 x 50 plate, a text 15 right and 3 below the centre gives 0.075
        // and 0.06; the first exceeds 0.06, so it is reported as x7%/y6%.
        const double pw = P.width() <= 1 ? 1 : P.width(), ph = P.height() <= 1 ? 1 : P.height();
        const double dx = std::abs(P.center().x() - R.center().x()) / pw;
        const double dy = std::abs(P.center().y() - R.center().y()) / ph;
        if (!(dx > 0.06 || dy > 0.08))
            return std::nullopt;
        const std::string text = lintPrefix(list[i].text, 8);
        return indexedWarning(canvas, "plate_misalign",
                              "「" + text +
                                  "」がプレート中心からズレ (x" +
                                  std::to_string(int(dx * 100)) + "%/y" +
                                  std::to_string(int(dy * 100)) +
                                  "%)。alignObjects で中央合わせ",
                              std::int64_t(i));
    }
    return std::nullopt;
}

} // namespace

double contrastRatio(double a, double b) {
    // The order of the arguments does not matter. The added 0.05 avoids division by zero and caps
    // the ratio for luminances of 0 to 1: white on black gives 1.05 / 0.05 = 21.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

std::string ratioClass(double w, double h) {
    // The caller ensures a positive height. The tests run from widest to narrowest, so each needs
    // just one bound: 1200 x 628 gives 1.91 and is "wide", and what is left from 0.95 up to 1.05
    // is "square".
    const double r = w / h;
    if (r >= 4)
        return "leaderboard";
    if (r >= 1.5)
        return "wide";
    if (r >= 1.05)
        return "rect";
    if (r < 0.95)
        return "vertical";
    return "square";
}

std::string lintNumber(double v) {
    char buffer[64];
    // to_chars writes the shortest text that reads back as the same double, independent of the
    // locale, and 64 bytes hold any such text. A whole value gets ".0" added, so 3 reads "3.0";
    // exponent forms, infinities and NaN stay as they are.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    std::string out(buffer, result.ptr);
    if (std::isfinite(v) && out.find_first_of(".e") == std::string::npos)
        out += ".0";
    return out;
}

Color visibleTextColor(const Annotation &a, const Color &base) {
    // When the letters are nearly transparent but outlined, the outline is what the reader sees.
    // With no outline colour set, one is derived from `base`, which callers pick as the text's own
    // fill or its colour.
    if (a.outlineWidth > 0.05 && a.color.alpha < 0.1)
        return a.outlineColor ? *a.outlineColor : AutoContrast::autoContrastColor(base);
    return a.color;
}

std::optional<BackdropStats> sampleStats(const QImage &picture) {
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return std::nullopt;
    // Each axis is limited on its own, so the shape is not kept: 70 x 14 pixels become 24 x 14. A
    // side of one pixel is stretched to two.
    const int w = std::min(std::max(picture.width(), 2), kMaxSampleW);
    const int h = std::min(std::max(picture.height(), 2), kMaxSampleH);
    // This format fixes the bytes as red, green, blue, alpha on every platform, which the reading
    // of px[0] to px[2] relies on. A new QImage holds undefined pixels, hence the fill before
    // drawing.
    QImage sample(w, h, QImage::Format_RGBA8888_Premultiplied);
    if (sample.isNull())
        return std::nullopt;
    sample.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&sample);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(0, 0, w, h), picture);
    }
    double sum = 0, squares = 0;
    for (int y = 0; y < h; ++y) {
        const uchar *row = sample.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            const uchar *px = row + 4 * x;
            // The components are premultiplied, so transparency darkens the result:
            // half-transparent white counts as about 0.5 and an empty pixel as 0.
            const double lum = (0.2126 * px[0] + 0.7152 * px[1] + 0.0722 * px[2]) / 255.0;
            sum += lum;
            squares += lum * lum;
        }
    }
    const double n = double(w) * h;
    const double mean = sum / n;
    // The variance is the mean of the squares less the square of the mean: half black and half
    // white gives 0.5 - 0.25 = 0.25. Rounding can push an even backdrop slightly below zero, hence
    // the floor.
    return BackdropStats{mean, std::max(0.0, squares / n - mean * mean)};
}

std::optional<BackdropStats> backdropStats(const LintCanvas &canvas, std::int64_t index,
                                           const QRectF &rect) {
    // A supplied hook replaces the rendering altogether and receives the rectangle before it is
    // clipped to the canvas.
    if (canvas.backdrop)
        return canvas.backdrop(index, rect);
    const QSizeF size = canvas.document.image().pointSize;
    const QRectF region = lintOverlap(rect, QRectF(QPointF(0, 0), size));
    // None means "not measurable", as for a text off the canvas or with at most 2 points showing
    // on one axis. debugBannerLint then skips both contrast checks for it.
    if (!(region.width() > 2 && region.height() > 2) || !canvas.below)
        return std::nullopt;
    const auto picture = canvas.below->magnifierSourceImage(index, region, kBackdropPPP);
    if (!picture)
        return std::nullopt;
    return sampleStats(*picture);
}

namespace {

// The contrast reply of annotation `a` over a backdrop of luminance `backdrop` (a filled
// annotation is measured against its own fill).
json contrastReply(const Annotation &a, const std::function<double()> &backdrop) {
    // `backdrop` is passed as a function so that an annotation with its own fill never pays for
    // rendering what lies behind it.
    const double bg =
        a.filled ? AutoContrast::luminance(a.fillColor ? *a.fillColor : a.color) : backdrop();
    const bool onOwnFill = ToolInfo::isShape(a.tool) && a.filled && a.fillColor;
    const double textLum =
        AutoContrast::luminance(visibleTextColor(a, onOwnFill ? *a.fillColor : a.color));
    const double contrast = contrastRatio(bg, textLum);
    // `readable` is judged on the unrounded ratio: 2.996 is reported as 3.0 and yet not readable.
    return {{"ok", true},
            {"bgLum", round2(bg)},
            {"textLum", round2(textLum)},
            {"contrast", round2(contrast)},
            {"readable", contrast >= 3},
            {"recommend", bg > 0.55 ? "濃い文字(黒系)" : "明るい文字(白系)"}};
}

// The backdrop under many texts of one report, drawn once at up to this many pixels.
constexpr double kReportBackdropPixels = 8e6;

} // namespace

json debugContrastAt(const LintCanvas &canvas, std::int64_t index) {
    const auto &list = canvas.document.annotations();
    if (index < 0 || std::size_t(index) >= list.size())
        return {{"ok", false}, {"error", "bad index"}};
    const Annotation &a = list[std::size_t(index)];
    // The tool is not checked, so any annotation gets an answer, not just texts.
    return contrastReply(a, [&] {
        return AutoContrast::effectiveBGLuminance(canvas.document, a, index, canvas.below);
    });
}

json debugBannerLint(const LintCanvas &canvas, const json *thresholds) {
    const QSizeF size = canvas.document.image().pointSize;
    const double W = size.width(), H = size.height();
    // The negated form refuses a NaN size as well as zero or negative ones, which the ratio and
    // the grid below could not handle.
    if (!(W > 0) || !(H > 0))
        return {{"ok", false}, {"error", "no canvas"}};
    const std::string cls = ratioClass(W, H);
    int minElements = kDefaultMinElements, emptyMaxPct = kDefaultEmptyMaxPct;
    if (thresholds && thresholds->is_object()) {
        // Thresholds are looked up by ratio class, and each key falls back by itself: an entry
        // with just "min_elements" keeps the default empty percentage.
        const auto entry = thresholds->find(cls);
        if (entry != thresholds->end() && entry->is_object()) {
            minElements = thresholdValue(*entry, "min_elements", kDefaultMinElements);
            emptyMaxPct = thresholdValue(*entry, "empty_max_pct", kDefaultEmptyMaxPct);
        }
    }

    const auto &list = canvas.document.annotations();
    const std::size_t n = list.size();
    std::vector<QRectF> rects;
    rects.reserve(n);
    for (const Annotation &a : list)
        rects.push_back(lintRect(a));

    const QRectF canvasRect(0, 0, W, H);
    // The margin is 3% of each side: 30 points left and right and 15 above and below on a 1000 x
    // 500 canvas.
    const QRectF safe = canvasRect.adjusted(0.03 * W, 0.03 * H, -0.03 * W, -0.03 * H);
    json warnings = json::array();
    std::vector<std::pair<std::size_t, double>> heights;
    for (std::size_t i = 0; i < n; ++i) {
        const Annotation &a = list[i];
        if (!isLintText(a))
            continue;
        const QRectF &R = rects[i];
        heights.emplace_back(i, R.height());
        const std::string text = lintPrefix(a.text, 8);
        // A text wholly off the canvas is left out, since no part of it could be trimmed at the
        // edge.
        if (!lintContains(safe, R) && lintMeets(R, canvasRect))
            warnings.push_back(indexedWarning(
                canvas, "safe_zone",
                "「" + text +
                    "」が端3%のセーフゾーンにかかる (媒体トリミングで切れる恐れ)",
                std::int64_t(i)));
        if (const auto s = backdropStats(canvas, std::int64_t(i), R)) {
            const double textLum = AutoContrast::luminance(visibleTextColor(a, a.color));
            const double contrast = contrastRatio(s->lum, textLum);
            const std::string c2 = lintNumber(round2(contrast));
            // A text gets at most one of these two warnings: below 3 the contrast is reported
            // whatever the backdrop, and from 3 up to 4.5 only when the backdrop is uneven.
            if (contrast < 3) {
                warnings.push_back(indexedWarning(
                    canvas, "low_contrast",
                    "「" + text +
                        "」の実測コントラスト " +
                        c2 +
                        " (<3.0)。座布団/色替えを検討",
                    std::int64_t(i)));
            } else if (s->variance > 0.02 && contrast < 4.5) {
                warnings.push_back(indexedWarning(
                    canvas, "busy_backdrop",
                    "「" + text +
                        "」の下地が賑やか (分散" +
                        lintNumber(std::round(s->variance * 1000) / 1000) +
                        ") でコントラスト " +
                        c2 +
                        "。帯/座布団か静かな領域へ",
                    std::int64_t(i)));
            }
        }
        if (auto w = plateMisalign(canvas, rects, i, W * H))
            warnings.push_back(std::move(*w));
    }

    // A set counts each hue once however many annotations use it. A shape's line colour counts
    // only while its stroke is on, so an unused default colour adds nothing.
    std::set<int> buckets;
    for (const Annotation &a : list) {
        if (ToolInfo::isShape(a.tool)) {
            if (a.filled && a.fillColor)
                if (const auto b = hueBucket(*a.fillColor))
                    buckets.insert(*b);
            if (a.strokeEnabled)
                if (const auto b = hueBucket(a.color))
                    buckets.insert(*b);
        } else if (a.tool == Tool::text) {
            if (const auto b = hueBucket(a.color))
                buckets.insert(*b);
        }
    }
    if (buckets.size() >= 3)
        warnings.push_back(warning(
            "too_many_hues",
            "有彩色の色相が" +
                std::to_string(buckets.size()) +
                "系統 (目安: 地+アクセントの2系統まで)。図形の既定色(赤)の混入も確認"));

    // The stable sort keeps list order among equal heights, so the same document names the same
    // text as the largest each time.
    std::stable_sort(heights.begin(), heights.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    // With no text taller than 8% of the canvas there is no headline to compare the others with,
    // and the check is skipped.
    if (!heights.empty() && heights.front().second > 0.08 * H) {
        const double h1 = heights.front().second;
        const QRectF top = rects[heights.front().first];
        // Texts close to the headline are taken as part of it and passed over. The zone adds 1.6
        // widths on each side and 0.8 heights above and below: a 300 x 50 headline claims 1260 x
        // 130.
        const QRectF grown =
            top.adjusted(-1.6 * top.width(), -0.8 * top.height(), 1.6 * top.width(),
                         0.8 * top.height());
        for (std::size_t k = 1; k < heights.size(); ++k) {
            if (lintMeets(rects[heights[k].first], grown))
                continue;
            const double ratio = h1 / std::max(heights[k].second, 1.0);
            // 60 against 50 gives 1.2 and is reported; 60 against 40 gives 1.5 and is not.
            if (ratio < 1.25) {
                char formatted[32];
                std::snprintf(formatted, sizeof formatted, "%.2f", ratio);
                warnings.push_back(indexedWarning(
                    canvas, "no_hierarchy",
                    "最大テキストと2番目のサイズが拮抗 (比" +
                        std::string(formatted) +
                        ")。主訴求を1つに絞りサイズ差を付ける",
                    std::int64_t(heights[k].first)));
            }
            // One comparison is enough: heights fall from here on, so any later text would give a
            // ratio at least as large.
            break;
        }
    }

    // The comparison is made signed because a threshold may be negative; against an unsigned count
    // it would turn into a huge number.
    if (std::int64_t(n) < minElements)
        warnings.push_back(warning(
            "low_density",
            "要素数" + std::to_string(n) + " (<" +
                std::to_string(minElements) +
                " = 同クラス実配信のp25)。散らし/チップ/帯で埋める (elegant 意図なら可)",
            "info"));

    const double cellW = W / kGridCols, cellH = H / kGridRows, cellArea = cellW * cellH;
    int occupied = 0;
    for (int row = 0; row < kGridRows; ++row) {
        for (int col = 0; col < kGridCols; ++col) {
            const QRectF cell(col * cellW, row * cellH, cellW, cellH);
            for (const QRectF &r : rects) {
                // A cell is taken when a single rectangle covers more than a fifth of it; partial
                // covers are not added together. Rectangles over 80% of the canvas count as
                // background, or one full-size picture would fill every cell.
                if (area(r) <= 0.8 * W * H && area(lintOverlap(r, cell)) > 0.2 * cellArea) {
                    ++occupied;
                    break;
                }
            }
        }
    }
    // The share is cut to a whole percent: 41 of 80 cells taken leaves 48.75, reported as 48.
    const int emptyPct = int((1 - occupied / double(kGridCols * kGridRows)) * 100);
    if (emptyPct > emptyMaxPct)
        warnings.push_back(warning(
            "empty_region",
            "空白セル" + std::to_string(emptyPct) +
                "% (>" + std::to_string(emptyMaxPct) +
                "% = 同クラス実配信のp75+5)。サブ写真 (丸切り抜き)/見どころチップ/装飾で埋める — 要素数が足りていてもスカスカに見える"));

    int warnCount = 0;
    for (const json &w : warnings)
        warnCount += w["level"] == "warn" ? 1 : 0;
    // The two tallest texts are compared directly, without the zone around the headline, so this
    // figure can differ from the ratio in a no_hierarchy warning. It is 0 with fewer than two
    // texts.
    const double hierarchyRatio =
        heights.size() >= 2 ? heights[0].second / std::max(heights[1].second, 1.0) : 0.0;
    return {{"ok", true},
            {"passed", warnCount == 0},
            {"warnCount", warnCount},
            {"ratioClass", cls},
            {"thresholds", {{"min_elements", minElements}, {"empty_max_pct", emptyMaxPct}}},
            {"warnings", std::move(warnings)},
            {"stats",
             {{"elements", n},
              {"hueBuckets", buckets.size()},
              {"textTier", heights.size()},
              {"hierarchyRatio", hierarchyRatio}}}};
}

json debugLayoutReport(const LintCanvas &canvas) {
    const QSizeF size = canvas.document.image().pointSize;
    const QRectF canvasRect(QPointF(0, 0), size);
    const auto &list = canvas.document.annotations();
    std::vector<QRectF> bounds;
    bounds.reserve(list.size());
    for (const Annotation &a : list)
        bounds.push_back(AnnotationGeometry::annotationBounds(a));
    // The backdrop under the texts is drawn once, over the box holding them all, and each text's
    // box is measured from it; a plain capture is read at its own pixels.
    std::optional<std::optional<AutoContrast::BackdropPicture>> backdrop;
    // The outer optional says whether drawing was tried and the inner one whether it gave a
    // picture, so a failed drawing is remembered and not repeated for each text.
    const auto backdropUnder = [&](const QRectF &box) -> std::optional<double> {
        if (!backdrop) {
            // At the finest density any of the texts is sampled at, within the pixel budget.
            QRectF area;
            double density = 0;
            // Filled texts are left out because contrastReply measures them against their own fill
            // and never asks for a backdrop.
            for (std::size_t j = 0; j < list.size(); ++j)
                if ((list[j].tool == Tool::text || list[j].tool == Tool::callout) &&
                    !list[j].filled) {
                    area = area.united(bounds[j]);
                    density = std::max(density, AutoContrast::sampleDensity(bounds[j]));
                }
            // The square root turns the pixel budget into a density: a 4000 x 4000 box at density
            // 1 would need 16 million pixels, so it is drawn at about 0.71 instead. The lower
            // bound of 1 avoids dividing by an empty box.
            const double ppp = std::min(
                density, std::sqrt(kReportBackdropPixels /
                                   std::max(area.width() * area.height(), 1.0)));
            backdrop = AutoContrast::renderBackdrop(canvas.document, canvas.below, area, ppp);
        }
        if (!*backdrop)
            return std::nullopt;
        return AutoContrast::bgLuminanceIn(**backdrop, box);
    };
    const auto boundsOf = [&bounds](std::int64_t j) { return bounds[std::size_t(j)]; };
    json elements = json::array(), notes = json::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Annotation &a = list[i];
        const QRectF &R = bounds[i];
        const double visible = lintMeets(R, canvasRect) ? area(lintOverlap(R, canvasRect)) : 0;
        // The share of the annotation outside the canvas: a 200 x 100 box hanging 50 points over
        // the right edge shows 15000 of 20000, which gives 0.25.
        const double off = 1 - visible / std::max(area(R), 1.0);
        json overlaps = json::array();
        // Touching edges count as overlap, and the relation holds both ways: if element 2 lists 5,
        // element 5 lists 2.
        for (std::size_t j = 0; j < list.size(); ++j)
            if (j != i && lintMeets(bounds[j], R))
                overlaps.push_back(j);
        const std::string tool = ToolInfo::caseName(a.tool);
        json element{{"index", i},
                     {"tool", tool},
                     {"rect",
                      {{"x", round1(R.x())},
                       {"y", round1(R.y())},
                       {"w", round1(R.width())},
                       {"h", round1(R.height())}}},
                     {"offCanvas", round2(off)},
                     {"overlaps", std::move(overlaps)}};
        if (a.tool == Tool::text || a.tool == Tool::callout) {
            element["text"] = lintPrefix(a.text, 24);
            // Unlike debugContrastAt, this takes the bounds already measured and the one shared
            // picture, so a further text does not cause a further drawing.
            const json measured = contrastReply(a, [&] {
                return AutoContrast::effectiveBGLuminance(canvas.document, std::int64_t(i),
                                                          boundsOf, backdropUnder);
            });
            // The text's luminance is left out of the element, and the recommendation appears only
            // in the note for a text that is hard to read.
            for (const char *key : {"contrast", "readable", "bgLum"})
                if (measured.contains(key))
                    element[key] = measured[key];
            if (measured.value("readable", true) == false) {
                const std::string contrast =
                    measured.contains("contrast") ? measured["contrast"].dump() : "?";
                notes.push_back(
                    "text#" + std::to_string(i) +
                    " コントラスト低め(contrast " +
                    contrast + "): 「" + lintPrefix(a.text, 10) +
                    "」意図的な低コントラストならOK / 読ませたいなら " +
                    measured.value("recommend", std::string()) + " へ");
            }
        }
        // Up to 12% outside the canvas passes without a note, though `offCanvas` still reports it.
        if (off > 0.12)
            notes.push_back(
                "#" + std::to_string(i) + "(" + tool + ") が画面外に " + std::to_string(int(off * 100)) +
                "%: 意図的なはみ出し(ブリード)ならOK / 見せたいなら収める");
        elements.push_back(std::move(element));
    }
    return {{"ok", true},
            {"canvas", {{"w", std::int64_t(size.width())}, {"h", std::int64_t(size.height())}}},
            {"count", list.size()},
            {"elements", std::move(elements)},
            {"notes", std::move(notes)},
            {"notesMeaning",
             "notes は検出した状態であってエラーではない。意図通りなら無視してよい(低コントラスト/はみ出し/重なりは意図的デザインのこともある)。"}};
}

json withCanvas(CanvasView &view, std::function<std::int64_t(std::int64_t)> uidOf,
                const std::function<json(const LintCanvas &)> &body) {
    // The caches are declared before the renderer that uses them, so they are destroyed after it.
    // All three locals end with this call, so `body` must finish its work before returning and
    // keep no reference to the canvas.
    RenderCaches caches;
    CanvasRenderer renderer(view.document(), view.viewState(), caches, view.painters());
    // The last member, the backdrop hook, stays empty, so backdropStats draws from the renderer's
    // lower layers.
    LintCanvas canvas{view.document(), &renderer.belowForExport(), std::move(uidOf), {}};
    return body(canvas);
}

} // namespace pictavo::ReviewLint
