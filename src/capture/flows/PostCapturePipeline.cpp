#include "capture/flows/PostCapturePipeline.h"

#include "capture/CaptureFlowHooks.h"
#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace pictavo::PostCapturePipeline {

namespace {

// The background writes of the live environment: counted, so that the quit can wait for them.
struct BackgroundWrites {
    std::mutex lock;
    std::condition_variable finished;
    int count = 0;
};

BackgroundWrites &backgroundWrites() {
    static BackgroundWrites writes;
    return writes;
}

int &runsInFlight() {
    static int count = 0;
    return count;
}

std::optional<QByteArray> pipelinePNG(const CapturedImage &capture) {
    std::optional<QByteArray> png = capture.data("png");
    if (!png || png->isEmpty())
        return std::nullopt;
    return png;
}

} // namespace

Environment Environment::live() {
    Environment env;
    env.setting = [](const BoolSetting &s) { return Settings::shared().bool_(s); };
    env.playSound = [] {
        if (const auto &hook = CaptureFlowHooks::shared().playCaptureSound)
            hook();
    };
    env.reserve = [] { return ImageSaver::reserve("png"); };
    env.write = [](const std::filesystem::path &file, const std::optional<QByteArray> &png) {
        if (!png) {
            ImageSaver::release(file);
            return false;
        }
        return ImageSaver::writeReserved(file,
                                         std::string_view(png->constData(), size_t(png->size())));
    };
    env.inBackground = [](std::function<void()> work, std::function<void()> then) {
        // A thread of its own for each capture, not the shared pool that an editor being built
        // fills with its own loads; started from the asking thread, it writes with that
        // thread's rights.
        static std::once_flag waitAtQuit;
        if (auto *app = QCoreApplication::instance())
            std::call_once(waitAtQuit, [app] {
                QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
                    if (!finishBackgroundWrites(std::chrono::seconds(10)))
                        DebugLog::log("capture: quitting with a capture still being written");
                });
            });
        {
            std::lock_guard guard(backgroundWrites().lock);
            ++backgroundWrites().count;
        }
        std::thread([work = std::move(work), then = std::move(then)] {
            work();
            {
                BackgroundWrites &writes = backgroundWrites();
                std::lock_guard guard(writes.lock);
                --writes.count;
                writes.finished.notify_all();
            }
            if (QCoreApplication::instance())
                Dispatch::onMain(then);
        }).detach();
    };
    env.historyChanged = [] { NotificationCenter::shared().post(HistoryStore::didChange); };
    env.copyPNG = [](const QByteArray &png) {
        Clipboard::copyPNG(std::string_view(png.constData(), size_t(png.size())));
    };
    env.openEditor = [](const CapturedImage &capture) {
        const auto &hook = CaptureFlowHooks::shared().presentEditor;
        if (!hook) {
            DebugLog::log("capture: no editor to open the capture in");
            return false;
        }
        hook(capture);
        return true;
    };
    env.reveal = [](const std::filesystem::path &file) {
        const auto &hook = CaptureFlowHooks::shared().revealInFileManager;
        return hook ? hook(file) : false;
    };
    env.showQuickAccess = [](const CapturedImage &capture) {
        if (const auto &hook = CaptureFlowHooks::shared().showQuickAccess)
            hook(capture);
        else
            DebugLog::log("capture: no quick-access overlay to show the capture");
    };
    env.toast = [](const QString &message, double seconds) {
        CaptureFlowHooks::showToast(message, seconds);
    };
    env.cloudSignedIn = [] { return CaptureCloudUpload::signedIn(); };
    env.cloudBrowse = [] { return CaptureCloudUpload::browseNow(); };
    env.uploadToCloud = [](const std::filesystem::path &file,
                           const CaptureCloudUpload::Plan &plan) {
        CaptureCloudUpload::start(file, plan);
    };
    return env;
}

std::string diagnosticLine(const CapturedImage &capture) {
    return "capture: still " + std::to_string(capture.cgImage.width()) + "x" +
           std::to_string(capture.cgImage.height()) +
           "px pt=" + std::to_string(static_cast<long long>(capture.pointSize.width())) + "x" +
           std::to_string(static_cast<long long>(capture.pointSize.height())) +
           " blank=" + (capture.isBlankCanvas ? "true" : "false");
}

bool finishBackgroundWrites(std::chrono::milliseconds timeout) {
    BackgroundWrites &writes = backgroundWrites();
    std::unique_lock guard(writes.lock);
    return writes.finished.wait_for(guard, timeout, [&] { return writes.count == 0; });
}

int unfinished() {
    return runsInFlight();
}

QString summary(const QStringList &translatedWords) {
    return LE(QStringLiteral("%@しました"), translatedWords.join(LE("・")));
}

void run(const CapturedImage &input, const Environment &env,
         std::function<void(const Result &)> done) {
    DebugLog::log(diagnosticLine(input));
    if (env.setting(SettingsKeys::playSounds))
        env.playSound();

    // The editor need not wait for the encoding: it opens on the file's name, and the file is
    // there before anything is told of it.
    std::optional<std::filesystem::path> file;
    if (!input.cgImage.isNull() && env.reserve)
        file = env.reserve();
    CapturedImage opened = input;
    opened.sourceURL = file;
    const bool edited = env.setting(SettingsKeys::openEditorAfterCapture) && env.openEditor(opened);

    struct Encoded {
        std::optional<QByteArray> png;
        bool written = false;
    };
    auto encoded = std::make_shared<Encoded>();
    ++runsInFlight();
    auto work = [encoded, input, file, write = env.write] {
        encoded->png = pipelinePNG(input);
        if (file)
            encoded->written = write(*file, encoded->png);
    };
    auto then = [encoded, input, file, edited, env, done = std::move(done)] {
        --runsInFlight();
        Result result{{}, false, input};
        CapturedImage &capture = result.capture;
        QStringList &words = result.words;
        if (!encoded->png) {
            DebugLog::log("capture: the capture could not be encoded as PNG");
        } else if (encoded->written) {
            capture.sourceURL = file;
            words << LE(QStringLiteral("保存"));
        } else {
            DebugLog::log("capture: the capture could not be saved into the library");
        }
        // Posted even when nothing was written: a failed save may have left the folder changed.
        env.historyChanged();

        if (env.setting(SettingsKeys::copyAfterCapture) && encoded->png) {
            env.copyPNG(*encoded->png);
            words << LE(QStringLiteral("コピー"));
        }
        if (edited)
            words << LE(QStringLiteral("編集"));
        if (env.setting(SettingsKeys::revealFolderAfterCapture) && capture.sourceURL &&
            env.reveal(*capture.sourceURL))
            words << LE(QStringLiteral("フォルダ表示"));
        // The upload runs on; its own toast follows the flow's.
        if (capture.sourceURL && env.uploadToCloud) {
            const bool signedIn = env.cloudSignedIn && env.cloudSignedIn();
            const CaptureCloudUpload::Browse browse =
                env.cloudBrowse ? env.cloudBrowse() : CaptureCloudUpload::Browse{};
            if (const auto plan = CaptureCloudUpload::afterCapture(
                    env.setting(SettingsKeys::autoUploadToCloud), signedIn, browse))
                env.uploadToCloud(*capture.sourceURL, *plan);
        }

        // With nothing done (every step off or failed) the card is the only sign of the capture.
        if (env.setting(SettingsKeys::showOverlayAfterCapture) || words.isEmpty()) {
            env.showQuickAccess(capture);
            result.showedCard = true;
        } else {
            env.toast(summary(words), 2.0);
        }
        if (done)
            done(result);
    };
    if (env.inBackground) {
        env.inBackground(std::move(work), std::move(then));
    } else {
        work();
        then();
    }
}

} // namespace pictavo::PostCapturePipeline
