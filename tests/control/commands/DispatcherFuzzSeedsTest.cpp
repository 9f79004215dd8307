#include "DispatcherCheck.h"
#include "control/catalogue/CommandManifest.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace pictavo {
namespace {

// The fuzz target's check over its seed corpus and every request of the transcripts, plus lines
// a client could send by mistake.
TEST(DispatcherFuzzSeeds, FrameKeepsItsPromisesOnEverySeed) {
    const std::filesystem::path root = PICTAVO_CONTROL_TESTS_DIR;
    std::vector<std::string> lines;
    for (const auto &entry :
         std::filesystem::directory_iterator(root / "../../fuzz/control/dispatcher-corpus")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        lines.push_back(text.str());
    }
    ASSERT_FALSE(lines.empty());
    for (const auto &entry : std::filesystem::directory_iterator(root / "transcripts")) {
        if (entry.path().extension() != ".jsonl")
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(nlohmann::json::parse(line)["send"].dump());
    }
    for (const char *odd :
         {"", "\xff\xfe", "{\"cmd\":\"ping\",\"cmd\":\"done\"}", "{\"cmd\":\"\"}",
          "{\"cmd\":\"manifest\",\"q\":\",,, ,\"}", "{\"cmd\":\"ping\",\"sessionId\":7}",
          "{\"cmd\":\"ping\",\"id\":-1e308,\"sessionId\":\"s1\"}",
          "{\"cmd\":\"setFont\",\"indices\":\"[0,1]\",\"sessionId\":\"s1\"}"})
        lines.push_back(odd);
    // Every command of the catalogue, bare and with an index that names nothing: whatever it
    // refuses, it says why.
    for (const CommandEntry &entry : CommandManifest::entries()) {
        const std::string name(entry.name);
        lines.push_back(nlohmann::json{{"cmd", name}}.dump());
        lines.push_back(nlohmann::json{{"cmd", name}, {"index", 99}, {"k", 99}}.dump());
    }
    for (const std::string &line : lines)
        EXPECT_EQ(fuzz::checkDispatcherLine(line), "") << line;
}

} // namespace
} // namespace pictavo
