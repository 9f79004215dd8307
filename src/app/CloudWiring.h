#pragma once

// The cloud account and settings sync joined to the rest of the program: the browser's return
// address, the sign-in asked for by the editor's sidebar, the library's uploads, the cloud
// history window of the Account tab, the usage reporter's token, the
// settings window's account and its change signal, and what applying synced settings reaches
// (the settings window, the hot keys, the usage queue).
namespace pictavo::CloudWiring {

// At start-up, before the launch steps.
void installHooks();
// Launch steps: refreshes the account when a token is stored; joins settings sync to the rest of
// the program and starts it.
void startAccount();
void startSync();

} // namespace pictavo::CloudWiring
