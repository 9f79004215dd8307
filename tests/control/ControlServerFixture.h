#pragma once

#include "TestEnvironment.h"
#include "control/commands/CommandLog.h"
#include "control/server/ControlAuth.h"
#include "control/server/ControlServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace pictavo::test {

// A control server of its own on a free loopback port, with a token file in the test's home
// and a user default the test sets (false unless it says otherwise: most tests are not about the
// token).
class ControlServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        tokenFile = tempHome() / "token-dir" / "control.token";
        std::filesystem::remove_all(tokenFile.parent_path());
        auth = std::make_unique<ControlAuth>(tokenFile, [this] { return userDefault; });
        log = std::make_unique<CommandLog>();
    }

    void startServer(ControlServer::Limits limits = {}) {
        server = std::make_unique<ControlServer>(*auth, *log, limits);
        server->start(0);
        const auto bound = server->waitUntilListening(5);
        ASSERT_TRUE(bound.has_value());
        port = *bound;
    }

    // Runs a python3 script to its end while the main thread keeps serving the server's hops.
    // Returns the exit status; the output goes to `output`.
    int runPython(const QStringList &args, int timeoutMs = 120000) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("python3"), args);
        if (!process.waitForStarted(5000))
            return -1;
        QElapsedTimer timer;
        timer.start();
        while (process.state() != QProcess::NotRunning && timer.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            process.waitForFinished(5);
        }
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
            output = "timed out: " + process.readAll().toStdString();
            return -1;
        }
        output = process.readAll().toStdString();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    static QString script(const char *name) {
        return QString::fromUtf8(PICTAVO_CONTROL_TESTS_DIR) + "/" + name;
    }

    std::filesystem::path tokenFile;
    std::optional<bool> userDefault = false;
    std::unique_ptr<ControlAuth> auth;
    std::unique_ptr<CommandLog> log;
    std::unique_ptr<ControlServer> server;
    std::uint16_t port = 0;
    std::string output;
};

} // namespace pictavo::test
