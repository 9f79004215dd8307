/*
 * Checks a JSON line format from both ends, text into records and records into text, and the
 * cutting of a stream into lines. Decoding is tried through tryDecode, which answers a bad line
 * with an empty optional, and through decode, which throws a DecodeError carrying the path of the
 * failing key. Encoding has the same pair: line gives an empty optional where encode throws
 * EncodeError. The framer keeps an unfinished line between feeds, so the order of the feeds
 * matters in its tests.
 */
#include "panels/island/WidgetProtocol.h"
#include "foundation/DecodeError.h"
#include "foundation/EncodeError.h"
#include "panels/island/WidgetLineFramer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pictavo {
namespace {

// The envelope every case below starts from, with `extra` members added inside it.
std::string message(const std::string &extra) {
    // The object stays open until the final brace, so extra goes in as raw JSON members without a
    // leading comma. With an empty extra the comma is left out too, since a trailing comma would
    // make the envelope invalid JSON.
    return R"({"v":1,"type":"widget.command","app":"jp.example.host")" +
           (extra.empty() ? std::string() : "," + extra) + "}";
}

// nested(3) gives [[[]]], which is well-formed at any depth, so under an unknown key only a depth
// limit can refuse it.
std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

struct LineCase {
    const char *name;
    std::string line;
    bool decodes;
};

// One line each: what the format accepts and what fails the whole message, at every depth.
TEST(WidgetProtocol, DecodesOrRefusesEachLineWhole) {
    // Left open on purpose: a case goes on inside the session object and must close it and the
    // array. In ,"panes":[{"title":"p"}]}] the first }] ends the pane and its list, the second the
    // session and its list.
    const std::string session = R"("sessions":[{"id":"s1","title":"Shell")";
    // Also left open, so a case can add revision or leave it out with everything else equal. The
    // closing }}]}] then ends the presentation, the pane, the panes, the session and the sessions.
    const std::string presentation =
        R"("agentPresentation":{"activity":"idle","sourceEpoch":"e","observedAt":1.5)";
    // Integer fields go by value, not spelling: 1.0 and 2.0 pass, 1.5 and 2.5 fail.
    // 18446744073709551616 is 2^64, one more than an unsigned 64-bit integer holds, so it is
    // refused although it is whole. Being ignored doesn't free an unknown key from the depth
    // limit: 40 levels pass and 100 fail.
    const std::vector<LineCase> cases{
        {"the bare envelope", message(""), true},
        {"v missing", R"({"type":"widget.command","app":"a"})", false},
        {"type missing", R"({"v":1,"app":"a"})", false},
        {"app missing", R"({"v":1,"type":"widget.command"})", false},
        {"v null", R"({"v":null,"type":"widget.command","app":"a"})", false},
        {"type null", R"({"v":1,"type":null,"app":"a"})", false},
        {"app null", R"({"v":1,"type":"widget.command","app":null})", false},
        {"type a number", R"({"v":1,"type":3,"app":"a"})", false},
        {"v as 1.0", R"({"v":1.0,"type":"widget.command","app":"a"})", true},
        {"v as 1.5", R"({"v":1.5,"type":"widget.command","app":"a"})", false},
        {"v as 7", R"({"v":7,"type":"widget.command","app":"a"})", true},
        {"v beyond 64 bits", R"({"v":18446744073709551616,"type":"t","app":"a"})", false},
        {"a session without title", message(R"("sessions":[{"id":"s1"}])"), false},
        {"a pane without id", message(session + R"(,"panes":[{"title":"p"}]}])"), false},
        {"a full pane",
         message(session + R"(,"panes":[{"id":"p","title":"p",)" + presentation +
                 R"(,"revision":3}}]}])"),
         true},
        {"a presentation without revision",
         message(session + R"(,"panes":[{"id":"p","title":"p",)" + presentation + "}}]}]"), false},
        {"a presentation's revision 1.5",
         message(session + R"(,"panes":[{"id":"p","title":"p",)" + presentation +
                 R"(,"revision":1.5}}]}])"),
         false},
        {"an ear's priority 2.0", message(R"("ear":{"text":"t","priority":2.0})"), true},
        {"an ear's priority 2.5", message(R"("ear":{"text":"t","priority":2.5})"), false},
        {"width 640", message(R"("tab":{"title":"t","width":640,"height":420})"), true},
        {"width as text", message(R"("tab":{"title":"t","width":"640","height":420})"), false},
        {"an empty status", message(R"("status":{})"), true},
        {"empty data", message(R"("data":{})"), true},
        {"facts of strings", message(R"("data":{"facts":{"cpu":"4","mem":"8 GB"}})"), true},
        {"facts with a number", message(R"("data":{"facts":{"cpu":4}})"), false},
        {"breakdown one level too shallow", message(R"("data":{"breakdown":["a","b"]})"), false},
        {"breakdown as rows", message(R"("data":{"breakdown":[["a","b"],[]]})"), true},
        {"zones one level too shallow",
         message(R"("snapLayouts":[{"id":"l","name":"n","columns":2,"rows":1,"zones":[0,1]}])"),
         false},
        {"zones as rows",
         message(R"("snapLayouts":[{"id":"l","name":"n","columns":2,"rows":1,"zones":[[0,1]]}])"),
         true},
        {"a rect holding text", message(R"("actionId":"tab.show","rect":[0,0,"w",1])"), false},
        {"locked as 0", message(R"("locked":0)"), false},
        {"an optional null", message(R"("name":null,"tab":null,"lang":null)"), true},
        {"unknown keys", message(R"("later":{"deep":[1,[2,{"x":null}]]},"more":true)"), true},
        {"an unknown key nested 40 deep", message(R"("later":)" + nested(40)), true},
        {"an unknown key nested 100 deep", message(R"("later":)" + nested(100)), false},
        {"nested 5000 deep", nested(5000), false},
        {"an array", "[1,2]", false},
        {"a string", R"("widget.command")", false},
        {"a number", "42", false},
        {"no JSON", "widget.command", false},
        {"a cut line", R"({"v":1,"type":"widget.co)", false},
        {"two objects", message("") + message(""), false},
    };
    for (const LineCase &c : cases) {
        const std::optional<WidgetMessage> decoded = WidgetProtocol::tryDecode(c.line);
        // The line is cut to 200 characters because the deepest case is 10000 characters long and
        // would flood a failure report.
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.name << ": " << c.line.substr(0, 200);
    }
}

TEST(WidgetProtocol, KeepsWhatTheLineHoldsAndNamesTheFailingKey) {
    const WidgetMessage m = WidgetProtocol::decode(
        R"({"v":7,"type":"widget.command","app":"a","actionId":"tab.show","rect":[1,2.5,640,420],)"
        R"("name":null,"tab":{"title":"t","width":640,"height":420},"data":{"facts":{"k":"v"}}})");
    // The version comes through as sent; decoding doesn't insist on 1.
    EXPECT_EQ(m.v, 7);
    EXPECT_EQ(m.actionId, "tab.show");
    // Whole and fractional numbers may be mixed in one array, and all of them become doubles.
    EXPECT_EQ(m.rect, (std::vector<double>{1, 2.5, 640, 420}));
    // An explicit null reads the same as a missing key.
    EXPECT_FALSE(m.name);
    ASSERT_TRUE(m.tab);
    EXPECT_EQ(m.tab->width, 640.0);
    EXPECT_FALSE(m.tab->icon);
    EXPECT_EQ(m.data->facts, (std::map<std::string, std::string>{{"k", "v"}}));
    EXPECT_FALSE(m.items); // nothing is defaulted

    // Caught by hand because the test needs the exception's key, not just its type.
    try {
        WidgetProtocol::decode(
            message(R"("sessions":[{"id":"a","title":"t"},{"id":"b","title":"t",)"
                    R"("panes":[{"id":"p","title":"p","frame":[0,"x"]}]}])"));
        FAIL() << "decoded";
    } catch (const DecodeError &e) {
        // Indexes count from zero: the first session is good, and the second one's only pane has
        // the text "x" as the second number of its frame.
        EXPECT_EQ(e.key(), "sessions[1].panes[0].frame[1]");
    }
}

TEST(WidgetProtocol, RecordsCompareEveryFieldAndNaNNeverMatches) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    WidgetEar ear{.text = "t", .level = nan, .priority = 1};
    // NaN is unequal to itself, so a record holding one differs even from itself. A shortcut that
    // compares addresses first would break this.
    EXPECT_NE(ear, ear);
    ear.level = 0.5;
    EXPECT_EQ(ear, ear);

    WidgetTab withoutIcon{.title = "t", .width = 640, .height = 420};
    WidgetTab emptyIcon = withoutIcon;
    emptyIcon.icon = "";
    // An absent icon and an empty one are different values.
    EXPECT_NE(withoutIcon, emptyIcon);

    WidgetData data;
    data.series = std::vector<double>{1, nan};
    // The rule also reaches elements of a vector inside an optional field.
    EXPECT_NE(data, data);
    data.series = std::vector<double>{1, 2};
    WidgetData same = data;
    EXPECT_EQ(data, same);
    same.facts = std::map<std::string, std::string>{};
    EXPECT_NE(data, same); // an empty map is not an absent one
}

TEST(WidgetProtocol, EachRecordReadsBackWhatItWrote) {
    WidgetPane pane{.id = "p", .title = "Pane", .frame = std::vector<double>{0, 0, 10.25, 4}};
    pane.agentPresentation = WidgetAgentPresentation{
        .activity = "busy", .revision = 9, .sourceEpoch = "e1", .observedAt = 17.5, .pid = 42};
    WidgetSession session{.id = "s", .title = "Session", .panes = std::vector{pane}, .bg = 3};
    // The zone rows have four and two entries, so rows of unequal length must survive.
    WidgetSnapLayout layout{
        .id = "l", .name = "Halves", .columns = 2, .rows = 1, .zones = {{0, 0, 1, 1}, {1, 0}}};
    WidgetData data;
    data.gauge = 0.25;
    // The empty inner row has to come back as a row, not vanish.
    data.valuesSeries = std::vector<std::vector<double>>{{1, 2}, {}};
    data.procs = std::vector<std::vector<std::string>>{{"sh", "1"}};
    data.facts = std::map<std::string, std::string>{{"a", "b\nc"}};
    // Goes through real text, not just a JSON tree. decay_t strips the const reference from the
    // parameter's type, leaving the plain record type that decodeRecord is asked for.
    const auto roundTrip = [](const auto &record) {
        using R = std::decay_t<decltype(record)>;
        return WidgetProtocol::decodeRecord<R>(
            nlohmann::json::parse(WidgetProtocol::encodeRecord(record)));
    };
    EXPECT_EQ(roundTrip(session), session);
    EXPECT_EQ(roundTrip(layout), layout);
    EXPECT_EQ(roundTrip(data), data);
    EXPECT_EQ(roundTrip(WidgetStatus{}), WidgetStatus{});
    EXPECT_EQ(roundTrip(WidgetDecl{.id = "d", .kind = "chart", .title = "T", .maxH = 3}),
              (WidgetDecl{.id = "d", .kind = "chart", .title = "T", .maxH = 3}));
    // Pins the exact text: unset optional fields are left out instead of being written as null.
    EXPECT_EQ(WidgetProtocol::encodeRecord(WidgetItem{.id = "/a", .path = "/a"}),
              R"({"id":"/a","path":"/a"})");
}

TEST(WidgetProtocol, EncodesOneLineOrNothing) {
    WidgetMessage m;
    m.type = "widget.state";
    m.app = "com.zantrel.Pictavo";
    m.name = "two\nlines \"quoted\"";
    const std::optional<std::string> line = WidgetProtocol::line(m);
    ASSERT_TRUE(line);
    // The first newline is also the last character, so the one inside name was escaped and only
    // the terminator is raw. A raw newline earlier would split the message in two for a reader
    // that cuts at newlines.
    EXPECT_EQ(line->find('\n'), line->size() - 1);
    EXPECT_EQ(WidgetProtocol::decode(std::string_view(*line).substr(0, line->size() - 1)).name,
              m.name);

    WidgetMessage notFinite = m;
    // JSON has no way to write infinity or NaN, and the JSON library's own dump would put null
    // there, losing the value silently. The whole message is refused instead.
    notFinite.rect = std::vector<double>{0, 0, std::numeric_limits<double>::infinity(), 1};
    EXPECT_FALSE(WidgetProtocol::line(notFinite));
    EXPECT_THROW(WidgetProtocol::encode(notFinite), EncodeError);
    WidgetMessage nanTab = m;
    // The same refusal has to reach numbers in nested records.
    nanTab.tab = WidgetTab{.title = "t", .width = std::nan(""), .height = 1};
    EXPECT_FALSE(WidgetProtocol::line(nanTab));
    WidgetMessage notText = m;
    // The byte e9 opens a three-byte UTF-8 sequence but nothing follows it, so the string isn't
    // valid UTF-8 and can't become JSON text.
    notText.items = std::vector<WidgetItem>{{.id = std::string("/caf\xe9")}};
    EXPECT_FALSE(WidgetProtocol::line(notText));
}

// A line arrives in any pieces: every complete line comes out once, in order, empty ones too.
TEST(WidgetLineFramer, CutsLinesWhateverThePieces) {
    WidgetLineFramer framer;
    std::vector<std::string> lines;
    const auto collect = [&](std::string_view line) { lines.emplace_back(line); };
    EXPECT_TRUE(framer.feed("{\"a\"", collect));
    EXPECT_TRUE(framer.feed(":1", collect));
    // One piece can finish a waiting line, carry several whole ones and start another. "bad" is
    // delivered like the rest, since the framer doesn't look at what a line holds.
    EXPECT_TRUE(framer.feed("}\n{\"b\":2}\n\nbad\n{\"c\"", collect));
    // The four waiting bytes are {"c" with its quotes.
    EXPECT_EQ(framer.pending(), 4u);
    EXPECT_TRUE(framer.feed(":3}\n", collect));
    EXPECT_EQ(lines, (std::vector<std::string>{"{\"a\":1}", "{\"b\":2}", "", "bad", "{\"c\":3}"}));
    EXPECT_EQ(framer.pending(), 0u);
}

TEST(WidgetLineFramer, AnOpenLineOverOneMebibyteOverflows) {
    WidgetLineFramer framer;
    int lines = 0;
    const auto count = [&](std::string_view) { ++lines; };
    const std::string block(64 * 1024, 'x');
    // 16 blocks of 65536 bytes make 1048576, which is still accepted.
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(framer.feed(block, count)); // exactly 1 MiB still waits
    // Byte 1048577 tips it over: feed reports failure and the waiting bytes are dropped.
    EXPECT_FALSE(framer.feed("y", count));
    EXPECT_EQ(framer.pending(), 0u);
    // The framer can be used again after an overflow. The count of one shows that the oversized
    // line was never delivered, not even in part.
    EXPECT_TRUE(framer.feed("{}\n", count));
    EXPECT_EQ(lines, 1);
}

} // namespace
} // namespace pictavo
