/*
 * Declares a settings page whose constructor builds all its content.
 */
#pragma once

#include "settings/blocks/SettingsPage.h"

namespace pictavo {

class AboutTab : public SettingsPage {
public:
    explicit AboutTab(QWidget *parent = nullptr);
};

} // namespace pictavo
