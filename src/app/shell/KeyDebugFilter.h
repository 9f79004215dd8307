#pragma once

#include <QObject>

namespace pictavo {

// Writes one key-debug line for each key press and left mouse press the application receives
// from the window system, seen where it enters its window (before any widget takes it), and
// lets the event through unchanged. Installed at launch only when "pvKeyDebug" is "on".
class KeyDebugFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace pictavo
