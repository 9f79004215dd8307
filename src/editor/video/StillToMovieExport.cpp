/*
 * Exports the canvas's video objects through ImageToVideoExport and reports how it went. start
 * refuses at once when there are no such objects; otherwise it clears the stored outcome, hands
 * over the objects and leaves the rest to a completion callback. That callback shows a toast and
 * fills lastOutcome, whose function-local static is shared by all exports.
 */
#include "editor/video/StillToMovieExport.h"

#include "canvas/CanvasView.h"
#include "document/library/HistoryStore.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "platform/DebugLog.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "video/export/ImageToVideoExport.h"
#include "video/fcpxml/VideoObjectInfos.h"

namespace pictavo::StillToMovieExport {

std::optional<nlohmann::json> &lastOutcome() {
    static std::optional<nlohmann::json> outcome;
    return outcome;
}

void start(CanvasView &canvas, Hooks hooks) {
    // Holds its own copy of the hooks, so the completion callback can keep using it after start
    // has returned.
    const auto toast = [hooks](const QString &text, double seconds) {
        if (hooks.toast)
            hooks.toast(text, seconds);
        else
            Toast::show(text, seconds);
    };
    std::vector<VideoObjectInfo> objects = videoObjectInfos(canvas.document().annotations());
    if (objects.empty()) {
        toast(QString::fromUtf8("動画オブジェクトがありません"), 2);
        lastOutcome() = nlohmann::json{{"ok", false}, {"error", "no video object"}};
        return;
    }
    // Cleared before the export begins, so a result found later cannot be the previous run's.
    lastOutcome().reset();
    toast(QString::fromUtf8("動画として書き出し中…"), 3);
    ImageToVideoExport::start(
        canvas, std::move(objects), 30, [toast, hooks](const ImageToVideoExport::Outcome &outcome) {
            if (outcome.url) {
                const std::string path = outcome.url->string();
                toast(LE(QString::fromUtf8("保存しました: %@"),
                         QString::fromStdString(outcome.url->filename().string())),
                      2);
                // Posted on success alone, once the movie has a path.
                NotificationCenter::shared().post(HistoryStore::didChange);
                if (hooks.reveal)
                    hooks.reveal(path);
                else
                    Workspace::revealInFileManager(*outcome.url);
                // The full path is stored, while the toast names just the file.
                lastOutcome() = nlohmann::json{{"ok", true}, {"path", path}};
                return;
            }
            // An outcome may carry neither a file nor an error; the general text then serves as
            // the reason, and nothing is logged.
            const QString why = outcome.fail ? outcome.fail->localizedDescription()
                                             : LE(QString::fromUtf8("書き出しに失敗しました"));
            if (outcome.fail)
                DebugLog::log(std::string("still to movie: ") + outcome.fail->what());
            toast(LE(QString::fromUtf8("書き出しに失敗: %@"), why), 2);
            lastOutcome() = nlohmann::json{{"ok", false}, {"error", why.toStdString()}};
        });
}

} // namespace pictavo::StillToMovieExport
