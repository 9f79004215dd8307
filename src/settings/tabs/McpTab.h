#pragma once

#include "settings/blocks/SettingsPage.h"

#include <functional>

namespace pictavo {

class FooterNote;

// The control server's settings: the switch, the port and whether clients must send the token.
// Turning the token off asks first, and a warning stays on the page while it is off.
class McpTab : public SettingsPage {
public:
    explicit McpTab(QWidget *parent = nullptr);

    // Asks whether to let clients in without the token; true to go ahead. Replaceable by tests.
    static std::function<bool(QWidget *parent)> &turnOffTokenQuestion();

private:
    FooterNote *tokenWarning_;
};

} // namespace pictavo
