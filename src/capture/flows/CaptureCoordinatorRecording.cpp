/*
 * Takes a screen recording from the chosen area to the filed result. toggleRecording stops a
 * running recorder or opens a selection whose outcome leads to startRecording. recordingFinished
 * receives the finished movie and either files it directly or has a worker convert it to a GIF,
 * which finishGif files back on the main thread. Both successes meet in afterRecordingActions,
 * where the settings decide on upload, editor, file manager and card. Starting, converting and
 * saving each tell the user by toast and report their outcome through a usage record.
 */
#include "capture/flows/CaptureCoordinator.h"

#include "capture/CaptureFlowHooks.h"
#include "capture/flows/CaptureCloudUpload.h"
#include "capture/recording/Recorder.h"
#include "capture/recording/RecordingFrameRate.h"
#include "capture/recording/ScreenShareError.h"
#include "document/library/CaptureFiles.h"
#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "foundation/Error.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/SettingsKeys.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/MovieContainer.h"
#include "platform/MovieReader.h"
#include "platform/NotificationCenter.h"
#include "platform/Session.h"
#include "video/GIFExporter.h"

#include <QDateTime>
#include <nlohmann/json.hpp>

namespace pictavo {

// One command both starts and stops. While a recording runs, the gif argument plays no part: the
// kind was fixed when the recording started.
void CaptureCoordinator::toggleRecording(bool gif) {
    if (Recorder::shared().isRecording()) {
        CaptureFlowHooks::runLater(0, [] { Recorder::shared().stop(); });
        return;
    }
    // Opened only when no selection is open (and no recording runs, checked above).
    beginSelection(SelectionSession::Mode::area, std::nullopt,
                   [this, gif](const SelectionSession::Outcome &outcome) {
                       if (outcome.kind != SelectionSession::Outcome::Kind::area)
                           return;
                       // Copied out, because the outcome is only a reference and the start comes
                       // settleMs later.
                       const QRectF rect = outcome.rect;
                       CaptureFlowHooks::runLater(settleMs,
                                                  [this, rect, gif] { startRecording(rect, gif); });
                   });
}

void CaptureCoordinator::startRecording(const QRectF &screenRect, bool gif) {
    const std::string kind = gif ? "gif" : "video";
    // ScreenShareError must be caught first, since handlers are tried in order and the general one
    // would swallow its specific message. Both failures are recorded under the same
    // "start_failed"; only the toast and its duration differ.
    try {
        Recorder::shared().start(screenRect, gif);
    } catch (const ScreenShareError &e) {
        // The desktop would not share the screen: its own reason is the one toast.
        DebugLog::log(std::string("recording: start failed — ") + e.what());
        CaptureFlowHooks::showToast(e.localizedDescription(), 3.0);
        recordCapture(kind, false, "start_failed", std::nullopt);
        return;
    } catch (const std::exception &e) {
        DebugLog::log(std::string("recording: start failed — ") + e.what());
        CaptureFlowHooks::showToast(LE(QStringLiteral("録画を開始できませんでした")), 2.0);
        recordCapture(kind, false, "start_failed", std::nullopt);
        return;
    }
    // A Wayland desktop shows no client the pointer's moves elsewhere: no shake stops the
    // recording there, and the toast names the tray's stop instead.
    if (Session::isWayland())
        CaptureFlowHooks::showToast(
            gif ? LE(QStringLiteral("GIF 録画を開始しました (トレイのメニューから停止)"))
                : LE(QStringLiteral("録画を開始しました (トレイのメニューから停止)")),
            2.0);
    else
        CaptureFlowHooks::showToast(
            gif ? LE(QStringLiteral("GIF 録画を開始しました (シェイクで停止)"))
                : LE(QStringLiteral("録画を開始しました (シェイクで停止)")),
            2.0);
    // Success here means that the recorder started. Whether a file came of it is reported
    // separately by recordExport.
    recordCapture(kind, true, std::nullopt, std::nullopt);
}

// Reason and time are left out of the properties when they are not given, not written as null. A
// failed conversion sends {"format":"gif","ok":false,"reason":"convertFailed"}.
void CaptureCoordinator::recordExport(const std::string &format, bool ok,
                                      const std::optional<std::string> &reason,
                                      std::optional<long long> ms) {
    const auto &hook = CaptureFlowHooks::shared().recordUsage;
    if (!hook)
        return;
    nlohmann::json properties = {{"format", format}, {"ok", ok}};
    if (reason)
        properties["reason"] = *reason;
    if (ms)
        properties["ms"] = *ms;
    hook("export.result", properties);
}

void CaptureCoordinator::recordingFinished(const std::filesystem::path &movURL, bool gif) {
    // A movie is only moved, never re-encoded here. An extension that names no known container is
    // filed as QuickTime.
    if (!gif) {
        // The recording keeps the container it was written in (the settings chose it).
        const std::string ext =
            movieExtension(movieContainerOfExtension(movURL.extension().string())
                               .value_or(MovieContainer::quickTime));
        const std::optional<std::filesystem::path> saved =
            ImageSaver::moveIntoSaveFolder(movURL, ext);
        if (!saved) {
            CaptureFlowHooks::showToast(LE(QStringLiteral("録画の保存に失敗しました")), 2.0);
            recordExport(ext, false, "saveFailed", std::nullopt);
            return;
        }
        CaptureFlowHooks::showToast(LE(QStringLiteral("録画を保存しました")), 2.0);
        // Posted only once the file is in the save folder, so a listener that looks for it can
        // find it.
        NotificationCenter::shared().post(HistoryStore::didChange);
        afterRecordingActions(*saved);
        recordExport(ext, true, std::nullopt, std::nullopt);
        return;
    }
    CaptureFlowHooks::showToast(LE(QStringLiteral("GIF に変換中…")), 3.0);
    // Taken before the job is queued, so the reported time includes any wait for a free worker.
    const long long startedMs = QDateTime::currentMSecsSinceEpoch();
    // The GIF is first written beside the movie: "clip.mov" becomes "clip.gif" in the same folder.
    std::filesystem::path gifURL = movURL;
    gifURL.replace_extension("gif");
    // Read before the worker starts and passed on as values; a setting changed during the
    // conversion does not touch the one under way.
    const Settings &settings = Settings::shared();
    const int fps = RecordingFrameRate::bounded(settings.int_(SettingsKeys::gifFPS), 15,
                                                RecordingFrameRate::gifCeiling);
    const std::int64_t storedWidth = settings.int_(SettingsKeys::gifMaxWidth);
    // Values below 1 fall back to 800 and large ones stop at 65535: 0 gives 800.0, 640 gives 640.0
    // and 100000 gives 65535.0. The clamp is done in 64 bits, before the conversion to double.
    const double maxDimension =
        storedWidth >= 1 ? double(std::min<std::int64_t>(storedWidth, 65535)) : 800.0;
    // The conversion decodes and encodes for seconds: it runs on a worker, and its outcome
    // comes back to the main thread.
    Dispatch::background([this, movURL, gifURL, fps, maxDimension, startedMs] {
        // Carries the exception's text over to the main thread, as the exception itself must not
        // leave the worker's job. Empty means the conversion succeeded.
        std::optional<std::string> failure;
        try {
            GIFExporter::convert(movURL, gifURL, fps, maxDimension);
        } catch (const std::exception &e) {
            failure = e.what();
        }
        Dispatch::onMain([this, movURL, gifURL, failure, startedMs] {
            finishGif(movURL, gifURL, failure, startedMs);
        });
    });
}

void CaptureCoordinator::finishGif(const std::filesystem::path &movURL,
                                   const std::filesystem::path &gifURL,
                                   const std::optional<std::string> &conversionError,
                                   long long startedMs) {
    // The movie is not removed on this path, so the recording outlives a failed conversion.
    if (conversionError) {
        DebugLog::log("recording: GIF conversion failed — " + *conversionError);
        CaptureFlowHooks::showToast(LE(QStringLiteral("GIF 変換に失敗しました")), 2.0);
        recordExport("gif", false, "convertFailed", std::nullopt);
        return;
    }
    // The GIF is filed first and the movie removed only then: a GIF that cannot be filed
    // leaves the recording where it was.
    const std::optional<std::filesystem::path> saved =
        ImageSaver::moveIntoSaveFolder(gifURL, "gif");
    if (!saved) {
        // The unfiled GIF is cleared away, as the movie stays. The error_code form keeps a failed
        // removal from throwing past the toast and the record below.
        std::error_code ignored;
        std::filesystem::remove(gifURL, ignored);
        CaptureFlowHooks::showToast(LE(QStringLiteral("GIF の保存に失敗しました")), 2.0);
        recordExport("gif", false, "saveFailed", std::nullopt);
        return;
    }
    // A movie that cannot be removed does not undo the success: the GIF is already filed.
    std::error_code ignored;
    std::filesystem::remove(movURL, ignored);
    CaptureFlowHooks::showToast(LE(QStringLiteral("GIF を保存しました")), 2.0);
    NotificationCenter::shared().post(HistoryStore::didChange);
    afterRecordingActions(*saved);
    // The time covers conversion, filing and the follow-up actions just above.
    recordExport("gif", true, std::nullopt, QDateTime::currentMSecsSinceEpoch() - startedMs);
}

// Serves filed movies and GIFs alike. The settings are independent, so one recording can be
// uploaded, opened, revealed and shown as a card in the same call.
void CaptureCoordinator::afterRecordingActions(const std::filesystem::path &url) {
    const Settings &settings = Settings::shared();
    const CaptureFlowHooks &hooks = CaptureFlowHooks::shared();
    // No plan means no upload. The setting, the sign-in state and the folder being browsed are all
    // read at this moment, not when the recording began.
    if (const auto plan = CaptureCloudUpload::intoBrowsedFolder(
            settings.bool_(SettingsKeys::autoUploadToCloud), CaptureCloudUpload::signedIn(),
            CaptureCloudUpload::browseNow()))
        CaptureCloudUpload::start(url, *plan);
    if (settings.bool_(SettingsKeys::openEditorAfterCapture)) {
        if (hooks.presentVideo)
            hooks.presentVideo(url);
        else
            DebugLog::log("recording: no video editor yet, " + url.string() + " is not opened");
    }
    if (settings.bool_(SettingsKeys::revealFolderAfterCapture) && hooks.revealInFileManager)
        hooks.revealInFileManager(url);
    // The card is made only after the setting and the hook are known to be there, which spares
    // decoding a frame nobody would see.
    if (settings.bool_(SettingsKeys::showOverlayAfterCapture) && hooks.showQuickAccess)
        if (const std::optional<CapturedImage> capture = recordingCard(url))
            hooks.showQuickAccess(*capture);
}

std::optional<CapturedImage> CaptureCoordinator::recordingCard(const std::filesystem::path &url) {
    if (!CaptureFiles::isVideoExtension(CaptureFiles::lowerExtension(url.filename().string())))
        return CapturedImage::load(url); // a GIF is a picture file
    // A movie shows its first picture, the card keeping the movie as its file.
    std::string error;
    std::unique_ptr<MovieReader> movie = MovieReader::open(url, &error);
    // One error string serves both steps: it tells of a movie that would not open or of a frame
    // that would not decode.
    std::optional<QImage> first = movie ? movie->frameAt(0, 0, &error) : std::nullopt;
    if (!first || first->isNull()) {
        DebugLog::log("recording: no picture for the card of " + url.string() + " — " + error);
        return std::nullopt;
    }
    // Taken before the image is moved from below. One pixel counts as one point, so a 1920x1080
    // frame makes a card of 1920x1080 points.
    const QSizeF points(first->size());
    return CapturedImage(std::move(*first), points, std::nullopt, url, false);
}

} // namespace pictavo
