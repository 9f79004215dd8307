/*
 * Registers a callback for library change notices on construction and removes the registration on
 * destruction; the callback holds a weak pointer to its owner, so a notice that arrives after
 * destruction does nothing.
 */
#include "editor/wiring/LibraryFollower.h"

#include "document/library/HistoryStore.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

namespace pictavo {

LibraryFollower::LibraryFollower(QObject *parent, std::function<void()> onChange)
    : QObject(parent) {
    token_ = NotificationCenter::shared().addObserver(
        HistoryStore::didChange,
        [self = QPointer(this), onChange = std::move(onChange)](const Notification &) {
            if (self && onChange)
                onChange();
        });
}

LibraryFollower::~LibraryFollower() {
    NotificationCenter::shared().removeObserver(token_);
}

} // namespace pictavo
