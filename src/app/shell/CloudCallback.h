#pragma once

#include <QString>
#include <functional>

namespace pictavo {

// The cloud sign-in callback: the browser hands the program an address of its own scheme
// (pictavo://auth?code=…&state=…), which reaches the running instance like a file (the
// org.freedesktop.Application Open call or the command line). The shell checks that it is an
// address of ours and gives it to the cloud account; when the account takes it, the settings
// window comes up on its account tab, where the sign-in shows as it completes.
namespace CloudCallback {

inline constexpr const char *scheme = "pictavo";

struct Hooks {
    // The cloud account's check and code exchange: true when the address (the text as it was
    // sent) is the callback of the sign-in under way. Until it is installed callbacks are
    // dropped.
    std::function<bool(const QString &address)> handleCallback;
    // Selects the settings window's account tab and shows the window.
    std::function<void()> showAccountTab;
};

// The hooks of the process, installed at start-up on the main thread.
Hooks &hooks();

// Hands `address` to the cloud account and answers whether it was taken. An address that is not
// valid and absolute, or of another scheme, never reaches the account (any program can hand
// the running instance an address). The account gets the text unchanged: it compares the host
// as sent. Each drop writes one diagnostic line.
bool handle(const QString &address, const Hooks &hooks);

} // namespace CloudCallback
} // namespace pictavo
