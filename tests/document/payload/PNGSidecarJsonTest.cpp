/*
 * Compares sidecarjson with the plain route through nlohmann::json, which serves as the reference
 * in both directions. For reading, each text goes through both parsers, which must agree on
 * rejection and on the value. For writing, DescriptionText must give the same base64 as encoding
 * the dumped JSON in one go, whatever the lengths of the two images.
 */
#include "PayloadTestSupport.h"

#include "document/payload/FramingState.h"
#include "document/payload/PNGSidecarJson.h"
#include "foundation/Base64.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

using namespace pictavo;
using nlohmann::json;

TEST(PNGSidecarJson, ParsesEveryTextAsTheJsonParserDoes) {
    // Texts where finding the image strings without parsing could go wrong: keys and quotes
    // inside other strings, escapes right before a closing quote, nesting, odd spacing.
    const char *texts[] = {
        R"({"baseImagePNG":"QUJD","basePointWidth":1})",
        R"({ "a" : "x\"baseImagePNG\":\"Zm9v\"" , "baseImagePNG" : "QUJD" })",
        R"({"a":"ends in a backslash\\","baseImagePNG":"QUJD"})",
        R"({"a":"\\\"","baseImagePNG":"QUJD","b":[{"baseImagePNG":"x"},"]}",{}]})",
        R"({"baseImagePNG":"QU\/D"})",
        R"({"baseImagePNG":"QUJD","baseImagePNG":"REVG"})",
        R"({"baseImageOriginalPNG":"REVG","x":-1.5e3,"y":true,"z":null,"baseImagePNG":"QUJD"})",
        "\n\t{\r\n\"baseImagePNG\"\t:\n\"QUJD\"\n}\n",
        R"({})",
        R"({"baseImagePNG":"QUJD"} trailing)",
        R"({"baseImagePNG":"QUJD")",
        R"({"baseImagePNG":"QUJD",})",
        R"({"baseImagePNG":QUJD})",
        R"({"baseImagePNG":"QU)"
        "\x01"
        R"(JD"})",
        R"(["baseImagePNG","QUJD"])",
        R"({"b\u0061seImagePNG":"QUJD"})",
        "{\"baseImagePNG\":\"QUJ\xc3\xa4\"}",
        "{\"baseImagePNG\":\"QUJ\xc3\"}",
        "{\"\xc3\xa4\":1,\"baseImagePNG\":\"QUJD\"}",
        "",
    };
    for (const char *text : texts) {
        // With exceptions switched off, a malformed text gives a discarded value instead of a
        // throw, so good and bad texts share one loop.
        const json expected = json::parse(text, nullptr, false);
        const json actual = sidecarjson::parseDocument(text);
        EXPECT_EQ(actual.is_discarded(), expected.is_discarded()) << text;
        if (!expected.is_discarded()) {
            EXPECT_EQ(actual, expected) << text;
        }
    }
}

TEST(PNGSidecarJson, DescriptionIsTheBase64OfWhatTheJsonWriterWrites) {
    // Images whose base64 ends on either side of the pieces the text is made in.
    std::mt19937 rng(5);
    auto bytes = [&](int n) {
        QByteArray b(n, Qt::Uninitialized);
        for (char &c : b)
            c = static_cast<char>(rng());
        return b;
    };
    struct Case {
        int image;
        int original; // -1: none
    };
    // Base64 makes 4 characters of 3 bytes: 36863 bytes give 49152 characters with one '=' at the
    // end, 36864 give 49152 without padding, and 36865 give 49156. An error in padding or in
    // carrying bytes from one piece to the next shows up at such neighbouring sizes.
    const Case cases[] = {{0, -1},        {1, -1},    {2, 5},         {36863, -1},
                          {36864, 36865}, {49151, 1}, {200003, 98304}};
    EditablePayload p = test::payloadFor(test::makePng(9, 7));
    p.setFraming(test::distinctFramingState());
    for (const Case &c : cases) {
        p.baseImagePNG = bytes(c.image);
        p.baseImageOriginalPNG.reset();
        if (c.original >= 0)
            p.baseImageOriginalPNG = bytes(c.original);
        const std::string expected = Base64::encode(QByteArray::fromStdString(p.toJson().dump()));
        const sidecarjson::DescriptionText text(p);
        // The announced size is checked apart from the text, because a wrong length could go with
        // correct characters.
        EXPECT_EQ(text.size(), expected.size()) << c.image << " " << c.original;
        EXPECT_TRUE(text.whole() == expected) << c.image << " " << c.original;
    }
}
