/*
 * Answers the editor and terminal session interfaces from plain public fields, so a test needs no
 * window or running shell and can change an answer between two calls.
 */
#pragma once

#include "editor/terminal/TerminalSessions.h"
#include "editor/window/RegisteredEditor.h"

#include <memory>
#include <string>

namespace pictavo::test {

// An editor as the registry sees it, its answers set by the test.
struct FakeEditor : RegisteredEditor {
    std::string key;
    std::optional<std::filesystem::path> doc;
    bool video = false;
    bool unsaved = false;
    // With no arguments the key is empty and documentURL() returns nullopt.
    explicit FakeEditor(std::string k = {}, std::optional<std::filesystem::path> d = {})
        : key(std::move(k)), doc(std::move(d)) {}
    std::string terminalContentKey() const override { return key; }
    std::optional<std::filesystem::path> documentURL() const override { return doc; }
    bool isVideoMode() const override { return video; }
    bool hasUnsavedEdits() const override { return unsaved; }
};

struct FakeSession : TerminalSession {
    std::string id, key;
    // Not owned: an editor set here must outlive every use of the pointer homeEditor() hands out.
    RegisteredEditor *home = nullptr;
    // Counts calls instead of setting a flag, so a second shutdown shows as 2.
    int shutdowns = 0;
    FakeSession(std::string i, std::string k, RegisteredEditor *h = nullptr)
        : id(std::move(i)), key(std::move(k)), home(h) {}
    std::string sessionID() const override { return id; }
    std::string registryKey() const override { return key; }
    // Overwrites the constructor's key, so registryKey() returns the new one from then on.
    void setRegistryKey(const std::string &k) override { key = k; }
    RegisteredEditor *homeEditor() const override { return home; }
    bool isBusy() const override { return false; }
    void shutdown() override { ++shutdowns; }
};

inline std::shared_ptr<FakeSession> session(std::string id, std::string key,
                                            RegisteredEditor *home = nullptr) {
    return std::make_shared<FakeSession>(std::move(id), std::move(key), home);
}

} // namespace pictavo::test
