#include "capture/flows/ScrollCapture.h"

#include "capture/CaptureEngine.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/flows/CaptureCoordinator.h"
#include "capture/flows/OwnWindows.h"
#include "capture/flows/ScrollStitcher.h"
#include "foundation/Localization.h"
#include "foundation/geometry/Geometry.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/ScreenSpace.h"
#include "platform/SyntheticInput.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <memory>

namespace pictavo::ScrollCapture {

namespace {

constexpr int scrollMaxMatches = 30;
// How often a run scrolled by hand looks whether the picture changed.
constexpr int byHandLookMs = 100;

// A frame and its grey copy. The copy is shared, never changed: a frame travels to the pool and
// back without its megabytes being copied on the main thread.
struct Frame {
    QImage image;
    std::shared_ptr<const ScrollStitcher::GrayFrame> gray;
};

Frame grayFrameOf(const QImage &image) {
    return {image, std::make_shared<const ScrollStitcher::GrayFrame>(ScrollStitcher::gray(image))};
}

// A settling capture's new frame and how much it differs from the last good one.
struct SettledFrame {
    Frame frame;
    double difference = 0;
};

// One run: its frames and stitch live here until the run ends. The screen is read and the wheel
// turned on the main thread; every piece of image work (grey copies, the settling difference,
// the footer, the shift search and the composition) runs on the thread pool with copies of what
// it needs, and its result comes back as a main-thread call. The stitch itself travels with the
// work and back, so no two threads ever hold it at once. A run whose `cancelled` says so ends
// quietly at its next step, and a result that arrives after that is dropped.
class ScrollRun;

// The run scrolled by hand that is going on, for the user's stop.
std::weak_ptr<ScrollRun> &byHandRun() {
    static std::weak_ptr<ScrollRun> run;
    return run;
}

class ScrollRun : public std::enable_shared_from_this<ScrollRun> {
public:
    ScrollRun(const QRectF &rect, Environment env) : rect_(rect), env_(std::move(env)) {}
    // The last step of a run, whichever it was, lets the run go: the windows come back then.
    ~ScrollRun() {
        if (ownWindowsHidden_ && env_.restoreOwnWindows)
            env_.restoreOwnWindows();
    }

    void start() {
        if (!env_.trusted()) {
            env_.toast(LE(QStringLiteral(
                           "スクロールキャプチャには入力操作の許可が必要です (許可後に再実行)")),
                       3.5);
            return;
        }
        // With a notice time the user reads the notice first and the pages are read once it
        // has gone, so that it is in none of them wherever the desktop showed it.
        if (env_.byHand) {
            byHandRun() = weak_from_this();
            env_.toast(LE(QStringLiteral("スクロールキャプチャ: この表示が消えたら範囲を手でスク"
                                         "ロールしてください\n"
                                         "止めるにはもう一度スクロールキャプチャを選びます")),
                       std::max(env_.noticeMs / 1000.0, 2.5));
        } else {
            env_.toast(LE(QStringLiteral("スクロールキャプチャ中… 終端で自動停止します")),
                       std::max(env_.noticeMs / 1000.0, 2.5));
        }
        if (env_.noticeMs > 0)
            later(env_.noticeMs, [](ScrollRun &run) { run.beginFrames(); });
        else
            beginFrames();
    }

private:
    void beginFrames() {
        // Before the first frame, with time to leave the screen: the notice too when it covers
        // the area.
        if (env_.hideOwnWindows) {
            env_.hideOwnWindows(rect_);
            ownWindowsHidden_ = true;
        }
        if (!env_.byHand)
            env_.warpPointer(rect_.center());
        later(350, [](ScrollRun &run) { run.firstFrame(); });
    }

private:
    using Step = std::function<void(ScrollRun &)>;

    bool cancelled() const { return env_.cancelled && env_.cancelled(); }

public:
    void stop() { stopped_ = true; }

private:
    void later(int ms, Step step) {
        QTimer::singleShot(ms, QCoreApplication::instance(),
                           [self = shared_from_this(), step = std::move(step)] {
                               if (!self->cancelled())
                                   step(*self);
                           });
    }

    // Runs `work` on the thread pool and `then` with its result on the main thread. The work
    // gets no access to the run: only the values it captured.
    template <class Result>
    void offMain(std::function<Result()> work, std::function<void(ScrollRun &, Result)> then) {
        Dispatch::background(
            [work = std::move(work), then = std::move(then), self = shared_from_this(),
             begins = env_.imageWorkBegins]() mutable {
                if (begins)
                    begins();
                Result result = work();
                if (!QCoreApplication::instance())
                    return; // the application is gone: nothing could take the result
                Dispatch::onMain([self = std::move(self), then = std::move(then),
                                  result = std::move(result)]() mutable {
                    if (!self->cancelled())
                        then(*self, std::move(result));
                });
            });
    }

    std::optional<QImage> capture() {
        try {
            QImage image = env_.captureRect(rect_);
            if (!image.isNull())
                return image;
        } catch (const std::exception &e) {
            DebugLog::log(std::string("scroll: capture failed: ") + e.what());
        }
        return std::nullopt;
    }

    void firstFrame() {
        const std::optional<QImage> first = capture();
        if (!first) {
            env_.toast(LE(QStringLiteral("キャプチャに失敗しました")), 2.0);
            return;
        }
        offMain<Frame>([image = *first] { return grayFrameOf(image); },
                       [](ScrollRun &run, Frame frame) {
                           run.first_ = std::move(frame);
                           run.step([](ScrollRun &r, std::optional<Frame> next) {
                               r.secondFrame(std::move(next));
                           });
                       });
    }

    using FrameStep = std::function<void(ScrollRun &, std::optional<Frame>)>;

    // Turns the wheel, then yields the next settled frame (none when a capture fails or comes
    // back at another size).
    void step(FrameStep then) {
        if (env_.byHand) {
            const Frame &shown = current_.gray ? current_ : first_;
            awaitChange(shown.gray, 0, std::move(then));
            return;
        }
        notches_ = stitch_ ? notchesFor(first_.image.height(), lastRows_, notches_) : 1;
        env_.scrollDown(notches_);
        settle(std::move(then));
    }

    // By hand: looks until the picture differs from `shown`, then lets it settle. The user's
    // stop, a failed capture, or a long wait without a change yield no frame.
    void awaitChange(std::shared_ptr<const ScrollStitcher::GrayFrame> shown, int waitedMs,
                     FrameStep then) {
        later(byHandLookMs, [shown = std::move(shown), waitedMs, then](ScrollRun &run) {
            if (run.stopped_ || waitedMs >= run.env_.byHandPatienceMs) {
                then(run, std::nullopt);
                return;
            }
            const std::optional<QImage> image = run.capture();
            if (!image || image->size() != run.first_.image.size()) {
                then(run, std::nullopt);
                return;
            }
            run.offMain<SettledFrame>(
                [image = *image, shown] {
                    Frame next = grayFrameOf(image);
                    const double difference = ScrollStitcher::gridDifference(*shown, *next.gray);
                    return SettledFrame{std::move(next), difference};
                },
                [shown, waitedMs, then](ScrollRun &r, SettledFrame seen) {
                    if (seen.difference < 2.0)
                        r.awaitChange(shown, waitedMs + byHandLookMs, then);
                    else
                        r.settleMore(std::move(seen.frame), 0, then);
                });
        });
    }

    void settle(FrameStep then) {
        later(150, [then](ScrollRun &run) {
            const std::optional<QImage> image = run.capture();
            if (!image || image->size() != run.first_.image.size()) {
                then(run, std::nullopt);
                return;
            }
            run.offMain<Frame>(
                [image = *image] { return grayFrameOf(image); },
                [then](ScrollRun &r, Frame good) { r.settleMore(std::move(good), 0, then); });
        });
    }

    void settleMore(Frame good, int round, FrameStep then) {
        if (round == 5) {
            then(*this, std::move(good));
            return;
        }
        later(80, [good, round, then](ScrollRun &run) {
            const std::optional<QImage> image = run.capture();
            if (!image || image->size() != run.first_.image.size()) {
                then(run, good);
                return;
            }
            run.offMain<SettledFrame>(
                [image = *image, good] {
                    Frame next = grayFrameOf(image);
                    const double difference =
                        ScrollStitcher::gridDifference(*good.gray, *next.gray);
                    return SettledFrame{std::move(next), difference};
                },
                [round, then](ScrollRun &r, SettledFrame settled) {
                    if (settled.difference < 2.0)
                        then(r, std::move(settled.frame));
                    else
                        r.settleMore(std::move(settled.frame), round + 1, then);
                });
        });
    }

    void secondFrame(std::optional<Frame> frame) {
        if (!frame) {
            deliverFirst();
            return;
        }
        previous_ = first_;
        current_ = std::move(*frame);
        offMain<ScrollStitcher::Stitch>(
            [first = first_, second = current_.gray] {
                return ScrollStitcher::Stitch(first.image,
                                              ScrollStitcher::detectFooter(*first.gray, *second));
            },
            [](ScrollRun &run, ScrollStitcher::Stitch stitch) {
                run.stitch_.emplace(std::move(stitch));
                run.match();
            });
    }

    struct Matched {
        ScrollStitcher::Stitch stitch;
        bool added = false;
    };

    void match() {
        offMain<Matched>(
            [stitch = std::move(*stitch_), previous = previous_.gray,
             current = current_]() mutable {
                const bool added = stitch.add(*previous, *current.gray, current.image);
                return Matched{std::move(stitch), added};
            },
            [](ScrollRun &run, Matched matched) { run.matched(std::move(matched)); });
        stitch_.reset(); // on its way to the pool
    }

    void matched(Matched result) {
        stitch_.emplace(std::move(result.stitch));
        if (!result.added && env_.byHand) {
            // Scrolled too little to tell, or back up: the last stitched frame stays the one to
            // match against, and the next change is awaited.
            step([](ScrollRun &run, std::optional<Frame> frame) {
                if (!frame) {
                    run.finish(run.previous_.image);
                    return;
                }
                run.current_ = std::move(*frame);
                run.match();
            });
            return;
        }
        if (!result.added) {
            finish(previous_.image);
            return;
        }
        lastRows_ = stitch_->lastRows();
        if (stitch_->full()) {
            finish(current_.image);
            return;
        }
        // The count is checked once the next step has turned the wheel and settled: after the
        // thirtieth match the wheel turns a thirty-first time, and the frame it brings is not
        // stitched.
        const bool lastMatch = ++matches_ == scrollMaxMatches;
        step([lastMatch](ScrollRun &run, std::optional<Frame> frame) {
            if (!frame || lastMatch) {
                run.finish(run.current_.image);
                return;
            }
            run.previous_ = std::move(run.current_);
            run.current_ = std::move(*frame);
            run.match();
        });
    }

    void deliverFirst() { env_.handle(CapturedImage(first_.image, rect_.size())); }

    void finish(const QImage &last) {
        if (!stitch_->grew()) {
            deliverFirst();
            return;
        }
        offMain<std::optional<QImage>>(
            [stitch = *stitch_, last] { return stitch.finish(last); },
            [](ScrollRun &run, std::optional<QImage> tall) {
                if (!tall || tall->isNull()) {
                    run.env_.toast(LE(QStringLiteral("画像の合成に失敗しました")), 2.0);
                    return;
                }
                const double scale = double(tall->width()) / run.rect_.width();
                run.env_.handle(
                    CapturedImage(*tall, QSizeF(run.rect_.width(), tall->height() / scale)));
            });
    }

    QRectF rect_;
    Environment env_;
    Frame first_, previous_, current_;
    std::optional<ScrollStitcher::Stitch> stitch_; // none while a match runs on the pool
    int lastRows_ = 0;
    int matches_ = 0;
    int notches_ = 1;
    bool ownWindowsHidden_ = false;
    bool stopped_ = false; // the user's stop of a run by hand
};

} // namespace

int notchesFor(int areaPixelRows, int lastRows, int lastNotches) {
    if (lastRows <= 0 || lastNotches <= 0)
        return 1;
    const double rowsPerNotch = double(lastRows) / double(lastNotches);
    const double fit = std::floor(0.55 * double(areaPixelRows) / rowsPerNotch);
    return int(std::clamp(fit, 1.0, 100.0));
}

Environment Environment::live() {
    Environment env;
    env.captureRect = [](const QRectF &r) { return CaptureEngine::captureRect(r); };
    env.handle = [](const CapturedImage &c) { CaptureCoordinator::shared().handle(c); };
    env.toast = [](const QString &m, double s) { CaptureFlowHooks::showToast(m, s); };
    env.trusted = [] { return SyntheticInput::trusted(); };
    env.warpPointer = [](QPointF screenPoint) {
        // Root pixels: the display-space point at the primary screen's pixels per point.
        const QPointF display =
            ScreenSpace::toDisplay(screenPoint, Geometry::primaryScreenHeight());
        const QScreen *screen = QGuiApplication::primaryScreen();
        const double dpr = screen ? screen->devicePixelRatio() : 1.0;
        SyntheticInput::warpPointer((display * dpr).toPoint());
    };
    env.scrollDown = [](int notches) { SyntheticInput::scrollDown(notches); };
    auto hidden = std::make_shared<OwnWindows::HiddenWhileCapturing>();
    env.hideOwnWindows = [hidden](const QRectF &screenRect) {
        hidden->hideOnly(
            OwnWindows::over(ScreenSpace::toDisplay(screenRect, Geometry::primaryScreenHeight())));
    };
    env.restoreOwnWindows = [hidden] {
        // Widgets are shown on the main thread only; a run let go elsewhere (the application
        // ending under a pool job) has nothing left to show.
        QCoreApplication *app = QCoreApplication::instance();
        if (app && QThread::currentThread() == app->thread())
            hidden->restore();
    };
    return env;
}

void run(const QRectF &screenRect, Environment environment) {
    std::make_shared<ScrollRun>(screenRect, std::move(environment))->start();
}

bool stopByHand() {
    const std::shared_ptr<ScrollRun> running = byHandRun().lock();
    if (!running)
        return false;
    running->stop();
    byHandRun().reset();
    return true;
}

} // namespace pictavo::ScrollCapture
