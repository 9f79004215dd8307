/*
 * Declares the shake gesture settings page, built by its constructor.
 */
#pragma once

#include "settings/blocks/SettingsPage.h"

namespace pictavo {

class ShakeTab : public SettingsPage {
public:
    explicit ShakeTab(QWidget *parent = nullptr);
};

} // namespace pictavo
