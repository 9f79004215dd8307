#include "DrawTestSupport.h"
#include "LookGrab.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::DrawCase;
using pictavo::term::test::drawCases;
using pictavo::term::test::DrawnTerminal;

namespace {

// The whole grid drawn into an image of `format` first filled with `under`, rows written
// straight into it or all drawn by QPainter; `clip` (device pixels) set on the painter when given.
QImage renderComposed(DrawnTerminal &t, QImage::Format format, bool composed,
                      QColor under = Qt::transparent, std::optional<QRect> clip = std::nullopt) {
    t.painter.composeRows = composed;
    const QSizeF points = t.viewSize();
    QImage image(int(points.width() * t.scale), int(std::ceil(points.height() * t.scale)), format);
    image.setDevicePixelRatio(t.scale);
    image.fill(under);
    QPainter p(&image);
    if (clip)
        p.setClipRect(QRectF(clip->x() / t.scale, clip->y() / t.scale, clip->width() / t.scale,
                             clip->height() / t.scale));
    t.painter.drawTerminalContents(p, QRectF(QPointF(0, 0), points), points,
                                   ContentsSource::live(t.terminal, t.rows));
    p.end();
    return image;
}

// Scanlines whose bytes differ.
int differingLines(const QImage &a, const QImage &b) {
    if (a.size() != b.size() || a.format() != b.format())
        return std::max(a.height(), b.height());
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        n += std::memcmp(a.constScanLine(y), b.constScanLine(y),
                         std::size_t(a.width()) * sizeof(QRgb)) != 0;
    return n;
}

// The grid drawn as a view of `points` inside a larger RGB32 image first filled green, as a
// widget paints into its window's backing store: at `offset` device pixels, `margin` more
// pixels beside and below it, clipped to the view; rows written straight in or all drawn by
// QPainter.
QImage renderInside(DrawnTerminal &t, QSizeF points, QPoint offset, QSize margin, bool composed) {
    t.painter.composeRows = composed;
    QImage image(int(points.width() * t.scale) + margin.width(),
                 int(std::ceil(points.height() * t.scale)) + margin.height(), QImage::Format_RGB32);
    image.setDevicePixelRatio(t.scale);
    image.fill(Qt::green);
    QPainter p(&image);
    p.translate(offset.x() / t.scale, offset.y() / t.scale);
    p.setClipRect(QRectF(QPointF(), points));
    t.painter.drawTerminalContents(p, QRectF(QPointF(), points), points,
                                   ContentsSource::live(t.terminal, t.rows));
    return image;
}

const double scales[] = {1.0, 1.5, 2.0};
const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32};

} // namespace

// Every row of the drawing table, written straight into the image where it can be, equals the
// QPainter drawing byte for byte, with pictures made in the redraw and kept from an earlier one.
TEST(ComposedRows, EqualThePainterDrawingByteForByte) {
    std::uint64_t composed = 0;
    for (const DrawCase &c : drawCases)
        for (double scale : scales)
            for (QImage::Format format : formats) {
                SCOPED_TRACE(testing::Message()
                             << c.name << " at scale " << scale << " format " << int(format));
                DrawnTerminal t(24, 4, scale);
                feedDrawCase(t, c);
                const QImage drawn = renderComposed(t, format, false);
                const std::uint64_t before = t.painter.composedRows();
                const QImage first = renderComposed(t, format, true);
                const QImage second = renderComposed(t, format, true);
                composed += t.painter.composedRows() - before;
                EXPECT_EQ(differingLines(drawn, first), 0);
                EXPECT_EQ(differingLines(drawn, second), 0);
                if (HasFailure()) {
                    ::pictavo::test::saveLookGrab(drawn, "ComposedRows",
                                                  QString("composed-%1-%2").arg(c.name).arg(scale));
                    ::pictavo::test::saveLookGrab(
                        second, "ComposedRows",
                        QString("composed-%1-%2-rows").arg(c.name).arg(scale));
                }
            }
    EXPECT_GT(composed, 0u);
}

// Rows of each kind of content the fast path serves are written straight into the image: a
// drawing that fell back to QPainter everywhere would pass the equality above unnoticed.
TEST(ComposedRows, PlainRowsOfEachKindAreWrittenStraightIn) {
    const struct {
        const char *name;
        const char *bytes;
        bool selected;
    } cases[] = {
        {"coloured words", "\x1b[31mred \x1b[32;44mgreen on blue\x1b[0m \x1b[1mbold\x1b[0m", false},
        {"inverse", "\x1b[7minverse\x1b[0m \x1b[7;33mon orange\x1b[0m", false},
        {"wide", "a \xe7\x95\x8c\xe8\xaa\x9e b", false},
        {"box lines", "\xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80\xe2\x94\xa4 \xe2\x94\x82x", false},
        {"selected", "a selection over words", true},
    };
    for (const auto &c : cases)
        for (double scale : scales) {
            SCOPED_TRACE(testing::Message() << c.name << " at scale " << scale);
            DrawnTerminal t(24, 1, scale);
            t.terminal.feed(std::string(c.bytes));
            if (c.selected)
                t.rows.selectionOverride = SelectionSnapshot{true, {2, 0}, {12, 0}, 24};
            const QImage drawn = renderComposed(t, QImage::Format_ARGB32_Premultiplied, false);
            const QImage rows = renderComposed(t, QImage::Format_ARGB32_Premultiplied, true);
            EXPECT_EQ(t.painter.composedRows(), 1u);
            EXPECT_EQ(differingLines(drawn, rows), 0);
        }
}

// Rows with what a picture cannot stand for (underlines, marks over their base letter,
// translucent backgrounds) go through QPainter and still draw the same.
TEST(ComposedRows, RowsAPictureCannotStandForAreDrawnByQPainter) {
    const char *cases[] = {
        "\x1b[4munderlined\x1b[0m",
        "an\u0332\u0332d cafe\u0301",
    };
    for (const char *bytes : cases)
        for (double scale : scales) {
            SCOPED_TRACE(testing::Message() << bytes << " at scale " << scale);
            DrawnTerminal t(24, 1, scale);
            t.terminal.feed(std::string(bytes));
            const QImage drawn = renderComposed(t, QImage::Format_ARGB32_Premultiplied, false);
            const QImage rows = renderComposed(t, QImage::Format_ARGB32_Premultiplied, true);
            EXPECT_EQ(t.painter.composedRows(), 0u);
            EXPECT_EQ(differingLines(drawn, rows), 0);
        }
    DrawnTerminal t(24, 1);
    t.painter.nativeBackground = QColor(30, 30, 30, 200);
    t.terminal.feed(std::string("translucent"));
    const QImage drawn = renderComposed(t, QImage::Format_ARGB32_Premultiplied, false, Qt::red);
    EXPECT_EQ(differingLines(drawn,
                             renderComposed(t, QImage::Format_ARGB32_Premultiplied, true, Qt::red)),
              0);
    EXPECT_EQ(t.painter.composedRows(), 0u);
}

// A clip on the painter keeps the rows written straight in inside it: pixels outside stay as
// they were, whether the clip takes whole rows, part of one, or part of the width.
TEST(ComposedRows, PixelsOutsideTheClipAreLeftAlone) {
    for (double scale : scales) {
        DrawnTerminal t(30, 6, scale);
        t.terminal.feed(std::string(
            "\x1b[31mred words\x1b[0m and plain\r\n\x1b[44mon blue\x1b[0m\r\nthird row\r\n"
            "fourth \xe2\x94\x80\xe2\x94\x80 row\r\nfifth\r\nsixth"));
        const int ch = int(std::lround(t.painter.cell().height() * scale));
        const int width = int(t.viewSize().width() * scale);
        const QRect clips[] = {QRect(0, ch, width, 2 * ch), QRect(0, ch + ch / 2, width, ch),
                               QRect(width / 3, 0, width / 3, 6 * ch)};
        for (const QRect &clip : clips) {
            SCOPED_TRACE(testing::Message()
                         << "scale " << scale << " clip " << clip.x() << "," << clip.y() << " "
                         << clip.width() << "x" << clip.height());
            const QImage drawn = renderComposed(t, QImage::Format_RGB32, false, Qt::green, clip);
            const QImage rows = renderComposed(t, QImage::Format_RGB32, true, Qt::green, clip);
            EXPECT_EQ(differingLines(drawn, rows), 0);
            EXPECT_EQ(rows.pixel(0, clip.top() - 1 >= 0 ? clip.top() - 1 : rows.height() - 1),
                      QColor(Qt::green).rgb());
        }
        // The whole-row clip is written straight in.
        EXPECT_GT(t.painter.composedRows(), 0u);
    }
}

// A view inside a larger window's image, as a widget paints into its window's backing store:
// its rows are written at the view's offset, within the view's clip, and nothing beside it.
TEST(ComposedRows, AViewInsideALargerImageIsWrittenAtItsOffset) {
    for (double scale : scales) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        DrawnTerminal t(30, 3, scale);
        t.terminal.feed(std::string("\x1b[31mred words\x1b[0m plain\r\n\x1b[44mon blue\x1b[0m "
                                    "\xe2\x94\x9c\xe2\x94\x80\xe2\x94\xa4\r\nthird"));
        // A widget's size: whole points, even so that it is whole device pixels at 1.5 too.
        const QSizeF points(std::ceil(t.viewSize().width() / 2) * 2,
                            std::ceil(t.viewSize().height() / 2) * 2);
        const QPoint offset(12, 6); // device pixels, whole points at every scale
        auto render = [&](bool composed) {
            return renderInside(t, points, offset, QSize(40, 20), composed);
        };
        const QImage drawn = render(false);
        const std::uint64_t before = t.painter.composedRows();
        const QImage rows = render(true);
        EXPECT_EQ(t.painter.composedRows() - before, 3u);
        EXPECT_EQ(differingLines(drawn, rows), 0);
        if (HasFailure()) {
            ::pictavo::test::saveLookGrab(drawn, "ComposedRows", QString("offset-%1").arg(scale));
            ::pictavo::test::saveLookGrab(rows, "ComposedRows",
                                          QString("offset-%1-rows").arg(scale));
        }
        EXPECT_EQ(rows.pixel(offset.x() - 1, offset.y() + 2), QColor(Qt::green).rgb());
        EXPECT_EQ(rows.pixel(rows.width() - 1, offset.y() + 2), QColor(Qt::green).rgb());
    }
}

// Whole screens of many rows, as a repaint of the view writes them: each one written straight
// in equals the QPainter drawing byte for byte, at scale 1 and 2, placed at each pixel offset of
// a 16-byte line of a larger image (the start and the end of a row's stretch both land on every
// alignment). Rows follow rows with other pictures at other places, so a picture's pixels left
// on a later scanline or row show.
TEST(ComposedRows, WholeScreensEqualThePainterDrawingAtEveryOffset) {
    const struct {
        const char *name;
        std::string bytes;
        std::optional<SelectionSnapshot> selection;
    } screens[] = {
        {"coloured words and wide characters",
         "\x1b[31mred \x1b[32;44mgreen on blue\x1b[0m \xe7\x95\x8c\xe8\xaa\x9e end\r\n"
         "\x1b[38;5;208morange words\x1b[0m and \x1b[1mbold WMmw\x1b[0m\r\n"
         "\x1b[7minverse\x1b[0m a\xe7\x95\x8c"
         "b \xe2\x94\x9c\xe2\x94\x80\xe2\x94\x80\xe2\x94\xa4 gjpqy\r\n"
         "\x1b[45m\x1b[Kmagenta to the end\x1b[0m\r\n"
         "plain text, last row",
         std::nullopt},
        {"a selection over rows",
         "first row of words\r\nsecond row \xe7\x95\x8c\xe8\xaa\x9e\r\n\x1b[33mthird\x1b[0m row\r\n"
         "fourth",
         SelectionSnapshot{true, {5, 0}, {8, 2}, 30}},
        {"an underlined row among plain ones",
         "above the line\r\n\x1b[4munderlined words\x1b[0m and not\r\nbelow the line\r\n"
         "\x1b[9mstruck\x1b[0m out",
         std::nullopt},
        {"every column coloured",
         "\x1b[42m" + std::string(30, 'x') + "\x1b[0m" + "\x1b[44m" + std::string(30, 'y') +
             "\x1b[0m",
         std::nullopt},
    };
    for (const auto &screen : screens)
        for (double scale : {1.0, 2.0})
            for (int offset = 0; offset < 4; ++offset) {
                SCOPED_TRACE(testing::Message()
                             << screen.name << " at scale " << scale << " offset " << offset);
                DrawnTerminal t(30, 5, scale);
                t.terminal.feed(screen.bytes);
                t.rows.selectionOverride = screen.selection;
                // A widget's size: whole points, as the clip must be on whole device pixels.
                const QSizeF points(std::ceil(t.viewSize().width()),
                                    std::ceil(t.viewSize().height()));
                auto render = [&](bool composed) {
                    return renderInside(t, points, QPoint(offset, 0), QSize(8, 0), composed);
                };
                const QImage drawn = render(false);
                const std::uint64_t before = t.painter.composedRows();
                const QImage rows = render(true);
                EXPECT_GT(t.painter.composedRows() - before, 0u);
                EXPECT_EQ(differingLines(drawn, rows), 0);
                if (HasFailure())
                    return;
            }
}
