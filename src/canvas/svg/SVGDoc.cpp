/*
 * Builds an SVG document as text. Drawing calls add markup to body_, while clip paths, filters,
 * gradients and masks go to defs_ and return the id by which the markup refers to them. finish
 * writes the header, the definitions and then the body, so a definition may be added after the
 * element that uses it, as long as finish has not run yet. Static helpers turn numbers, colours,
 * paths and text into SVG syntax, and a picture too large for one data URI is cut into bands of
 * rows.
 */
#include "canvas/svg/SVGDoc.h"

#include "imaging/PNGBytes.h"

#include <cstring>

#include "document/GradientSpec.h"
#include "document/paint/GradientSpecOps.h"

#include <QImage>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace pictavo {

namespace {

// Rounds to `places` decimals (halves away from zero) and writes the result without a point
// when it is whole. std::to_chars ignores the C locale, so a point is always the separator.
std::string fixed(double v, double scale, int places) {
    // SVG numbers have no spelling for NaN or infinity, so both become 0.
    if (!std::isfinite(v))
        return "0";
    // scale must be ten to the power of places: with 100 and 2, 12.346 becomes 1234.6, then 1235,
    // then 12.35.
    const double r = std::round(v * scale) / scale;
    // A finite value can still overflow in the multiplication, as 1e308 times 100 does.
    if (!std::isfinite(r))
        return "0";
    // Room for the largest double in fixed notation: 309 digits, a sign, a point and the decimals.
    char buf[400];
    const bool whole = r == std::trunc(r);
    // A negative zero, as from -0.001 at two places, would print as "-0"; it is replaced by plain
    // zero. A value that is not whole keeps all its places, so 2.5 gives "2.50".
    const auto res = std::to_chars(buf, buf + sizeof buf, r == 0 ? 0.0 : r,
                                   std::chars_format::fixed, whole ? 0 : places);
    return res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0");
}

// Infinity gives 0 like NaN does, not 1.
double clamp01(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// Writes the low eight bits as two digits, high half first: 171 gives "ab".
std::string byte2(int v) {
    static const char digits[] = "0123456789abcdef";
    return {digits[(v >> 4) & 15], digits[v & 15]};
}

// Both ends are settled before the conversion, since casting a double outside the range of int is
// undefined. 0.5 gives 127.5, which rounds to 128.
int component255(double c) {
    if (c >= 1)
        return 255;
    // Written as a negation so that NaN lands here too.
    if (!(c > 0))
        return 0;
    return int(std::round(c * 255));
}

// Takes and returns a reference so that attributes can be chained; a temporary does not bind to
// it, so callers name their element first.
SvgElement &withRect(SvgElement &e, const QRectF &r) {
    return e.rect(r.x(), r.y(), r.width(), r.height());
}

} // namespace

// The element is turned into text here, so later changes to it do not reach the document.
void SVGDoc::append(const SvgElement &element) {
    body_.push_back(element.text());
}

void SVGDoc::append(std::string markup) {
    body_.push_back(std::move(markup));
}

// Nesting comes from order alone: whatever content appends to body_ lands between the two tags.
void SVGDoc::group(const SvgElement &group, const std::function<void()> &content) {
    body_.push_back(group.startTag());
    content();
    body_.push_back(group.endTag());
}

void SVGDoc::groups(const std::vector<SvgElement> &nested, const std::function<void()> &content) {
    groupsFrom(nested, 0, content);
}

// Opens the groups from first onwards, outermost first, and runs content once inside the last. For
// A and B the body gets A's start, B's start, the content, B's end and A's end. An empty list adds
// no tags.
void SVGDoc::groupsFrom(const std::vector<SvgElement> &nested, std::size_t first,
                        const std::function<void()> &content) {
    if (first == nested.size()) {
        content();
        return;
    }
    group(nested[first], [&] { groupsFrom(nested, first + 1, content); });
}

// All kinds of definition share one counter, so ids stay unique even across letters: after g5
// comes m6. The letter leads because an XML id may not begin with a digit.
std::string SVGDoc::nextId(char letter) {
    ++idSeq_;
    return letter + std::to_string(idSeq_);
}

// Several paths clip to their union, and evenOdd applies within each path, not between them. An
// empty list gives a clip path that hides everything.
std::string SVGDoc::addClipPath(const std::vector<std::string> &paths, bool evenOdd) {
    const std::string id = nextId('c');
    SvgElement clip("clipPath");
    clip.attr("id", id);
    for (const std::string &d : paths) {
        SvgElement path("path");
        path.attr("d", d);
        if (evenOdd)
            path.attr("clip-rule", "evenodd");
        clip.child(path);
    }
    defs_.push_back(clip.text());
    return id;
}

std::string SVGDoc::addDropShadowFilter(const std::vector<ShadowRecord> &specs,
                                        const QRectF &around) {
    const std::string id = nextId('f');
    // The filter region cuts off whatever lies outside it, so it must hold the widest shadow. A
    // Gaussian has all but faded at three deviations: offsets 4 and 10 with a blur of 6 give 10 +
    // 18 + 8 = 36. Without shadows the margin stays 8.
    double m = 8;
    for (const ShadowRecord &r : specs)
        m = std::max(m, std::max(std::abs(r.dx), std::abs(r.dy)) + 3 * std::max(r.blur, 0.0) + 8);
    // The canvas composites its shadows in sRGB; filters default to linear light, which
    // renders a translucent source through the filter visibly stronger.
    SvgElement filter("filter");
    // The region is given in drawing coordinates; by default it would be read as fractions of the
    // element's bounding box.
    filter.attr("id", id).attr("filterUnits", "userSpaceOnUse");
    withRect(filter, around.adjusted(-m, -m, m, m)).attr("color-interpolation-filters", "sRGB");
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const ShadowRecord &r = specs[i];
        // Each shadow's steps have names of their own, such as s0b, s0o and s0, so that several
        // shadows can share one filter.
        const std::string n = "s" + std::to_string(i);
        filter.child(SvgElement("feGaussianBlur")
                         .attr("in", "SourceAlpha")
                         .attr("stdDeviation", std::max(r.blur, 0.0))
                         .attr("result", n + "b"));
        filter.child(SvgElement("feOffset")
                         .attr("in", n + "b")
                         .attr("dx", r.dx)
                         .attr("dy", r.dy)
                         .attr("result", n + "o"));
        filter.child(SvgElement("feFlood")
                         .attr("flood-color", hex(r.color))
                         .attr("flood-opacity", f3(r.opacity)));
        // No "in" is given, so the input is the result of the step just before, the flood; nothing
        // may come between the two. The flood is kept only where the moved blur has coverage,
        // which yields the coloured shadow.
        filter.child(SvgElement("feComposite")
                         .attr("in2", n + "o")
                         .attr("operator", "in")
                         .attr("result", n));
    }
    SvgElement merge("feMerge");
    // Later merge nodes are painted over earlier ones, so walking backwards puts the first shadow
    // on top of the others. The test precedes the decrement because the index is unsigned.
    for (std::size_t i = specs.size(); i-- > 0;)
        merge.child(SvgElement("feMergeNode").attr("in", "s" + std::to_string(i)));
    merge.child(SvgElement("feMergeNode").attr("in", "SourceGraphic"));
    filter.child(merge);
    defs_.push_back(filter.text());
    return id;
}

// Projects the four corners onto the gradient's direction and spans the line from the lowest to
// the highest value. A 100 by 50 rectangle at the origin gives 0 to 100 at 0 degrees and, running
// downwards, 0 to 50 at 90. The line passes through the coordinate origin, not the rectangle's
// centre; the colours are the same, as they vary only along the direction.
std::string SVGDoc::addLinearGradient(const GradientSpec &spec, const QRectF &rect,
                                      double angleDeg) {
    const std::string id = nextId('g');
    const double a = angleDeg * 3.141592653589793 / 180;
    const double c = std::cos(a), sn = std::sin(a);
    double lo = 0, hi = 0;
    // The range starts from the first corner: starting from 0 would stretch it for a rectangle
    // away from the origin.
    bool first = true;
    for (const QPointF &p :
         {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const double v = p.x() * c + p.y() * sn;
        lo = first ? v : std::min(lo, v);
        hi = first ? v : std::max(hi, v);
        first = false;
    }
    SvgElement gradient("linearGradient");
    gradient.attr("id", id)
        .attr("gradientUnits", "userSpaceOnUse")
        .attr("x1", c * lo)
        .attr("y1", sn * lo)
        .attr("x2", c * hi)
        .attr("y2", sn * hi);
    // SVG raises an offset smaller than the one before it, so the stops must be in ascending
    // order.
    for (const GradientStop &stop : sorted(spec)) {
        const Color k = color(stop);
        SvgElement e("stop");
        e.attr("offset", f3(stop.loc)).attr("stop-color", hex(k));
        if (k.alpha < 0.999)
            e.attr("stop-opacity", f3(k.alpha));
        gradient.child(e);
    }
    defs_.push_back(gradient.text());
    return id;
}

// White lets the drawing through and black hides it, so the given elements punch holes into the
// bounds. They are inserted as they are and must be complete markup. Anything outside the bounds
// is hidden as well.
std::string SVGDoc::addMask(const QRectF &bounds, const std::vector<std::string> &blackElements) {
    const std::string id = nextId('m');
    SvgElement mask("mask");
    mask.attr("id", id).attr("maskUnits", "userSpaceOnUse");
    withRect(mask, bounds);
    SvgElement white("rect");
    mask.child(withRect(white, bounds).attr("fill", "#fff"));
    for (const std::string &e : blackElements)
        mask.child(e);
    defs_.push_back(mask.text());
    return id;
}

// The scale affects only the width and height; the viewBox stays in canvas units, so the body
// needs no rescaling. A width of 100.4 at scale 2 is written as 201. Nothing is cleared, so a
// second call writes the same content again.
QByteArray SVGDoc::finish(QSizeF canvasSize, double pixelScale) {
    const auto px = [](double v) {
        // The limit keeps the cast within the range of long long.
        const double r = std::round(v);
        return std::isfinite(r) && std::abs(r) < 9e15 ? std::to_string((long long)r)
                                                      : std::string("0");
    };
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
           "width=\"" +
           px(canvasSize.width() * pixelScale) + "\" height=\"" +
           px(canvasSize.height() * pixelScale) + "\" viewBox=\"0 0 " + num(canvasSize.width()) +
           " " + num(canvasSize.height()) + "\">\n";
    if (!defs_.empty()) {
        out += "<defs>";
        for (const std::string &d : defs_)
            out += d;
        out += "</defs>\n";
    }
    for (std::size_t i = 0; i < body_.size(); ++i) {
        if (i)
            out += '\n';
        out += body_[i];
    }
    out += "\n</svg>\n";
    return QByteArray(out.data(), qsizetype(out.size()));
}

std::string SVGDoc::num(double v) {
    return fixed(v, 100, 2);
}

// The finer form, used where picture bands have to meet.
std::string SVGDoc::num4(double v) {
    return fixed(v, 10000, 4);
}

// Keeps its three decimals, unlike num: 0.5 gives "0.500". Clamping limits the text to five
// characters, so the buffer cannot run out.
std::string SVGDoc::f3(double v) {
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, clamp01(v), std::chars_format::fixed, 3);
    return std::string(buf, res.ptr);
}

// Alpha is dropped; callers write it as a separate opacity attribute. Red 0, green 0.5 and blue 1
// give "#0080ff".
std::string SVGDoc::hex(const Color &c) {
    std::string s("#");
    s += byte2(component255(c.red));
    s += byte2(component255(c.green));
    s += byte2(component255(c.blue));
    return s;
}

// Translates Qt's element list in one pass. A square drawn with a line back to its start becomes
// "M0 0L10 0L10 10L0 10Z": the Z stands in for that last line.
std::string SVGDoc::pathData(const QPainterPath &path) {
    std::string s;
    s.reserve(std::size_t(path.elementCount()) * 14);
    const int n = path.elementCount();
    int start = 0; // the current subpath's move-to
    const auto pt = [&](const QPainterPath::Element &e) {
        s += num(e.x);
        s += ' ';
        s += num(e.y);
    };
    // The subpath from `start` ends before `next`: Qt closes a subpath by a line (or curve) back
    // to its start, which SVG needs spelled as Z, or a stroke shows a notch at the join.
    const auto closesAt = [&](int last) {
        if (last <= start)
            return false;
        const QPainterPath::Element a = path.elementAt(start), b = path.elementAt(last);
        // Compared exactly, so a subpath ending merely close to its start stays open.
        return a.x == b.x && a.y == b.y;
    };
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const bool lastOfSubpath = i + 1 >= n || path.elementAt(i + 1).isMoveTo();
        switch (e.type) {
        case QPainterPath::MoveToElement:
            start = i;
            s += 'M';
            pt(e);
            break;
        case QPainterPath::LineToElement:
            if (lastOfSubpath && closesAt(i)) {
                s += 'Z';
                // Continues the for loop, not the switch, and so skips the L that would repeat the
                // closing line.
                continue;
            }
            s += 'L';
            pt(e);
            break;
        case QPainterPath::CurveToElement: {
            // A curve takes three elements, two control points and the end point; a truncated one
            // ends the output with what was written so far.
            if (i + 2 >= n)
                return s;
            s += 'C';
            pt(e);
            s += ' ';
            pt(path.elementAt(i + 1));
            s += ' ';
            pt(path.elementAt(i + 2));
            // Moves to the end point, so that the loop goes on with the element after the curve.
            i += 2;
            // The end of the subpath is tested again because lastOfSubpath was worked out for the
            // first control point. The curve itself stays, since Z can only replace a straight
            // line.
            if ((i + 1 >= n || path.elementAt(i + 1).isMoveTo()) && closesAt(i))
                s += 'Z';
            continue;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return s;
}

std::optional<QByteArray> SVGDoc::png8(const QImage &image) {
    if (image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    // Converting to the format it already has shares the pixels rather than copying them.
    const QImage rgba = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return pngBytes(rgba);
}

namespace {

std::string pngDataUri(const QByteArray &png) {
    const QByteArray b64 = png.toBase64();
    std::string href = "data:image/png;base64,";
    href.append(b64.constData(), std::size_t(b64.size()));
    return href;
}

} // namespace

SvgElement SVGDoc::imageElement(const QByteArray &png, const QRectF &rect) {
    SvgElement image("image");
    // The picture fills the rectangle exactly; the default would keep its proportions and leave
    // margins.
    withRect(image, rect).attr("preserveAspectRatio", "none");
    return image.attr("href", pngDataUri(png));
}

namespace {

// Computes the length without encoding: base64 writes 4 characters for every 3 bytes begun, so 10
// bytes take 16 characters plus the 22 of the prefix.
std::size_t dataUriBytes(const QByteArray &png) {
    return std::strlen("data:image/png;base64,") + (std::size_t(png.size()) + 2) / 3 * 4;
}

} // namespace

// Tries the picture as one element first and splits it only when its data URI is too long. None is
// returned for an empty picture or when a PNG cannot be made.
std::optional<std::string> SVGDoc::imageMarkup(const QImage &image, const QRectF &rect) {
    const auto whole = png8(image);
    if (!whole)
        return std::nullopt;
    if (dataUriBytes(*whole) <= maxDataUriBytes)
        return imageElement(*whole, rect).text();
    const QImage rgba = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int columns = rgba.width(), rows = rgba.height();
    std::vector<SvgElement> out;
    // Rows r0 ..< r1 whose PNG is `png`: written when it fits (or is a single row), else split
    // into as many bands as its size asks for, with some room as bands compress unevenly.
    const auto writeRows = [&](const auto &self, int r0, int r1, const QByteArray &png) -> bool {
        const std::size_t size = dataUriBytes(png);
        if (size <= maxDataUriBytes || r1 - r0 <= 1) {
            // Both edges are computed from the row numbers of the whole picture, so rounding does
            // not add up from band to band.
            const double y0 = rect.y() + rect.height() * r0 / rows;
            const double y1 = rect.y() + rect.height() * r1 / rows;
            // Four decimals: band edges meet within a ten-thousandth of a point.
            out.push_back(SvgElement("image")
                              .attr("x", num4(rect.x()))
                              .attr("y", num4(y0))
                              .attr("width", num4(rect.width()))
                              .attr("height", num4(y1 - y0))
                              .attr("preserveAspectRatio", "none")
                              .attr("href", pngDataUri(png)));
            return true;
        }
        // Aims at four fifths of the limit: a size of 2.5 times the limit gives 3.125, cut to 3,
        // plus 1, so 4 bands. An oversized piece gives at least 2, so every split makes progress,
        // and the cap at the row count leaves no band empty.
        const int n =
            int(std::min<std::size_t>(std::size_t(r1 - r0), size / (maxDataUriBytes * 4 / 5) + 1));
        for (int k = 0; k < n; ++k) {
            // Each band ends where the next begins: 10 rows in 3 bands give 0 to 3, 3 to 6 and 6
            // to 10. The product is 64 bits wide as it may exceed an int.
            const int a = r0 + int(std::int64_t(r1 - r0) * k / n);
            const int b = r0 + int(std::int64_t(r1 - r0) * (k + 1) / n);
            const auto band = png8(rgba.copy(0, a, columns, b - a));
            // A band still too long is split again by the same lambda, passed to itself because it
            // cannot refer to its own name. One failed band abandons the whole picture.
            if (!band || !self(self, a, b, *band))
                return false;
        }
        return true;
    };
    if (!writeRows(writeRows, 0, rows, *whole))
        return std::nullopt;
    std::vector<std::string> bands;
    bands.reserve(out.size());
    for (const SvgElement &band : out)
        bands.push_back(band.text());
    return joinedForReaders(bands);
}

// Built once and returned by reference; whitespace between elements does not change the drawing.
const std::string &SVGDoc::readerGap() {
    static const std::string gap = "\n" + std::string(4096, ' ') + "\n";
    return gap;
}

std::string SVGDoc::joinedForReaders(const std::vector<std::string> &elements) {
    // The blank run lets the reader let go of the element before.
    std::string markup;
    // The gap goes only between elements, so a single one is returned unchanged and an empty list
    // gives an empty string.
    for (std::size_t i = 0; i < elements.size(); ++i)
        markup += (i ? readerGap() : std::string()) + elements[i];
    return markup;
}

std::string SVGDoc::xmlEscaped(const QString &text) {
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A pair is copied whole here, so a surrogate that reaches the code below is a lone one.
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += c; // a valid pair: every supplementary character is allowed in XML
            out += text[++i];
            continue;
        }
        const char16_t u = c.unicode();
        switch (u) {
        case '<':
            out += QLatin1String("&lt;");
            continue;
        case '>':
            out += QLatin1String("&gt;");
            continue;
        case '&':
            out += QLatin1String("&amp;");
            continue;
        case '"':
            out += QLatin1String("&quot;");
            continue;
        case '\'':
            out += QLatin1String("&apos;");
            continue;
        // Tab, line feed and carriage return are written as references because a parser turns the
        // raw characters into spaces inside an attribute.
        case '\t':
            out += QLatin1String("&#9;");
            continue;
        case '\n':
            out += QLatin1String("&#10;");
            continue;
        case '\r':
            out += QLatin1String("&#13;");
            continue;
        default:
            break;
        }
        // Controls, lone surrogates and the two non-characters XML 1.0 leaves out.
        const bool allowed = u >= 0x20 && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF;
        // Replaced rather than dropped, since one forbidden character would make the whole
        // document unreadable to an XML parser.
        out += allowed ? c : QChar(QChar::ReplacementCharacter);
    }
    const QByteArray utf8 = out.toUtf8();
    return std::string(utf8.constData(), std::size_t(utf8.size()));
}

} // namespace pictavo
