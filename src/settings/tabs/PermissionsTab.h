#pragma once

#include "settings/blocks/SettingsPage.h"

class QTimer;

namespace pictavo {

class SettingsRow;

// Whether the screen may be recorded, with the request flow while it may not; re-checked
// every 1.5 s while shown.
class PermissionsTab : public SettingsPage {
public:
    explicit PermissionsTab(QWidget *parent = nullptr);

    void requestScreenRecording();
    bool screenGranted() const { return screenGranted_; }
    bool didPromptExplicitly() const { return didPromptExplicitly_; }
    // Runs the periodic check now.
    void recheck();

private:
    void showState();

    bool screenGranted_ = false;
    bool didPromptExplicitly_ = false;
    QTimer *timer_;
    QWidget *badge_;
    QWidget *button_;
};

} // namespace pictavo
