#pragma once

#include "cloud/history/CloudHistoryView.h"

#include <QPointer>

namespace pictavo {

// The one cloud history window: made on the first show() and kept for the life of the process;
// closing only hides it, and show() brings back the same window with its list. Main thread.
class CloudHistoryController {
public:
    static CloudHistoryController &shared();

    void show();
    // The window, once shown (tests read it).
    CloudHistoryView *window() const { return window_; }

private:
    QPointer<CloudHistoryView> window_;
};

} // namespace pictavo
