#pragma once

#include "video/export/VideoBakeRequest.h"
#include "video/export/VideoCanvasBake.h"
#include "video/fcpxml/ResolveExportJob.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <utility>
#include <vector>

class QMessageBox;
class QWidget;

namespace pictavo {

class CanvasView;
class VideoTrack;

// The editor's exports of its video edit: the baked movie (a save panel, the progress sheet, the
// done dialog), the GIF (into the save folder, or where the control server asks), the FCPXML
// package (into a folder the user picks) and the control server's movie without any dialog.
//
// One movie or GIF export runs at a time in the whole application: they share one result slot,
// which the control server polls, and one would overwrite the other's record. The exporters step
// on the GUI thread or on threads of their own; progress is stored atomically from whatever
// thread reports it and reaches the sheet through the main thread's event loop.
class VideoExports : public QObject {
public:
    // A started movie or GIF bake: `cancel` asks it to stop (its completion then reports
    // cancelled).
    using BakeStarter = std::function<std::function<void()>(
        VideoCanvasBake::Kind kind, VideoTrack &track, CanvasView &canvas, VideoBakeRequest request,
        VideoCanvasBake::Completion completion, VideoCanvasBake::Progress progress)>;
    // The FCPXML package started into `into`: `done` gets the document's path or the package
    // export's Fail or Cancelled, once, on the GUI thread; the event loop turns meanwhile.
    using PackageWriter =
        std::function<void(VideoTrack &track, CanvasView &canvas, const std::filesystem::path &into,
                           std::function<void(double)> progress, std::function<bool()> cancelled,
                           ResolveExportJob::Completion done)>;

    // What the exports ask of their editor and of the world; tests replace any of them.
    struct Hooks {
        std::function<VideoTrack *()> track;
        std::function<CanvasView *()> canvas;
        std::function<QWidget *()> window;
        // The clips, transitions and mixed audio clips of the edit (the objects are read here).
        std::function<VideoBakeRequest()> request;
        // The progress sheet of the editor window.
        std::function<void(const std::optional<QString> &title)> showProgress;
        std::function<void(double)> updateProgress;
        std::function<void()> endProgress;
        std::function<bool()> progressShown;
        std::function<bool()> cancelRequested;
        // A save panel (a folder's name for the package): the chosen path or none. Empty:
        // fileDialog.
        std::function<std::optional<QString>(const QString &suggestedPath, const QString &ext,
                                             const QString &title, bool folder)>
            chooseSavePath;
        // A shown message box (the done dialog, an error alert): tests answer it.
        std::function<void(QMessageBox &)> questionShown;
        std::function<void(const QString &name, const QVariantMap &properties)> recordUsage;
        std::function<void(const QString &text, double seconds)> toast;
        std::function<bool(const std::filesystem::path &)> open;
        std::function<bool(const std::filesystem::path &)> reveal;
        // The exporters; empty: the real ones.
        BakeStarter bake;
        PackageWriter package;
    };

    explicit VideoExports(Hooks hooks);
    ~VideoExports() override;
    Hooks &hooks() { return hooks_; }

    // --- The application-wide result slot
    // {"ok": true, "done": false, "progress": p} while no record is stored, else the record with
    // "done": true. Any thread: the control server answers it on a connection's thread.
    static nlohmann::json status();
    // The fraction done of the running movie or GIF export; written from any thread.
    static std::atomic<double> &progress();
    // Whether a movie or GIF export runs in any editor.
    static bool running();

    // --- The commands
    // The save menu's movie: refused silently without a video or while an export runs.
    void exportBakedVideo();
    // The save menu's GIF: 12 fps, at most 480 wide, into the save folder, with the done dialog.
    void videoExportGIFPressed() { exportVideoGIF(std::nullopt, std::nullopt, 12, 480, true); }
    void exportVideoGIF(const std::optional<QString> &outputPath,
                        std::optional<std::pair<double, double>> range, double fps, int maxWidth,
                        bool interactive);
    void exportResolvePressed();
    // The control server's movie: no dialog and no sheet; placed at `outputPath` when given.
    // Refused without a video (the slot records it) and while another movie or GIF export runs
    // (that export keeps the slot): the answer is the refusal, else {"ok": true}.
    nlohmann::json debugStartVideoBake(const std::optional<QString> &outputPath);
    // The control server's cancel: the running export of this editor stops.
    void requestCancel();
    // The done dialog: 動画を開く or GIF を開く, フォルダを開く, 閉じる.
    void showExportDoneDialog(const std::filesystem::path &url);

    // A window-modal save dialog over `window`.
    static std::optional<QString> fileDialog(QWidget *window, const QString &suggested,
                                             const QString &ext, const QString &title, bool folder);

    // The record of a usage event "export.result".
    static QVariantMap usage(const QString &format, bool ok, std::optional<qint64> ms,
                             const QString &reason = {});

private:
    struct Relay;
    void store(nlohmann::json record);
    void begin();
    void finish();
    std::function<void()> startBake(VideoCanvasBake::Kind kind, VideoBakeRequest request,
                                    VideoCanvasBake::Completion completion, bool toPanel);
    std::optional<QString> chooseSavePath(const QString &suggested, const QString &ext,
                                          const QString &title, bool folder);
    void record(const QString &format, bool ok, std::optional<qint64> ms, const QString &reason);
    void toast(const QString &text) const;
    void alert(const QString &title, const QString &detail);
    bool cancelled() const;

    Hooks hooks_;
    std::shared_ptr<Relay> relay_;
    std::function<void()> cancelRunning_;
    std::atomic<bool> cancel_ = false;
    bool mine_ = false;      // this editor's movie or GIF export holds the slot
    bool packaging_ = false; // this editor's FCPXML package is being written
};

} // namespace pictavo
