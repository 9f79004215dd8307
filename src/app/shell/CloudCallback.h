#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace pictavo {

// The cloud sign-in callback: the browser hands the program an address of its own scheme
// (pictavo://auth?code=…&state=…), which reaches the running instance like a file (the
// org.freedesktop.Application Open call or the command line). The shell checks that it is an
// address of ours and gives it to the cloud account; when the account takes it, the settings
// window comes up on its account tab, where the sign-in shows as it completes.
namespace CloudCallback {

inline constexpr const char *scheme = "pictavo";

struct Hooks {
    // The cloud account's check and code exchange: true when the address is the callback of
    // the sign-in under way. Installed by the cloud layer; until then callbacks are dropped.
    std::function<bool(const QUrl &address)> handleCallback;
    // Selects the settings window's account tab and shows the window.
    std::function<void()> showAccountTab;
};

// The hooks of the process, installed at start-up on the main thread.
Hooks &hooks();

// Hands `address` to the cloud account and answers whether it was taken. An address that is not
// valid and absolute, or of another scheme, never reaches the account (any program can hand
// the running instance an address). Each drop writes one diagnostic line.
bool handle(const QUrl &address, const Hooks &hooks);

// What a sign-in callback carries, read without the cloud: the host "auth", then the value of
// the first "code" item and of the first "state" item, percent-decoded. None when the host
// differs, an item is missing, or its value is missing or empty (an empty code cannot be
// exchanged). The cloud account compares the state with its pending sign-in.
struct SignInFields {
    QString code;
    QString state;
};
std::optional<SignInFields> signInFields(const QUrl &address);

} // namespace CloudCallback
} // namespace pictavo
