#include "foundation/Base64.h"
#include "foundation/DecodeError.h"
#include "foundation/JsonRead.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

TEST(Base64, EncodesWithPaddingAndDecodesStrictly) {
    struct Case {
        const char *bytes;
        const char *text;
    };
    for (const Case c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                         Case{"foob", "Zm9vYg=="}, Case{"\xff\xfe", "//4="}}) {
        EXPECT_EQ(Base64::encode(QByteArray(c.bytes)), c.text);
        EXPECT_EQ(Base64::decode(c.text, 100), QByteArray(c.bytes)) << c.text;
    }
    for (const char *bad : {"Zg", "Zg=", "Zg==Zg==", "Z===", "Zm9v\n", " Zm9v", "Zm-v", "Zm_v",
                            "Zh==", "Zm9=", "=Zm9"})
        EXPECT_FALSE(Base64::decode(bad, 100)) << bad;
}

TEST(Base64, RefusesOversizedDataBeforeAllocating) {
    EXPECT_TRUE(Base64::decode("Zm9vYmFy", 6));
    EXPECT_FALSE(Base64::decode("Zm9vYmFy", 5));
    try {
        jsonread::data(json("Zm9vYmFyYmF6"), "blob", 8);
        FAIL();
    } catch (const DecodeError &e) {
        EXPECT_EQ(e.key(), "blob");
        EXPECT_EQ(e.reason(), DecodeError::Reason::invalidValue);
    }
}

TEST(JsonRead, StrictTypesNameTheKey) {
    using R = DecodeError::Reason;
    struct Case {
        std::function<void()> read;
        R reason;
    };
    const std::vector<Case> cases{
        {[] { jsonread::boolean(json(0), "k"); }, R::wrongType},
        {[] { jsonread::integer(json("1"), "k"); }, R::wrongType},
        {[] { jsonread::integer(json(2.5), "k"); }, R::invalidValue},
        {[] { jsonread::integer(json(1e19), "k"); }, R::invalidValue},
        {[] { jsonread::number(json(true), "k"); }, R::wrongType},
        {[] { jsonread::number(json(std::numeric_limits<double>::infinity()), "k"); },
         R::invalidValue},
        {[] { jsonread::boundedNumber(json(11), "k", 10); }, R::invalidValue},
        {[] { jsonread::text(json(1), "k"); }, R::wrongType},
        {[] {
             jsonread::required(json::object({{"k", nullptr}}), "k");
         },
         R::missingKey},
        {[] {
             jsonread::array(json::array({1, 2, 3}), "k", 2);
         },
         R::invalidValue},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        try {
            cases[i].read();
            ADD_FAILURE() << "case " << i << " read";
        } catch (const DecodeError &e) {
            EXPECT_EQ(e.key(), "k") << i;
            EXPECT_EQ(e.reason(), cases[i].reason) << i;
        }
    }
    EXPECT_EQ(jsonread::integer(json(-3.0), "k"), -3);
    EXPECT_EQ(jsonread::number(json(7), "k"), 7.0);
    EXPECT_EQ(jsonread::find(json::object({{"k", nullptr}}), "k"), nullptr);
}

TEST(JsonRead, NestedErrorsCarryTheFullPath) {
    try {
        jsonread::nested("animKeys[2]", [] { return jsonread::number(json("x"), "t"); });
        FAIL();
    } catch (const DecodeError &e) {
        EXPECT_EQ(e.key(), "animKeys[2].t");
        EXPECT_NE(std::string(e.what()).find("animKeys[2].t"), std::string::npos);
        EXPECT_TRUE(e.localizedDescription().contains(QStringLiteral("animKeys[2].t")));
    }
}
