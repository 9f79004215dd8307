/*
 * Declares the screenshot settings page, which its constructor builds completely.
 */
#pragma once

#include "settings/blocks/SettingsPage.h"

namespace pictavo {

class ScreenshotsTab : public SettingsPage {
public:
    explicit ScreenshotsTab(QWidget *parent = nullptr);
};

} // namespace pictavo
