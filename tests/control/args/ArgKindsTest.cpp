#include "FakeCommandHost.h"
#include "control/commands/CommandLog.h"
#include "control/commands/Dispatcher.h"
#include "control/commands/SessionCommandDates.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using json = nlohmann::json;

// A number held to the rule's "min" and "max", where given.
double clampedByRule(const json &rule, double v) {
    if (rule.contains("min"))
        v = std::max(v, rule["min"].get<double>());
    if (rule.contains("max"))
        v = std::min(v, rule["max"].get<double>());
    return v;
}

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
    v = clampedByRule(rule, v);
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
                if (rule["shows"] == "document")
                    continue;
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

// What a document family's reader makes of a value: none where the key counts as not given
// (null, another kind, a number beyond ±1e9, a fraction for a whole-number reader); else the
// value as the reader takes it. "flags" numbers take true and false as 1 and 0.
std::optional<json> documentReaderResult(const json &rule, const json &value) {
    if (value.is_null())
        return std::nullopt;
    const std::string reader = rule["reader"];
    if (reader == "string")
        return value.is_string() ? std::optional<json>(value) : std::nullopt;
    if (reader == "boolean")
        return value.is_boolean() ? std::optional<json>(value) : std::nullopt;
    if (reader != "number" && reader != "integer" && reader != "whole")
        return value; // colours, arrays: handed on as sent
    double v = 0;
    if (value.is_boolean() && rule.value("flags", false))
        v = value.get<bool>() ? 1 : 0;
    else if (value.is_number() && std::fabs(value.get<double>()) <= 1e9)
        v = value.get<double>();
    else
        return std::nullopt;
    if (reader == "whole" && v != std::trunc(v))
        return std::nullopt;
    if (reader == "integer")
        v = std::trunc(v);
    v = clampedByRule(rule, v);
    if (v == std::trunc(v))
        return json(static_cast<std::int64_t>(v));
    return json(v);
}

// Whether the typed check passes a value of the kinds sent: null always; a colour only as an
// array of three or four numbers here (no string among the kinds is a colour).
bool typedCheckPasses(const std::string &code, const json &value) {
    if (value.is_null())
        return true;
    const bool bounded = value.is_number() && std::fabs(value.get<double>()) <= 1e9;
    if (code == "n")
        return bounded;
    if (code == "i")
        return bounded && value.get<double>() == std::trunc(value.get<double>());
    if (code == "s")
        return value.is_string();
    if (code == "b")
        return value.is_boolean();
    if (code == "a")
        return value.is_array();
    if (code == "c")
        return value.is_array() && value.size() >= 3 && value.size() <= 4 &&
               std::all_of(value.begin(), value.end(), [](const json &e) { return e.is_number(); });
    return true;
}

// "$PNG" anywhere in a request names the fixture picture.
json withFixturePaths(json request, const std::string &png) {
    if (request.is_string() && request == "$PNG")
        return png;
    if (request.is_structured())
        for (auto &element : request)
            element = withFixturePaths(element, png);
    return request;
}

// A fresh editor on a 200 x 100 capture holding two rectangles, behind a real dispatcher; the
// rule's "setup" requests run first.
struct KindsDocument {
    KindsDocument(const json &rule, const std::string &png) : png(png) {
        editor = &host.open("/a.png", 2);
        for (const json &request : rule.value("setup", json::array())) {
            const json reply = send(request);
            EXPECT_EQ(reply.value("ok", false), true) << request.dump() << " " << reply.dump();
        }
    }
    json send(const json &request) {
        return dispatcher.handle(withFixturePaths(request, png).dump());
    }
    // The document as its project file holds it: every annotation's stored form.
    json annotations() {
        json all = json::array();
        for (const Annotation &a : editor->view.document().annotations())
            all.push_back(json::parse(a.toJson().dump()));
        return all;
    }

    std::string png;
    test::FakeCommandHost host;
    test::FakeEditor *editor = nullptr;
    CommandLog log{[] { return 0.0; }};
    SessionCommandDates dates{[] { return 0.0; }};
    Dispatcher dispatcher{host, log, dates,
                          [](const json &, const std::string &) { return json(); }};
};

// Each key of the creation and object families sent as every kind of JSON value. The created or
// changed annotations are read back and must equal those of the same request with the key as
// its reader takes it (its default, or left out, where the value counts as not given). A kind
// the typed check refuses gives its text and leaves the document as it was.
TEST(ArgKinds, EveryKeyReachesTheDocumentByItsRule) {
    const json kinds = json::parse(R"([null, true, 0, -1, 1.5, 1e308, "x", "", [], {}])");
    const QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString dir = scratch.path();
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    const std::string png = (dir + "/fixture.png").toStdString();
    ASSERT_TRUE(picture.save(QString::fromStdString(png)));
    const std::filesystem::path folder = std::filesystem::path(PICTAVO_CONTROL_TESTS_DIR) / "args";
    int checked = 0;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json")
            continue;
        std::ifstream in(entry.path());
        const json table = json::parse(in);
        for (const auto &[cmd, keys] : table.items()) {
            for (const auto &[key, rule] : keys.items()) {
                if (rule["shows"] != "document")
                    continue;
                ++checked;
                for (const json &value : kinds) {
                    SCOPED_TRACE(cmd + " " + key + " = " + value.dump());
                    json request = rule.value("with", json::object());
                    request["cmd"] = cmd;
                    request[key] = value;
                    KindsDocument sent(rule, png);
                    const json before = sent.annotations();
                    const json reply = sent.send(request);
                    if (rule.contains("code") && !typedCheckPasses(rule["code"], value)) {
                        EXPECT_EQ(reply.value("ok", true), false) << reply.dump();
                        EXPECT_EQ(reply.value("error", "").rfind(key + ": expected ", 0), 0u)
                            << reply.dump();
                        EXPECT_EQ(json::diff(before, sent.annotations()), json::array());
                        continue;
                    }
                    json reference = request;
                    if (const auto taken = documentReaderResult(rule, value))
                        reference[key] = *taken;
                    else if (rule.contains("default"))
                        reference[key] = rule["default"];
                    else
                        reference.erase(key);
                    KindsDocument expected(rule, png);
                    EXPECT_EQ(reply, expected.send(reference)) << reference.dump();
                    for (const json &then : rule.value("then", json::array())) {
                        sent.send(then);
                        expected.send(then);
                    }
                    // Where they differ, as a patch from the reference's annotations.
                    EXPECT_EQ(json::diff(expected.annotations(), sent.annotations()), json::array())
                        << reference.dump();
                }
            }
        }
    }
    EXPECT_GT(checked, 0);
}

} // namespace
} // namespace pictavo
