#include "capture/flows/ScrollCapture.h"

#include "capture/CaptureEngine.h"
#include "capture/flows/CaptureCoordinator.h"
#include "capture/flows/CaptureFlowHooks.h"
#include "capture/flows/ScrollStitcher.h"
#include "foundation/Localization.h"
#include "foundation/geometry/Geometry.h"
#include "platform/DebugLog.h"
#include "platform/ScreenSpace.h"
#include "platform/SyntheticInput.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cmath>
#include <memory>

namespace pictavo::ScrollCapture {

namespace {

constexpr int scrollMaxMatches = 30;

struct Frame {
    QImage image;
    ScrollStitcher::GrayFrame gray;
};

// One run: its frames and stitch live here until the run ends.
class ScrollRun : public std::enable_shared_from_this<ScrollRun> {
public:
    ScrollRun(const QRectF &rect, Environment env) : rect_(rect), env_(std::move(env)) {}

    void start() {
        if (!env_.trusted()) {
            env_.toast(
                LE(QStringLiteral(
                    "スクロールキャプチャにはアクセシビリティの許可が必要です (許可後に再実行)")),
                3.5);
            return;
        }
        env_.toast(LE(QStringLiteral("スクロールキャプチャ中… 終端で自動停止します")), 2.5);
        env_.warpPointer(rect_.center());
        later(350, [self = shared_from_this()] { self->firstFrame(); });
    }

private:
    void later(int ms, std::function<void()> step) {
        QTimer::singleShot(ms, QCoreApplication::instance(), std::move(step));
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
        first_ = {*first, ScrollStitcher::gray(*first)};
        step([self = shared_from_this()](std::optional<Frame> frame) {
            self->secondFrame(std::move(frame));
        });
    }

    // Turns the wheel, then yields the next settled frame (none when a capture fails or comes
    // back at another size).
    void step(std::function<void(std::optional<Frame>)> then) {
        notches_ = stitch_ ? notchesFor(first_.image.height(), stitch_->lastRows(), notches_) : 1;
        env_.scrollDown(notches_);
        settle(std::move(then));
    }

    void settle(std::function<void(std::optional<Frame>)> then) {
        later(150, [self = shared_from_this(), then] {
            const std::optional<QImage> image = self->capture();
            if (!image || image->size() != self->first_.image.size()) {
                then(std::nullopt);
                return;
            }
            self->settleMore(Frame{*image, ScrollStitcher::gray(*image)}, 0, then);
        });
    }

    void settleMore(Frame good, int round, std::function<void(std::optional<Frame>)> then) {
        if (round == 5) {
            then(std::move(good));
            return;
        }
        later(80, [self = shared_from_this(), good, round, then] {
            const std::optional<QImage> image = self->capture();
            if (!image || image->size() != self->first_.image.size()) {
                then(good);
                return;
            }
            Frame next{*image, ScrollStitcher::gray(*image)};
            const double difference = ScrollStitcher::gridDifference(good.gray, next.gray);
            if (difference < 2.0)
                then(std::move(next));
            else
                self->settleMore(std::move(next), round + 1, then);
        });
    }

    void secondFrame(std::optional<Frame> frame) {
        if (!frame) {
            deliverFirst();
            return;
        }
        stitch_.emplace(first_.image, ScrollStitcher::detectFooter(first_.gray, frame->gray));
        previous_ = first_;
        current_ = std::move(*frame);
        match();
    }

    void match() {
        if (!stitch_->add(previous_.gray, current_.gray, current_.image)) {
            finish(previous_.image);
            return;
        }
        if (stitch_->full() || ++matches_ == scrollMaxMatches) {
            finish(current_.image);
            return;
        }
        step([self = shared_from_this()](std::optional<Frame> frame) {
            if (!frame) {
                self->finish(self->current_.image);
                return;
            }
            self->previous_ = std::move(self->current_);
            self->current_ = std::move(*frame);
            self->match();
        });
    }

    void deliverFirst() { env_.handle(CapturedImage(first_.image, rect_.size())); }

    void finish(const QImage &last) {
        if (!stitch_->grew()) {
            deliverFirst();
            return;
        }
        const std::optional<QImage> tall = stitch_->finish(last);
        if (!tall || tall->isNull()) {
            env_.toast(LE(QStringLiteral("画像の合成に失敗しました")), 2.0);
            return;
        }
        const double scale = double(tall->width()) / rect_.width();
        env_.handle(CapturedImage(*tall, QSizeF(rect_.width(), tall->height() / scale)));
    }

    QRectF rect_;
    Environment env_;
    Frame first_, previous_, current_;
    std::optional<ScrollStitcher::Stitch> stitch_;
    int matches_ = 0;
    int notches_ = 1;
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
    return env;
}

void run(const QRectF &screenRect, Environment environment) {
    std::make_shared<ScrollRun>(screenRect, std::move(environment))->start();
}

} // namespace pictavo::ScrollCapture
