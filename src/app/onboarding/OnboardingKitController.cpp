/*
 * Shows the pages in a fixed-width window whose height follows the current page. The root view
 * holds the page index; each move samples the permission gate, rebuilds page and footer, measures
 * both and reports the total height, which the controller applies to the window. A one-second
 * timer redraws the permissions page and moves on when access arrives. Finishing the last page and
 * closing the window reach the owner by separate callbacks, told apart by `finishing_`. On both
 * paths the window's deletion is deferred, because its own event handlers may still be on the
 * stack.
 */
#include "app/onboarding/OnboardingKitController.h"

#include "app/onboarding/OKComponents.h"
#include "app/onboarding/OKTheme.h"
#include "app/onboarding/OnboardingKitEnv.h"
#include "kit/rows/RetireLayoutItems.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

namespace {

class OKPageDots : public QWidget {
public:
    OKPageDots(int index, int count) : index_(index), count_(count) {
        // Dots of 6 with gaps of 5: four take 4 * 6 + 3 * 5 = 39. For a count of zero the sum is
        // -5, hence the floor at 0.
        setFixedSize(std::max(0, count * 6 + (count - 1) * 5), 6);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < count_; ++i) {
            p.setBrush(i == index_ ? OKTheme::accent()
                                   : OKTheme::withOpacity(OKTheme::primary(this), 0.2));
            p.drawEllipse(QRectF(i * 11.0, 0, 6, 6));
        }
    }

private:
    int index_, count_;
};

// The window: its close button reports to the controller.
class OKWindow : public QWidget {
public:
    std::function<void()> onClose;

protected:
    void closeEvent(QCloseEvent *event) override {
        if (onClose)
            onClose();
        event->accept();
    }
};

} // namespace

OKRootView::OKRootView(std::vector<OKStep> steps, OKStrings strings, bool pinned,
                       double maxContentHeight, int startIndex,
                       std::function<void(double)> onHeight, std::function<void()> onFinish)
    : steps_(std::move(steps)), strings_(std::move(strings)), pinned_(pinned),
      maxContentHeight_(maxContentHeight), onHeight_(std::move(onHeight)),
      onFinish_(std::move(onFinish)), index_(startIndex), scroll_(new QScrollArea(this)),
      footer_(new QWidget(this)), timer_(new QTimer(this)) {
    setFixedWidth(OnboardingKitController::width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll_);
    footerLayout_ = new QVBoxLayout(footer_);
    footerLayout_->setContentsMargins(32, 8, 32, 22);
    footerLayout_->setSpacing(12);
    column->addWidget(footer_);
    timer_->setInterval(1000);
    QObject::connect(timer_, &QTimer::timeout, this, [this] { tick(); });
    timer_->start();
    // Must precede `rebuild`, whose footer depends on `grantedOnArrival_`. The height reported
    // from here arrives before the controller has set `window_`, so its `resize` ignores it and
    // `show` takes the first size from this view.
    arrive();
    rebuild();
}

// True while the page's gate was closed on arrival and still is. A page without a gate, or with
// access already granted on arrival, gets the normal buttons.
bool OKRootView::waitingForGrant() const {
    if (steps_.empty())
        return false;
    const OKStep &step = steps_[std::size_t(index_)];
    return step.kind == OKStep::Kind::permissions && !grantedOnArrival_ && step.requiredGranted &&
           !step.requiredGranted();
}

// Remembers whether access was there when the page was entered. Going back to an already granted
// permissions page thus stays put instead of being moved forward by the next tick. A missing gate
// counts as granted.
void OKRootView::arrive() {
    if (steps_.empty())
        return;
    const OKStep &step = steps_[std::size_t(index_)];
    if (step.kind == OKStep::Kind::permissions)
        grantedOnArrival_ = step.requiredGranted ? step.requiredGranted() : true;
}

void OKRootView::tick() {
    if (steps_.empty() || steps_[std::size_t(index_)].kind != OKStep::Kind::permissions)
        return;
    rebuild(); // the page asks its permission again
    // When pinned, the page stays up after the grant, though the rebuild above has already swapped
    // its waiting dots for the main button.
    if (pinned_ || grantedOnArrival_)
        return;
    const OKStep &step = steps_[std::size_t(index_)];
    if (step.requiredGranted && step.requiredGranted())
        advance();
}

void OKRootView::advance() {
    if (index_ + 1 >= count()) {
        if (onFinish_)
            onFinish_();
        return;
    }
    ++index_;
    arrive();
    rebuild();
}

void OKRootView::goBack() {
    if (index_ < 1)
        return;
    --index_;
    arrive();
    rebuild();
}

void OKRootView::rebuild() {
    if (steps_.empty())
        return;
    const OKStep &step = steps_[std::size_t(index_)];
    auto *page = new QWidget;
    page->setAutoFillBackground(false);
    auto *padding = new QVBoxLayout(page);
    padding->setContentsMargins(32, 34, 32, 6);
    padding->setSpacing(14);
    if (step.content)
        padding->addWidget(step.content());
    // Read before the page is replaced, so the position can be put back: a permissions page is
    // rebuilt every second, even while the user is scrolling it.
    const int oldValue = scroll_->verticalScrollBar() ? scroll_->verticalScrollBar()->value() : 0;
    scroll_->setWidget(page); // deletes the previous page
    scroll_->verticalScrollBar()->setValue(oldValue);
    rebuildFooter();
    reportHeight();
}

void OKRootView::rebuildFooter() {
    retireLayoutItems(footerLayout_); // gone at once, deleted once its click ends
    const OKStep &step = steps_[std::size_t(index_)];
    if (waitingForGrant()) {
        // Full width: the waiting text wraps rather than running off the window.
        footerLayout_->addWidget(new OKWaitingDots(strings_.waiting ? strings_.waiting() : ""));
        // Skipping goes straight to the next page: neither the gate nor `primaryAction` is asked.
        if (step.skippable)
            footerLayout_->addWidget(makePlainButton(strings_.later ? strings_.later() : "",
                                                     OKTheme::secondary(this),
                                                     [this] { advance(); }),
                                     0, Qt::AlignHCenter);
    } else {
        QString title;
        if (step.primaryTitle)
            title = step.primaryTitle();
        else if (step.kind == OKStep::Kind::consent)
            title = strings_.startTitle ? strings_.startTitle() : QString();
        else
            title = strings_.continueTitle ? strings_.continueTitle() : QString();
        footerLayout_->addWidget(makePrimaryButton(title, [this] { pressPrimary(); }));
        if (step.secondaryTitle)
            footerLayout_->addWidget(
                makePlainButton(step.secondaryTitle(), OKTheme::secondary(this),
                                [this] {
                                    // The step is looked up at the click, and a missing action
                                    // lets the page advance.
                                    const OKStep &s = steps_[std::size_t(index_)];
                                    if (s.secondaryAction && !s.secondaryAction())
                                        return;
                                    advance();
                                }),
                0, Qt::AlignHCenter);
    }
    if (index_ >= 1)
        footerLayout_->addWidget(makePlainButton(strings_.back ? strings_.back() : "",
                                                 OKTheme::tertiary(this), [this] { goBack(); }),
                                 0, Qt::AlignHCenter);
    footerLayout_->addWidget(new OKPageDots(index_, count()), 0, Qt::AlignHCenter);
    // Widgets added to a shown footer stay hidden until the next turn of the event loop, and
    // hidden widgets do not count in the height measured right after.
    for (int i = 0; i < footerLayout_->count(); ++i)
        if (QWidget *w = footerLayout_->itemAt(i)->widget())
            w->setVisible(true);
}

void OKRootView::pressPrimary() {
    const OKStep &step = steps_[std::size_t(index_)];
    if (step.primaryAction && !step.primaryAction())
        return;
    advance();
}

// The footer gets its full height first and the page takes what remains. With a maximum of 860 and
// a footer of 120, 740 is left: a page of 500 gives a total of 620 without a scroll bar, while one
// of 900 is cut to 740 and scrolls.
void OKRootView::reportHeight() {
    QWidget *page = scroll_->widget();
    const int pageWidth = OnboardingKitController::width;
    // The page's ideal height at the window's width (wrapped texts included).
    const auto idealHeight = [](QWidget *w, int width) {
        w->ensurePolished(); // fonts and styles settled before anything is measured
        QLayout *layout = w->layout();
        layout->activate();
        return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                           : layout->totalSizeHint().height();
    };
    const int contentHeight = idealHeight(page, pageWidth);
    const int footerHeight = idealHeight(footer_, OnboardingKitController::width);
    footer_->setFixedHeight(footerHeight);
    // The page area may use 120 even when the footer leaves less; the total can then pass the
    // maximum, and the controller's `resize` caps the window.
    const double avail = std::max(maxContentHeight_ - footerHeight, 120.0);
    const bool fits = contentHeight <= avail + 0.5;
    const int areaHeight = int(std::min<double>(avail, contentHeight));
    scroll_->setFixedHeight(areaHeight);
    scroll_->setVerticalScrollBarPolicy(fits ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    setFixedHeight(areaHeight + footerHeight);
    if (onHeight_)
        onHeight_(areaHeight + footerHeight);
}

int OKRootView::pageAreaHeight() const {
    return scroll_->height();
}

// Reads the policy set by `reportHeight`, so it tells whether the page was too tall, not whether a
// bar is visible now.
bool OKRootView::pageScrolls() const {
    return scroll_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

OnboardingKitController::OnboardingKitController(std::function<std::vector<OKStep>()> makeSteps,
                                                 std::function<OKStrings()> strings,
                                                 std::function<void()> onCompleted,
                                                 std::function<void()> onClosedByUser,
                                                 std::vector<std::string> legacyEnv)
    : makeSteps_(std::move(makeSteps)), strings_(std::move(strings)),
      onCompleted_(std::move(onCompleted)), onClosedByUser_(std::move(onClosedByUser)),
      legacyEnv_(std::move(legacyEnv)) {}

OnboardingKitController::~OnboardingKitController() {
    *alive_ = false;
    if (window_) {
        // Raised before the deletion so that a close reported during it would not count as the
        // user's.
        finishing_ = true;
        delete window_;
    }
}

// Leaves 40 of the available height free: a screen with 1040 gives 1000. Without a screen the
// limit is 860.
double OnboardingKitController::maxContentHeight() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() - 40 : 860;
}

void OnboardingKitController::show(bool startAtPermissions) {
    // An existing window is reused on its current page; the start page and the pin matter only
    // when a window is built.
    if (!window_) {
        std::vector<OKStep> steps = makeSteps_ ? makeSteps_() : std::vector<OKStep>{};
        int start = 0;
        if (startAtPermissions)
            for (std::size_t i = 0; i < steps.size(); ++i)
                if (steps[i].kind == OKStep::Kind::permissions) {
                    start = int(i);
                    break;
                }
        const auto pin = OnboardingKitEnv::pinnedPage(legacyEnv_);
        // The pin overrides `startAtPermissions` and is clamped: with four pages, 9 becomes 3 and
        // -2 becomes 0. The empty check keeps the unsigned `size() - 1` from wrapping.
        if (pin && !steps.empty())
            start = int(std::max<long long>(0, std::min<long long>(steps.size() - 1, *pin)));
        auto *window = new OKWindow;
        window->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                               Qt::CustomizeWindowHint);
        window->setWindowTitle(QString());
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        std::weak_ptr<bool> alive = alive_;
        window->onClose = [this, alive] {
            if (!alive.expired())
                windowWillClose();
        };
        auto *layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        const OKStrings strings = strings_ ? strings_() : OKStrings{};
        root_ = new OKRootView(
            std::move(steps), strings, pin.has_value(), maxContentHeight(), start,
            [this, alive](double h) {
                if (!alive.expired())
                    resize(h);
            },
            [this, alive] {
                // This fires inside a footer button's click or the timer's tick, so closing waits
                // for the next turn of the event loop. `alive` is tested again there because the
                // controller may be gone by then.
                if (!alive.expired())
                    QTimer::singleShot(0, [this, alive] {
                        if (!alive.expired())
                            finish();
                    });
            });
        layout->addWidget(root_);
        window->setFixedWidth(width);
        window->resize(width, root_->height());
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            window->move(avail.center() - QPoint(width / 2, root_->height() / 2));
        }
        window_ = window;
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void OnboardingKitController::resize(double height) {
    if (!window_)
        return;
    double target = std::round(height);
    target = std::min(target, maxContentHeight());
    // Skips reports of an unchanged height, which the permissions page's rebuild sends every
    // second.
    if (target > 0 && std::abs(target - window_->height()) > 0.5) {
        const int top = window_->y();
        window_->setFixedHeight(int(target));
        window_->move(window_->x(), top);
        if (const QScreen *screen =
                window_->screen() ? window_->screen() : QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            // QRect's bottom is top + height - 1, hence the + 1: for a bottom of 999 and a height
            // of 700 the window moves to y 300.
            if (window_->geometry().bottom() > avail.bottom())
                window_->move(window_->x(), avail.bottom() - window_->height() + 1);
        }
    }
}

void OnboardingKitController::finish() {
    // `close` delivers the close event before it returns, and that leads to `windowWillClose`; the
    // flag makes it return early so that `onClosedByUser_` does not run as well.
    finishing_ = true;
    if (window_) {
        window_->close();
        window_->deleteLater();
    }
    // Cleared before the callback, so a `show` from there builds a new window and the destructor
    // finds nothing left to delete.
    window_ = nullptr;
    root_ = nullptr;
    finishing_ = false;
    // The owner may drop this controller from inside the callback.
    const auto completed = onCompleted_;
    if (completed)
        completed();
}

// Reached from the window's own close event, so the window must outlive this call: hence
// `deleteLater`. The callback is copied because it may drop this controller, and nothing is
// touched after it.
void OnboardingKitController::windowWillClose() {
    if (finishing_)
        return;
    if (window_)
        window_->deleteLater();
    window_ = nullptr;
    root_ = nullptr;
    const auto closed = onClosedByUser_;
    if (closed)
        closed();
}

} // namespace pictavo
