#pragma once

#include <functional>

class QMessageBox;
class QWidget;

namespace pictavo {

// The question asked before a cloud file is deleted for good, share link and all: "削除" or
// "キャンセル" (Escape). Application-modal; main thread.
namespace CloudDeleteQuestion {

struct Hooks {
    // The question just before it waits for its answer (tests answer here).
    std::function<void(QMessageBox &)> shown;
};
Hooks &hooks();

// True when the user chose to delete.
bool ask(QWidget *parent);

} // namespace CloudDeleteQuestion
} // namespace pictavo
