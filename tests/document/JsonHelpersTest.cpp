#include "foundation/Base64.h"
#include "foundation/DecodeError.h"
#include "foundation/EncodeError.h"
#include "foundation/JsonReadDom.h"
#include "foundation/JsonWrite.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>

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

TEST(Base64, AgreesWithQtOnEveryLengthAndRefusesAStrayCharacterAnywhere) {
    std::mt19937 rng(11);
    for (int n = 0; n < 200; ++n) {
        QByteArray bytes(n, Qt::Uninitialized);
        for (char &b : bytes)
            b = static_cast<char>(rng());
        const QByteArray reference = bytes.toBase64();
        const std::string text = Base64::encode(bytes);
        ASSERT_EQ(text, reference.toStdString()) << n;
        ASSERT_EQ(Base64::decode(text, bytes.size()), bytes) << n;
        if (text.empty())
            continue;
        // Anywhere before the last two characters, which may turn into padding.
        const std::size_t places = std::min(text.find('='), text.size() - 2);
        for (const char stray : {'\n', '-', '_', '=', '\0', '\xc3'}) {
            std::string bad = text;
            bad[rng() % places] = stray;
            EXPECT_FALSE(Base64::decode(bad, bytes.size())) << n << ": " << bad;
        }
    }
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

namespace {
std::string numberText(double d) {
    std::string out;
    jsonwrite::TextWriter(out).number(d, "k");
    return out;
}

// The bits of the double `text` reads back as, through the C library and through both parsers.
void expectReadsBackAs(const std::string &text, double d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)), bits) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(json::parse(text).get<double>()), bits) << text;
    std::optional<double> read;
    ASSERT_TRUE(jsonread::readText(text, [&](const jsonread::Dom &v) {
        read = jsonread::number(v, "k");
    })) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*read), bits) << text;
}

// dump()'s text for `d`, or where its formatter misses the shortest or closest digits, text of
// the same layout (the same whole part and exponent) that is no longer and reads back as `d`.
void expectDumpsForm(double d) {
    const std::string ours = numberText(d);
    const std::string theirs = json(d).dump();
    if (ours == theirs)
        return;
    SCOPED_TRACE(theirs);
    EXPECT_LE(ours.size(), theirs.size()) << ours;
    auto exponent = [](const std::string &s) { return s.substr(std::min(s.find('e'), s.size())); };
    auto whole = [](const std::string &s) { return s.substr(0, s.find_first_of(".e")); };
    EXPECT_EQ(exponent(ours), exponent(theirs)) << ours;
    EXPECT_EQ(whole(ours), whole(theirs)) << ours;
    expectReadsBackAs(ours, d);
}
} // namespace

// Numbers are written as the shortest digits that read back to the very same bits, laid out as
// dump() lays them out (stored documents are read by any JSON reader).
TEST(JsonTextWriter, NumbersAreShortestAndReadBackExactly) {
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0.1, "0.1"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {1e-7, "1e-07"},
        {5e-324, "5e-324"},                                   // the least subnormal
        {2.2250738585072014e-308, "2.2250738585072014e-308"}, // the least normal
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {-2.5e-8, "-2.5e-08"},
        {1e21, "1e+21"},
        // The plain layout holds from the 4th place after the point to 15 digits before it.
        {0.0001, "0.0001"},
        {0.00012, "0.00012"},
        {0.00001, "1e-05"},
        {0.5, "0.5"},
        {123456789012345.6, "123456789012345.6"},
        {1234567890123456.7, "1.2345678901234568e+15"},
        // Whole numbers: plain with ".0" below 10^15, then the exponent form, up to 2^53.
        {999999999999999.0, "999999999999999.0"},
        {1e15, "1e+15"},
        {9007199254740991.0, "9.007199254740991e+15"},
        {9007199254740992.0, "9.007199254740992e+15"},
        {-4503599627370496.0, "-4.503599627370496e+15"},
        // 17 significant digits where 16 would not read back.
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3, "0.3333333333333333"},
        {-143953.59812690841, "-143953.59812690841"},
        {5e-324 * 3, "1.5e-323"},
        // Where Grisu2 writes a digit more than needed.
        {-557995.800158692, "-557995.800158692"},
        {-8918.25243051292, "-8918.25243051292"},
    };
    for (const auto &c : cases) {
        const std::string text = numberText(c.value);
        EXPECT_EQ(text, c.text);
        expectReadsBackAs(text, c.value);
    }
    // Whole numbers up to 2^53 read back exactly in either layout.
    std::mt19937_64 rng(53);
    for (int bits = 1; bits <= 53; ++bits) {
        const auto top = std::int64_t{1} << bits;
        for (const std::int64_t i :
             {top - 1, top, top / 2 + static_cast<std::int64_t>(rng() % (top / 2 + 1))}) {
            const auto d = static_cast<double>(i);
            const std::string text = numberText(d);
            expectReadsBackAs(text, d);
            if (d < 1e15) {
                EXPECT_EQ(text, std::to_string(i) + ".0");
            }
        }
    }
    // Doubles from every binade, bit patterns taken at random.
    for (int i = 0; i < 20000; ++i) {
        const double d = std::bit_cast<double>(rng());
        if (std::isfinite(d))
            expectDumpsForm(d);
    }
}

// The text writer gives the bytes nlohmann's dump() gives for the same value (numbers as above):
// the document's text and every fingerprint taken of it depend on them.
TEST(JsonTextWriter, WritesWhatDumpWrites) {
    const double doubles[] = {0.0, -0.0, 1.0, -3.0, 0.1, 1e21, 1e-5, 1e-4, 123e15, 1e15, 1e16,
                              5e-324, 1.7976931348623157e308, -2.5e-8, 1.0 / 3, 299792458.0, 4.35,
                              // Whole numbers are written by the integer formatter up to 10^15.
                              999999999999999.0, -999999999999999.0, 999999999999999.5, 1e15 - 1,
                              1125899906842624.0, // 2^50
                              -7.0, 100.0, 0.5};
    for (const double d : doubles) {
        std::string out;
        jsonwrite::TextWriter(out).number(d, "k");
        EXPECT_EQ(out, json(d).dump()) << d;
    }
    // Whole and fractional numbers of every magnitude around the integer formatter's bound.
    std::mt19937_64 rng(15);
    for (int digits = 0; digits <= 17; ++digits) {
        const double scale = std::pow(10.0, digits);
        for (int i = 0; i < 200; ++i) {
            const double x = std::uniform_real_distribution<double>(-scale, scale)(rng);
            for (const double d : {std::trunc(x), x, std::nextafter(std::trunc(x), 0.0)})
                expectDumpsForm(d);
        }
    }
    for (const std::int64_t i :
         {std::int64_t{0}, std::int64_t{-1}, std::int64_t{42}, INT64_MIN, INT64_MAX}) {
        std::string out;
        jsonwrite::TextWriter(out).integer(i);
        EXPECT_EQ(out, json(i).dump());
    }
    const char *strings[] = {"",
                             "plain",
                             "quote \" and \\ backslash",
                             "/slash",
                             "\b\f\n\r\t",
                             "\x01\x1f control",
                             "\x7f delete",
                             "caf\xc3\xa9 \xe6\x97\xa5 \xf0\x9f\x98\x80",
                             "plain first, then \"quoted\"",
                             "plain first, then \xc3\xa9\n",
                             "%@ <p>"};
    for (const char *s : strings) {
        std::string out;
        jsonwrite::TextWriter(out).string(std::string_view(s));
        EXPECT_EQ(out, json(s).dump()) << s;
    }
    // Nesting, commas and keys (keys are escaped like any text).
    std::string out;
    jsonwrite::TextWriter w(out);
    w.beginObject();
    w.key("a\"b");
    w.beginArray();
    w.boolean(true);
    w.beginObject();
    w.endObject();
    w.beginArray();
    w.endArray();
    w.integer(1);
    w.endArray();
    w.key("c");
    w.string(QStringLiteral("\u00e9"));
    w.endObject();
    EXPECT_EQ(out, nlohmann::ordered_json::parse(out).dump());
    EXPECT_EQ(out, R"({"a\"b":[true,{},[],1],"c":"é"})");
}

// Values far longer than the writer's buffer, and many small ones that fill it over and over,
// come out whole and in order; a finished value is in the string while the writer lives on.
TEST(JsonTextWriter, LongAndManyValuesComeOutWhole) {
    std::mt19937_64 rng(3);
    const std::string pieces[] = {
        "a", "\"", "\\", "\n", "\x01", "caf\xc3\xa9", "\xf0\x9f\x98\x80", "plain text "};
    auto text = [&](std::size_t units) {
        std::string s;
        while (s.size() < units)
            s += pieces[rng() % std::size(pieces)];
        return s;
    };
    nlohmann::ordered_json expected = nlohmann::ordered_json::array();
    std::string out;
    jsonwrite::TextWriter w(out);
    w.beginArray();
    for (const std::size_t units :
         {0, 1, 1000, 1021, 1022, 1023, 1024, 5000, 8190, 8192, 9000, 70000}) {
        const std::string s = text(units);
        w.string(std::string_view(s));
        expected.push_back(s);
        const std::string ascii(units, 'x');
        w.string(QString::fromStdString(ascii));
        expected.push_back(ascii);
        w.string(QString::fromStdString(s));
        expected.push_back(s);
    }
    for (int i = 0; i < 5000; ++i) {
        w.beginObject();
        w.member("n", static_cast<double>(i) / 7);
        w.member("i", static_cast<std::int64_t>(i));
        w.member("b", i % 2 == 0);
        w.endObject();
        expected.push_back({{"n", static_cast<double>(i) / 7}, {"i", i}, {"b", i % 2 == 0}});
    }
    w.endArray();
    EXPECT_EQ(out, expected.dump());

    std::string lone;
    jsonwrite::TextWriter scalar(lone);
    scalar.number(2.5, "k");
    EXPECT_EQ(lone, "2.5");
}

TEST(JsonTextWriter, RefusesWhatDumpRefuses) {
    std::string out;
    jsonwrite::TextWriter w(out);
    try {
        w.number(std::nan(""), "rotation");
        FAIL();
    } catch (const EncodeError &e) {
        EXPECT_EQ(e.key(), "rotation");
    }
    EXPECT_THROW(w.number(-std::numeric_limits<double>::infinity(), "k"), EncodeError);
    for (const char *bad : {"a\xff", "\xc3", "\xed\xa0\x80 surrogate", "\xc0\xaf overlong"}) {
        std::string expected;
        try {
            (void)json(bad).dump();
        } catch (const json::type_error &e) {
            expected = e.what();
        }
        ASSERT_FALSE(expected.empty()) << bad;
        try {
            w.string(std::string_view(bad));
            ADD_FAILURE() << "written: " << bad;
        } catch (const json::type_error &e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}

// The readers over simdjson's DOM give the values and the errors of the readers over nlohmann's
// tree for the same text, including where the two parsers' own views differ (an integer beyond
// the signed range, "-0", a key given twice).
TEST(JsonRead, DomReadersAgreeWithTreeReaders) {
    struct Case {
        const char *text; // an object; the readers look at its member "k"
        const char *what;
    };
    const Case cases[] = {
        {R"({"k":3})", "integer"},
        {R"({"k":3.0})", "integral float"},
        {R"({"k":2.5})", "fraction"},
        {R"({"k":-0})", "minus zero integer"},
        {R"({"k":-0.0})", "minus zero"},
        {R"({"k":9223372036854775807})", "largest integer"},
        {R"({"k":9223372036854775808})", "beyond the signed range"},
        {R"({"k":1e300})", "large"},
        {R"({"k":"x"})", "string"},
        {R"({"k":"Zm9v"})", "base64"},
        {R"({"k":"Zm9"})", "bad base64"},
        {R"({"k":true})", "boolean"},
        {R"({"k":null})", "null"},
        {R"({})", "missing"},
        {R"({"k":[1,2,3]})", "array"},
        {R"({"k":{"b":1,"a":"x","b":2}})", "object with a repeated key"},
        {R"({"k":{"b":1,"a":2,"c":3,"b":4,"z":5,"y":6,"x":7,"w":8,"v":9,"u":10,"t":11,"a":12,)"
         R"("s":13,"r":14,"q":15,"p":16,"o":17,"n":18,"m":19,"l":20,"b":21}})",
         "object too large to be sorted by insertion, keys repeated"},
        {R"({"k":1,"k":"two"})", "repeated key, last wins"},
        {R"({"k":"two","k":null})", "repeated key, last is null"},
    };
    auto outcome = [](auto &&read) -> std::string {
        try {
            return "value " + read();
        } catch (const DecodeError &e) {
            return "error " + e.key() + ": " + e.what();
        }
    };
    auto readers = [&](const auto &o) {
        using namespace jsonread;
        std::vector<std::string> out;
        out.push_back(outcome([&] { return std::to_string(integer(required(o, "k"), "k")); }));
        out.push_back(outcome([&] {
            const double d = number(required(o, "k"), "k");
            return json(d).dump();
        }));
        out.push_back(
            outcome([&] { return json(boundedNumber(required(o, "k"), "k", 10)).dump(); }));
        out.push_back(outcome([&] { return string(required(o, "k"), "k"); }));
        out.push_back(outcome([&] { return text(required(o, "k"), "k").toStdString(); }));
        out.push_back(outcome([&] { return data(required(o, "k"), "k").toStdString(); }));
        out.push_back(outcome([&] { return std::to_string(boolean(required(o, "k"), "k")); }));
        out.push_back(outcome([&] { return json(optNumber(o, "k").value_or(-1)).dump(); }));
        out.push_back(
            outcome([&] { return std::to_string(array(required(o, "k"), "k", 2).size()); }));
        out.push_back(outcome([&] {
            std::string names;
            if (const auto v = find(o, "k"); v && isObject(*v))
                for (const auto &[name, value] : members(*v))
                    names += std::string(name) + "=" + json(number(value, name)).dump() + ";";
            return names;
        }));
        return out;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto fromTree = readers(json::parse(c.text));
        std::vector<std::string> fromDom;
        ASSERT_TRUE(
            jsonread::readText(c.text, [&](const jsonread::Dom &o) { fromDom = readers(o); }));
        EXPECT_EQ(fromDom, fromTree);
    }
    // Text simdjson refuses is left to the caller (which reads it with nlohmann's parser).
    for (const char *refused : {"\xef\xbb\xbf{}", "{\"k\":18446744073709551616}", "{", "[1] x"})
        EXPECT_FALSE(jsonread::readText(refused, [](const jsonread::Dom &) {})) << refused;
}

// Looking keys up in several objects by turns, in an object too large for the member memo, and
// around a second parse made while the first one is being read, finds each object's own last
// value.
TEST(JsonRead, DomLookupsInterleaveObjectsAndParses) {
    std::string big = "{";
    for (int i = 0; i < 40; ++i)
        big += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    big += "\"k5\":50}";
    const std::string text = R"({"a":{"x":1,"y":2,"x":3},"b":{"x":10,"y":20},"big":)" + big + "}";
    auto numberAt = [](const jsonread::Dom &o, const char *key) {
        return jsonread::number(jsonread::required(o, key), key);
    };
    bool read = false;
    ASSERT_TRUE(jsonread::readText(text, [&](const jsonread::Dom &root) {
        const auto a = jsonread::required(root, "a");
        const auto b = jsonread::required(root, "b");
        const auto large = jsonread::required(root, "big");
        EXPECT_EQ(numberAt(a, "x"), 3);
        EXPECT_EQ(numberAt(b, "x"), 10);
        EXPECT_EQ(numberAt(a, "y"), 2);
        EXPECT_EQ(numberAt(large, "k39"), 39);
        EXPECT_EQ(numberAt(large, "k5"), 50);
        EXPECT_EQ(numberAt(b, "y"), 20);
        EXPECT_FALSE(jsonread::find(b, "z"));
        ASSERT_TRUE(jsonread::readText(R"({"x":7,"y":8})", [&](const jsonread::Dom &other) {
            EXPECT_EQ(numberAt(other, "x"), 7);
        }));
        EXPECT_EQ(numberAt(a, "x"), 3);
        EXPECT_EQ(numberAt(b, "y"), 20);
        read = true;
    }));
    EXPECT_TRUE(read);
}

// An integer literal outside the signed 64-bit range is no Int: the parser can only hold it as
// the nearest double, which may even be -2^63 itself, and the read fails naming the key.
// Lookups over the DOM find what the tree finds, whatever the order of the keys asked for: the
// order the object holds them in (the reader's quick path), skipping members, backwards, asking
// for absent keys, in objects holding a key more than once and in objects too large for the memo.
TEST(JsonRead, DomLookupsInAnyOrderFindTheLastValue) {
    const std::string pool[] = {"a", "b", "ab", "ba", "opacity", "offset", "color", "colour", "x",
                                "y", "width", "height", "k1", "k2", "k10", "",
                                // Long keys alike but for one byte near the end or in the middle.
                                "strokeDashPatternA", "strokeDashPatternB",
                                "shadowOffsetAngleForTheSecondLayerOfTheTextA",
                                "shadowOffsetAngleForTheSecondLayerOfTheTextB",
                                "shadowOffsetAngleForTheSecondLayerOfTheTextA"
                                "shadowOffsetAngleForTheSecondLayerOfTheText",
                                "shadowOffsetAngleForTheSecondLayerOfTheTextA"
                                "shadowOffsetAngleForTheSecondLayerOfTheNext"};
    std::mt19937_64 rng(41);
    for (int round = 0; round < 400; ++round) {
        // Keys in a shuffled order, some of them twice; round 0 mod 8 exceeds the memo's size.
        std::vector<std::string> keys;
        const int members = round % 8 == 0 ? 40 : static_cast<int>(rng() % 12);
        for (int i = 0; i < members; ++i) {
            const bool repeat = !keys.empty() && rng() % 5 == 0;
            keys.push_back(repeat ? keys[rng() % keys.size()]
                                  : pool[rng() % std::size(pool)] + std::to_string(i % 3));
        }
        std::string text = "{";
        for (std::size_t i = 0; i < keys.size(); ++i)
            text += (i ? ",\"" : "\"") + keys[i] + "\":" + std::to_string(i);
        text += "}";
        const json tree = json::parse(text);
        // The asked keys: in order, then in order skipping some, backwards, at random, absent.
        std::vector<std::string> asked = keys;
        for (std::size_t i = 0; i < keys.size(); i += 2)
            asked.push_back(keys[i]);
        asked.insert(asked.end(), keys.rbegin(), keys.rend());
        for (int i = 0; i < 8; ++i)
            asked.push_back(rng() % 2 && !keys.empty() ? keys[rng() % keys.size()]
                                                       : pool[rng() % std::size(pool)]);
        std::vector<std::string> fromTree, fromDom;
        for (const auto &k : asked) {
            const json *v = jsonread::find(tree, k);
            fromTree.push_back(v ? v->dump() : "absent");
        }
        ASSERT_TRUE(jsonread::readText(text, [&](const jsonread::Dom &o) {
            for (const auto &k : asked) {
                const auto v = jsonread::find(o, k);
                fromDom.push_back(v ? json(jsonread::integer(*v, k)).dump() : "absent");
            }
        }));
        ASSERT_EQ(fromDom, fromTree) << text;
    }
}

// The members a record names, gathered in one walk over a DOM object, are what the tree's
// look-ups find: each key's last value, null as missing, other keys ignored, in any order, with
// keys alike but for their length or one byte, and long keys.
TEST(JsonRead, KnownMembersHoldEachKeysLastValue) {
    static constexpr std::array<std::string_view, 5> kKeys{
        "x", "xy", "opacity", "opacitY", "shadowOffsetAngleForTheSecondLayerOfTheTextA"};
    const std::string pool[] = {"x",
                                "xy",
                                "yx",
                                "opacity",
                                "opacitY",
                                "opacit",
                                "opacityX",
                                "",
                                "X",
                                "shadowOffsetAngleForTheSecondLayerOfTheTextA",
                                "shadowOffsetAngleForTheSecondLayerOfTheTextB"};
    std::mt19937_64 rng(43);
    for (int round = 0; round < 300; ++round) {
        std::string text = "{";
        const int members = static_cast<int>(rng() % 10);
        for (int i = 0; i < members; ++i) {
            const std::uint64_t kind = rng() % 4;
            const std::string value = kind == 0 ? "null" : kind == 1 ? R"("s")" : std::to_string(i);
            text += (i ? ",\"" : "\"") + pool[rng() % std::size(pool)] + "\":" + value;
        }
        text += "}";
        const json tree = json::parse(text);
        const jsonread::KnownMembers fromTree(tree, kKeys);
        std::vector<std::string> expected, viaTree, viaDom;
        for (const std::string_view key : kKeys) {
            const json *v = jsonread::find(tree, key);
            expected.push_back(v ? v->dump() : "absent");
            const json *w = jsonread::find(fromTree, key);
            viaTree.push_back(w ? w->dump() : "absent");
        }
        ASSERT_TRUE(jsonread::readText(text, [&](const jsonread::Dom &o) {
            const jsonread::KnownMembers fromDom(o, kKeys);
            for (const std::string_view key : kKeys) {
                const jsonread::Dom *v = jsonread::find(fromDom, key);
                viaDom.push_back(!v               ? "absent"
                                 : v->is_string() ? json(jsonread::string(*v, key)).dump()
                                                  : json(jsonread::integer(*v, key)).dump());
            }
        }));
        EXPECT_EQ(viaTree, expected) << text;
        EXPECT_EQ(viaDom, expected) << text;
    }
}

TEST(JsonRead, IntegersBeyondTheSignedRangeFailNamingTheKey) {
    struct Case {
        const char *literal;
        std::optional<std::int64_t> value; // none: refused
    } cases[] = {
        {"-9223372036854775808", INT64_MIN},    {"9223372036854775807", INT64_MAX},
        {"-9223372036854775809", std::nullopt}, {"-9223372036854776000", std::nullopt},
        {"-9223372036854777856", std::nullopt}, {"9223372036854775808", std::nullopt},
        {"18446744073709551616", std::nullopt}, {"-1e19", std::nullopt},
        {"-9.2e18", -9200000000000000000},
    };
    for (const Case &c : cases) {
        const std::string text = std::string(R"({"k":)") + c.literal + "}";
        std::vector<std::function<std::int64_t()>> readers{
            [&] { return jsonread::integer(json::parse(text).at("k"), "k"); }};
        // The text path: simdjson's DOM, or nlohmann's tree where simdjson refuses the text.
        readers.push_back([&] {
            std::int64_t v = 0;
            if (!jsonread::readText(text, [&](const jsonread::Dom &o) {
                    v = jsonread::integer(jsonread::required(o, "k"), "k");
                }))
                v = jsonread::integer(json::parse(text).at("k"), "k");
            return v;
        });
        for (const auto &read : readers) {
            try {
                const std::int64_t v = read();
                EXPECT_EQ(std::optional(v), c.value) << c.literal;
            } catch (const DecodeError &e) {
                EXPECT_FALSE(c.value) << c.literal << ": " << e.what();
                EXPECT_EQ(e.key(), "k");
            }
        }
    }
}

// Equal texts of one parse share one string; texts that meet in the memo's slot (same length,
// first, middle and last byte) keep their own values, and so do texts of a parse within a parse.
TEST(JsonRead, EqualTextsOfOneParseShareTheirStorage) {
    const std::string longText(80, 'x');
    const std::string text = R"({"a":"Helvetica","b":"ab_cd","c":"ax_cd","d":"Helvetica","e":"ab_cd",)"
                             R"("f":"","g":")" +
                             longText + R"(","h":")" + longText + R"("})";
    auto read = [](const jsonread::Dom &o, const char *key) {
        return jsonread::text(jsonread::required(o, key), key);
    };
    bool done = false;
    ASSERT_TRUE(jsonread::readText(text, [&](const jsonread::Dom &o) {
        const QString a = read(o, "a"), b = read(o, "b"), c = read(o, "c");
        std::vector<QString> inner;
        ASSERT_TRUE(jsonread::readText(R"({"b":"ab_cd","x":"ay_cd"})", [&](const jsonread::Dom &p) {
            inner = {read(p, "x"), read(p, "b"), read(p, "x")};
        }));
        const QString d = read(o, "d"), e = read(o, "e"), f = read(o, "f"), g = read(o, "g"),
                      h = read(o, "h");
        EXPECT_EQ(a, "Helvetica");
        EXPECT_EQ(b, "ab_cd");
        EXPECT_EQ(c, "ax_cd");
        EXPECT_EQ(d, "Helvetica");
        EXPECT_EQ(e, "ab_cd");
        EXPECT_TRUE(f.isEmpty());
        EXPECT_EQ(g, QString::fromStdString(longText));
        EXPECT_EQ(h, g);
        EXPECT_EQ(inner, (std::vector<QString>{"ay_cd", "ab_cd", "ay_cd"}));
        EXPECT_EQ(a.constData(), d.constData()) << "equal texts are not shared";
        done = true;
    }));
    EXPECT_TRUE(done);
}
