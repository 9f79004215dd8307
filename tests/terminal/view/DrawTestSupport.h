#pragma once

#include "LookGrab.h"
#include "terminal/core/Terminal.h"
#include "terminal/view/CellStyleMapper.h"
#include "terminal/view/ColorMap.h"
#include "terminal/view/RowBuilder.h"
#include "terminal/view/draw/TerminalContentsPainter.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace pictavo::term::test {

// DejaVu Sans Mono at a fixed size: the goldens depend on it.
inline QFont dejaVuMono(double pointSize = 11) {
    QFont font("DejaVu Sans Mono");
    font.setPointSizeF(pointSize);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A terminal and the view-side state that draws it: dark background, light text.
struct DrawnTerminal {
    static constexpr QRgb background = 0xff1e1e1e;
    static constexpr QRgb foreground = 0xffd4d4d4;

    explicit DrawnTerminal(std::int64_t cols = 40, std::int64_t rows = 8, double scale = 1)
        : terminal(nullptr, options(cols, rows)) {
        colors.setPaletteSource(
            [] { return Color::generateXtermPalette(Color::terminalAppColors()); });
        colors.setNativeBackground(QColor::fromRgba(background));
        colors.setNativeForeground(QColor::fromRgba(foreground));
        painter.nativeBackground = QColor::fromRgba(background);
        painter.nativeForeground = QColor::fromRgba(foreground);
        painter.setFonts(TerminalFontSet::of(dejaVuMono()));
        // The cell of the font, whole device pixels high.
        const QFontMetricsF m(painter.fonts().normal);
        const double height = std::ceil((m.ascent() + m.descent() + m.leading()) * scale) / scale;
        painter.setCell(QSizeF(m.horizontalAdvance(QLatin1Char('W')), height), scale);
        this->scale = scale;
    }

    static TerminalOptions options(std::int64_t cols, std::int64_t rows) {
        TerminalOptions o;
        o.cols = cols;
        o.rows = rows;
        return o;
    }

    QSizeF viewSize() const {
        return QSizeF(painter.cell().width() * double(terminal.cols()),
                      painter.cell().height() * double(terminal.rows()));
    }

    // The whole view drawn into an image of `size` (points; the grid's size when absent).
    QImage render(std::optional<QSizeF> size = std::nullopt) {
        const QSizeF points = size.value_or(viewSize());
        // Whole device pixels: a partly covered last column would stay transparent.
        QImage image(int(points.width() * scale), int(std::ceil(points.height() * scale)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::transparent);
        QPainter p(&image);
        painter.drawTerminalContents(p, QRectF(QPointF(0, 0), points), points,
                                     ContentsSource::live(terminal, rows));
        p.end();
        return image;
    }

    Terminal terminal;
    ColorMap colors;
    CellStyleMapper styles{colors};
    RowBuilder rows{colors, styles};
    TerminalContentsPainter painter;
    double scale = 1;
};

struct DrawCase {
    const char *name;
    const char *bytes;
    bool selected = false;
};

// Rows that exercise every way a glyph is drawn: colours, faces, overhangs, decorations, wide
// characters, emoji, box drawing, selection, inverse, faint and combining marks.
inline const DrawCase drawCases[] = {
    {"plain", "echo hello, world; ls -la /usr/share ~ {}[]()|_ WMmw@#%&"},
    {"coloured",
     "\x1b[31mred \x1b[32;44mgreen on blue\x1b[38;5;208m orange \x1b[38;2;10;200;90;48;5;"
     "236mtruecolour\x1b[0m"},
    {"bold and italic", "\x1b[1mbold WMmw \x1b[3mbold italic fjy\x1b[22m italic fjy\x1b[0m"},
    // Slanted letters reach into the next cell, over the letter drawn there.
    {"italic overhang",
     "\x1b[3mf\x1b[0mi \x1b[3mff\x1b[0mil \x1b[3;1mfj\x1b[0m|l \x1b[3mW\x1b[0mT"},
    // Ink past the row's top or bottom, or across many cells, over its neighbours' own
    // backgrounds.
    {"overflowing", "\x1b[41m\x1b[K\r\n\x1b[0m"
                    "\xc3\x85g\xcc\x88 \xe2\x8c\xa0\xe2\x8c\xa1 \xe2\x88\xab x\xef\xb7\xbd"
                    "ab "
                    "Yy\xcc\x83\xcc\x83 q\x1b[44mjW\x1b[0mWj"
                    "\r\n\x1b[42m\x1b[K\x1b[0m"},
    {"underlined", "\x1b[4mgjpqy under\x1b[4:3m curly\x1b[4:4m dotted\x1b[4:2m double\x1b[0m "
                   "\x1b[9mstruck\x1b[0m"},
    {"wide", "日本語のテキスト 界語 漢字 a界b"},
    {"emoji", "\xf0\x9f\x98\x80 \xf0\x9f\x8e\x89 ok \xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd"},
    {"box drawing", "┌──┬──┐ │ab│cd│ words └──┴──┘ ▀▄█░▒▓ x┼y"},
    {"selected", "a selection over words, wide 界語 and ┼", true},
    {"inverse", "\x1b[7minverse\x1b[0m \x1b[7;31mred inverse\x1b[0m"},
    {"faint", "\x1b[2mfaint text\x1b[0m \x1b[2;33mfaint yellow\x1b[0m"},
    {"marks", "an\u0332\u0332d cafe\u0301 \u0332x \u65e5\u0301 \x1b[44mo\u0308\u0323\x1b[0m end"},
};

// Feeds one of the cases to a terminal of the cases' size (24 columns), with its selection.
inline void feedDrawCase(DrawnTerminal &t, const DrawCase &c) {
    t.terminal.feed(std::string(c.bytes));
    if (c.selected)
        t.rows.selectionOverride = SelectionSnapshot{true, {3, 0}, {10, 1}, 24};
}

// tests/fixtures/terminal-draw, found from this source file or PICTAVO_SOURCE_DIR.
inline std::filesystem::path drawFixtureDir() {
    std::vector<std::filesystem::path> starts;
    if (const char *root = std::getenv("PICTAVO_SOURCE_DIR"))
        starts.emplace_back(root);
#ifdef PICTAVO_TERMINAL_FIXTURES
    starts.emplace_back(
        std::filesystem::path(PICTAVO_TERMINAL_FIXTURES).parent_path().parent_path());
#endif
    starts.emplace_back(std::filesystem::path(__FILE__).parent_path());
    for (std::filesystem::path dir : starts) {
        while (!dir.empty()) {
            if (std::filesystem::is_directory(dir / "tests/fixtures"))
                return dir / "tests/fixtures/terminal-draw";
            if (dir == dir.root_path())
                break;
            dir = dir.parent_path();
        }
    }
    return {};
}

// Compares `image` with the golden PNG `name`: at most 0.5 % of the pixels may differ by more
// than 24 in a channel (font rasterisers vary a little). PICTAVO_UPDATE_GOLDENS=1 writes the
// golden instead; a missing golden is written and reported as a failure.
inline void expectMatchesGolden(const QImage &image, const std::string &name) {
    const std::filesystem::path dir = drawFixtureDir();
    ASSERT_FALSE(dir.empty()) << "tests/fixtures not found; set PICTAVO_SOURCE_DIR";
    const std::filesystem::path path = dir / (name + ".png");
    const bool update = std::getenv("PICTAVO_UPDATE_GOLDENS") != nullptr;
    if (update || !std::filesystem::exists(path)) {
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(image.save(QString::fromStdString(path.string())));
        if (!update)
            ADD_FAILURE() << "golden written, look at it: " << path;
        return;
    }
    const QImage golden =
        QImage(QString::fromStdString(path.string())).convertToFormat(image.format());
    ASSERT_EQ(golden.size(), image.size()) << path;
    std::int64_t differing = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = golden.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 24 || std::abs(qGreen(a) - qGreen(b)) > 24 ||
                std::abs(qBlue(a) - qBlue(b)) > 24 || std::abs(qAlpha(a) - qAlpha(b)) > 24)
                ++differing;
        }
    EXPECT_LE(differing, std::int64_t(image.width()) * image.height() / 200)
        << name << ": " << differing << " pixels differ";
    if (differing > std::int64_t(image.width()) * image.height() / 200)
        ::pictavo::test::saveLookGrab(image, QStringLiteral("TerminalDraw"),
                                      QString::fromStdString(name + ".actual"));
}

} // namespace pictavo::term::test
