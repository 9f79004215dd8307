#pragma once

#include <functional>

class QObject;
class QWidget;

namespace pictavo::FirstWindowWatch {

// Calls `shown` once, when the first top-level window that `wanted` accepts is exposed on screen
// (what a user sees as the window's arrival), then stops watching. Watches until `owner` goes.
void install(QObject *owner, std::function<bool(const QWidget &)> wanted,
             std::function<void()> shown);

} // namespace pictavo::FirstWindowWatch
