#include "FakeCommandHost.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"
#include "control/server/CommandLog.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// What a reader makes of a value: the value itself when it is of the reader's kind (a number
// within ±1e9, truncated for integers, clamped to "min"/"max" when given), else the default.
json readerResult(const json &rule, const json &value) {
    const std::string reader = rule["reader"];
    if (reader == "string")
        return value.is_string() ? value : rule["default"];
    if (reader == "boolean")
        return value.is_boolean() ? value : rule["default"];
    if (!value.is_number() || std::fabs(value.get<double>()) > 1e9)
        return rule["default"];
    double v = value.get<double>();
    if (reader == "integer")
        v = std::trunc(v);
    if (rule.contains("min"))
        v = std::max(v, rule["min"].get<double>());
    if (rule.contains("max"))
        v = std::min(v, rule["max"].get<double>());
    return v;
}

// Each key of each command of tests/control/args/<family>.json, sent as every kind of JSON value
// with an editor open; the reply, or the log, must show what the key's reader makes of it.
TEST(ArgKinds, EveryKeyReadsEveryKindByItsRule) {
    const json kinds = json::parse(R"([null, true, 0, -1, 1.5, 1e308, "x", "", [], {}])");
    const std::filesystem::path folder = std::filesystem::path(PICTAVO_CONTROL_TESTS_DIR) / "args";
    int files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json")
            continue;
        ++files;
        std::ifstream in(entry.path());
        const json table = json::parse(in);
        for (const auto &[cmd, keys] : table.items()) {
            for (const auto &[key, rule] : keys.items()) {
                for (const json &value : kinds) {
                    SCOPED_TRACE(cmd + " " + key + " = " + value.dump());
                    test::FakeCommandHost host;
                    host.open("/a.png", 2);
                    CommandLog log;
                    SessionCommandDates dates(CommandLog::uptimeSeconds);
                    Dispatcher dispatcher(host, log, dates,
                                          [](const json &, const std::string &) { return json(); });
                    const json reply = dispatcher.handle(json{{"cmd", cmd}, {key, value}}.dump());
                    ASSERT_EQ(reply.value("ok", false), true) << reply.dump();
                    json expected = readerResult(rule, value);
                    if (rule.value("lowercased", false)) {
                        std::string text = expected;
                        std::transform(text.begin(), text.end(), text.begin(), ::tolower);
                        expected = text;
                    }
                    const std::string shows = rule["shows"];
                    const std::string where = shows.substr(shows.find(':') + 1);
                    if (shows.rfind("reply:", 0) == 0) {
                        EXPECT_EQ(reply[where], expected);
                    } else {
                        const auto entries = log.entries();
                        ASSERT_FALSE(entries.empty());
                        EXPECT_EQ(entries.back()[where], expected);
                    }
                }
            }
        }
    }
    EXPECT_GT(files, 0);
}

} // namespace
} // namespace pictavo
