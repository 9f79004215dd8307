#pragma once

#include <functional>

class QMessageBox;

namespace pictavo {

// The question asked before anything reaches the cloud without an account: sign up or sign in,
// or cancel (Escape). Application-modal; main thread.
namespace CloudSignInPrompt {

struct Hooks {
    // Starts the account's sign-in (the cloud account's wave installs it); empty: the choice is
    // logged and nothing starts.
    std::function<void()> startSignIn;
    // The question just before it waits for its answer (tests answer here).
    std::function<void(QMessageBox &)> shown;
};
Hooks &hooks();

// Asks; true when the user chose to sign in (the sign-in was then started).
bool promptCloudSignIn();

} // namespace CloudSignInPrompt
} // namespace pictavo
