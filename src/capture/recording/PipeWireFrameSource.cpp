#include "capture/recording/PipeWireFrameSource.h"

#include "capture/recording/ScreenShareError.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/pipewire/SharedScreen.h"

#include <chrono>

namespace pictavo {

namespace {

using namespace std::chrono_literals;

// The desktop sends its first picture as the stream starts; a stream silent this long is broken.
constexpr std::chrono::milliseconds kFirstFrameWait = 5000ms;

QString toastFor(SharedScreen::Refusal refusal) {
    using R = SharedScreen::Refusal;
    switch (refusal) {
    case R::cancelled:
        return LE(QStringLiteral("画面の共有がキャンセルされたため、録画しませんでした"));
    case R::timedOut:
        return LE(QStringLiteral("デスクトップが画面の共有に応答しませんでした"));
    case R::noPortal:
        return LE(QStringLiteral("このデスクトップには画面を録画するポータルがありません。"
                                 "xdg-desktop-portal とデスクトップ用のバックエンドを"
                                 "インストールしてください。"));
    case R::noPipeWire:
        return LE(QStringLiteral("PipeWire に接続できないため、画面を録画できません"));
    case R::elsewhere:
        return LE(QStringLiteral("共有された画面に録画する範囲がありません"));
    case R::refused:
    case R::none:
        break;
    }
    return LE(QStringLiteral("デスクトップが画面の共有を許可しませんでした"));
}

class PipeWireFrameSource : public RecordingFrameSource {
public:
    explicit PipeWireFrameSource(std::unique_ptr<SharedScreen> screen)
        : screen_(std::move(screen)) {}

    void install(RecordingPipeline::Stages &stages) override {
        // Each slot takes the newest picture: a screen that did not change sends none, and its
        // last picture stands for the slot again (shared, not copied).
        stages.grab = [this](QImage *spare, std::string *error) {
            // The stream fills pictures of its own: the encoder's spare is let go, so that the
            // stream finds its earlier pictures free again.
            if (spare)
                *spare = QImage();
            const std::optional<PipeWireStream::Frame> frame =
                screen_->newest(taken_ == 0 ? kFirstFrameWait : 0ms, error);
            if (!frame)
                return QImage();
            ++taken_;
            if (frame->sequence == lastSequence_)
                ++repeated_;
            lastSequence_ = frame->sequence;
            return frame->image;
        };
    }

    std::string summary() const override {
        return "the desktop sent " + std::to_string(screen_->framesReceived()) + " frames; " +
               std::to_string(taken_) + " slots taken, " + std::to_string(repeated_) +
               " of them showing the picture before again";
    }

private:
    std::unique_ptr<SharedScreen> screen_;
    // The capture thread's.
    std::uint64_t taken_ = 0;
    std::uint64_t repeated_ = 0;
    std::uint64_t lastSequence_ = 0;
};

} // namespace

std::unique_ptr<RecordingFrameSource> makePipeWireFrameSource(const RecordingConfig &config) {
    Settings &settings = Settings::shared();
    SharedScreen::Ask ask;
    ask.desktopPixels = config.sourcePixels;
    ask.showCursor = config.showCursor;
    ask.fps = config.fps;
    ask.restoreToken =
        QString::fromStdString(settings.defaults().string(screenCastRestoreTokenKey).value_or(""));
    SharedScreen::Opened opened = SharedScreen::open(ask);
    // A token is good for the next share once the desktop agreed, whatever happened after.
    if (!opened.restoreToken.isEmpty() && opened.restoreToken != ask.restoreToken)
        settings.setString(screenCastRestoreTokenKey, opened.restoreToken.toStdString());
    if (!opened.screen)
        throw ScreenShareError("recording: " + opened.error, toastFor(opened.refusal));
    if (config.showCursor && !opened.screen->pointerDrawn())
        DebugLog::log("recording: the desktop does not draw the pointer into the shared screen");
    return std::make_unique<PipeWireFrameSource>(std::move(opened.screen));
}

} // namespace pictavo
