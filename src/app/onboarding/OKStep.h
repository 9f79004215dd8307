#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace pictavo {

// One page of the onboarding window, built by its owner. Only two kinds change the kit: a
// `permissions` page waits on its gate, and a `consent` page's default button starts instead
// of continuing.
struct OKStep {
    enum class Kind { welcome, permissions, setup, tutorial, consent };

    Kind kind = Kind::welcome;
    // Builds the page's body; called each time the page is drawn (every second on a
    // permissions page, so its content asks the permission again).
    std::function<QWidget *()> content;
    std::function<bool()> requiredGranted; // the gate
    bool skippable = false;
    std::function<QString()> primaryTitle;
    std::function<bool()> primaryAction; // the page advances only on true
    std::function<QString()> secondaryTitle;
    std::function<bool()> secondaryAction; // the page stays only on false
};

// The footer's texts, asked again each time the footer is drawn.
struct OKStrings {
    std::function<QString()> continueTitle;
    std::function<QString()> startTitle;
    std::function<QString()> waiting;
    std::function<QString()> later;
    std::function<QString()> back;
};

} // namespace pictavo
