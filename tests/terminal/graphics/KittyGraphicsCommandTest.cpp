/*
 * Drives the graphics protocol through its commands and checks the exact replies and the state
 * left behind. Most tests feed framed commands to a fresh terminal and compare what the delegate
 * recorded. The table test covers one rule per row, and the later tests look at what replies alone
 * don't show: stored bytes, freed images and the pending transmission. The last test calls the
 * graphics handler directly, to push large chunks past a lowered limit.
 */
#include "GraphicsTestSupport.h"

#include <gtest/gtest.h>

using namespace pictavo::term;
using namespace pictavo::term::test;

namespace {

// One RGBA pixel is four bytes, which makes eight base64 characters, the last two of them padding.
const std::string px1 = b64(pixels(1));

struct CommandCase {
    const char *name;
    std::vector<std::string> input;   // fed in order
    std::vector<std::string> replies; // reply texts, framed by ESC _ ... ESC backslash
};

} // namespace

TEST(KittyGraphicsCommand, RepliesExactly) {
    const std::string put1 = apc("a=t,i=1,f=32,s=1,v=1", px1);
    // Sizes matter in several rows. A 1 by 1 picture with f=32 needs four bytes, so the three of
    // "abc" are a bad payload. Two pixels encode to twelve characters, sent as three chunks of
    // four, and only the last chunk brings a reply. The id 4294967296 is one past the largest
    // 32-bit value and is treated as if no id were given.
    const CommandCase cases[] = {
        {"number gets the next id",
         {apc("a=t,I=3,f=32,s=1,v=1", px1), apc("a=t,I=4,f=32,s=1,v=1", px1)},
         {"Gi=1,I=3;OK", "Gi=2,I=4;OK"}},
        {"i and I together",
         {apc("a=t,i=1,I=2,f=32,s=1,v=1", px1)},
         {"Gi=1;EINVAL: i and I are mutually exclusive"}},
        {"transmit without ids is silent", {apc("a=t,f=32,s=1,v=1", px1)}, {}},
        {"transmit with id", {put1}, {"Gi=1;OK"}},
        {"no a key is a transmit", {apc("i=6,f=32,s=1,v=1", px1)}, {"Gi=6;OK"}},
        {"placement id echoed", {apc("a=t,i=2,p=7,f=32,s=1,v=1", px1)}, {"Gi=2,p=7;OK"}},
        {"put of a missing image", {apc("a=p,i=9")}, {"Gi=9;ENOENT: image not found"}},
        {"q=1 suppresses errors", {apc("a=p,i=9,q=1")}, {}},
        {"q=2 suppresses OK", {apc("a=t,i=1,f=32,s=1,v=1,q=2", px1)}, {}},
        {"unknown action", {apc("a=x")}, {"G;EINVAL: unsupported action"}},
        {"unknown transmission",
         {apc("a=t,i=1,t=k", px1)},
         {"Gi=1;ENOTSUP: unsupported transmission"}},
        {"bad payload size",
         {apc("a=t,i=1,f=32,s=1,v=1", b64("abc"))},
         {"Gi=1;EINVAL: bad payload"}},
        {"bad base64", {apc("a=t,i=1,f=32,s=1,v=1", "A")}, {"Gi=1;EINVAL: bad payload"}},
        {"error names I without i",
         {apc("a=t,I=5,f=32,s=0,v=1", px1)},
         {"GI=5;EINVAL: bad payload"}},
        {"query decodes directly", {apc("a=q,i=3,f=32,s=1,v=1", px1)}, {"Gi=3;OK"}},
        {"query with a path decodes the path text",
         {apc("a=q,i=3,t=f", b64("/tmp/x.png"))},
         {"Gi=3;EINVAL: bad payload"}},
        {"query stores nothing then put fails",
         {apc("a=q,i=3,f=32,s=1,v=1", px1), apc("a=p,i=3")},
         {"Gi=3;OK", "Gi=3;ENOENT: image not found"}},
        {"id 0, negative and past 32 bits are absent",
         {apc("a=p,i=0"), apc("a=p,i=-1"), apc("a=p,i=4294967296")},
         {"G;ENOENT: image not found", "G;ENOENT: image not found", "G;ENOENT: image not found"}},
        {"keys are single case-sensitive letters",
         {apc("a=p,A=T,id=5")},
         {"G;ENOENT: image not found"}},
        {"later key wins",
         {apc("a=p,i=4,i=1"), put1, apc("a=p,i=4,i=1,q=1")},
         {"Gi=1;ENOENT: image not found", "Gi=1;OK"}},
        {"put by number",
         {apc("a=t,I=3,f=32,s=1,v=1", px1), apc("a=p,I=3,C=1")},
         {"Gi=1,I=3;OK", "Gi=1,I=3;OK"}},
        {"delete checks",
         {apc("a=d,d=p,x=0,y=3"), apc("a=d,d=x"), apc("a=d,d=y"), apc("a=d,d=r,x=1"),
          apc("a=d,d=i"), apc("a=d,d=n"), apc("a=d,d=b")},
         {"G;EINVAL: missing cell position", "G;EINVAL: missing column", "G;EINVAL: missing row",
          "G;EINVAL: missing id range", "G;EINVAL: missing image id",
          "G;EINVAL: missing image number", "G;EINVAL: unsupported delete"}},
        {"delete by unknown number is silent", {apc("a=d,d=n,I=77")}, {}},
        {"chunked transmit runs once with the first keys",
         {apc("a=T,i=4,f=32,s=2,v=1,m=1", b64(pixels(2)).substr(0, 4)),
          apc("m=1", b64(pixels(2)).substr(4, 4)), apc("m=0", b64(pixels(2)).substr(8))},
         {"Gi=4;OK"}},
        {"delete discards a pending transmission",
         {apc("a=t,i=4,f=32,s=1,v=1,m=1", px1.substr(0, 4)), apc("a=d,d=a"),
          apc("m=0", px1.substr(4))},
         {"G;EINVAL: bad payload"}},
        {"m is ignored for file transmissions",
         {apc("a=t,i=4,t=f,m=1", b64("/nonexistent"))},
         {"Gi=4;EINVAL: bad path"}},
    };
    for (const auto &c : cases) {
        // A new terminal for every row makes automatic ids start at 1 again and keeps images from
        // leaking into the next row. Within a row the state carries over from one input to the
        // next.
        GraphicsFixture f;
        std::vector<std::string> got;
        for (const auto &in : c.input)
            for (auto &r : f.run(in))
                got.push_back(r);
        std::vector<std::string> want;
        for (const auto &r : c.replies)
            want.push_back(reply(r));
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST(KittyGraphicsCommand, EightBitRepliesAndSwitchedOff) {
    GraphicsFixture f;
    // With 8-bit controls the reply is framed by the single bytes 0x9F and 0x9C in place of ESC _
    // and ESC backslash, so reply() can't build the expected text here.
    f.t().modes().cc.send8bit = true;
    EXPECT_EQ(f.run(apc("a=p,i=9")),
              std::vector<std::string>{"\x9FGi=9;ENOENT: image not found\x9C"});

    GraphicsFixture off;
    // Switched off, a command that would otherwise be answered with OK is swallowed: no reply and
    // no stored image.
    off.g().processGraphics = false;
    EXPECT_TRUE(off.run(apc("a=t,i=1,f=32,s=1,v=1", px1)).empty());
    EXPECT_TRUE(off.state().imagesById.empty());
    EXPECT_FALSE(off.t().supportsCheckpoint());
}

TEST(KittyGraphicsCommand, ChunkedPayloadIsConcatenated) {
    GraphicsFixture f;
    // Eight bytes encode to twelve characters, cut here at 4 and 8. Each piece is then a whole
    // base64 group.
    const std::string data = b64(pixels(2, 1, 2, 3));
    f.feed(apc("a=t,i=4,f=32,s=2,v=1,m=1", data.substr(0, 4)));
    // The id on a continuation chunk must not count. The image is stored under 4, from the first
    // chunk, and nothing appears under 9.
    f.feed(apc("m=1,i=9", data.substr(4, 4)));
    EXPECT_TRUE(f.state().pending.has_value());
    f.feed(apc("m=0,i=9", data.substr(8)));
    EXPECT_FALSE(f.state().pending.has_value());
    ASSERT_EQ(f.state().imagesById.count(4), 1u);
    EXPECT_EQ(f.state().imagesById.count(9), 0u);
    EXPECT_EQ(f.state().imagesById.at(4).payload->bytes,
              (std::vector<std::uint8_t>{1, 2, 3, 255, 1, 2, 3, 255}));
}

TEST(KittyGraphicsCommand, DeleteCaseDecidesWhetherImagesAreFreed) {
    // Image 1 is placed by a=T and image 2 is only stored, so the check on image 2 shows whether
    // unplaced images are freed. Upper case frees it even with d=I,i=1, which names the other
    // image, and lower case keeps it. d=B frees it too, although the reply table above has d=b
    // answered as unsupported.
    struct Case {
        const char *mode;
        bool freed;
    } cases[] = {{"d=B", true},  {"d=b", false},    {"d=A", true},
                 {"d=a", false}, {"d=I,i=1", true}, {"d=i,i=1", false}};
    for (const auto &c : cases) {
        GraphicsFixture f;
        f.feed(apc("a=T,i=1,f=32,s=1,v=1", px1));
        f.feed(apc("a=t,i=2,f=32,s=1,v=1", px1));
        f.feed(apc(std::string("a=d,") + c.mode));
        // Checked twice: in the state, and through the protocol by trying to place image 2, which
        // answers ENOENT once it is gone.
        EXPECT_EQ(f.state().imagesById.count(2) == 0, c.freed) << c.mode;
        EXPECT_EQ(f.run(apc("a=p,i=2,q=0,C=1")).front(),
                  reply(c.freed ? "Gi=2;ENOENT: image not found" : "Gi=2;OK"))
            << c.mode;
    }
}

TEST(KittyGraphicsCommand, OversizedPendingPayloadIsRefused) {
    // The base64 text of the data limit, rounded up to whole groups.
    EXPECT_EQ(kittylimits::pendingLimit, 559240536u);
    GraphicsFixture f;
    // 20 MiB holds two chunks of 8 MiB but not three: the count goes 8, 16, and would reach 24, so
    // the second pass of the loop below is the one refused.
    f.g().pendingLimit = 20u << 20; // the same rule at a size a test can afford
    // Chunks of 8 MiB of base64 each, handed over as the parser would: past the limit the
    // transmission is refused once and the rest of its chunks are dropped.
    auto command = [](std::string_view keys, std::string_view payload) {
        std::string s(keys);
        s += ';';
        s += payload;
        return std::vector<std::uint8_t>(s.begin(), s.end());
    };
    const std::string chunk(8u << 20, 'A');
    std::vector<std::string> got;
    auto handle = [&](const std::vector<std::uint8_t> &bytes) {
        f.delegate->replies.clear();
        // Goes past the parser, so command() leaves out the ESC _ G opening and the terminator and
        // passes just the keys and the payload.
        f.g().handle(bytes);
        got.insert(got.end(), f.delegate->replies.begin(), f.delegate->replies.end());
    };
    handle(command("a=t,i=1,f=32,s=1,v=1,m=1", chunk));
    const auto more = command("m=1", chunk);
    for (int i = 0; i < 5; ++i) {
        handle(more);
        // Holds after every chunk, whether or not a transmission is still pending: the buffered
        // text never grows beyond the limit, not even by the chunk that is refused.
        EXPECT_LE(f.state().pending ? f.state().pending->base64Bytes : 0, f.g().pendingLimit);
    }
    // The closing chunk must be dropped as well. Taken as a command of its own it would add a
    // second error without an id, as in the table row where a delete discards the pending
    // transmission. The single reply names image 1, from the first chunk.
    handle(command("m=0", px1));
    EXPECT_EQ(got, std::vector<std::string>{reply("Gi=1;EINVAL: bad payload")});
    EXPECT_FALSE(f.state().pending.has_value());
    EXPECT_TRUE(f.state().imagesById.empty());
}
