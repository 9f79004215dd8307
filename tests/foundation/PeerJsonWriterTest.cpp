// The two number layouts of the peers' JSON text, value by value (they part at 1e15 and at
// negative zero), and the structure the writer places around the values.
#include "foundation/PeerJsonWriter.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using Numbers = PeerJsonWriter::Numbers;

// Both layouts write the same digits and differ only in form: 1234567890123456.2 stays plain in
// the blob but becomes 1.2345678901234562e+15 in the reply. From 1e16 upwards both use an
// exponent, which has at least two digits, as in 1e-07.
TEST(PeerJsonWriter, EachNumberInBothLayouts) {
    const struct {
        double v;
        const char *blob;
        const char *reply;
    } cases[] = {
        {1.0, "1", "1"},
        {-0.0, "-0", "0"},
        {0.0, "0", "0"},
        {0.1, "0.1", "0.1"},
        {-2.25, "-2.25", "-2.25"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1e15, "1000000000000000", "1e+15"},
        {-1e15, "-1000000000000000", "-1e+15"},
        {1234567890123456.2, "1234567890123456.2", "1.2345678901234562e+15"},
        {1e16, "1e+16", "1e+16"},
        {1.5e20, "1.5e+20", "1.5e+20"},
        {1e300, "1e+300", "1e+300"},
        {0.0001, "0.0001", "0.0001"},
        {1.5e-5, "1.5e-05", "1.5e-05"},
        {1e-7, "1e-07", "1e-07"},
        {5e-324, "5e-324", "5e-324"},
        {0.30000000000000004, "0.30000000000000004", "0.30000000000000004"},
    };
    for (const auto &c : cases) {
        std::string blob, reply;
        ASSERT_TRUE(PeerJsonWriter::appendNumber(blob, c.v, Numbers::settingsBlob));
        ASSERT_TRUE(PeerJsonWriter::appendNumber(reply, c.v, Numbers::controlReply));
        EXPECT_EQ(blob, c.blob) << c.v;
        EXPECT_EQ(reply, c.reply) << c.v;
    }
    // JSON has no form for NaN or the infinities, so the call returns false and leaves the output
    // untouched.
    for (const double bad : {std::nan(""), double(INFINITY), -double(INFINITY)})
        for (const Numbers numbers : {Numbers::settingsBlob, Numbers::controlReply}) {
            std::string out;
            EXPECT_FALSE(PeerJsonWriter::appendNumber(out, bad, numbers));
            EXPECT_EQ(out, "");
        }
}

TEST(PeerJsonWriter, CommasAndColonsAroundNestedValues) {
    // The writer appends to the caller's string; text already there stays and does not cause a
    // leading comma.
    std::string out = "prefix ";
    PeerJsonWriter w(out, Numbers::settingsBlob);
    w.beginObject();
    w.key("a/b"), w.beginArray();
    // The last number is the largest unsigned 64-bit value, which no signed 64-bit integer can
    // hold.
    w.null(), w.boolean(false), w.integer(-3), w.unsignedInteger(18446744073709551615u);
    w.beginObject(), w.endObject();
    w.beginArray(), w.endArray();
    EXPECT_FALSE(w.number(std::nan(""))); // nothing written, so no comma either
    // The tab is escaped as \t while byte 0x7f goes out raw; in the key above, the slash is
    // escaped too.
    w.number(0.5), w.string("x\ty\x7f");
    w.endArray();
    // An empty key and an empty string are valid and must still be written with their quotes.
    w.key("z"), w.beginObject(), w.key(""), w.string(""), w.endObject();
    w.endObject();
    EXPECT_EQ(out, "prefix {\"a\\/b\":[null,false,-3,18446744073709551615,{},[],0.5,"
                   "\"x\\ty\x7f\"],\"z\":{\"\":\"\"}}");
}

} // namespace
} // namespace pictavo
