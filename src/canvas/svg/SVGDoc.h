#pragma once

#include "canvas/svg/SvgElement.h"
#include "document/Color.h"

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QImage;
class QPainterPath;
class QString;

namespace pictavo {

struct GradientSpec;

// The accumulator one vector export writes into: definitions and body entries, one id sequence
// for every definition. Elements reach it written whole (SvgElement), and a group is written
// around the entries its content appends, so every element it holds is closed. One instance per
// export, finished once.
class SVGDoc {
public:
    // One drop shadow of a filter: only `opacity` sets the strength (the colour's alpha is
    // ignored); `blur` is the standard deviation.
    struct ShadowRecord {
        Color color;
        double opacity = 1;
        double dx = 0;
        double dy = 0;
        double blur = 0;
    };

    // One body entry: an element, or an element's markup.
    void append(const SvgElement &element);
    void append(std::string markup);
    // The start tag of `group`, the entries `content` appends, the end tag. Nested groups: the
    // first is outermost.
    void group(const SvgElement &group, const std::function<void()> &content);
    void groups(const std::vector<SvgElement> &nested, const std::function<void()> &content);
    const std::vector<std::string> &body() const { return body_; }
    const std::vector<std::string> &defs() const { return defs_; }

    // Each returns the new definition's id without the '#'.
    std::string addClipPath(const std::vector<std::string> &paths, bool evenOdd);
    std::string addDropShadowFilter(const std::vector<ShadowRecord> &specs, const QRectF &around);
    std::string addLinearGradient(const GradientSpec &spec, const QRectF &rect, double angleDeg);
    std::string addMask(const QRectF &bounds, const std::vector<std::string> &blackElements);

    // The file as UTF-8: the pixel size is the canvas size times `pixelScale`, the view box the
    // canvas in points.
    QByteArray finish(QSizeF canvasSize, double pixelScale);

    // Numbers: at most 2 (num) or 4 (num4) decimals, whole values without a point, a point as
    // the separator in every locale, non-finite values as 0.
    static std::string num(double v);
    static std::string num4(double v);
    // v clamped to 0...1 with three decimals.
    static std::string f3(double v);
    // "#rrggbb" in lower case; components clamped to 0...1, alpha left out.
    static std::string hex(const Color &c);
    // Absolute M, L, C and Z commands; a subpath that returns to its start ends with Z.
    static std::string pathData(const QPainterPath &path);
    // 8-bit PNG of the image; nothing for an empty image or a failed encoding.
    static std::optional<QByteArray> png8(const QImage &image);
    // An image element showing the PNG over `rect`, stretched to it.
    static SvgElement imageElement(const QByteArray &png, const QRectF &rect);
    // The longest data URI one image element carries. libxml2 (the parser of rsvg-convert and
    // xmllint) refuses to look more than 10,000,000 bytes into its input, and drops what it has
    // parsed only at a long enough run of blank text: a larger picture is written as bands,
    // with such a run between them.
    static constexpr std::size_t maxDataUriBytes = 4'000'000;
    // The image as 8-bit PNG image elements over `rect`, as markup: one element when its data
    // URI fits maxDataUriBytes, else bands of whole pixel rows, each under the limit, placed edge
    // to edge so that together they show the picture as one element would, separated by blank
    // runs. Nothing for an empty image or a failed encoding.
    static std::optional<std::string> imageMarkup(const QImage &image, const QRectF &rect);
    // Elements that each carry up to the limit above, as markup with such a blank run between
    // each two, so that a reader lets go of one before it reads the next.
    static std::string joinedForReaders(const std::vector<std::string> &elements);
    // That blank run.
    static const std::string &readerGap();
    // Text made safe for XML character data and attribute values: markup characters become
    // entities, characters XML forbids (controls, lone surrogates, U+FFFE/U+FFFF) become
    // U+FFFD.
    static std::string xmlEscaped(const QString &text);

private:
    std::string nextId(char letter);
    void groupsFrom(const std::vector<SvgElement> &nested, std::size_t first,
                    const std::function<void()> &content);

    std::vector<std::string> defs_;
    std::vector<std::string> body_;
    std::int64_t idSeq_ = 0;
};

} // namespace pictavo
