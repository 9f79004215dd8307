// Screens drawn through the GPU records and the cell programs against the painter's frame of the
// same screen: backgrounds, selections, box glyphs, decorations and pictures equal, glyph edges
// within one step of 1/255.
#include "DrawTestSupport.h"
#include "FrameComparison.h"
#include "GlTestContext.h"

#include "terminal/buffer/Buffer.h"
#include "terminal/graphics/KittyGraphics.h"
#include "terminal/view/ImagePlacer.h"
#include "terminal/view/gpu/GlAtlasTexture.h"
#include "terminal/view/gpu/GlCellPipelines.h"
#include "terminal/view/gpu/GlDebugLog.h"
#include "terminal/view/gpu/GlFrameEncoder.h"
#include "terminal/view/gpu/GlImageTextures.h"
#include "terminal/view/gpu/GpuRowBuilder.h"
#include "terminal/view/widgets/CaretView.h"

#include <QOpenGLFramebufferObject>
#include <deque>
#include <gtest/gtest.h>

using namespace pictavo::term;
using pictavo::term::test::DrawnTerminal;

namespace {

// The atlases, caches and programs of one GPU drawing, in the test's context.
struct GpuDrawing {
    explicit GpuDrawing(QOpenGLFunctions_3_3_Core &gl)
        : gray(GlyphAtlas::create(std::make_unique<GlAtlasTexture>(gl, GlyphAtlasFormat::grayscale),
                                  256, 8192, GlyphAtlasFormat::grayscale)),
          color(GlyphAtlas::create(std::make_unique<GlAtlasTexture>(gl, GlyphAtlasFormat::bgra),
                                   256, 8192, GlyphAtlasFormat::bgra)),
          cache(*gray, *color), pipelines(GlCellPipelines::create(gl)), images(gl) {}

    // The painter's rows of `t`, built into records (again while an atlas grows) and drawn.
    QImage render(DrawnTerminal &t, const std::optional<CursorFrame> &cursor = std::nullopt) {
        const QSizeF view = t.viewSize();
        const QSize drawable(int(view.width() * t.scale), int(std::ceil(view.height() * t.scale)));
        const ContentsSource source = ContentsSource::live(t.terminal, t.rows);
        GpuRowFrame frame;
        frame.scale = t.scale;
        frame.viewSize = view;
        frame.drawable = drawable;
        frame.cols = source.cols;
        frame.placements = &source.placements;
        frame.payloadOf = source.payloadOf;
        GpuRowBuilder builder(t.painter, cache, *gray, *color);
        FrameDrawData data;
        std::deque<RowDrawData> built;
        for (int pass = 0; pass < 3; ++pass) {
            cache.clearInvalidated();
            data = FrameDrawData{};
            built.clear();
            data.clearColor = t.painter.nativeBackground;
            for (std::int64_t r = 0; r < t.terminal.rows(); ++r)
                if (const auto row = source.row(source.top + r, ColumnSpan{})) {
                    built.push_back(builder.build(*row, r, frame));
                    data.rows.push_back({r, &built.back(), 0, spanOf(built.back())});
                }
            if (cursor)
                data.cursor = CursorDrawData::build(*cursor, t.scale, drawable.height(), t.painter,
                                                    cache, *gray, *color);
            if (!cache.invalidated())
                break;
        }
        QOpenGLFramebufferObject target(drawable);
        target.bind();
        GlFrameEncoder(*pipelines, images)
            .draw(data, {0, drawable.height()}, drawable,
                  static_cast<GlAtlasTexture &>(gray->texture()).id(),
                  static_cast<GlAtlasTexture &>(color->texture()).id());
        images.endFrame();
        QImage image = target.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        target.release();
        return image;
    }

    std::unique_ptr<GlyphAtlas> gray, color;
    GlyphEntryCache cache;
    std::unique_ptr<GlCellPipelines> pipelines;
    GlImageTextures images;
};

// The painter's frame over the view's background (the frame leaves nothing transparent that the
// GPU clear would fill differently).
QImage painterFrame(DrawnTerminal &t) {
    const QImage drawn = t.render();
    QImage flat(drawn.size(), QImage::Format_ARGB32_Premultiplied);
    flat.setDevicePixelRatio(drawn.devicePixelRatio());
    flat.fill(t.painter.nativeBackground);
    QPainter p(&flat);
    p.drawImage(0, 0, drawn);
    return flat;
}

std::string coloursAndStyles() {
    return "$ ls --color\r\n"
           "\x1b[01;34mbin\x1b[0m  \x1b[01;32mbuild.sh\x1b[0m  \x1b[30;42mshared\x1b[0m  "
           "\x1b[37;41msetuid\x1b[0m \x1b[38;5;208;48;5;24morange\x1b[0m\r\n"
           "\x1b[4:1msingle\x1b[0m \x1b[4:2mdouble\x1b[0m "
           "\x1b[9mstruck\x1b[0m \x1b[4:1;58;5;196mred\x1b[0m\r\n"
           "\x1b[1;3mbold italic\x1b[0m \x1b[7mreverse\x1b[0m \x1b[2mdim\x1b[0m \x1b[44m   \x1b[0m";
}

std::string boxes() {
    return "\x1b[36m┌─┬─┐ ┏━┳━┓ ╔═╦═╗ ╭─╮\r\n"
           "│ │ │ ┃ ┃ ┃ ║ ║ ║ │ │\r\n"
           "└─┴─┘ ┗━┻━┛ ╚═╩═╝ ╰─╯\r\n"
           "\x1b[33m▀▁▂▃▄▅▆▇█▉▊▋▌▍▎▏▐░▒▓▖▗▘▙▚▛▜▝▞▟\x1b[0m";
}

// Dots, dashes and the curly line: the painter strokes them with its dasher and round caps,
// the GPU cuts them into rectangles of the same lengths, so their ends may differ by a pixel.
std::string patterns() {
    return "\x1b[4:3mcurly line\x1b[0m \x1b[4:4mdotted\x1b[0m \x1b[4:5mdashed\x1b[0m";
}

struct Screen {
    const char *name;
    std::int64_t cols, rows;
    std::string bytes;
    bool selection = false;
    int differing = 0; // when set, how many pixels may differ at all
};

class GpuRowBuilderFrames : public ::testing::TestWithParam<double> {};

TEST_P(GpuRowBuilderFrames, ScreensEqualThePainterFrame) {
    term::test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    GlDebugLog glErrors;
    const double scale = GetParam();
    const Screen screens[] = {
        {"colours", 48, 4, coloursAndStyles()},
        {"selection", 48, 4, coloursAndStyles(), true},
        {"boxes", 32, 4, boxes()},
        {"patterns", 32, 1, patterns(), false, int(150 * scale * scale)},
        // Rasterised twice as wide, not stretched from the normal-width glyphs.
        {"double-width", 40, 3,
         "\x1b#6Double \x1b[1mwidth\x1b[0m Wj\r\n\x1b#6\x1b[3mitalic\x1b[0m "
         "\x1b[32mgreen\x1b[0m\r\nnormal line"},
    };
    GpuDrawing gpu(*context.gl());
    ASSERT_TRUE(gpu.pipelines);
    for (const Screen &screen : screens) {
        DrawnTerminal t(screen.cols, screen.rows, scale);
        t.terminal.feed(screen.bytes);
        if (screen.selection)
            t.rows.selectionOverride = SelectionSnapshot{true, {5, 1}, {12, 2}, screen.cols};
        const QString name = QStringLiteral("gpu-%1@%2x").arg(screen.name).arg(scale);
        const auto [worst, differing] =
            term::test::compareFrames(painterFrame(t), gpu.render(t), name);
        if (screen.differing) {
            EXPECT_LE(differing, screen.differing) << name.toStdString();
            continue;
        }
        EXPECT_LE(worst, 1) << name.toStdString() << ": " << differing << " pixels differ";
    }
    EXPECT_EQ(glErrors.errors(), 0) << glErrors.lastError();
}

std::shared_ptr<ViewImageStrip> stripOf(const QImage &picture, QSizeF size, std::int64_t z,
                                        std::uint32_t id, std::int64_t col) {
    KittyImageStrip::Placement p;
    p.isKitty = true;
    p.imageId = id;
    p.zIndex = z;
    auto strip = std::make_shared<ViewImageStrip>(std::int64_t(size.width()),
                                                  std::int64_t(size.height()), col, 0, p);
    strip->render(picture, size.height());
    return strip;
}

// Pictures under the text (z −1), over it (z 0), and shown through placeholder cells, each cell
// its own piece of the fitted picture; double-height halves with their decorations, and the
// backgrounds and strikethrough of a double-width line.
TEST_P(GpuRowBuilderFrames, PicturesAndDoubledLinesEqualThePainterFrame) {
    term::test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    GlDebugLog glErrors;
    const double scale = GetParam();
    GpuDrawing gpu(*context.gl());
    DrawnTerminal t(24, 7, scale);
    auto &state = t.terminal.kittyGraphics().state();
    KittyPlacementRecord record;
    record.imageId = 7;
    record.placementId = 1;
    record.cols = 2;
    record.rows = 1;
    record.isVirtual = true;
    state.placementsByKey[record.key()] = record;
    auto payload = std::make_shared<KittyGraphicsPayload>();
    payload->kind = KittyGraphicsPayload::Kind::rgba;
    payload->width = 2;
    payload->height = 1;
    payload->bytes = {255, 0, 0, 255, 0, 0, 255, 255};
    state.imagesById[7] = KittyGraphicsImage{payload, 8, 1};
    const auto utf8 = [](char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); };
    std::string bytes = "\x1b[1mUNDER\x1b[0m\r\n\x1b[1mOVER\x1b[0m\r\n\x1b[38;5;7m";
    for (int c = 0; c < 2; ++c)
        bytes += utf8(KittyPlaceholder::placeholder) + utf8(KittyPlaceholder::diacritics[0]) +
                 utf8(KittyPlaceholder::diacritics[std::size_t(c)]);
    bytes += "\x1b[0m\r\n\x1b#3Tall \x1b[4mline\x1b[0m\r\n\x1b#4Tall \x1b[4mline\x1b[0m"
             "\r\n\x1b#6\x1b[44m \x1b[9m \x1b[0m\r\nemoji \xf0\x9f\x98\x80";
    t.terminal.feed(bytes);
    const QSizeF cell = t.painter.cell();
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(40, 120, 60));
    const QSizeF size(cell.width() * 6, cell.height());
    Buffer &buffer = t.terminal.activeBuffer();
    buffer.attachImage(stripOf(picture, size, -1, 1, 2), buffer.yBase());
    buffer.attachImage(stripOf(picture, size, 0, 2, 1), buffer.yBase() + 1);

    const QString name = QStringLiteral("gpu-pictures@%1x").arg(scale);
    const auto [worst, differing] = term::test::compareFrames(painterFrame(t), gpu.render(t), name);
    // At scale 2 the doubled halves are glyphs 60 pixels high, which the painter fills as
    // outlines rather than from its glyph cache: their edges may differ in a few hundred pixels.
    if (scale > 1)
        EXPECT_LE(differing, 400) << name.toStdString();
    else
        EXPECT_LE(worst, 1) << name.toStdString() << ": " << differing << " pixels differ";
    EXPECT_EQ(gpu.images.size(), 3u); // two strips and the placeholder picture
    EXPECT_EQ(glErrors.errors(), 0) << glErrors.lastError();
}

// The six caret styles over two letters, each against the caret widget's own drawing at the
// same place.
TEST_P(GpuRowBuilderFrames, CaretStylesEqualTheCaretWidget) {
    term::test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    GlDebugLog glErrors;
    const double scale = GetParam();
    GpuDrawing gpu(*context.gl());
    const CursorStyle styles[] = {CursorStyle::blinkBlock,     CursorStyle::steadyBlock,
                                  CursorStyle::blinkUnderline, CursorStyle::steadyUnderline,
                                  CursorStyle::blinkBar,       CursorStyle::steadyBar};
    for (const CursorStyle style : styles)
        for (const std::int64_t column : {std::int64_t(3), std::int64_t(4)}) {
            DrawnTerminal t(12, 2, scale);
            t.terminal.feed("\x1b[32mab Wj\xf0\x9f\x98\x80\x1b[0m");
            const QSizeF cell = t.painter.cell();
            CaretView caret(nullptr, style, {&t.painter, &t.styles, [] { return true; }});
            caret.setCaretColor(QColor(255, 200, 40));
            caret.setCaretTextColor(QColor(20, 20, 60));
            const auto cells =
                resolveRenderCells(t.terminal, t.terminal.activeBuffer().lines()[0], 12);
            caret.setText(cells[std::size_t(column)]);
            const QRectF bounds(double(std::lround(double(column) * cell.width())), 0,
                                cell.toSize().width(), cell.toSize().height());

            // The caret widget draws into its own transparent picture, laid over the grid.
            QImage picture((bounds.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(scale);
            picture.fill(Qt::transparent);
            {
                QPainter p(&picture);
                caret.drawCursor(p, QRectF(QPointF(), bounds.size()), true);
            }
            QImage expected = painterFrame(t);
            QPainter(&expected).drawImage(bounds.topLeft(), picture);
            CursorFrame cursor;
            cursor.bounds = bounds;
            cursor.style = style;
            cursor.caretColor = caret.caretColor();
            cursor.textColor = *caret.caretTextColor();
            cursor.text = *caret.ctline();
            cursor.columnWidth = caret.glyphColumnWidth();
            const QString name =
                QStringLiteral("gpu-caret-%1-%2@%3x").arg(int(style)).arg(column).arg(scale);
            const auto [worst, differing] =
                term::test::compareFrames(expected, gpu.render(t, cursor), name);
            EXPECT_LE(worst, 1) << name.toStdString() << ": " << differing << " pixels differ";

            // Dark half of a blink, or unfocused: nothing of the caret.
            cursor.blinkOn = false;
            const bool blinking = style == CursorStyle::blinkBlock ||
                                  style == CursorStyle::blinkUnderline ||
                                  style == CursorStyle::blinkBar;
            EXPECT_EQ(CursorDrawData::build(cursor, scale, 100, t.painter, gpu.cache, *gpu.gray,
                                            *gpu.color)
                          .empty(),
                      blinking);
            cursor.blinkOn = true;
            cursor.focused = false;
            EXPECT_TRUE(CursorDrawData::build(cursor, scale, 100, t.painter, gpu.cache, *gpu.gray,
                                              *gpu.color)
                            .empty());
        }
    EXPECT_EQ(glErrors.errors(), 0) << glErrors.lastError();
}

// A cell of several code points keeps all its glyphs, its background and its decorations in its
// own cell: the GPU frame differs from the same row without the extra code points only there,
// so the cells after it hold what they hold in the plain row, and it equals the painter's frame.
TEST_P(GpuRowBuilderFrames, CellOfSeveralCodePointsStaysInItsOwnCell) {
    term::test::GlTestContext context;
    PICTAVO_REQUIRE_GL(context);
    GlDebugLog glErrors;
    const double scale = GetParam();
    const struct {
        const char *name;
        std::string marked, plain;
        int column, width; // the cell holding the extra code points
        // A glyph scaled into a wide slot is rasterised at its scale here and scaled by the
        // painter: their edges differ with or without marks, so only the cell is checked.
        bool scaled = false;
    } cases[] = {
        {"low-lines", "an\u0332\u0332d xyz", "and xyz", 1, 1},
        {"coloured-marks", "a\x1b[44mn\u0332\u0332\x1b[0md xyz", "a\x1b[44mn\x1b[0md xyz", 1, 1},
        {"underlined-marks", "\x1b[4;9man\u0332\u0332d\x1b[0m xyz", "\x1b[4;9mand\x1b[0m xyz", 1,
         1},
        {"wide-marked", "a\x1b[42m\u65e5\u0301\x1b[0mb xyz", "a\x1b[42m\u65e5\x1b[0mb xyz", 1, 2,
         true},
        {"last-column", "abcdefghin\u0332", "abcdefghin", 9, 1},
    };
    GpuDrawing gpu(*context.gl());
    ASSERT_TRUE(gpu.pipelines);
    for (const auto &c : cases) {
        const QString name = QStringLiteral("gpu-cluster-%1@%2x").arg(c.name).arg(scale);
        SCOPED_TRACE(name.toStdString());
        DrawnTerminal marked(10, 1, scale), plain(10, 1, scale);
        marked.terminal.feed(c.marked);
        plain.terminal.feed(c.plain);
        const QImage image = gpu.render(marked);
        EXPECT_TRUE(term::test::differsOnlyInCells(image, gpu.render(plain), c.column, c.width,
                                                   marked.painter.cell().width() * scale));
        if (c.scaled)
            continue;
        const auto [worst, differing] =
            term::test::compareFrames(painterFrame(marked), image, name);
        EXPECT_LE(worst, 1) << differing << " pixels differ";
    }
    EXPECT_EQ(glErrors.errors(), 0) << glErrors.lastError();
}

INSTANTIATE_TEST_SUITE_P(Scales, GpuRowBuilderFrames, ::testing::Values(1.0, 2.0));

} // namespace
