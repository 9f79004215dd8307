// The tone-curve table: the documented cases, an independent Python transcription on random
// curves, and the fuzz checker on seeded hostile input.
#include "imaging/CurveLUT.h"
#include "TestEnvironment.h"

#include "fuzz/imaging/CurveLUTCheck.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

using namespace pictavo;

namespace {

using Points = std::vector<std::vector<double>>;

} // namespace

TEST(CurveLUT, DocumentedTables) {
    struct Case {
        const char *what;
        Points points;
        int size;
        std::vector<double> expected;
    };
    const double nan = std::nan("");
    // Entry k samples x = k / (size − 1), so size 5 reads 0, 0.25, 0.5, 0.75 and 1. In the peak
    // row, 0.625 is what a cubic Hermite segment gives at its middle with slope 2 at the end point
    // and 0 at the peak: 0.5 + 0.5 × (2 − 0) / 8. Straight lines would give 0.5.
    const Case cases[] = {
        {"identity through the corners", {{0, 0}, {1, 1}}, 5, {0, 0.25, 0.5, 0.75, 1}},
        {"points sorted first", {{1, 1}, {0, 0}, {0.5, 0.8}}, 3, {0, 0.8, 1}},
        {"short entry ignored", {{0.5}}, 3, {0, 0.5, 1}},
        {"lone point is the identity, not a constant", {{0.5, 0.9}}, 3, {0, 0.5, 1}},
        {"empty curve", {}, 3, {0, 0.5, 1}},
        {"three-number entry ignored", {{0, 1, 0}, {1, 0}}, 3, {0, 0.5, 1}},
        {"end values are not clamped", {{0, -0.2}, {1, 1.2}}, 3, {-0.2, 0.5, 1.2}},
        {"flat tangent at a peak", {{0, 0}, {0.5, 1}, {1, 0}}, 5, {0, 0.625, 1, 0.625, 0}},
        {"flat before the first and after the last point",
         {{0.25, 0.3}, {0.75, 0.6}},
         5,
         {0.3, 0.3, 0.45, 0.6, 0.6}},
        {"non-finite entries are dropped",
         {{nan, 0.5}, {0, 0}, {0.5, INFINITY}, {1, 1}},
         3,
         {0, 0.5, 1}},
        {"size 0 is empty", {{0, 0}, {1, 1}}, 0, {}},
        {"negative size is empty", {{0, 0}, {1, 1}}, -4, {}},
        {"size 1 samples x = 0", {{0, 0.2}, {1, 1}}, 1, {0.2}},
    };
    for (const Case &c : cases) {
        const std::vector<double> lut = curveLUT(c.points, c.size);
        // The sizes must match before the loop, which indexes the expected values by the table's
        // length.
        ASSERT_EQ(lut.size(), c.expected.size()) << c.what;
        for (std::size_t k = 0; k < lut.size(); ++k)
            EXPECT_NEAR(lut[k], c.expected[k], 1e-12) << c.what << " entry " << k;
    }
}

TEST(CurveLUT, EndsAndDuplicateX) {
    const auto lut = curveLUT({{0, 0.1}, {1, 0.9}}, 256);
    EXPECT_DOUBLE_EQ(lut.front(), 0.1);
    EXPECT_DOUBLE_EQ(lut.back(), 0.9);
    // Equal x: the segment is 0.000001 wide, no division by zero, and the table stays monotone.
    const auto dup = curveLUT({{0, 0}, {0.5, 0.2}, {0.5, 0.8}, {1, 1}}, 129);
    // With 129 entries, entry 64 falls exactly on x = 0.5, the doubled point, so the narrow
    // segment is hit and not stepped over.
    for (std::size_t k = 0; k < dup.size(); ++k) {
        ASSERT_TRUE(std::isfinite(dup[k])) << k;
        if (k > 0) {
            EXPECT_GE(dup[k], dup[k - 1]) << k;
        }
    }
}

// Random curves (duplicate x, points outside 0 … 1, unsorted, short entries) against the Python
// transcription: the two must agree to 1e-12 on every entry.
TEST(CurveLUT, MatchesPythonTranscription) {
    const std::filesystem::path script =
        std::filesystem::path(PICTAVO_SOURCE_DIR) / "tests/imaging/curve_lut_reference.py";
    // A machine without python3 skips the comparison instead of failing it.
    if (std::system("python3 -c pass >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not installed";
    // The fixed seed repeats the same curves from run to run. The distributions are left to the
    // standard library, so another library may draw different ones.
    std::mt19937_64 rng(0x5eed0206);
    std::uniform_real_distribution<double> unit(0, 1), wide(-0.3, 1.3);
    nlohmann::json cases = nlohmann::json::array();
    std::vector<Points> inputs;
    std::vector<int> sizes;
    for (int c = 0; c < 10000; ++c) {
        Points pts;
        const int n = int(rng() % 8);
        for (int i = 0; i < n; ++i) {
            const auto kind = rng() % 10;
            // When there is no earlier point to copy x from, kind 0 falls through to the last
            // branch and adds an ordinary point. The earlier entry may be a short one, but it
            // still has the x read here.
            if (kind == 0 && !pts.empty())
                pts.push_back({pts.back()[0], unit(rng)}); // duplicate x
            else if (kind == 1)
                pts.push_back({unit(rng)}); // ignored
            else if (kind == 2)
                pts.push_back({wide(rng), wide(rng)});
            else
                pts.push_back({std::round(unit(rng) * 1000) / 1000, unit(rng)});
        }
        // Every third table has 128 entries; the others have 0 to 39, which brings in the empty
        // and the one-entry table.
        const int size = c % 3 == 0 ? 128 : int(rng() % 40);
        inputs.push_back(pts);
        sizes.push_back(size);
        cases.push_back({{"points", pts}, {"size", size}});
    }
    const std::filesystem::path in = test::tempHome() / "curve-cases.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Python opens it. The JSON text keeps enough digits to read back the same doubles, which a
    // limit of 1e-12 needs.
    std::ofstream(in) << cases.dump();
    const std::string cmd = "python3 '" + script.string() + "' < '" + in.string() + "'";
    // Input comes from the file and only output goes through the pipe, so the two processes cannot
    // block waiting for each other.
    FILE *pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buf[65536];
    // Output is read to its end before pclose, since closing early could stop the script in the
    // middle of writing.
    for (std::size_t got; (got = fread(buf, 1, sizeof buf, pipe)) > 0;)
        text.append(buf, got);
    ASSERT_EQ(pclose(pipe), 0) << "the Python transcription failed";
    const nlohmann::json expected = nlohmann::json::parse(text);
    ASSERT_EQ(expected.size(), inputs.size());
    // Stays −1 if no entry differs. That is harmless below, because the message that indexes the
    // cases is built only when the check fails, and then a worst case has been recorded.
    int worst = -1;
    double worstDelta = 0;
    for (std::size_t c = 0; c < inputs.size(); ++c) {
        const auto lut = curveLUT(inputs[c], sizes[c]);
        ASSERT_EQ(lut.size(), expected[c].size()) << "case " << c;
        for (std::size_t k = 0; k < lut.size(); ++k) {
            const double delta = std::abs(lut[k] - expected[c][k].get<double>());
            if (delta > worstDelta) {
                worstDelta = delta;
                worst = int(c);
            }
        }
    }
    EXPECT_LE(worstDelta, 1e-12) << "worst case " << worst << ": " << cases[worst].dump();
}

TEST(CurveLUT, FuzzCheckerOnSeededHostileInput) {
    // Only raw generator output is used, with no distribution, so a given index means the same
    // bytes with any standard library and a failing input can be reproduced from it.
    std::mt19937 rng(20261213);
    const std::uint8_t specials[] = {0xF0, 0xF1, 0xF2, 0xF3};
    for (int i = 0; i < 20000; ++i) {
        std::vector<std::uint8_t> bytes(1 + rng() % 200);
        // About a third of the bytes are drawn from the four specials, far more often than chance
        // would bring them up; the others are random.
        for (auto &b : bytes)
            b = rng() % 3 == 0 ? specials[rng() % 4] : std::uint8_t(rng());
        ASSERT_EQ(fuzz::checkCurveLUT(bytes.data(), bytes.size()), "") << "input " << i;
    }
}
