/*
 * Declares a settings page with one card per cheat sheet section.
 */
#pragma once

#include "settings/blocks/SettingsPage.h"

namespace pictavo {

class CheatSheetTab : public SettingsPage {
public:
    explicit CheatSheetTab(QWidget *parent = nullptr);
};

} // namespace pictavo
