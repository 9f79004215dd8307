/*
 * Turns a list of annotations into one HTML string and a JSON reply. nativeToHTML copies the
 * members, asks patchedOrigin for stored HTML, and only when there is none measures the common
 * bounds. Their top left corner is the origin that boxElement and textElement subtract from each
 * position. animationOf runs before its member's element is built, because its declarations go
 * into that element's style while its keyframe block waits for the style tag at the end. Losses
 * and warnings gather in lists passed by reference and end up in the reply; nothing is kept
 * between calls.
 */
#include "canvas/automation/NativeToHTML.h"

#include "canvas/automation/CLocaleFormat.h"
#include "canvas/automation/SceneStateHash.h"
#include "canvas/geometry/AnnotationGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace pictavo::NativeToHTML {

namespace {

using json = nlohmann::json;

// A number for a printf format; one that is not finite is written as 0, so that the CSS stays
// readable.
double finite(double v) {
    return std::isfinite(v) ? v : 0;
}

// One decimal is kept, so 12.34 becomes "12.3px".
std::string px(double v) {
    return cLocaleFormat("%.1fpx", finite(v));
}

// %g drops trailing zeros: 90.0 gives "90" and 1.5 gives "1.5".
std::string shortNumber(double v) {
    return cLocaleFormat("%g", finite(v));
}

// A colour channel 0...1 as 0...255, rounded half away from zero.
int channel(double v) {
    // Clamping comes before scaling, so a component above 1 cannot need more than two hex digits.
    // 0.5 gives 127.5, which rounds to 128.
    return int(std::lround(std::clamp(finite(v), 0.0, 1.0) * 255));
}

// Escapes for text inside a double-quoted attribute.
std::string attributeEscaped(const std::string &text) {
    // Working byte by byte leaves UTF-8 intact, because the bytes of a multi-byte character are
    // all 0x80 or above and match none of the tests.
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
    return out;
}

// `text` as a single-quoted CSS string: a page's font name may hold quotes, backslashes and
// line breaks.
std::string cssString(const QString &text) {
    std::string out = "'";
    for (const char c : text.toStdString()) {
        // char may be signed. Without the cast a UTF-8 byte above 0x7F could be negative, pass the
        // test for control characters and be escaped.
        const auto u = static_cast<unsigned char>(c);
        // The space written after the hex code ends the escape. Without it a following letter from
        // a to f or a digit would be read as part of the code; a line feed before "b" gives "\a
        // b".
        if (c == '\\' || c == '\'')
            (out += '\\') += c;
        else if (u < 0x20 || u == 0x7F)
            out += cLocaleFormat("\\%x ", unsigned(u));
        else
            out += c;
    }
    return out + "'";
}

// Only the style is escaped here. The content goes in as it is, since it may be nested elements,
// so callers must escape plain text first.
std::string element(const char *tag, const std::string &style, const std::string &content) {
    return std::string("<") + tag + " style=\"" + attributeEscaped(style) + "\">" + content + "</" +
           tag + ">";
}

// The content of a text element: HTML escapes, line breaks as <br>.
std::string escapedText(const QString &text) {
    // Quotes stay as they are, because this text stands between tags and not inside an attribute.
    std::string out;
    for (const char c : text.toStdString()) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '\n')
            out += "<br>";
        else
            out += c;
    }
    return out;
}

// The CSS weight of a native font weight.
int cssWeight(double w) {
    // The bounds ascend and are exclusive, and the first one above the weight wins: 0 is below
    // 0.12 and gives 400, while 0.12 itself gives 500 and 0.4 gives 700.
    static constexpr std::pair<double, int> steps[] = {{-0.7, 100}, {-0.5, 200}, {-0.2, 300},
                                                       {0.12, 400}, {0.27, 500}, {0.35, 600},
                                                       {0.48, 700}, {0.59, 800}};
    for (const auto &[below, css] : steps)
        if (w < below)
            return css;
    // NaN fails each comparison above and gets here too, so it is told apart and becomes the
    // regular weight; real values from 0.59 up become 900.
    return std::isnan(w) ? 400 : 900;
}

// A colour of up to four components (missing red, green, blue 0, missing alpha 1).
Color colourOf(const std::vector<double> &c, std::optional<double> alpha = std::nullopt) {
    // A given alpha wins over a fourth component. {1, 0, 0} without one is opaque red.
    const auto at = [&c](std::size_t i, double fallback) { return i < c.size() ? c[i] : fallback; };
    return Color::rgba(at(0, 0), at(1, 0), at(2, 0), alpha.value_or(at(3, 1)));
}

std::string stopText(const GradientStop &stop) {
    // The position is a fraction of the gradient: 0.25 is written as 25%.
    return hex(colourOf(stop.rgba)) + cLocaleFormat(" %.0f%%", finite(stop.loc * 100));
}

std::string shadowText(const ShadowSpec &s) {
    // CSS reads the four lengths by position as x, y, blur and spread. The shadow's own opacity
    // replaces any alpha in its colour list.
    return cLocaleFormat("%.0fpx %.0fpx %.0fpx %.0fpx ", finite(s.offsetX), finite(s.offsetY),
                         finite(s.blur), finite(s.spread)) +
           hex(colourOf(s.color, s.opacity));
}

template <typename T, typename F>
std::string joinedWith(const std::vector<T> &items, const char *separator, F &&text) {
    // The separator goes before each item except the first, so an empty list gives an empty string
    // and one item stands alone.
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        out += text(items[i]);
    }
    return out;
}

// The CSS keyframes of a looping member and the animation declarations of its element.
struct MemberAnimation {
    std::string block;
    std::string declarations;
};

// Needs animLoop set and at least one keyframe, since both are read without a test; the caller
// checks them.
MemberAnimation animationOf(const Annotation &a, std::size_t i, std::vector<std::string> &lossy,
                            std::vector<std::string> &warnings) {
    const AnimLoopSpec &loop = *a.animLoop;
    // The member's position makes the name unique within the fragment, so two looping members do
    // not share keyframes.
    const std::string name = "pvk" + std::to_string(i);
    const double P = loop.period, D = loop.delay;
    // The loop's window opens after the delay and the animation's in time: a delay of 1, animTIn
    // of 0.5 and a period of 2 give 1.5 to 3.5.
    const double s = D + a.animTIn, e = s + P;
    std::vector<const AnimKeyframe *> inside, outside;
    // The tolerance of 0.001 keeps keyframes lying exactly on either end in spite of rounding. The
    // lists hold pointers into a.animKeys, which stays unchanged during this call.
    for (const AnimKeyframe &k : a.animKeys)
        (s - 0.001 <= k.t && k.t <= e + 0.001 ? inside : outside).push_back(&k);
    if (!outside.empty()) {
        warnings.push_back(
            "member " + std::to_string(i) + ": " + std::to_string(outside.size()) +
            " keyframe(s) at t=" +
            joinedWith(outside, ", ",
                       [](const AnimKeyframe *k) { return cLocaleFormat("%.2f", finite(k->t)); }) +
            " lie outside the loop period " + cLocaleFormat("[%.2f..%.2f]", finite(s), finite(e)) +
            " — the native loop never reaches them either, so they were omitted; move them "
            "inside the period or widen it with setAnimLoop");
    }
    // With no keyframe inside the window all of them are taken, because used.front() below needs
    // at least one.
    std::vector<const AnimKeyframe *> used = inside;
    if (used.empty())
        for (const AnimKeyframe &k : a.animKeys)
            used.push_back(&k);
    std::vector<std::string> lines;
    double last = -1;
    bool fontScaled = false;
    // Translations are measured from this keyframe, so the element begins at the place its left
    // and top give it.
    const AnimKeyframe &first = *used.front();
    for (const AnimKeyframe *k : used) {
        // The time becomes a fraction of the period: t = 2.5 in a window from 1.5 with a period of
        // 2 gives 0.5, written as 50%. The lower limit on the period prevents a division by zero,
        // and the clamp pulls times just outside the window onto its ends.
        const double f = std::clamp((k->t - s) / (P > 0.001 ? P : 0.001), 0.0, 1.0);
        // A keyframe that falls on nearly the same percentage as the last one written is skipped,
        // so the earlier one wins. Starting last at -1 lets the first keyframe through.
        if (std::fabs(f - last) < 0.0005)
            continue;
        last = f;
        double scale = k->scale;
        // An animated font size is expressed as a scale, replacing the keyframe's own: a text of
        // size 24 with a keyframe at 36 gets scale 1.5. Base sizes up to 0.5 are left out, as they
        // would be the divisor.
        if (a.tool == Tool::text && a.fontSize > 0.5)
            if (const auto it = k->params.find("fontSize");
                it != k->params.end() && std::fabs(it->second - a.fontSize) > 0.05) {
                scale = it->second / a.fontSize;
                fontScaled = true;
            }
        std::string rotation;
        // Angles are in radians and CSS gets degrees; tiny ones are left out of the transform.
        if (std::fabs(k->rotation) > 0.0005)
            rotation =
                cLocaleFormat(" rotate(%.2fdeg)", finite(k->rotation * 180 / std::numbers::pi));
        // These turns are only reported, as the transform below has no part for them.
        if (std::fabs(k->yaw) > 0.0005 || std::fabs(k->pitch) > 0.0005)
            lossy.push_back("yaw/pitch keyframes (member " + std::to_string(i) + ")");
        // The translation stands first in the transform, so the rotation and scale after it do not
        // turn or stretch the movement itself.
        std::string line =
            cLocaleFormat("%.1f%% { transform: translate(%.1fpx, %.1fpx)", finite(f * 100),
                          finite(k->cx - first.cx), finite(k->cy - first.cy)) +
            rotation +
            cLocaleFormat(" scale(%.4f); opacity: %.3f;", finite(scale), finite(k->opacity));
        // Only a complete set of four control points is an easing.
        if (k->easeCP && k->easeCP->size() == 4) {
            // The curve applies from this keyframe to the next one; keyframes without it follow
            // the linear timing of the declaration.
            const auto &cp = *k->easeCP;
            line += cLocaleFormat(" animation-timing-function: cubic-bezier(%.3f,%.3f,%.3f,%.3f);",
                                  finite(cp[0]), finite(cp[1]), finite(cp[2]), finite(cp[3]));
        }
        lines.push_back(line + " }");
    }
    // A period of 2, count of 3, alternate and a delay of 0.5 give "animation:pvk0 2s linear 3
    // alternate 0.5s;". The fill mode must follow this shorthand, which would otherwise reset it;
    // "both" shows the first keyframe during the delay. A scale that stands for a font size grows
    // from the top left corner, where CSS would use the centre.
    MemberAnimation out;
    out.block = "@keyframes " + name + " { " +
                joinedWith(lines, " ", [](const std::string &l) { return l; }) + " }";
    // A count of 0 or less is endless, natively and in CSS alike.
    out.declarations = "animation:" + name + " " + shortNumber(P) + "s linear " +
                       (loop.count > 0 ? shortNumber(loop.count) : std::string("infinite")) +
                       (loop.alternate ? " alternate" : "") +
                       (D > 0 ? " " + shortNumber(D) + "s" : std::string()) + ";" +
                       "animation-fill-mode:both;" +
                       (fontScaled ? "transform-origin:left top;" : "");
    return out;
}

std::string boxElement(const Annotation &a, double bx, double by, const std::string &animation) {
    // The two corners may come in either order, hence the minimum and the absolute size. The
    // outset then makes room for the border: start x 10, origin 6 and a stroke of 4 on all edges
    // put the left side at 0.
    const QRectF r = strokeOutset(
        QRectF(std::min(a.start.x(), a.end.x()) - bx, std::min(a.start.y(), a.end.y()) - by,
               std::fabs(a.end.x() - a.start.x()), std::fabs(a.end.y() - a.start.y())),
        a);
    // With border-box the width includes the border. A native width of 100 with a stroke of 4 on
    // both sides is written as 108 and leaves 100 inside.
    std::string style = "position:absolute;box-sizing:border-box;left:" + px(r.x()) +
                        ";top:" + px(r.y()) + ";width:" + px(r.width()) +
                        ";height:" + px(r.height()) + ";";
    // A gradient needs two stops; with fewer the plain fill colour is used if there is one. The
    // angle is shifted by 90, so a native 0 becomes 90deg, which CSS paints from left to right.
    if (a.filled) {
        if (a.fillKind == 1 && a.fillGradientStops.size() >= 2)
            style += "background:linear-gradient(" + shortNumber(a.gradientAngle + 90) + "deg, " +
                     joinedWith(a.fillGradientStops, ", ", stopText) + ");";
        else if (a.fillColor)
            style += "background:" + hex(*a.fillColor) + ";";
    }
    const double S = a.strokeEnabled ? a.lineWidth : 0;
    if (S > 0.01) {
        const std::string value = px(S) + " solid " + hex(a.color);
        // All four edge bits set give one border property; otherwise each set bit gives its own,
        // so 5 draws top and bottom. The bits must mean the same edges here as in strokeOutset.
        if ((a.strokeEdges & 15) == 15) {
            style += "border:" + value + ";";
        } else {
            static constexpr std::pair<int, const char *> edges[] = {{1, "border-top:"},
                                                                     {2, "border-right:"},
                                                                     {4, "border-bottom:"},
                                                                     {8, "border-left:"}};
            for (const auto &[bit, property] : edges)
                if (a.strokeEdges & bit)
                    style += property + value + ";";
        }
    }
    // CSS measures the radius at the outer side of the border, while the native one belongs to the
    // inner rectangle. Adding the stroke width keeps the inner curve: radius 8 with stroke 2 is
    // written as 10px.
    const double stroke = std::max(S, 0.0);
    if (a.cornerRadii.size() == 4)
        style += "border-radius:" +
                 joinedWith(a.cornerRadii, " ", [stroke](double r) { return px(stroke + r); }) +
                 ";";
    else if (stroke + a.cornerRadius > 0.5)
        style += "border-radius:" + px(stroke + a.cornerRadius) + ";";
    if (!a.shadows.empty())
        style += "box-shadow:" + joinedWith(a.shadows, ", ", shadowText) + ";";
    // Nearly full opacity is left out, as 1 is the CSS default.
    if (a.opacity < 0.999)
        style += cLocaleFormat("opacity:%.3f;", finite(a.opacity));
    return element("div", style + animation, "");
}

std::string textElement(const Annotation &a, double bx, double by, const std::string &animation) {
    // No height is written, so the page's own text layout decides it.
    std::string style = "position:absolute;left:" + px(std::min(a.start.x(), a.end.x()) - bx) +
                        ";top:" + px(std::min(a.start.y(), a.end.y()) - by) + ";";
    // A text that wraps at a width wraps at the same width on the page; any other keeps its
    // lines as they are.
    if (a.textWrapWidth > 1 && a.normalizedTextRuns().empty())
        style += "width:" + px(a.textWrapWidth) + ";";
    else if (!a.text.contains(QLatin1Char('\n')))
        style += "white-space:nowrap;";
    style += "font-size:" + px(a.fontSize) + ";color:" + hex(a.color) +
             ";font-weight:" + std::to_string(cssWeight(a.fontWeight)) + ";";
    if (a.isItalic)
        style += "font-style:italic;";
    // The two names in double underscores are markers and become font stacks; other names are
    // quoted by cssString, and element then escapes the result for the attribute.
    if (!a.fontFamily)
        style += "font-family:-apple-system,'Hiragino Sans',sans-serif;";
    else if (*a.fontFamily == QLatin1String("__mono__"))
        style += "font-family:ui-monospace,'SF Mono',Menlo,monospace;";
    else if (*a.fontFamily == QLatin1String("__rounded__"))
        style += "font-family:ui-rounded,-apple-system,'Hiragino Maru Gothic ProN',sans-serif;";
    else
        style += "font-family:" + cssString(*a.fontFamily) + ",sans-serif;";
    // The spacing is relative to the font size: 0.05 at 20px adds 1px between letters.
    if (std::fabs(a.letterSpacing) > 0.001)
        style += cLocaleFormat("letter-spacing:%.3fem;", finite(a.letterSpacing));
    // Other values get no property and keep the page's default alignment.
    if (a.textAlign == 2)
        style += "text-align:right;";
    else if (a.textAlign == 1)
        style += "text-align:center;";
    if (a.opacity < 0.999)
        style += cLocaleFormat("opacity:%.3f;", finite(a.opacity));
    std::string content;
    const std::vector<TextStyleRun> runs = a.normalizedTextRuns();
    if (runs.empty()) {
        content = escapedText(a.text);
    } else {
        // p counts characters of the unescaped text. Pieces must be cut before escaping, because
        // an escape changes their length.
        qsizetype p = 0;
        for (const TextStyleRun &run : runs) {
            // The clamp cuts a run that reaches past the end and turns a negative length into 0:
            // runs of 6 and 9 over 10 characters take 6 and 4.
            const qsizetype n = std::clamp<qsizetype>(qsizetype(run.length), 0, a.text.size() - p);
            const std::string piece = escapedText(a.text.mid(p, n));
            p += n;
            std::string span;
            if (run.fontSize)
                span += "font-size:" + px(*run.fontSize) + ";";
            if (run.color && run.color->size() >= 3)
                span += "color:" + hex(colourOf(*run.color)) + ";";
            if (run.weight)
                span += "font-weight:" + std::to_string(cssWeight(*run.weight)) + ";";
            // An explicit false is written as normal, since the span would otherwise inherit
            // italics from the element around it.
            if (run.italic)
                span += *run.italic ? "font-style:italic;" : "font-style:normal;";
            // A run without styles of its own is added bare and takes the look of the surrounding
            // element.
            content += span.empty() ? piece : element("span", span, piece);
        }
    }
    return element("div", style + animation, content);
}

json failedReply(const char *error) {
    return {{"ok", false}, {"error", error}};
}

// The HTML the group came from, while the group still hashes as it did when converted.
std::optional<std::string> patchedOrigin(const std::vector<Annotation> &list) {
    // The list must not be empty. Only the first member's record is consulted, but the hash below
    // covers the whole list.
    const auto &data = list.front().htmlProvenanceData;
    if (!data)
        return std::nullopt;
    // Parsing runs without exceptions; broken data gives a discarded value, which is not an object
    // and so leads to regeneration.
    const json record = json::parse(data->begin(), data->end(), nullptr, false);
    if (!record.is_object())
        return std::nullopt;
    // Both entries must be strings, or the reads below would throw.
    const auto origin = record.find("origin"), hash = record.find("hash");
    if (origin == record.end() || hash == record.end() || !origin->is_string() ||
        !hash->is_string())
        return std::nullopt;
    if (hash->get<std::string>() != SceneStateHash::sceneStateHash(list))
        return std::nullopt;
    return origin->get<std::string>();
}

} // namespace

// The edge bits are 1 top, 2 right, 4 bottom and 8 left. A box at (10, 10) of 100 by 50 with a
// line of 4 on top and bottom becomes (10, 6) of 100 by 58. Writing the width test as a negation
// also turns away NaN.
QRectF strokeOutset(const QRectF &rect, const Annotation &a) {
    const double L = a.lineWidth;
    if (a.tool != Tool::rect || !a.strokeEnabled || !(L > 0.01))
        return rect;
    QRectF r = rect;
    if (a.strokeEdges & 8)
        r.adjust(-L, 0, 0, 0);
    if (a.strokeEdges & 1)
        r.adjust(0, -L, 0, 0);
    if (a.strokeEdges & 2)
        r.adjust(0, 0, L, 0);
    if (a.strokeEdges & 4)
        r.adjust(0, 0, 0, L);
    return r;
}

std::string hex(const Color &c) {
    // An alpha that is not finite counts as opaque, whereas such a colour channel becomes 0. Red
    // at half alpha gives "rgba(255,0,0,0.500)".
    const double alpha = std::isfinite(c.alpha) ? std::clamp(c.alpha, 0.0, 1.0) : 1.0;
    if (alpha < 0.999)
        return cLocaleFormat("rgba(%d,%d,%d,%.3f)", channel(c.red), channel(c.green),
                             channel(c.blue), alpha);
    return cLocaleFormat("#%02X%02X%02X", channel(c.red), channel(c.green), channel(c.blue));
}

json nativeToHTML(const std::vector<Annotation> &annotations,
                  const std::vector<std::int64_t> &members, std::int64_t groupID) {
    // The order of the members is kept, and it matters: on the page later elements are painted
    // over earlier ones. An index given twice is written twice.
    std::vector<Annotation> list;
    for (const std::int64_t index : members)
        if (index >= 0 && index < std::int64_t(annotations.size()))
            list.push_back(annotations[std::size_t(index)]);
    if (list.empty())
        return failedReply("no members");
    // This comes before the bounds are measured, so the stored HTML is returned even for a group
    // whose bounds would be refused; the reply then has no box.
    if (const auto origin = patchedOrigin(list))
        return {{"ok", true},
                {"html", *origin},
                {"mode", "patched"},
                {"lossy", false},
                {"groupID", groupID}};
    // The group's bounds: every member's box with its border outside it.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    // The limits start at opposite infinities so that the first finite box replaces them. Members
    // with no HTML mapping count as well, and taking both sides in each minimum and maximum copes
    // with boxes of negative size.
    for (const Annotation &a : list) {
        const QRectF box = strokeOutset(AnnotationGeometry::annotationBounds(a), a);
        if (!std::isfinite(box.left()) || !std::isfinite(box.top()) ||
            !std::isfinite(box.right()) || !std::isfinite(box.bottom()))
            continue;
        x0 = std::min({x0, box.left(), box.right()});
        x1 = std::max({x1, box.left(), box.right()});
        y0 = std::min({y0, box.top(), box.bottom()});
        y1 = std::max({y1, box.top(), box.bottom()});
    }
    // Both sides must exceed 1. If no box was finite, the differences are minus infinity and fail
    // here; the negated form refuses NaN too.
    if (!(x1 - x0 > 1) || !(y1 - y0 > 1) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        return failedReply("empty group bounds");
    std::vector<std::string> lossy, warnings, blocks;
    std::string body;
    // From here on i is the position in the copied list. The warnings and keyframe names use it,
    // so the annotation at index 7 may be called member 1.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Annotation &a = list[i];
        // The checks down to the keyframes only record what gets lost; the member is still written
        // without that feature.
        if (a.fillKind >= 2)
            lossy.push_back("mesh/image fill");
        if (a.outlineWidth > 0.01)
            lossy.push_back("text outline");
        if (a.rotation != 0 || a.yaw != 0 || a.pitch != 0)
            lossy.push_back("rotation/yaw/pitch");
        if (!a.animKeys.empty() && !a.animLoop)
            lossy.push_back("non-looping keyframes (only looped cycles export)");
        std::string animation;
        // Both conditions are what animationOf relies on. Other members keep an empty string,
        // which adds nothing to their style.
        if (!a.animKeys.empty() && a.animLoop) {
            MemberAnimation m = animationOf(a, i, lossy, warnings);
            blocks.push_back(std::move(m.block));
            animation = std::move(m.declarations);
        }
        if (a.tool == Tool::rect)
            body += boxElement(a, x0, y0, animation);
        else if (a.tool == Tool::text)
            body += textElement(a, x0, y0, animation);
        else
            lossy.push_back(std::string("tool ") + ToolInfo::caseName(a.tool) +
                            " has no HTML mapping (skipped)");
    }
    // The relative position makes this element the reference for the absolute places of its
    // children.
    std::string html =
        element("div", "position:relative;width:" + px(x1 - x0) + ";height:" + px(y1 - y0), body);
    if (!blocks.empty())
        html += "<style>" + joinedWith(blocks, "\n", [](const std::string &b) { return b; }) +
                "</style>";
    // bboxX and bboxY are the origin taken off each position; adding them to an element's left and
    // top leads back to canvas coordinates. Warnings alone do not set lossy.
    json reply = {
        {"ok", true},         {"html", html}, {"mode", "regenerated"}, {"lossy", !lossy.empty()},
        {"groupID", groupID}, {"bboxX", x0},  {"bboxY", y0},           {"bboxW", x1 - x0},
        {"bboxH", y1 - y0}};
    if (!lossy.empty()) {
        // The set removes repeats and sorts, so three rotated members are named once.
        const std::set<std::string> distinct(lossy.begin(), lossy.end());
        reply["unsupported"] = std::vector<std::string>(distinct.begin(), distinct.end());
    }
    if (!warnings.empty())
        reply["warnings"] = warnings;
    return reply;
}

json debugNativeToHTML(const std::vector<Annotation> &annotations, std::int64_t index) {
    if (index < 0 || index >= std::int64_t(annotations.size()))
        return failedReply("bad index");
    // Group 0 means no group. Without that case, asking for a lone annotation would gather all the
    // ungrouped ones.
    const std::int64_t group = annotations[std::size_t(index)].groupID;
    std::vector<std::int64_t> members;
    if (group == 0)
        members.push_back(index);
    else
        for (std::size_t i = 0; i < annotations.size(); ++i)
            if (annotations[i].groupID == group)
                members.push_back(std::int64_t(i));
    return nativeToHTML(annotations, members, group);
}

} // namespace pictavo::NativeToHTML
