// The history sidebar's answers to the canvas's select-all and arrow keys, and the same keys
// typed while the list itself has the keyboard.
#include "editor/sidebars/HistorySidebar.h"

#include "editor/sidebars/LibrarySidebar.h"
#include "editor/terminal/TerminalSessions.h"
#include "editor/window/AnnotationEditor.h"
#include "kit/rows/HistoryRubberBandView.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <algorithm>

namespace pictavo {

namespace {

// The position of `url` in the listed files, or -1.
int positionOf(const std::vector<HistorySidebar::Path> &urls,
               const std::optional<HistorySidebar::Path> &url) {
    if (!url)
        return -1;
    const std::string wanted = standardizedPath(*url);
    for (std::size_t i = 0; i < urls.size(); ++i)
        if (standardizedPath(urls[i]) == wanted)
            return int(i);
    return -1;
}

} // namespace

void HistorySidebar::installKeyHooks() {
    QPointer<HistorySidebar> self(this);
    EditorWiringHooks &hooks = editor_.wiringHooks();
    hooks.selectAllOverride = [self] { return self && self->selectAllOverride(); };
    hooks.historyNav = [self](int step) {
        const bool extend = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
        return self && self->historyNav(step, extend);
    };
    doc_->installEventFilter(this);
}

bool HistorySidebar::pointerOverSidebar() const {
    if (hooks().pointerOver)
        return hooks().pointerOver(*this);
    if (!scroll_ || !scroll_->isVisible())
        return false;
    return scroll_->rect().contains(scroll_->mapFromGlobal(QCursor::pos()));
}

bool HistorySidebar::selectAllOverride() {
    if (!pointerOverSidebar() || urls_.empty())
        return false;
    multiSelection = std::set<Path>(urls_.begin(), urls_.end());
    extendEnd_.reset();
    refreshMultiSelection();
    return true;
}

bool HistorySidebar::historyNav(int step, bool extend) {
    if (!pointerOverSidebar() || urls_.empty())
        return false;
    const int last = int(urls_.size()) - 1;
    if (extend) {
        // The range runs from the anchor (else the open document, else the end the step comes
        // from) to a far end that moves one row per key.
        std::optional<Path> &anchor = library_->anchor;
        int from = positionOf(urls_, anchor);
        if (from < 0)
            from = positionOf(urls_, editor_.documentURL());
        if (from < 0)
            from = step > 0 ? 0 : last;
        anchor = urls_[std::size_t(from)];
        int end =
            extendEnd_ && multiSelection.count(*extendEnd_) ? positionOf(urls_, extendEnd_) : -1;
        end = end < 0 ? from + step : end + step;
        end = std::clamp(end, 0, last);
        extendEnd_ = urls_[std::size_t(end)];
        const auto [lo, hi] = std::minmax(from, end);
        multiSelection.clear();
        for (int i = lo; i <= hi; ++i)
            multiSelection.insert(urls_[std::size_t(i)]);
        refreshMultiSelection();
        return true;
    }
    const int current = positionOf(urls_, editor_.documentURL());
    const int target = std::clamp(current + step, 0, last);
    if (target != current)
        editor_.requestSwitch(urls_[std::size_t(target)]);
    return true;
}

bool HistorySidebar::eventFilter(QObject *watched, QEvent *event) {
    if (watched != doc_)
        return QObject::eventFilter(watched, event);
    const bool override = event->type() == QEvent::ShortcutOverride;
    if (!override && event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const auto mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool selectAll = key->key() == Qt::Key_A && mods == Qt::ControlModifier;
    const bool vertical = (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) &&
                          (mods == Qt::NoModifier || mods == Qt::ShiftModifier);
    if (!selectAll && !vertical)
        return false;
    if (override) {
        // Claimed here so that a window shortcut for the same keys does not take them first.
        event->accept();
        return true;
    }
    const bool handled =
        selectAll ? selectAllOverride()
                  : historyNav(key->key() == Qt::Key_Down ? 1 : -1, mods & Qt::ShiftModifier);
    return handled;
}

} // namespace pictavo
