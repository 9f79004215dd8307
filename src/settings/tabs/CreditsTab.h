/*
 * Declares a settings page with a note above an empty card.
 */
#pragma once

#include "settings/blocks/SettingsPage.h"

namespace pictavo {

class CreditsTab : public SettingsPage {
public:
    explicit CreditsTab(QWidget *parent = nullptr);
};

} // namespace pictavo
