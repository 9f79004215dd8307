#include "AnnotationReaderFuzz.h"
#include "RandomAnnotation.h"
#include "TestEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;
using nlohmann::json;

// read(write(a)) == a except for the fields the coding names: the identity box, the matting
// model, the older arrow flags (rewritten from the head codes) and the groups whose switch is off.
TEST(AnnotationRoundTrip, RandomAnnotationsSurviveWriteAndRead) {
    std::mt19937_64 rng(20240611);
    for (int i = 0; i < 2000; ++i) {
        const Annotation a = test::randomAnnotation(rng);
        const auto written = a.toJson();
        const Annotation back = Annotation::fromJson(json(written));
        const Annotation expected = test::expectedAfterRoundTrip(a);
        ASSERT_EQ(back, expected) << "case " << i << ": " << written.dump();
        // The rule is not vacuous: the exempt fields really do come back changed.
        if (a.mattingModel) {
            EXPECT_NE(back, a);
        }
        // Output is stable: writing what was read gives the same text.
        ASSERT_EQ(back.toJson().dump(), written.dump()) << "case " << i;
        // The text reader reads the writer's text as the tree reader does, every number to the
        // same bits: writing what it read gives the same bytes again.
        const std::string text = a.toJsonText();
        const Annotation backFromText = Annotation::fromJsonText(text);
        ASSERT_EQ(backFromText, back) << "case " << i;
        ASSERT_EQ(backFromText.toJsonText(), text) << "case " << i;
    }
}

TEST(AnnotationRoundTrip, EveryWrittenObjectIsAcceptedByJq) {
    if (std::system("jq --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "jq is not installed";
    std::mt19937_64 rng(7);
    const auto dir = test::tempHome();
    const auto in = dir / "annotations.jsonl";
    const auto out = dir / "jq-out.jsonl";
    constexpr int n = 300;
    std::vector<json> written;
    {
        std::ofstream f(in);
        for (int i = 0; i < n; ++i) {
            written.push_back(json(test::randomAnnotation(rng).toJson()));
            f << written.back().dump() << '\n';
        }
    }
    const std::string cmd = "jq -c 'if type == \"object\" then keys_unsorted else error end' '" +
                            in.string() + "' > '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(out);
    std::string line;
    int count = 0;
    while (std::getline(f, line)) {
        ASSERT_LT(count, n);
        std::vector<std::string> keys;
        for (const auto &[k, v] : written[count].items())
            keys.push_back(k);
        EXPECT_EQ(json::parse(line), json(keys)) << "object " << count;
        ++count;
    }
    EXPECT_EQ(count, n);
}

// The fuzz entry over a bounded set of inputs: random annotations, then byte and value
// mutations of them. The entry aborts on any fault, so reaching the end is the check.
TEST(AnnotationRoundTrip, FuzzEntrySurvivesMutatedInputs) {
    std::mt19937_64 rng(99);
    auto run = [](const std::string &s) {
        fuzz::readAnnotation(reinterpret_cast<const std::uint8_t *>(s.data()), s.size());
    };
    const std::vector<json> odd{nullptr,
                                "x",
                                1e308,
                                -1,
                                json::array({1, 2}),
                                json::object(),
                                true,
                                json::array({json::array({1e300, 1})})};
    for (int i = 0; i < 400; ++i) {
        json j = test::randomAnnotation(rng).toJson();
        run(j.dump());
        // Replace one value by one of an odd type or magnitude.
        auto it = j.begin();
        std::advance(it, static_cast<long>(rng() % j.size()));
        it.value() = odd[rng() % odd.size()];
        run(j.dump());
        // Flip, drop and insert bytes.
        std::string s = j.dump();
        for (int m = 0; m < 8 && !s.empty(); ++m) {
            const std::size_t p = rng() % s.size();
            switch (rng() % 3) {
            case 0:
                s[p] = static_cast<char>(rng());
                break;
            case 1:
                s.erase(p, 1);
                break;
            default:
                s.insert(p, 1, "{}[],:\"0e-"[rng() % 10]);
            }
            run(s);
        }
    }
}

// The list entry over lists of random annotations, some with their keys in another order than
// the writer's (the reader guesses each key from the objects before it), one with an element
// of an odd type or magnitude, and byte mutations of them. Reaching the end is the check.
TEST(AnnotationRoundTrip, FuzzListEntrySurvivesMutatedLists) {
    std::mt19937_64 rng(41);
    auto run = [](const std::string &s) {
        fuzz::readAnnotationList(reinterpret_cast<const std::uint8_t *>(s.data()), s.size());
    };
    const std::vector<json> odd{nullptr, "x", 1e308, json::array(), json::object(), true};
    for (int i = 0; i < 60; ++i) {
        json list = json::array();
        std::string text = "[";
        for (int k = 0; k < 4; ++k) {
            const auto object =
                nlohmann::ordered_json::parse(test::randomAnnotation(rng).toJsonText());
            std::vector<std::pair<std::string, nlohmann::ordered_json>> members;
            for (const auto &[key, value] : object.items())
                members.emplace_back(key, value);
            if (rng() % 2)
                std::shuffle(members.begin(), members.end(), rng);
            std::string element = "{";
            for (const auto &[key, value] : members)
                element += (element.size() > 1 ? "," : "") + json(key).dump() + ":" + value.dump();
            text += (k ? "," : "") + element + "}";
        }
        text += "]";
        run(text);
        json j = json::parse(text);
        j[rng() % j.size()] = odd[rng() % odd.size()];
        run(j.dump());
        for (int m = 0; m < 8 && !text.empty(); ++m) {
            const std::size_t p = rng() % text.size();
            if (rng() % 2)
                text[p] = "{}[],:\"0e-x"[rng() % 11];
            else
                text.erase(p, 1);
            run(text);
        }
    }
}
