#include "control/server/ReplyEncoder.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

TEST(ReplyEncoderTest, WritesCompactLinesAsThePlatformWriterDoes) {
    struct Case {
        json reply;
        std::string line;
    } cases[] = {
        {{{"ok", true}}, "{\"ok\":true}\n"},
        {{{"path", "/tmp/a b"}}, "{\"path\":\"\\/tmp\\/a b\"}\n"},
        {{{"t", "日本語 é"}}, "{\"t\":\"日本語 é\"}\n"},
        {{{"ms", 1.0}, {"t", 0.125}}, "{\"ms\":1,\"t\":0.125}\n"},
        {{{"v", -0.0}}, "{\"v\":0}\n"},
        // Fractions and large or tiny numbers in the shortest form that reads back exactly,
        // laid out as the platform writer lays them out.
        {{{"a", 0.1},
          {"b", 1e-7},
          {"c", 1.5e20},
          {"d", -2.75},
          {"e", 1e15},
          {"f", 123456789012345.0}},
         "{\"a\":0.1,\"b\":1e-07,\"c\":1.5e+20,\"d\":-2.75,\"e\":1e+15,"
         "\"f\":123456789012345}\n"},
        {{{"n", 12}, {"u", json::array({1, "x", nullptr, false})}},
         "{\"n\":12,\"u\":[1,\"x\",null,false]}\n"},
        {{{"s", "a\"b\\c\n\t\x01"}}, "{\"s\":\"a\\\"b\\\\c\\n\\t\\u0001\"}\n"},
        // Escapes between runs of plain text, at either end and back to back.
        {{{"s", "/usr/lib/a b\"\"é\x1f"}}, "{\"s\":\"\\/usr\\/lib\\/a b\\\"\\\"é\\u001f\"}\n"},
        // "ok" false without "error" gets the default text; with any "error" it stays as is.
        {{{"ok", false}},
         "{\"error\":\"command failed without detail — please report this as a Pictavo bug\","
         "\"ok\":false}\n"},
        {{{"ok", false}, {"error", 3}}, "{\"error\":3,\"ok\":false}\n"},
        {{{"ok", "false"}}, "{\"ok\":\"false\"}\n"},
        {json::object(), "{}\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReplyEncoder::encode(c.reply), c.line) << c.reply.dump();
}

TEST(ReplyEncoderTest, ReplyWithoutJsonFormBecomesTheFixedReply) {
    const std::string fixed = std::string(ReplyEncoder::unserializableLine) + "\n";
    EXPECT_EQ(ReplyEncoder::encode({{"ok", true}, {"v", std::nan("")}}), fixed);
    EXPECT_EQ(ReplyEncoder::encode({{"ok", true}, {"v", {1.0, INFINITY}}}), fixed);
    EXPECT_EQ(ReplyEncoder::encode({{"ok", true}, {"s", std::string("\xff\xfe")}}), fixed);
    EXPECT_EQ(fixed, "{\"ok\":false,\"error\":\"response was not JSON-serializable — report this "
                     "as a Pictavo bug\"}\n");
    // Every line the encoder writes reads back as the reply it came from.
    const json reply{{"a", "x/y"}, {"b", 0.1}, {"c", {{"d", "é"}}}};
    const std::string line = ReplyEncoder::encode(reply);
    EXPECT_EQ(json::parse(line), reply);
}

} // namespace
} // namespace pictavo
