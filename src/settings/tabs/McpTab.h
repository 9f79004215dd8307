#pragma once

#include "settings/blocks/SettingsPage.h"

namespace pictavo {

class McpTab : public SettingsPage {
public:
    explicit McpTab(QWidget *parent = nullptr);
};

} // namespace pictavo
