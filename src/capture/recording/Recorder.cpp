/*
 * Takes a recording from the chosen area to a delivered movie. start() builds the configuration
 * and opens a stream; stop() ends it, and the stream's reports, queued to the main thread, lead to
 * handleFinished or handleFailed. pending_ keeps each stream with its movie until one of these
 * removes it, so one recording can still be finishing while the next runs, and a movie is
 * delivered at most once. stream_ and isRecording_ describe the newest recording only. A timer set
 * by stop() settles a stream that has not reported by then.
 */
#include "capture/recording/Recorder.h"

#include "capture/CaptureEngine.h"
#include "capture/CaptureError.h"
#include "capture/CaptureFlowHooks.h"
#include "capture/recording/ClickHighlighter.h"
#include "capture/recording/KeystrokeHUD.h"
#include "capture/recording/MainThreadHandOver.h"
#include "capture/recording/RecordingFrameRate.h"
#include "capture/recording/ScreenRecording.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "foundation/geometry/Geometry.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/MovieReader.h"
#include "platform/NotificationCenter.h"
#include "platform/ScreenSpace.h"

#include <QDir>
#include <QUuid>
#include <algorithm>
#include <cmath>

namespace pictavo {

Recorder::Hooks Recorder::Hooks::live() {
    Hooks h;
    h.startStream = [](const RecordingConfig &config, RecordingEvents events) {
        return ScreenRecording::start(config, std::move(events));
    };
    h.toast = [](const QString &message, double seconds) {
        CaptureFlowHooks::showToast(message, seconds);
    };
    h.startOverlays = [] {
        // The settings are read once per recording, here. stopOverlays asks no setting, so an
        // overlay switched off in the settings during a recording is still stopped.
        if (Settings::shared().bool_(SettingsKeys::highlightClicks))
            ClickHighlighter::shared().start();
        if (Settings::shared().bool_(SettingsKeys::showKeystrokes))
            KeystrokeHUD::shared().start();
    };
    h.stopOverlays = [] {
        ClickHighlighter::shared().stop();
        KeystrokeHUD::shared().stop();
    };
    h.movieIsComplete = [](const std::filesystem::path &url, std::string *why) {
        std::unique_ptr<MovieReader> movie = MovieReader::open(url, why);
        if (!movie)
            return false;
        // A movie that opens but has no positive duration counts as incomplete, and stop()'s
        // timeout then treats it as a failure.
        if (movie->duration() > 0)
            return true;
        if (why)
            *why = "the movie names no duration";
        return false;
    };
    // `deliver` is the coordinator's; the application installs it.
    return h;
}

Recorder::Recorder() : hooks_(Hooks::live()) {}

Recorder &Recorder::shared() {
    // Created at first use and not deleted, so the `this` held by queued calls stays valid until
    // the process ends.
    static Recorder *recorder = new Recorder;
    return *recorder;
}

void Recorder::resetForTesting() {
    isRecording_ = false;
    startedAt_.reset();
    stream_.reset();
    pending_.clear();
    // The old token had its only strong reference here, so calls and timers already queued find
    // their weak copies expired and return.
    lifetime_ = std::make_shared<int>(0);
    onStateChange = nullptr;
    hooks_ = Hooks::live();
}

std::filesystem::path Recorder::temporaryMovieURL(MovieContainer container) {
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return std::filesystem::path(QDir::tempPath().toStdString()) /
           ("Pictavo-" + id.toStdString() + "." + movieExtension(container));
}

QSize Recorder::outputSize(QSizeF points, double scale) {
    // Example: 250.5 points at scale 2 are 501 pixels and become 500. A product below 2 gives 2,
    // and a huge one is cut to 16384 before the conversion to int.
    const auto side = [scale](double p) {
        const double px = std::floor(scale * p);
        return px >= 2 ? int(std::min(px, 16384.0)) & ~1 : 2;
    };
    return {side(points.width()), side(points.height())};
}

// The flag changes before the callback and the notification, so both find the new value; callers
// update startedAt_ beforehand for the same reason.
void Recorder::setRecording(bool recording) {
    isRecording_ = recording;
    if (onStateChange)
        onStateChange();
    NotificationCenter::shared().post(stateDidChange);
}

void Recorder::start(const QRectF &regionCocoa, bool gif) {
    if (isRecording_)
        return;
    const ShareableContent content = CaptureEngine::content();
    const QRectF area = ScreenSpace::toDisplay(regionCocoa, Geometry::primaryScreenHeight());
    const QPointF centre = area.center();
    const CaptureDisplay *display = CaptureEngine::display(centre, content);
    // QRectF::contains accepts points on the edges, so the right and bottom ones are excluded
    // separately: with bounds from 0 to 1920, a centre at x = 1920 is refused.
    if (!display || !(display->bounds.contains(centre) && centre.x() < display->bounds.right() &&
                      centre.y() < display->bounds.bottom()))
        throw CaptureError(CaptureError::Kind::noDisplay);
    const double scale = CaptureEngine::scale(*display);
    const QRectF pixels = CaptureEngine::rootPixels(regionCocoa);

    const Settings &settings = Settings::shared();
    RecordingConfig config;
    // Rounds outwards to whole pixels: a span from 10.4 to 110.4 becomes 10 to 111, so partly
    // covered pixels are included.
    config.sourcePixels = pixels.toAlignedRect();
    config.outputSize = outputSize(area.size(), scale);
    // A stored GIF rate of 0 gives 15, and 200 gives 60.
    config.fps = gif ? RecordingFrameRate::bounded(settings.int_(SettingsKeys::gifFPS), 15,
                                                   RecordingFrameRate::gifCeiling)
                     : RecordingFrameRate::bounded(settings.int_(SettingsKeys::videoFPS), 30,
                                                   RecordingFrameRate::movieCeiling);
    config.showCursor = settings.bool_(SettingsKeys::showCursorInRecording);
    if (!gif) {
        config.systemAudio = settings.bool_(SettingsKeys::recordSystemAudio);
        config.microphone = settings.bool_(SettingsKeys::recordMicrophone);
    }
    // A GIF's movie is only its source and is converted; a movie is the file the user keeps.
    config.container = gif ? MovieContainer::quickTime : settings.recordingContainer();
    config.url = temporaryMovieURL(config.container);

    // The stream's reports come from its threads; each becomes a call on the main thread that
    // finds the stream by identity, and does nothing once the recorder was reset.
    auto holder = std::make_shared<std::weak_ptr<RecordingStream>>();
    std::weak_ptr<int> alive = lifetime_;
    // The events are made before their stream exists, so they share an empty holder that is filled
    // once startStream has returned. It is weak, so the events do not keep the stream alive.
    auto onMain = [this, holder, alive](std::function<void(const StreamPtr &)> step) {
        Dispatch::onMain(handOverToMain([this, holder, alive, step = std::move(step)] {
            if (alive.expired())
                return;
            if (StreamPtr s = holder->lock())
                step(s);
        }));
    };
    RecordingEvents events;
    events.finished = [onMain] { onMain([](const StreamPtr &s) { shared().handleFinished(s); }); };
    events.failed = [onMain](const std::string &e) {
        onMain([e](const StreamPtr &s) { shared().handleFailed(s, e); });
    };
    events.streamStopped = [onMain](const std::string &e) {
        onMain([e](const StreamPtr &s) { shared().handleStreamStopped(s, e); });
    };
    // No recorder state has changed yet, so an exception here leaves the recorder as it was.
    StreamPtr stream = hooks_.startStream(config, std::move(events));
    if (!stream)
        throw Error("recording: the stream did not start");
    *holder = stream;

    // The entry owns the stream, so the address used as its key cannot be reused while the entry
    // exists.
    pending_[stream.get()] = {stream, Pending{config.url, gif}};
    stream_ = stream;
    startedAt_ = QDateTime::currentDateTime();
    setRecording(true);
    if (hooks_.startOverlays)
        hooks_.startOverlays();
    if (stream->soundUnavailable() && hooks_.toast)
        hooks_.toast(LE(QStringLiteral("音声サーバーに接続できないため、音声なしで録画します")),
                     3.0);
}

void Recorder::stop() {
    if (!isRecording_)
        return;
    startedAt_.reset();
    if (hooks_.stopOverlays)
        hooks_.stopOverlays();
    setRecording(false);
    StreamPtr stream = stream_;
    if (!stream)
        return;
    // An error returned at once settles the recording here without the timer. isRecording_ is
    // already false, so handleFailed does not announce the change again.
    if (std::optional<std::string> error = stream->stop()) {
        handleFailed(stream, *error);
        return;
    }
    // Held weakly: the wait must not keep a delivered stream alive.
    std::weak_ptr<RecordingStream> waiting = stream;
    std::weak_ptr<int> alive = lifetime_;
    Dispatch::onMainAfter(finishTimeoutSeconds, [this, waiting, alive] {
        if (alive.expired())
            return;
        // A stream already settled has left pending_ and matches nothing. If `waiting` has expired
        // it locks to null, which no entry holds because start() refuses a null stream.
        for (auto &[key, entry] : pending_)
            if (waiting.lock() == entry.first) {
                DebugLog::log(
                    "Pictavo: recording finalize notification timed out — forcing finish");
                // A copy is needed because the handlers erase the entry that `entry` refers to.
                // The loop must also end after them, as its iterator is then invalid.
                StreamPtr s = entry.first;
                std::string why;
                // A movie without its index is no recording: the failure path says so instead
                // of filing a file no player opens.
                if (hooks_.movieIsComplete && !hooks_.movieIsComplete(entry.second.url, &why))
                    handleFailed(s, why);
                else
                    handleFinished(s);
                return;
            }
    });
}

void Recorder::handleFinished(const StreamPtr &stream) {
    auto it = pending_.find(stream.get());
    // The first outcome wins: a report that comes after the timeout has settled the stream finds
    // no entry and is ignored.
    if (it == pending_.end())
        return;
    const Pending entry = it->second.second;
    pending_.erase(it);
    // A newer recording may have replaced stream_ by now; its state is then left alone.
    if (stream == stream_) {
        stream_.reset();
        if (isRecording_)
            setRecording(false);
    }
    // Delivery comes last, when the entry is gone and the state is up to date, so the receiver
    // sees a settled recorder.
    if (hooks_.deliver)
        hooks_.deliver(entry.url, entry.gif);
    else
        DebugLog::log("recording: no one takes the finished movie " + entry.url.string());
}

void Recorder::handleFailed(const StreamPtr &stream, const std::string &error) {
    DebugLog::log("recording: failed — " + error);
    auto it = pending_.find(stream.get());
    if (it != pending_.end()) {
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing, so the state below is
        // still reset.
        std::filesystem::remove(it->second.second.url, ignored);
        pending_.erase(it);
    }
    // When an older recording fails while a newer one runs, only its file and entry go; the
    // overlays and the recording state stay.
    if (stream == stream_) {
        stream_.reset();
        if (hooks_.stopOverlays)
            hooks_.stopOverlays();
        if (isRecording_) {
            startedAt_.reset();
            setRecording(false);
        }
    }
    failureToast(error);
}

// Ends a running recording on the stream's own error; a report from an earlier stream cannot end
// the current one.
void Recorder::handleStreamStopped(const StreamPtr &stream, const std::string &error) {
    // After stop() the recording is finishing: a late stream error changes nothing.
    if (!isRecording_ || !stream_ || stream != stream_)
        return;
    handleFailed(stream, error);
}

void Recorder::failureToast(const std::string &error) {
    if (hooks_.toast)
        hooks_.toast(LE(QStringLiteral("録画エラー: ")) + QString::fromStdString(error), 2.0);
}

} // namespace pictavo
