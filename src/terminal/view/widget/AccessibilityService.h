#pragma once

#include "terminal/view/ScreenText.h"

#include <functional>
#include <optional>

class QObject;

namespace pictavo::term {

// What assistive technology hears of a terminal view: after each display update that changed
// rows, the text that changed on the screen (the lines that scrolled away removed, the new
// output inserted, a rewritten span updated) and where the caret is now, as Qt accessibility
// events that the AT-SPI bridge passes on to a screen reader. The screen is read only while an
// accessibility client listens.
class AccessibilityService {
public:
    // After a display update that damaged rows of `view`; `read` gives the screen now (it takes
    // the host lock itself).
    void displayUpdated(QObject &view, const std::function<ScreenText()> &read);
    // The screen as last told, which the text that assistive technology reads follows; none
    // before the first update heard.
    const std::optional<ScreenText> &screen() const { return screen_; }

private:
    std::optional<ScreenText> screen_;
};

} // namespace pictavo::term
