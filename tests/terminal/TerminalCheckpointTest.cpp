/*
 * Checks that a terminal checkpoint survives encoding and decoding, and that a damaged one is
 * refused in the right way. One small valid record is the base; the tests change a field, the
 * property list made from it, or the encoded bytes, and look at the error that comes back. Three
 * kinds of refusal are told apart: CheckpointCodingError for size limits, the header and the
 * validity rules, BinaryPlist::ReadError for bytes that are no property list, and DecodeError for
 * a property list of the wrong shape. Two tests start python3 to compare against a separate reader
 * and writer, so they need it installed.
 */
#include "terminal/buffer/TerminalCheckpoint.h"

#include "platform/BinaryPlist.h"
#include "terminal/support/DecodeError.h"

#include "EmulatorPeers.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <functional>

using namespace pictavo::term;
using CheckpointCode = pictavo::term::CheckpointCodingError::Code;

namespace {

// One run covers the whole line: a single text stands for all of its `count` cells, so a line of
// 10 columns is one entry with count 10.
CheckpointLine blankLine(std::int64_t cols, const char *text = " ") {
    CheckpointLine line;
    CheckpointCell run;
    run.text = {text};
    run.count = cols;
    line.cells.push_back(run);
    return line;
}

CheckpointBuffer screen(std::int64_t cols, std::int64_t rows, std::int64_t scrollbackLines) {
    CheckpointBuffer b;
    for (std::int64_t i = 0; i < rows + scrollbackLines; ++i)
        b.lines.push_back(blankLine(cols));
    // This is the highest yBase the lines allow: 2 + 3 rows uses all 5 lines, and a yBase of 3 is
    // refused in ValidityRules.
    b.yBase = b.yDisp = scrollbackLines;
    // The bottom of the scroll region and the right margin are the last index inside, not a count:
    // 2 for 3 rows and 9 for 10 columns.
    b.scrollBottom = rows - 1;
    b.marginRight = cols - 1;
    b.tabStops.assign(static_cast<std::size_t>(cols), false);
    b.savedModes = {false, false, true, false};
    return b;
}

// A small record that passes every rule, with something in each field.
TerminalCheckpoint validCheckpoint() {
    TerminalCheckpoint c;
    c.cols = 10;
    c.rows = 3;
    // Two lines of scrollback come first, so lines[3], filled below, is the second row of the
    // screen.
    c.normal = screen(10, 3, 2);
    c.normal.scrollback = 1000;
    c.normal.lines[3].cells = {};
    CheckpointCell styled;
    // Four texts for four cells, one each. They mix UTF-8 lengths, and the CR LF pair passes as
    // one character although it is two code points, while "ab" is refused as two.
    styled.text = {"h", "é", "😀", "\r\n"};
    styled.count = 4;
    styled.attribute = 1;
    styled.link = "https://example.com/a";
    CheckpointCell wide;
    wide.text = {"日"};
    wide.width = 2;
    // Runs are measured in columns: 4 from the styled run and 6 from this one make the 10 the line
    // must have.
    wide.count = 6;
    wide.protection = 2;
    c.normal.lines[3].cells = {styled, wide};
    c.normal.lines[3].wrapped = true;
    c.normal.lines[3].renderMode = BufferLine::RenderLineMode::doubledTop;
    c.normal.savedCharset = std::map<std::uint8_t, std::string>{{'q', "─"}, {'x', "│"}};
    c.normal.resizeRepaint = CheckpointResizeRepaint{1, 2};
    c.alternate = screen(10, 3, 0);
    c.modes = {{"wraparound", true}, {"cursorHidden", false}};
    c.integers = {{"tabStopWidth", 8},
                  {"gcharset", 0},
                  {"gLevel", 0},
                  {"currentCharProtection", 0},
                  {"savedCharProtection", 0},
                  {"lastBufferCol", 0},
                  {"installedColors", 16},
                  {"defaultColors", 256},
                  {"ansiColors", 256},
                  {"cursorColor", 1}};
    c.strings = {{"title", "vim — a.txt"}, {"mouseMode", "off"}};
    c.stringStacks = {{"t1"}, {}, {}, {}};
    // A property list has no null, so an unset charset is written as the string "$null", which the
    // Python test sees in charsets[0].
    c.charsets = {std::nullopt, std::map<std::uint8_t, std::string>{{'a', "▒"}}, std::nullopt,
                  std::nullopt, std::nullopt};
    c.attribute = CheckpointAttribute(Attribute(
        Attribute::Color::trueColor(1, 2, 3), Attribute::Color::ansi256(4), CharacterStyle::bold,
        UnderlineStyle::curly, Attribute::Color::defaultInvertedColor()));
    // The length must agree with the counts in `integers`: 16 + 256 + 256 and 1 for the cursor
    // colour make 529, and two more entries make 531. With 530 the record is invalid.
    c.colors.assign(531, {0xFFFF, 0x8000, 0});
    c.keyboardFlags = {1, 0};
    c.keyboardStacks = {{1, 3}, {}};
    c.parserState = 8;
    c.parserBuffers = {{'0', ';', 't'}, {}, {}, {}};
    c.parserParameters = {0};
    // The first byte of a three-byte UTF-8 character whose other two bytes have not come yet. At
    // most four such bytes may be held; five are refused.
    c.utf8 = {0xE6};
    c.specialColors = {{0, {1, 2, 3}}, {-1, {4, 5, 6}}};
    // Cells name their attribute by its index in this table. With two entries, 0 and 1 are valid
    // and 2 is refused.
    c.attributes = {CheckpointAttribute(Attribute::plainDefault),
                    CheckpointAttribute(
                        Attribute(Attribute::Color::ansi256(1), Attribute::Color::defaultColor()))};
    return c;
}

// Gives the code of the refusal. It catches CheckpointCodingError alone, so a ReadError or
// DecodeError leaves this function and fails the calling test, which keeps the kinds of error
// apart.
CheckpointCode codeOfDecoding(const std::vector<std::uint8_t> &bytes) {
    try {
        TerminalCheckpoint::decode(bytes);
    } catch (const CheckpointCodingError &e) {
        return e.code();
    }
    // ADD_FAILURE records the failure but does not return, so a value is still needed. The one
    // below differs from the coderReadCorrupt that the callers expect.
    ADD_FAILURE() << "decoded";
    return CheckpointCode::coderInvalidValue;
}

// Builds the eight bytes before the compressed stream: the magic, then the length with its lowest
// byte first. header(100) ends in 100, 0, 0, 0.
std::vector<std::uint8_t> header(std::uint32_t length) {
    return {'A',
            'W',
            'S',
            'N',
            std::uint8_t(length),
            std::uint8_t(length >> 8),
            std::uint8_t(length >> 16),
            std::uint8_t(length >> 24)};
}

} // namespace

TEST(TerminalCheckpoint, EncodeThenDecodeGivesTheSameRecord) {
    const TerminalCheckpoint c = validCheckpoint();
    ASSERT_TRUE(c.valid());
    const auto bytes = c.encoded();
    // These four bytes tell the two accepted forms apart: without them decode reads the input as a
    // bare property list, as the last check here does.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "AWSN");
    EXPECT_EQ(TerminalCheckpoint::decode(bytes), c);
    // A bare property list of the record decodes too.
    EXPECT_EQ(TerminalCheckpoint::decode(pictavo::BinaryPlist::write(c.toPlist())), c);
}

// The payload is a standard binary property list with the record's keys and value shapes.
TEST(TerminalCheckpoint, PayloadOpensInPythonPlistlib) {
    const TerminalCheckpoint c = validCheckpoint();
    QTemporaryDir dir;
    const QString path = dir.filePath("payload.plist");
    const auto plist = pictavo::BinaryPlist::write(c.toPlist());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Python opens the file.
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char *>(plist.data()), std::streamsize(plist.size()));
    QProcess p;
    p.start("python3",
            {"-c",
             "import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
             "print(d['cols'], d['charsets'][0], d['charsets'][1], d['specialColors']['-1'], "
             "d['normal']['lines'][3]['cells'][0]['text'][2], "
             "d['normal']['lines'][3]['renderMode'], d['attribute']['fg'], d['utf8'], "
             "d['activeAlternate'])",
             path});
    p.waitForFinished(30000);
    // If Python is missing or fails, the output is empty and the comparison fails. The dictionary
    // prints in the order of its keys in the file, so the expected text also fixes blue, green,
    // red. The 230 is the held byte 0xE6.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed().toStdString(),
              "10 $null [97, '▒'] [4, 5, 6] 😀 {'doubledTop': {}} "
              "{'trueColor': {'blue': 3, 'green': 2, 'red': 1}} [230] False");
}

TEST(TerminalCheckpoint, ValidityRules) {
    struct Case {
        const char *name;
        std::function<void(TerminalCheckpoint &)> change;
    } cases[] = {
        {"version 2", [](auto &c) { c.version = 2; }},
        {"one column", [](auto &c) { c.cols = 1; }},
        {"no rows", [](auto &c) { c.rows = 0; }},
        {"three parser buffers", [](auto &c) { c.parserBuffers.pop_back(); }},
        {"passthrough parser state", [](auto &c) { c.parserState = 14; }},
        {"unknown parser state", [](auto &c) { c.parserState = 15; }},
        {"five held-back bytes", [](auto &c) { c.utf8.assign(5, 0x80); }},
        {"four charsets", [](auto &c) { c.charsets.pop_back(); }},
        {"one keyboard flag", [](auto &c) { c.keyboardFlags.pop_back(); }},
        {"keyboard stack of 17", [](auto &c) { c.keyboardStacks[1].assign(17, 1); }},
        {"colour count without the cursor colour", [](auto &c) { c.colors.pop_back(); }},
        {"colour of two parts",
         [](auto &c) {
             c.colors[7] = {1, 2};
         }},
        {"cursorColor 2", [](auto &c) { c.integers["cursorColor"] = 2; }},
        {"no installedColors", [](auto &c) { c.integers.erase("installedColors"); }},
        {"tabStopWidth 0", [](auto &c) { c.integers["tabStopWidth"] = 0; }},
        {"gLevel 4", [](auto &c) { c.integers["gLevel"] = 4; }},
        {"three string stacks", [](auto &c) { c.stringStacks.pop_back(); }},
        {"special colour of four parts",
         [](auto &c) {
             c.specialColors[3] = {1, 2, 3, 4};
         }},
        {"33 parser parameters", [](auto &c) { c.parserParameters.assign(33, 0); }},
        {"link row below the lines", [](auto &c) { c.integers["linkRow"] = 5; }},
        {"link column past the edge", [](auto &c) { c.integers["linkCol"] = 11; }},
        {"cursor row below the screen", [](auto &c) { c.normal.y = 3; }},
        {"cursor past the last column + 1", [](auto &c) { c.normal.x = 11; }},
        {"saved cursor row below the screen", [](auto &c) { c.normal.savedY = 3; }},
        {"saved cursor column negative", [](auto &c) { c.normal.savedX = -1; }},
        {"yBase leaves too few lines", [](auto &c) { c.normal.yBase = 3; }},
        {"yDisp below yBase", [](auto &c) { c.normal.yDisp = 3; }},
        {"scroll region upside down",
         [](auto &c) { c.normal.scrollTop = 2, c.normal.scrollBottom = 1; }},
        {"right margin past the edge", [](auto &c) { c.normal.marginRight = 10; }},
        {"three saved modes", [](auto &c) { c.normal.savedModes.pop_back(); }},
        {"4097 tab stops", [](auto &c) { c.normal.tabStops.assign(4097, false); }},
        {"scrollback over 200,000", [](auto &c) { c.normal.scrollback = 200001; }},
        {"a line short of the width", [](auto &c) { c.normal.lines[0].cells[0].count = 9; }},
        {"a line with no cells", [](auto &c) { c.normal.lines[1].cells.clear(); }},
        {"width 3", [](auto &c) { c.normal.lines[0].cells[0].width = 3; }},
        {"attribute outside the table", [](auto &c) { c.normal.lines[0].cells[0].attribute = 2; }},
        {"protection 4", [](auto &c) { c.normal.lines[0].cells[0].protection = 4; }},
        {"two texts for ten cells",
         [](auto &c) {
             // A run takes either one text for all its cells or exactly one per cell: four texts
             // for four cells pass, two for ten do not.
             c.normal.lines[0].cells[0].text = {"a", "b"};
         }},
        {"a text of two characters", [](auto &c) { c.normal.lines[0].cells[0].text = {"ab"}; }},
        {"an empty text", [](auto &c) { c.normal.lines[0].cells[0].text = {""}; }},
        {"empty normal buffer",
         [](auto &c) { c.normal.lines.clear(), c.normal.yBase = c.normal.yDisp = 0; }},
        {"empty alternate buffer while active",
         [](auto &c) {
             // An empty buffer is refused only when it is the active one, so both changes are
             // needed to break the rule; the end of this test shows the other side.
             c.alternate.lines.clear();
             c.activeAlternate = true;
         }},
        {"more lines than 16,000,000 cells",
         [](auto &c) {
             // 4000 columns times 3 + 3998 lines is 16,004,000 cells, one line over the limit. The
             // alternate buffer is rebuilt at the new width too, because its 10-column lines would
             // otherwise break the line width rule and hide this one.
             c.cols = 4000;
             c.normal = screen(4000, 3, 3998);
             c.alternate = screen(4000, 3, 0);
         }},
    };
    for (const auto &k : cases) {
        // Each case starts from a fresh record, so the refusal comes from its own change and not
        // from an earlier one.
        TerminalCheckpoint c = validCheckpoint();
        k.change(c);
        EXPECT_FALSE(c.valid()) << k.name;
        // It encodes without complaint, and then fails to decode.
        EXPECT_EQ(codeOfDecoding(c.encoded()), CheckpointCode::coderReadCorrupt) << k.name;
    }
    // An empty alternate buffer is fine while the normal one is active.
    TerminalCheckpoint c = validCheckpoint();
    c.alternate.lines.clear();
    EXPECT_TRUE(c.valid());
}

TEST(TerminalCheckpoint, ByteLimitsAndHeader) {
    const auto good = validCheckpoint().encoded();
    // Reads the declared length back from bytes 4 to 7. It counts the bytes of the property list
    // after decompression, not those of the stored stream.
    const std::uint32_t length = good[4] | good[5] << 8 | good[6] << 16 | good[7] << 24;
    auto withLength = [&](std::uint32_t l) {
        auto b = good;
        for (int i = 0; i < 4; ++i)
            b[4 + i] = std::uint8_t(l >> (8 * i));
        return b;
    };
    std::vector<std::uint8_t> nine = header(100);
    nine.push_back(0);
    // One byte over the input limit. Exactly 64 MiB of zeros, near the end of this test, gets past
    // the limit and is refused by the property list reader instead.
    std::vector<std::uint8_t> overInput(64u * 1024 * 1024 + 1, 0);
    std::vector<std::uint8_t> overInputMagic = overInput;
    // With the magic in front the limit still comes first, so it holds for both forms of input.
    std::copy(good.begin(), good.begin() + 4, overInputMagic.begin());
    struct Case {
        const char *name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"64 MiB + 1", overInput},
        {"64 MiB + 1 with the magic", overInputMagic},
        {"header without a stream (8 bytes)", header(100)},
        {"one byte that is no stream (9 bytes)", nine},
        {"declared length 0", withLength(0)},
        {"declared length 536,870,913", withLength(536870913)},
        {"declared length one more than the stream gives", withLength(length + 1)},
        {"declared length 536,870,912 (passes the check, then differs)", withLength(536870912)},
    };
    // 536,870,912 is 512 MiB, the largest length a header may declare; one more is refused for its
    // size alone. At the limit itself the refusal comes later, when the stream yields fewer bytes
    // than declared.
    for (const auto &c : cases)
        EXPECT_EQ(codeOfDecoding(c.bytes), CheckpointCode::coderReadCorrupt) << c.name;

    // A shorter declared length cuts the property list, which its reader refuses in its own words.
    EXPECT_THROW(TerminalCheckpoint::decode(withLength(length - 10)),
                 pictavo::BinaryPlist::ReadError);
    // No magic: the bytes are read as a property list, whose reader gives its own error.
    for (const auto &b : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'A', 'W', 'S'},
                          std::vector<std::uint8_t>(64u * 1024 * 1024, 0)})
        EXPECT_THROW(TerminalCheckpoint::decode(b), pictavo::BinaryPlist::ReadError) << b.size();
}

TEST(TerminalCheckpoint, ShapeErrorsComeFromTheRecordReader) {
    struct Case {
        const char *name;
        std::function<void(nlohmann::ordered_json &)> change;
    } cases[] = {
        {"missing rows", [](auto &p) { p.erase("rows"); }},
        {"cols as a string", [](auto &p) { p["cols"] = "10"; }},
        {"odd charset list", [](auto &p) { p["charsets"][1] = {97}; }},
        {"two colour cases",
         [](auto &p) { p["attribute"]["fg"]["defaultColor"] = nlohmann::ordered_json::object(); }},
        {"width over Int8", [](auto &p) { p["normal"]["lines"][0]["cells"][0]["width"] = 300; }},
        {"special colour key not a number",
         [](auto &p) {
             // Property list keys are strings, so the indices are stored as text such as "-1". A
             // key that does not parse as a number is an error, not an unknown key to skip.
             p["specialColors"]["x"] = {1, 2, 3};
         }},
    };
    for (const auto &c : cases) {
        // The property list is edited, not the record, because the C++ fields could not hold these
        // values: `cols` cannot be a string, and a width of 300 does not fit in eight signed bits.
        auto plist = validCheckpoint().toPlist();
        c.change(plist);
        EXPECT_THROW(TerminalCheckpoint::decode(pictavo::BinaryPlist::write(plist)), DecodeError)
            << c.name;
    }
    // Keys that name no field are ignored; optional keys may be missing.
    auto plist = validCheckpoint().toPlist();
    plist["unknown"] = 1;
    plist["normal"].erase("scrollback");
    TerminalCheckpoint expected = validCheckpoint();
    // A missing optional key decodes to no value. The base record has a scrollback of 1000, so the
    // expected one must be emptied to match.
    expected.normal.scrollback.reset();
    EXPECT_EQ(TerminalCheckpoint::decode(pictavo::BinaryPlist::write(plist)), expected);
}

// A record written by Python's plistlib, bare and in the stored form with a stored LZFSE block.
TEST(TerminalCheckpoint, DecodesARecordWrittenByPython) {
    const auto fixtures = pictavo::term::test::fixtureDir(); // <root>/tests/fixtures/terminal
    ASSERT_TRUE(fixtures);
    // Three steps up lead from tests/fixtures/terminal to the root, where the fuzz folder lies
    // beside tests. Moving the fixtures breaks this path.
    const auto script =
        *fixtures / ".." / ".." / ".." / "fuzz" / "terminal" / "make-checkpoint-seeds.py";
    QTemporaryDir dir;
    QProcess p;
    p.start("python3", {QString::fromStdString(script.string()), dir.path()});
    p.waitForFinished(30000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // Both files hold the same record, so one set of checks serves the bare and the stored form.
    for (const char *name : {"bare.plist", "stored.awsn"}) {
        std::ifstream in(dir.filePath(name).toStdString(), std::ios::binary);
        // The empty braces become a default iterator, which marks the end of the stream. A file
        // that cannot be opened gives no bytes, and decode then throws.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const TerminalCheckpoint c = TerminalCheckpoint::decode(bytes);
        EXPECT_EQ(c.cols, 4) << name;
        // This check must stop the test, because the next line indexes into `lines`.
        ASSERT_EQ(c.normal.lines.size(), 3u) << name;
        EXPECT_EQ(c.normal.lines[0].cells[0].text[2], "日") << name;
        EXPECT_FALSE(c.charsets[0]) << name;
        EXPECT_EQ(c.charsets[1]->at('a'), "x") << name;
        EXPECT_EQ(c.specialColors.at(0), (std::vector<std::uint16_t>{1, 2, 3})) << name;
    }
}
