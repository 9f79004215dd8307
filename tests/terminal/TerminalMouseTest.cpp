// Mouse reports: button codes and the exact bytes of every wire encoding.
#include "terminal/core/Terminal.h"

#include <gtest/gtest.h>

using namespace pictavo::term;

namespace {

struct MouseSink : TerminalDelegate {
    std::vector<std::string> replies;
    void send(Terminal &, std::span<const std::uint8_t> data) override {
        replies.emplace_back(data.begin(), data.end());
    }
};

struct MouseRig {
    std::shared_ptr<MouseSink> host = std::make_shared<MouseSink>();
    Terminal t{host, TerminalOptions{}};
};

struct EventCase {
    const char *name;
    MouseProtocolEncoding encoding;
    bool send8bit;
    int flags;
    std::int64_t x, y, px, py;
    std::string bytes;
};

TEST(TerminalMouse, EncodingsByteTable) {
    using E = MouseProtocolEncoding;
    const EventCase cases[] = {
        {"x10 left press at the origin", E::x10, false, 0, 0, 0, 0, 0, "\x1b[M !!"},
        {"x10 column capped at 255", E::x10, false, 0, 300, 1, 0, 0, "\x1b[M \xff\""},
        {"x10 eight-bit introducer", E::x10, true, 1, 2, 3, 0, 0, "\x9bM!#$"},
        {"utf8 small values are single bytes", E::utf8, false, 0, 10, 5, 0, 0, "\x1b[M +&"},
        {"utf8 value 127 is one byte", E::utf8, false, 0, 94, 0, 0, 0, std::string("\x1b[M \x7f!")},
        {"utf8 value 128 is two bytes", E::utf8, false, 0, 95, 0, 0, 0, "\x1b[M \xc2\x80!"},
        {"utf8 value 2047 is the zero byte", E::utf8, false, 0, 2014, 0, 0, 0,
         std::string("\x1b[M \0!", 6)},
        {"utf8 above 2047 is capped", E::utf8, false, 0, 3000, 0, 0, 0, "\x1b[M \xdf\xbf!"},
        {"sgr press", E::sgr, false, 0, 0, 0, 0, 0, "\x1b[<0;1;1M"},
        {"sgr release", E::sgr, false, 3, 0, 0, 0, 0, "\x1b[<0;1;1m"},
        {"sgr release with shift", E::sgr, false, 7, 0, 0, 0, 0, "\x1b[<4;1;1m"},
        {"sgr motion without a button", E::sgr, false, 35, 9, 4, 0, 0, "\x1b[<35;10;5M"},
        {"sgr motion with button 0", E::sgr, false, 32, 9, 4, 0, 0, "\x1b[<32;10;5M"},
        {"sgr wheel down with control", E::sgr, false, 81, 99, 199, 0, 0, "\x1b[<81;100;200M"},
        {"sgr eight-bit introducer", E::sgr, true, 0, 0, 0, 0, 0, "\x9b<0;1;1M"},
        {"urxvt press", E::urxvt, false, 0, 4, 6, 0, 0, "\x1b[32;5;7M"},
        {"urxvt release has no release form", E::urxvt, false, 3, 4, 6, 0, 0, "\x1b[35;5;7M"},
        {"sgr pixels carry pixels unchanged", E::sgrPixel, false, 2, 1, 1, 123, 456,
         "\x1b[<2;123;456M"},
        {"sgr pixels release", E::sgrPixel, false, 3, 1, 1, 0, 7, "\x1b[<0;0;7m"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MouseRig rig;
        rig.t.modes().mouseProtocol = c.encoding;
        rig.t.modes().cc.send8bit = c.send8bit;
        rig.t.sendEvent(c.flags, c.x, c.y, c.px, c.py);
        ASSERT_EQ(rig.host->replies.size(), 1u);
        EXPECT_EQ(rig.host->replies[0], c.bytes);
    }
}

TEST(TerminalMouse, CellOnlyEventsGiveCellsToPixelEncoding) {
    MouseRig rig;
    rig.t.modes().mouseProtocol = MouseProtocolEncoding::sgrPixel;
    rig.t.sendEvent(0, 4, 7);
    rig.t.sendMotion(0, 4, 7, 40, 70);
    EXPECT_EQ(rig.host->replies, (std::vector<std::string>{"\x1b[<0;4;7M", "\x1b[<32;40;70M"}));
}

TEST(TerminalMouse, RepeatedEventsGoOutAsOneReply) {
    MouseRig rig;
    rig.t.modes().mouseProtocol = MouseProtocolEncoding::sgr;
    rig.t.sendEvents(64, 0, 0, 0, 0, 3);
    rig.t.sendEvents(64, 0, 0, 0, 0, 0);
    rig.t.sendEvents(65, 1, 1, 0, 0, 1);
    EXPECT_EQ(rig.host->replies, (std::vector<std::string>{
                                     "\x1b[<64;1;1M\x1b[<64;1;1M\x1b[<64;1;1M", "\x1b[<65;2;2M"}));
}

TEST(TerminalMouse, ButtonCodes) {
    struct Case {
        MouseMode mode;
        int button;
        bool release, shift, meta, control;
        int code;
    };
    const Case cases[] = {
        {MouseMode::vt200, 1, false, false, false, false, 1},
        {MouseMode::vt200, 2, false, false, false, false, 2},
        {MouseMode::vt200, 3, false, false, false, false, 0},
        {MouseMode::vt200, 0, false, false, false, false, 0},
        {MouseMode::vt200, 9, false, false, false, false, 0},
        {MouseMode::vt200, 4, false, false, false, false, 64},
        {MouseMode::vt200, 5, false, false, false, true, 81},
        {MouseMode::x10, 5, false, false, false, true, 65},
        {MouseMode::off, 1, false, true, true, true, 1},
        {MouseMode::anyEvent, 1, true, true, false, false, 7},
        {MouseMode::buttonEventTracking, 2, false, true, true, true, 30},
    };
    for (const auto &c : cases) {
        MouseRig rig;
        rig.t.setMouseMode(c.mode);
        EXPECT_EQ(rig.t.encodeButton(c.button, c.release, c.shift, c.meta, c.control), c.code)
            << "mode " << int(c.mode) << " button " << c.button;
    }
    EXPECT_TRUE(sendMotionEvent(MouseMode::anyEvent));
    EXPECT_FALSE(sendMotionEvent(MouseMode::buttonEventTracking));
}

} // namespace
