/*
 * Builds rows from hand-made cells with a RowBuilder and checks the drawing data that comes back:
 * segments of one column width split into runs of one style, items for glyphs drawn apart from the
 * text, and image placeholders. The fixture gives each test a fresh builder, whose fields
 * (selection, link highlight, wide font) a test sets before it calls build. The last test compares
 * rows built from a column on with the whole row, after flattening both into what each column
 * shows.
 */
#include "terminal/view/RowBuilder.h"

#include "terminal/view/CellStyleMapper.h"
#include "terminal/view/ColorMap.h"

#include <gtest/gtest.h>
#include <map>

using namespace pictavo::term;

namespace {

using C = Attribute::Color;

// Width counts columns: a wide character is a cell of width 2 followed by cell(0, 0) for its
// second column. The cell's text starts as the single code point; tests that need combining marks
// replace it and leave code as the base character.
RenderCell cell(char32_t c, std::int8_t width = 1, Attribute attribute = Attribute::plainDefault,
                bool hasPayload = false) {
    RenderCell out;
    out.code = std::int32_t(c);
    out.character = std::u32string(1, c);
    out.attribute = attribute;
    out.width = width;
    out.hasPayload = hasPayload;
    return out;
}

std::vector<RenderCell> text(std::u32string_view s, Attribute attribute = Attribute::plainDefault) {
    std::vector<RenderCell> cells;
    for (char32_t c : s)
        cells.push_back(cell(c, 1, attribute));
    return cells;
}

class RowBuilderTest : public ::testing::Test {
protected:
    RowBuilderTest() {
        colors.setPaletteSource(
            [] { return Color::generateXtermPalette(Color::terminalAppColors()); });
    }

    // Members are constructed in this order: styles is given colors, and builder is given both, so
    // colors has to stay first.
    ColorMap colors;
    CellStyleMapper styles{colors};
    RowBuilder builder{colors, styles};
};

} // namespace

TEST_F(RowBuilderTest, SegmentsChangeWhereTheCellWidthChanges) {
    // Widths 1, 2, 2, 1: the trailing halves of the wide characters are skipped.
    std::vector<RenderCell> cells = {cell(U'a'),     cell(U'界', 2), cell(0, 0),
                                     cell(U'語', 2), cell(0, 0),     cell(U'b')};
    const ViewLineInfo info = builder.build(0, cells, std::nullopt, 6);
    ASSERT_EQ(info.segments.size(), 3u);
    struct Expected {
        std::int64_t column, width;
        QString text;
    };
    // The width is that of one character, not of the segment: the two wide characters fill columns
    // 1 to 4, which puts b at column 5.
    const Expected expected[] = {{0, 1, "a"}, {1, 2, QString::fromUtf8("界語")}, {5, 1, "b"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info.segments[i].column, expected[i].column);
        EXPECT_EQ(info.segments[i].columnWidth, expected[i].width);
        ASSERT_EQ(info.segments[i].runs.size(), 1u);
        EXPECT_EQ(info.segments[i].runs[0].text, expected[i].text);
    }
}

TEST_F(RowBuilderTest, EqualCellsShareARunAndChangesSplitIt) {
    std::vector<RenderCell> cells = text(U"ab");
    for (RenderCell &c : text(U"cd", Attribute(C::ansi256(1), C::defaultColor())))
        cells.push_back(c);
    cells.push_back(cell(U'e'));
    const ViewLineInfo info = builder.build(0, cells, std::nullopt, 80);
    ASSERT_EQ(info.segments.size(), 1u);
    const auto &runs = info.segments[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].text, "ab");
    EXPECT_EQ(runs[1].text, "cd");
    // This cell has the same style as the first two, yet gets its own run: only neighbouring cells
    // are joined.
    EXPECT_EQ(runs[2].text, "e");
    EXPECT_NE(runs[1].style.foreground, runs[0].style.foreground);

    // Fewer columns than cells: the row is cut.
    const ViewLineInfo cut = builder.build(0, cells, std::nullopt, 3);
    // With three columns the cells a, b and c remain, so the second run shrinks from cd to c.
    EXPECT_EQ(cut.segments[0].runs.back().text, "c");
    EXPECT_TRUE(builder.build(0, cells, std::nullopt, 0).segments.empty());
}

TEST_F(RowBuilderTest, SelectionColoursTheSelectedCellsOnly) {
    // Positions are column, then row, and the end column is not included: columns 1 and 2 of row 4
    // are selected, which is bc. The row passed to build must be 4 as well for the selection to
    // show.
    builder.liveSelection = [] { return SelectionSnapshot{true, {1, 4}, {3, 4}, 80}; };
    const Attribute underlined(C::ansi256(2), C::ansi256(4), CharacterStyle::underline);
    const ViewLineInfo info = builder.build(4, text(U"abcd", underlined), std::nullopt, 80);
    const auto &runs = info.segments.at(0).runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, "bc");
    EXPECT_EQ(runs[1].style.selectionBackground, builder.selectedTextBackground);
    EXPECT_EQ(runs[1].style.foreground, builder.selectedTextForeground);
    EXPECT_EQ(runs[1].style.underlineColor, builder.selectedTextForeground);
    // The selection colour travels in a field of its own, so the cell's own background stays as it
    // was. The text and underline colours, by contrast, are replaced.
    EXPECT_EQ(runs[1].style.background, runs[0].style.background);
    EXPECT_FALSE(runs[0].style.selectionBackground);
    EXPECT_FALSE(runs[2].style.selectionBackground);

    // A frozen selection is drawn instead of the live one.
    builder.selectionOverride = SelectionSnapshot{true, {0, 4}, {1, 4}, 80};
    const ViewLineInfo frozenInfo = builder.build(4, text(U"abcd", underlined), std::nullopt, 80);
    const auto &frozen = frozenInfo.segments.at(0).runs;
    // The live selection still covers b and c here. With the override in force only column 0 is
    // selected, so the first run is a alone.
    EXPECT_EQ(frozen.at(0).text, "a");
    EXPECT_TRUE(frozen.at(0).style.selectionBackground);
}

TEST_F(RowBuilderTest, LinksAreUnderlinedByHighlightMode) {
    struct Case {
        LinkHighlightMode mode;
        // Copied to commandActive. The two modes with a modifier underline only while it is true;
        // the other two need no modifier.
        bool command;
        bool linked; // is the hovered payload cell underlined
    };
    const Case cases[] = {
        {LinkHighlightMode::hover, false, true},
        {LinkHighlightMode::hoverWithModifier, false, false},
        {LinkHighlightMode::hoverWithModifier, true, true},
        {LinkHighlightMode::always, false, true},
        {LinkHighlightMode::alwaysWithModifier, false, false},
        {LinkHighlightMode::alwaysWithModifier, true, true},
    };
    std::vector<RenderCell> cells = {cell(U'x'), cell(U'l', 1, Attribute::plainDefault, true),
                                     cell(U'y')};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode) * 2 + c.command);
        builder.linkHighlightMode = c.mode;
        builder.commandActive = c.command;
        builder.linkHighlight = std::vector<LinkRowRange>{{7, 1, 2}};
        const ViewLineInfo info = builder.build(7, cells, std::nullopt, 3);
        const auto &runs = info.segments.at(0).runs;
        // An underline gives the middle cell a style of its own and splits the row into x, l and
        // y. Without it the three cells have equal styles and form one run, so the run count alone
        // tells whether the link was marked.
        ASSERT_EQ(runs.size(), c.linked ? 3u : 1u);
        if (c.linked) {
            EXPECT_EQ(runs[1].style.underlineStyle, 5);
        }
    }
    // A highlight on another row underlines nothing here.
    builder.linkHighlightMode = LinkHighlightMode::hover;
    builder.linkHighlight = std::vector<LinkRowRange>{{8, 0, 3}};
    // The range covers all three columns but lies on row 8, while row 7 is built.
    EXPECT_EQ(builder.build(7, cells, std::nullopt, 3).segments.at(0).runs.size(), 1u);
}

TEST_F(RowBuilderTest, BoxAndBlockCharactersBecomeItems) {
    const Attribute red(C::trueColor(255, 0, 0), C::defaultColor());
    std::vector<RenderCell> cells = {cell(U'a', 1, red), cell(0x2500, 1, red), cell(0x2588, 1, red),
                                     cell(0xE0B0, 1, red), cell(U'b', 1, red)};
    ViewLineInfo info = builder.build(0, cells, std::nullopt, 5);
    ASSERT_EQ(info.boxItems.size(), 2u);
    EXPECT_EQ(info.boxItems[0], (CustomGlyphItem{1, 1, 0x2500, QColor(255, 0, 0)}));
    EXPECT_EQ(info.boxItems[1].codePoint, char32_t(0xE0B0));
    // The full block U+2588 goes to the block list, while the line U+2500 and U+E0B0 go to the box
    // list, each with its own column.
    ASSERT_EQ(info.blockItems.size(), 1u);
    EXPECT_EQ(info.blockItems[0].column, 2);
    const auto &runs = info.segments.at(0).runs;
    // All five cells have the same attribute, yet each glyph drawn as an item takes a run of its
    // own. Its text is a space that holds the column, so b still lands on column 4.
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[1].text, " ");

    builder.customBlockGlyphs = false;
    info = builder.build(0, cells, std::nullopt, 5);
    EXPECT_TRUE(info.boxItems.empty());
    EXPECT_TRUE(info.blockItems.empty());
    // With the switch off the same characters are ordinary text, and the equal attributes join all
    // five cells in one run.
    EXPECT_EQ(info.segments.at(0).runs.at(0).text, QString::fromUcs4(U"a─█\uE0B0b"));
}

TEST_F(RowBuilderTest, WideFontForWideCellsAndEnclosedAlphanumerics) {
    std::vector<RenderCell> cells = {cell(U'a'), cell(0x2460), cell(U'界', 2), cell(0, 0)};
    // Builds the row anew on each call, so the second call sees the changed hasWideFont.
    auto faces = [&] {
        std::vector<RunFace> out;
        for (const auto &segment : builder.build(0, cells, std::nullopt, 4).segments)
            for (const auto &run : segment.runs)
                out.push_back(run.style.face);
        return out;
    };
    // Two runs because of the widths: a and U+2460 share the segment of one-column cells, and the
    // wide character has a segment of its own.
    EXPECT_EQ(faces(), (std::vector<RunFace>{RunFace::normal, RunFace::normal}));
    builder.hasWideFont = true;
    // U+2460 now takes the wide face although it fills one column, which parts it from a and makes
    // three runs.
    EXPECT_EQ(faces(), (std::vector<RunFace>{RunFace::normal, RunFace::wide, RunFace::wide}));
}

TEST_F(RowBuilderTest, TextPresentationCharactersCarryTheSelector) {
    // U+2603 SNOWMAN is an emoji drawn as text unless asked otherwise.
    const ViewLineInfo info = builder.build(0, {cell(0x2603), cell(U'a')}, std::nullopt, 2);
    // The cell came in with one code point; build appends U+FE0E, the selector for text
    // presentation. The cell then stands in a cluster segment, apart from the a after it.
    EXPECT_EQ(info.segments.at(0).runs.at(0).text, QString::fromUcs4(U"\u2603\uFE0E"));
    EXPECT_TRUE(info.segments.at(0).cluster);
}

// Combining marks may be glyphs of their own: a cell of several code points is a one-cell
// segment, and the cells around it keep sharing runs.
TEST_F(RowBuilderTest, CellsOfSeveralCodePointsAreSegmentsOfTheirOwn) {
    auto marked = [](std::u32string character, std::int8_t width = 1) {
        // The first code point has to be read before the string is moved away on the next line.
        RenderCell out = cell(character[0], width);
        out.character = std::move(character);
        return out;
    };
    const std::vector<RenderCell> cells = {
        cell(U'a'), cell(U'b'), marked(U"n\u0332\u0332"), cell(U'c'), marked(U"\u65e5\u0301", 2),
        cell(0, 0), cell(U'd'), marked(U"e\u0301")};
    const ViewLineInfo info = builder.build(0, cells, std::nullopt, 8);
    struct Expected {
        std::int64_t column, width;
        QString text;
        bool cluster;
    };
    // A cluster keeps its cell's width: the one at column 4 is two columns wide, its trailing cell
    // is skipped, and d follows at column 6.
    const Expected expected[] = {
        {0, 1, "ab", false}, {2, 1, QString::fromUcs4(U"n\u0332\u0332"), true},
        {3, 1, "c", false},  {4, 2, QString::fromUcs4(U"\u65e5\u0301"), true},
        {6, 1, "d", false},  {7, 1, QString::fromUcs4(U"e\u0301"), true}};
    ASSERT_EQ(info.segments.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(info.segments[i].column, expected[i].column);
        EXPECT_EQ(info.segments[i].columnWidth, expected[i].width);
        EXPECT_EQ(info.segments[i].cluster, expected[i].cluster);
        ASSERT_EQ(info.segments[i].runs.size(), 1u);
        EXPECT_EQ(info.segments[i].runs[0].text, expected[i].text);
    }
}

TEST_F(RowBuilderTest, PlaceholderCellsContinueAcrossTheRowAndDrawAsSpaces) {
    // The foreground colour carries the image id: palette index 42 is expected back as imageId 42.
    const Attribute image(C::ansi256(42), C::defaultColor());
    RenderCell first = cell(0x10EEEE, 1, image);
    // The first mark gives the row and the second the column.
    first.character = U"\U0010EEEE\u0310\u0305"; // placeholder row 3, column 0
    std::vector<RenderCell> cells = {first, cell(0x10EEEE, 1, image), cell(U'z', 1, image),
                                     cell(0x10EEEE, 1, image)};
    const ViewLineInfo info = builder.build(9, cells, std::nullopt, 4);
    ASSERT_EQ(info.placeholders.size(), 3u);
    EXPECT_EQ(info.placeholders[0].imageId, 42u);
    EXPECT_EQ(info.placeholders[0].placeholderRow, 3);
    // This cell has no marks of its own, so it continues from the one before it: column 0 + 1.
    EXPECT_EQ(info.placeholders[1].placeholderCol, 1);
    EXPECT_EQ(info.placeholders[1].row, 9);
    // After ordinary text the next placeholder starts afresh.
    EXPECT_EQ(info.placeholders[2].placeholderRow, 0);
    EXPECT_EQ(info.placeholders[2].col, 3);
    const auto &runs = info.segments.at(0).runs;
    // The first cell holds three code points but gets no cluster segment, since it is drawn as a
    // space. All four cells stay in the first segment, one run each.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, " ");
    EXPECT_EQ(runs[2].text, "z");
}

namespace {

// What each column of a built row shows: the text set in the slot starting there, its style and
// slot width.
struct ColumnContent {
    QString text;
    TextRunStyle style;
    std::int64_t width = 1;
    bool operator==(const ColumnContent &) const = default;
};

// Flattens segments and runs so that two rows can be compared however they were split. A
// two-column segment at column 2 with two characters, for example, yields entries at columns 2 and
// 4; the second column of a wide character has no entry.
std::map<std::int64_t, ColumnContent> slotsOf(const ViewLineInfo &info) {
    std::map<std::int64_t, ColumnContent> out;
    for (const ViewLineSegment &segment : info.segments) {
        std::int64_t column = segment.column;
        for (const TextRun &run : segment.runs) {
            // A cluster is one cell, so its whole text goes into one slot. The column does not
            // move on, which relies on such a segment having a single run.
            if (segment.cluster) {
                out[column] = {run.text, run.style, segment.columnWidth};
                continue;
            }
            // Each UTF-16 unit counts as one slot. That fits the rows compared here, whose
            // characters need one unit each; a character made of a surrogate pair would be split
            // over two columns.
            for (QChar c : run.text) {
                out[column] = {QString(c), run.style, segment.columnWidth};
                column += segment.columnWidth;
            }
        }
    }
    return out;
}

} // namespace

// A row built from a column on shows in every column from there what the whole row shows; it
// starts there only when each cell before it is one printable ASCII character.
TEST_F(RowBuilderTest, RowBuiltFromAColumnOnShowsWhatTheWholeRowShowsThere) {
    const Attribute red(C::ansi256(1), C::defaultColor());
    std::vector<RenderCell> ascii = text(U"prompt$ echo hello");
    for (RenderCell &c : text(U" red", red))
        ascii.push_back(c);
    std::vector<RenderCell> wide = text(U"ab");
    for (RenderCell c : {cell(U'界', 2), cell(0, 0), cell(U'語', 2), cell(0, 0)})
        wide.push_back(c);
    for (RenderCell &c : text(U"cdefgh"))
        wide.push_back(c);
    std::vector<RenderCell> cluster = text(U"xy");
    RenderCell marked = cell(U'e');
    marked.character = U"e\u0301";
    cluster.push_back(marked);
    for (RenderCell &c : text(U"zwvu"))
        cluster.push_back(c);
    const struct {
        const char *name;
        std::vector<RenderCell> cells;
        std::int64_t firstNonAscii; // the row is cut only before it
    } cases[] = {
        {"ASCII in two colours", ascii, std::int64_t(ascii.size())},
        {"wide characters", wide, 2},
        {"a cell of several code points", cluster, 2},
    };
    for (const auto &c : cases) {
        const auto n = std::int64_t(c.cells.size());
        // The reference: the same cells built without a column span.
        const auto whole = slotsOf(builder.build(0, c.cells, std::nullopt, n));
        // Near the end of the row the span reaches past it: from = n − 1 also tries to = n + 2.
        // The build has to cope with that, and the comparison below looks only at columns the
        // whole row has.
        for (std::int64_t from = 0; from < n; ++from)
            for (std::int64_t to : {from + 1, from + 3, n}) {
                SCOPED_TRACE(testing::Message() << c.name << " from " << from << " to " << to);
                const ViewLineInfo info =
                    builder.build(0, c.cells, std::nullopt, n, pictavo::term::ColumnSpan{from, to});
                ASSERT_FALSE(info.segments.empty());
                // A cut exactly at the first non-ASCII cell is still allowed, as only the cells
                // before it matter. In the wide row, from = 2 starts at column 2, but from = 3 has
                // a wide character before it and starts at 0.
                EXPECT_EQ(info.segments.front().column, from <= c.firstNonAscii ? from : 0);
                const auto cut = slotsOf(info);
                // Goes through the whole row's entries, so a column missing from the cut row is
                // noticed. Extra columns in the cut row, such as those before from when it starts
                // at 0, are not checked.
                for (const auto &[column, content] : whole)
                    if (column >= from && column < to) {
                        ASSERT_TRUE(cut.count(column)) << "column " << column;
                        EXPECT_EQ(cut.at(column), content) << "column " << column;
                    }
            }
    }
}
