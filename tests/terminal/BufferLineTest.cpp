/*
 * Exercises a terminal line as a row of cells plus the bookkeeping kept beside them: a generation
 * that grows with changes, a render ID that tells lines apart, and a count of used columns. The
 * used columns end one past the highest column written since the whole line was last filled with
 * one cell. Cells beyond them are taken to hold that fill character, so a reset to the same
 * attribute can leave them alone. Lines are compared as text, where a dot stands for code 0.
 */
#include "terminal/buffer/BufferLine.h"
#include "terminal/buffer/TerminalImage.h"
#include "terminal/support/DecodeError.h"

#include "TerminalTestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {
struct FakeImage : TerminalImage {
    std::int64_t pixelWidth() const override { return 10; }
    std::int64_t pixelHeight() const override { return 20; }
    std::int64_t col() const override { return c; }
    void setCol(std::int64_t v) override { c = v; }
    std::int64_t c = 0;
};
} // namespace

TEST(BufferLine, NewLineHoldsNullCells) {
    BufferLine line(80);
    EXPECT_EQ(line.count(), 80);
    for (std::int64_t i = 0; i < 80; ++i)
        ASSERT_EQ(line[i], CharData::Null);
    EXPECT_EQ(line.getTrimmedLength(), 0);
    EXPECT_TRUE(line.hasAnyContent()); // Attribute::empty is not the plain default
    EXPECT_EQ(line.generation(), 0u);
    EXPECT_EQ(line.usedCols(), 0);
    EXPECT_FALSE(line.hasImages());

    BufferLine blank(80, cell(0));
    EXPECT_FALSE(blank.hasAnyContent());
    EXPECT_FALSE(BufferLine(0).hasAnyContent());
}

// Columns run from 0 to 79, so 80 is the first one outside. The write is not dropped: it goes to
// column 79 with one message, and all 80 columns then count as used.
TEST(BufferLine, OutOfRangeWriteLandsInTheLastColumn) {
    DiagnosticCapture capture;
    BufferLine line(80, cell(0));
    line.setCell(80, cell('Z'));
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], BufferLine::outOfRangeMessage);
    EXPECT_EQ(line[79].code(), 'Z');
    EXPECT_EQ(line.usedCols(), 80);
    EXPECT_EQ(line[500].code(), 'Z'); // reads beyond the end give the last cell
}

TEST(BufferLine, TrimmedLengthCountsAWideLastCharacter) {
    BufferLine line(40, cell(0));
    line.setCell(3, cell('a'));
    // The character starts in column 10 and is 2 wide, so the trimmed length is 10 + 2 = 12,
    // although column 11 itself holds code 0 with width 0.
    line.setCell(10, cell(0x4E00, 2));
    line.setCell(11, cell(0, 0));
    EXPECT_EQ(line.getTrimmedLength(), 12);
    EXPECT_TRUE(line.hasContent(3));
    EXPECT_FALSE(line.hasContent(4));
}

TEST(BufferLine, InsertAndDeleteCells) {
    struct Case {
        const char *name;
        bool insert;
        std::int64_t pos, n, rightMargin;
        const char *result;
    } cases[] = {
        {"insert 3", true, 2, 3, 9, "AB...CDEFGKL"},
        {"insert covering the span", true, 2, 8, 9, "AB........KL"},
        {"insert at the margin", true, 9, 1, 9, "ABCDEFGHI.KL"},
        {"insert beyond the margin wraps the position", true, 12, 1, 9, "AB.CDEFGHIKL"},
        {"insert 0", true, 2, 0, 9, "ABCDEFGHIJKL"},
        {"delete 3", false, 2, 3, 9, "ABFGHIJ...KL"},
        {"delete covering the span", false, 2, 8, 9, "AB........KL"},
        {"delete at the margin", false, 9, 1, 9, "ABCDEFGHI.KL"},
        {"delete beyond the margin changes nothing", false, 10, 1, 9, "ABCDEFGHIJKL"},
        {"delete with the full width", false, 0, 1, 11, "BCDEFGHIJKL."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto line = lineOf("ABCDEFGHIJKL");
        const auto generation = line->generation();
        if (c.insert)
            line->insertCells(c.pos, c.n, c.rightMargin, cell(0));
        else
            line->deleteCells(c.pos, c.n, c.rightMargin, cell(0));
        EXPECT_EQ(textOf(*line), c.result);
        // The generation must grow even when no cell changes, as with insert 0 or a delete beyond
        // the margin.
        EXPECT_GT(line->generation(), generation);
    }
}

TEST(BufferLine, CopyWithinOneLineHandlesOverlap) {
    struct Case {
        std::int64_t src, dst, len;
    } cases[] = {{0, 2, 6}, {2, 0, 6}, {3, 3, 4}, {0, 9, 3}, {9, 0, 3}};
    // The expected line is copied from a separate duplicate, so none of its source cells is
    // overwritten before it is read. The cases shift right and left with overlap, copy a span onto
    // itself, and copy without overlap to and from the line's end.
    for (const auto &c : cases) {
        auto line = lineOf("ABCDEFGHIJKL");
        auto expected = lineOf("ABCDEFGHIJKL");
        const BufferLine temp(*line);
        expected->copyFrom(temp, c.src, c.dst, c.len);
        line->copyFrom(*line, c.src, c.dst, c.len);
        EXPECT_EQ(textOf(*line), textOf(*expected)) << c.src << "->" << c.dst;
    }
    // From another line.
    auto target = lineOf("............");
    target->copyFrom(*lineOf("abcdef"), 1, 4, 3);
    EXPECT_EQ(textOf(*target), "....bcd.....");
}

TEST(BufferLine, UsedColumnsAndFillCharacter) {
    BufferLine line(10, cell(0));
    // Start and length: columns 2 to 4 are written, so 5 columns are used.
    line.fill(cell('x'), 2, 3);
    EXPECT_EQ(line.usedCols(), 5);
    // Here the second argument is an exclusive end, cut to the line's 10 columns. As the whole
    // line is covered, the cell becomes the new fill character and the used columns go back to 0.
    line.replaceCells(0, 100, cell('-'));
    EXPECT_EQ(textOf(line), "----------");
    EXPECT_EQ(line.usedCols(), 0);
    EXPECT_EQ(line.fillCharacter(), cell('-'));
    line.replaceCells(3, 6, cell('+'));
    EXPECT_EQ(textOf(line), "---+++----");
    EXPECT_EQ(line.usedCols(), 6);
    // Even an empty range raises the used columns to its end.
    line.replaceCells(8, 8, cell('+'));
    EXPECT_EQ(line.usedCols(), 8);
    line.fill(cell('o'));
    EXPECT_EQ(textOf(line), "oooooooooo");
    EXPECT_EQ(line.usedCols(), 0);
}

TEST(BufferLine, ResetForReuseRewritesOnlyUsedColumns) {
    const Attribute red(Attribute::Color::defaultColor(), Attribute::Color::ansi256(1));
    const CharData blank(red, 0, 1);
    BufferLine line(20, blank);
    for (int i = 0; i < 5; ++i)
        line.setCell(i, cell('a' + i));
    // Plant a marker beyond the used columns: the fast path must not touch it, which proves it
    // rewrote columns 0-4 only.
    const_cast<CharData *>(line.cells())[10] = cell('M');
    line.setWrapped(true);
    line.setRenderMode(BufferLine::RenderLineMode::doubleWidth);
    line.attach(std::make_shared<FakeImage>());
    const auto before = line.generation();
    line.resetForReuse(red, false);
    EXPECT_EQ(textOf(line), "..........M.........");
    EXPECT_EQ(line[0], blank);
    EXPECT_EQ(line.generation(), before + 4); // 2, wrapped changed, render mode not single
    EXPECT_FALSE(line.hasImages());
    EXPECT_FALSE(line.isWrapped());
    EXPECT_EQ(line.renderMode(), BufferLine::RenderLineMode::single);
    EXPECT_EQ(line.usedCols(), 0);

    // A different attribute rewrites every cell.
    line.resetForReuse(Attribute::plainDefault, false);
    EXPECT_EQ(textOf(line), "....................");
    EXPECT_EQ(line.fillCharacter(), cell(0));
    // Only the base 2 is added this time, as the wrapped flag and the render mode were already
    // reset.
    EXPECT_EQ(line.generation(), before + 6);
}

TEST(BufferLine, ResizeAndGenerations) {
    auto line = lineOf("abc");
    auto g = line->generation();
    line->resize(3, cell('+'));
    EXPECT_EQ(line->generation(), g);
    line->resize(6, cell('+'));
    EXPECT_EQ(textOf(*line), "abc+++");
    EXPECT_EQ(line->generation(), g + 1);
    line->resize(2, cell('+'));
    EXPECT_EQ(textOf(*line), "ab");
    // Growing again within the storage it had: the cut cells do not come back.
    line->resize(5, cell('-'));
    EXPECT_EQ(textOf(*line), "ab---");
    line->resize(2, cell('+'));
    line->resize(0, cell('+'));
    EXPECT_EQ(line->count(), 0);
    EXPECT_EQ(line->translateToString(), "");

    // The steps run one after another on this same 4-column line, so each starts from what the one
    // before left. The generation does not tell whether a cell differs: setting the wrapped flag
    // to its old value adds 1 and copying a line adds 2, while an ASCII run that writes nothing
    // adds 0.
    BufferLine l(4, cell(0));
    struct Step {
        const char *name;
        std::function<void(BufferLine &)> op;
        std::uint64_t increment;
    } steps[] = {
        {"set cell", [](BufferLine &b) { b.setCell(0, cell('a')); }, 1},
        {"wrapped, unchanged value", [](BufferLine &b) { b.setWrapped(false); }, 1},
        {"render mode",
         [](BufferLine &b) { b.setRenderMode(BufferLine::RenderLineMode::doubledTop); }, 1},
        {"images", [](BufferLine &b) { b.setImages(std::nullopt); }, 1},
        {"ascii run", [](BufferLine &b) { b.fillAsciiRun(1, Attribute::plainDefault, "xy"); }, 1},
        {"empty ascii run", [](BufferLine &b) { b.fillAsciiRun(1, Attribute::plainDefault, ""); },
         0},
        {"ascii run past the end",
         [](BufferLine &b) { b.fillAsciiRun(4, Attribute::plainDefault, "z"); }, 0},
        {"negative ascii run",
         [](BufferLine &b) { b.fillAsciiRun(-1, Attribute::plainDefault, "z"); }, 0},
        {"copy of a line", [](BufferLine &b) { b.copyFrom(*lineOf("qrst")); }, 2},
        {"insert", [](BufferLine &b) { b.insertCells(0, 1, 3, cell(0)); }, 1},
        {"delete", [](BufferLine &b) { b.deleteCells(0, 1, 3, cell(0)); }, 1},
    };
    for (const auto &s : steps) {
        const auto before = l.generation();
        s.op(l);
        EXPECT_EQ(l.generation(), before + s.increment) << s.name;
    }
}

TEST(BufferLine, AsciiRunWritesWhatFits) {
    BufferLine line(6, cell(0));
    const Attribute bold(Attribute::Color::defaultColor(), Attribute::Color::defaultColor(),
                         CharacterStyle::bold);
    // The result is the number of cells written: from column 3 only 3 of the 5 letters fit.
    EXPECT_EQ(line.fillAsciiRun(3, bold, "hello"), 3);
    EXPECT_EQ(textOf(line), "...hel");
    EXPECT_EQ(line[3].attribute(), bold);
    EXPECT_EQ(line[3].width(), 1);
    EXPECT_EQ(line.usedCols(), 6);
}

TEST(BufferLine, CopiesGetNewIdentity) {
    auto a = std::make_shared<BufferLine>(5);
    auto b = std::make_shared<BufferLine>(5);
    // Render IDs are handed out in sequence, so this holds only while no other line is made
    // between the two.
    EXPECT_EQ(b->renderID(), a->renderID() + 1);
    a->setCell(0, cell('q'));
    a->setWrapped(true);
    a->attach(std::make_shared<FakeImage>());
    BufferLine copy(*a);
    EXPECT_GT(copy.renderID(), b->renderID());
    EXPECT_EQ(copy.generation(), 0u);
    EXPECT_EQ(textOf(copy), textOf(*a));
    EXPECT_TRUE(copy.isWrapped());
    EXPECT_EQ(copy.images()->at(0), a->images()->at(0)); // image objects are shared
    EXPECT_EQ(copy.usedCols(), 1);

    // In-place copy keeps render mode, images and identity.
    BufferLine target(2, cell(0));
    target.setRenderMode(BufferLine::RenderLineMode::doubleWidth);
    const auto id = target.renderID();
    target.copyFrom(*lineOf("longer"));
    EXPECT_EQ(textOf(target), "longer");
    EXPECT_EQ(target.renderID(), id);
    EXPECT_EQ(target.renderMode(), BufferLine::RenderLineMode::doubleWidth);
}

// The arguments are whether to trim the right end, the start, the end, whether to skip the empty
// cell after a wide character, and a function that gives a cell's text. The end is exclusive, so 3
// to 4 is the b alone, and -1 stands for the line's end. A start of 6 lies past the trimmed length
// of 5 and gives an empty string.
TEST(BufferLine, TranslatesToString) {
    BufferLine line(8, cell(0));
    line.setCell(0, cell('a'));
    line.setCell(1, cell(0x4E00, 2));
    line.setCell(2, cell(0, 0));
    line.setCell(3, cell('b'));
    // The line cannot turn this code into text by itself: without a provider it comes out as a
    // space.
    line.setCell(4, cell(0x400001));
    EXPECT_EQ(line.translateToString(true, 0, -1, true), "a\u4E00b ");
    EXPECT_EQ(line.translateToString(true, 0, -1, false), std::string("a\u4E00") + '\0' + "b ");
    EXPECT_EQ(line.translateToString(false, 3, 4), "b");
    EXPECT_EQ(line.translateToString(true, 6, -1), "");
    // The provider is asked about plain cells too, so the b comes out as a question mark.
    auto provider = [](const CharData &c) {
        return c.code() == 0x400001 ? std::string("e\u0301") : std::string(1, '?');
    };
    EXPECT_EQ(line.translateToString(true, 3, -1, true, provider), "?e\u0301");
}

TEST(BufferLine, RenderModeCoding) {
    using Mode = BufferLine::RenderLineMode;
    for (Mode m : {Mode::single, Mode::doubleWidth, Mode::doubledTop, Mode::doubledDown})
        EXPECT_EQ(BufferLine::decodeRenderMode(BufferLine::encodeRenderMode(m)), m);
    EXPECT_EQ(BufferLine::encodeRenderMode(Mode::doubledTop),
              nlohmann::json::parse(R"({"doubledTop":{}})"));
    // Decoding wants exactly one known mode name: two are refused just as an unknown one is.
    EXPECT_THROW(
        BufferLine::decodeRenderMode(nlohmann::json::parse(R"({"single":{},"doubleWidth":{}})")),
        DecodeError);
    EXPECT_THROW(BufferLine::decodeRenderMode(nlohmann::json::parse(R"({"triple":{}})")),
                 DecodeError);
}
