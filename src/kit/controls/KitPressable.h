#pragma once

class QWidget;

namespace pictavo {

// What the kit's base controls share: the alpha below which they let clicks through, the
// accessibility press, and the restyle hook every hover or enablement change ends in.
class KitPressable {
public:
    virtual ~KitPressable() = default;

    // False when disabled, or when the control or an ancestor is hidden; otherwise the press
    // is performed and the answer is true.
    virtual bool accessibilityPerformPress() = 0;

    // The single place where subclasses restyle; the default repaints.
    virtual void appearanceChanged() = 0;

    // True when `w` and every ancestor up to its window are not hidden (a window that has not
    // been shown yet does not count as hidden).
    static bool shownInTree(const QWidget *w);

    // Makes the accessibility bridge answer presses of kit controls through
    // accessibilityPerformPress(). Idempotent; every kit control calls it when built.
    static void installAccessibility();
};

} // namespace pictavo
