#include "fuzz/core/PVColorParseCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace pictavo;

namespace {

std::string check(const std::string &s) {
    return fuzz::checkPVColorParse(reinterpret_cast<const std::uint8_t *>(s.data()), s.size());
}

} // namespace

// The fuzz target's own checks over a fixed corpus and a bounded, seeded set of variations.
TEST(PVColorFuzzTest, CorpusAndSeededVariations) {
    const std::vector<std::string> corpus = {"",
                                             "#",
                                             "#f00",
                                             "#F00",
                                             " #ff0000\t",
                                             "#ff000080",
                                             "#+abcde",
                                             "#+abcdef1",
                                             "#+ab",
                                             "#0xff00",
                                             "#-ff000",
                                             "#ff 000",
                                             "#ff0000\n",
                                             "red",
                                             "GREY",
                                             " clear ",
                                             "silver",
                                             std::string("#ff\0000", 5),
                                             "\xef\xbc\x83"
                                             "fff",
                                             "\t\t#abc\t"};
    for (const std::string &s : corpus)
        EXPECT_EQ(check(s), "") << "'" << s << "'";

    std::mt19937 rng(20240611);
    const std::string alphabet = "#+-0x aAfFgG\t\n19eEdDcCbBrRlL";
    for (int i = 0; i < 20000; ++i) {
        std::string s(rng() % 12, ' ');
        for (char &ch : s)
            ch = alphabet[rng() % alphabet.size()];
        if (rng() % 2)
            s.insert(0, "#");
        ASSERT_EQ(check(s), "") << "'" << s << "'";
    }
    // Tagged lists of numbers, booleans, strings and nulls.
    for (int i = 0; i < 5000; ++i) {
        std::string bytes;
        const int count = static_cast<int>(rng() % 6);
        for (int k = 0; k < count; ++k) {
            const char tag = static_cast<char>(rng() % 4);
            const double choices[] = {0, 1, 0.5, -0.25, 1.5, 1e300, -0.0, 0.999};
            double d = choices[rng() % 8];
            char raw[8];
            std::memcpy(raw, &d, 8);
            bytes += tag;
            bytes.append(raw, 8);
        }
        ASSERT_EQ(check(bytes), "") << i;
    }
}
