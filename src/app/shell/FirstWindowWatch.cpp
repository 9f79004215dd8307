#include "app/shell/FirstWindowWatch.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace pictavo::FirstWindowWatch {

namespace {

class Filter : public QObject {
public:
    Filter(QObject *owner, std::function<bool(const QWidget &)> wanted, std::function<void()> shown)
        : QObject(owner), wanted_(std::move(wanted)), shown_(std::move(shown)) {}

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Expose || !watched->isWindowType() || !shown_)
            return false;
        const auto *window = static_cast<QWindow *>(watched);
        if (!window->isExposed() || !window->isTopLevel() || !isWanted(window))
            return false;
        auto shown = std::move(shown_);
        shown_ = nullptr;
        qApp->removeEventFilter(this);
        shown();
        return false;
    }

private:
    bool isWanted(const QWindow *window) const {
        for (const QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window)
                return !wanted_ || wanted_(*widget);
        return false;
    }

    std::function<bool(const QWidget &)> wanted_;
    std::function<void()> shown_;
};

} // namespace

void install(QObject *owner, std::function<bool(const QWidget &)> wanted,
             std::function<void()> shown) {
    qApp->installEventFilter(new Filter(owner, std::move(wanted), std::move(shown)));
}

} // namespace pictavo::FirstWindowWatch
