#pragma once

namespace pictavo {

class OnboardingController;

// Installs, once at start-up on the main thread, what the lower layers reach through their hook
// structs: the quick-access card's editor, file manager and toast; the editor's card after
// Done and its activation-policy decision; the shortcut actions and the HUD's tiles; the island
// bridge's settings window and tab icon.
namespace ShellWiring {

void installHooks();

// The settings window on its permissions tab (the onboarding and the permission relaunch).
void openSettingsOnPermissions();
// The settings window on its account tab (a sign-in callback the cloud account took).
void openSettingsOnAccount();

// The onboarding controller of the process, with its hooks installed.
OnboardingController &onboarding();

} // namespace ShellWiring
} // namespace pictavo
