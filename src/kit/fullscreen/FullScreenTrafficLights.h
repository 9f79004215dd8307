#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace pictavo {

// Keeps a full-screen window's close, minimise and zoom buttons fully shown. On X11 the window
// manager draws those buttons outside the client and shows none for a full-screen window, so
// there is never a button to pin: attach and detach only track the window and `entries` stays
// empty.
class FullScreenTrafficLights {
public:
    struct Entry {
        QPointer<QWidget> button;
    };

    void attach(QWidget *window);
    void detach();
    const std::vector<Entry> &entries() const { return entries_; }
    QWidget *window() const { return window_; }

private:
    std::vector<Entry> entries_;
    QPointer<QWidget> window_;
};

} // namespace pictavo
