#pragma once

#include "StubHttpServer.h"
#include "TestEnvironment.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Defaults.h"

#include <QProcess>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pictavo::test {

// Points the report endpoints at a fresh stub server, resets the tester keys and turns usage
// statistics and crash reports on, as a user who wants them would (both are off by default).
class ReportingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "the stub HTTP server did not start";
        ReportEndpoints::overrideBase(server.base());
        for (const char *key : {"testerModeEnabled", "testerLastExport", "reportServerAddress"})
            Defaults::standard().remove(key);
        for (const char *key : {"improveDataSharing", "crashReportingEnabled"})
            Defaults::standard().setBool(key, true);
    }
    void TearDown() override { ReportEndpoints::overrideBase(""); }

    std::filesystem::path freshFile(const std::string &stem) {
        static std::atomic<int> serial{0};
        const auto dir = tempHome() / ("reporting-" + std::to_string(++serial));
        std::filesystem::create_directories(dir);
        return dir / stem;
    }

    StubHttpServer server;
};

inline double secondsNow() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

inline std::vector<std::string> fileLines(const std::filesystem::path &file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            out.push_back(line);
    return out;
}

// Runs jq's filter over `json`; true when jq exits 0 (-e: the last output is neither false
// nor null).
inline bool jqHolds(const std::string &json, const std::string &filter) {
    QProcess jq;
    jq.start("jq", {"-e", QString::fromStdString(filter)});
    jq.write(QByteArray::fromStdString(json));
    jq.closeWriteChannel();
    jq.waitForFinished(10000);
    return jq.exitStatus() == QProcess::NormalExit && jq.exitCode() == 0;
}

} // namespace pictavo::test
