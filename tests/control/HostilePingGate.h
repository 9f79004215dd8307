#pragma once

// The cloud service of the hostile client's tests, each of its calls held until the client's
// pinging connection has had a ping answered after the call stopped: pings are answered on the
// main thread, so a call that goes on has shown that the main thread served meanwhile, neither
// running the call nor waiting for it. The two sides meet through files in a folder of the
// test's own: the call makes "held-<n>" and waits for "pinged-<n>", which the pinger makes once
// a ping it sent after seeing "held-<n>" is answered. A call that hears of no such ping within
// `limit` goes on anyway and is counted, so that a held main thread fails the test rather than
// hanging it.
#include "control/commands/CloudFileService.h"

#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace pictavo::test {

class PingGatedCloudFiles : public CloudFileService {
public:
    explicit PingGatedCloudFiles(std::shared_ptr<CloudFileService> service,
                                 std::chrono::seconds limit = std::chrono::seconds(30))
        : service_(std::move(service)), limit_(limit) {}

    // Where the pinger looks for held calls and answers them.
    std::string folder() const { return folder_.path().toStdString(); }
    // Calls that were held.
    int held() const { return held_; }
    // Held calls that went on without a ping answered meanwhile.
    int unpinged() const { return unpinged_; }

    ListResult list(Deadline deadline) override {
        hold();
        return service_->list(deadline);
    }
    void createFolder(const std::string &path, Deadline deadline) override {
        hold();
        service_->createFolder(path, deadline);
    }
    void removeFolder(const std::string &path, Deadline deadline) override {
        hold();
        service_->removeFolder(path, deadline);
    }
    void move(const std::string &id, const std::optional<std::string> &toFolder,
              Deadline deadline) override {
        hold();
        service_->move(id, toFolder, deadline);
    }

private:
    void hold() {
        const std::string n = std::to_string(next_++);
        const std::filesystem::path dir(folder());
        std::ofstream(dir / ("held-" + n)).close();
        const auto until = std::chrono::steady_clock::now() + limit_;
        bool pinged = false;
        while (!(pinged = std::filesystem::exists(dir / ("pinged-" + n))) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++held_;
        if (!pinged)
            ++unpinged_;
    }

    std::shared_ptr<CloudFileService> service_;
    std::chrono::seconds limit_;
    QTemporaryDir folder_;
    std::atomic<int> next_{0}, held_{0}, unpinged_{0};
};

} // namespace pictavo::test
