#include "capture/flows/PostCapturePipeline.h"

#include "capture/CaptureFlowHooks.h"
#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"

#include <string_view>

namespace pictavo::PostCapturePipeline {

namespace {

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
    env.save = [](const QByteArray &png) {
        return ImageSaver::save(std::string_view(png.constData(), size_t(png.size())), "png");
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

QString summary(const QStringList &translatedWords) {
    return LE(QStringLiteral("%@しました"), translatedWords.join(LE("・")));
}

Result run(const CapturedImage &input, const Environment &env) {
    DebugLog::log(diagnosticLine(input));
    Result result{{}, false, input};
    CapturedImage &capture = result.capture;
    QStringList &words = result.words;

    if (env.setting(SettingsKeys::playSounds))
        env.playSound();

    if (const std::optional<QByteArray> png = pipelinePNG(capture)) {
        if (std::optional<std::filesystem::path> file = env.save(*png)) {
            capture.sourceURL = std::move(file);
            words << LE(QStringLiteral("保存"));
        } else {
            DebugLog::log("capture: the capture could not be saved into the library");
        }
    } else {
        DebugLog::log("capture: the capture could not be encoded as PNG");
    }
    // Posted even when nothing was written: a failed save may have left the folder changed.
    env.historyChanged();

    if (env.setting(SettingsKeys::copyAfterCapture)) {
        if (const std::optional<QByteArray> png = pipelinePNG(capture)) {
            env.copyPNG(*png);
            words << LE(QStringLiteral("コピー"));
        }
    }
    if (env.setting(SettingsKeys::openEditorAfterCapture) && env.openEditor(capture))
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
    return result;
}

} // namespace pictavo::PostCapturePipeline
