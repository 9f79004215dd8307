/*
 * Declares the recording settings page, which its constructor builds completely.
 */
#pragma once

#include "settings/blocks/SettingsPage.h"

namespace pictavo {

class RecordingTab : public SettingsPage {
public:
    explicit RecordingTab(QWidget *parent = nullptr);
};

} // namespace pictavo
