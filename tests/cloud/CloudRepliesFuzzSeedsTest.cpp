#include "CloudRepliesCheck.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace pictavo {
namespace {

// The replies fuzz target's check over its seed corpus, each seed under every status: the
// readers keep their promises on answers the service gives and on ones it should not.
TEST(CloudRepliesFuzzSeeds, ReadersKeepTheirPromisesOnEverySeed) {
    std::vector<std::string> bodies;
    for (const auto &entry : std::filesystem::directory_iterator(PICTAVO_CLOUD_REPLIES_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!text.str().empty())
            bodies.push_back(text.str().substr(1));
    }
    ASSERT_GE(bodies.size(), 5u);
    for (const char *odd : {"", "null", "{}", "{\"files\":{}}", "{\"files\":[{\"id\":\"a\"}]}",
                            "{\"team\":[]}", "{\"image\":{\"resetAt\":\"yesterday\"}}"})
        bodies.push_back(odd);
    for (const std::string &body : bodies)
        for (int status = 0; status < 12; ++status)
            EXPECT_EQ(fuzz::checkCloudReply(std::string(1, char(status)) + body), "")
                << "status " << status << ": " << body.substr(0, 200);
}

} // namespace
} // namespace pictavo
