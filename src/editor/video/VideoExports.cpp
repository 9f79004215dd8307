/*
 * Takes each export from its command to its result. A command checks the track and the busy flags,
 * starts a bake or package job and returns; a completion closure later puts the output in place
 * and reports by record, toast or dialog. Movie and GIF bakes share one static slot: begin() takes
 * it without checking, so running() must be tested first, and finish() or the destructor frees it.
 * The package has its own packaging_ flag and leaves the slot alone. Closures outlive the call
 * that made them, so they reach the editor through a QPointer or the weak relay and test it first.
 */
#include "editor/video/VideoExports.h"

#include "canvas/CanvasView.h"
#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "editor/video/ExportPlacement.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "platform/DebugLog.h"
#include "platform/MovieContainer.h"
#include "platform/NotificationCenter.h"
#include "platform/Workspace.h"
#include "video/export/VideoCanvasExport.h"
#include "video/fcpxml/ResolveExport.h"
#include "video/playback/VideoTrack.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <mutex>
#include <thread>

namespace pictavo {

namespace fs = std::filesystem;

// Named rather than anonymous: the unity build puts other files' helpers beside these.
namespace videoexports {

// The application-wide slot. The record is written on the main thread and read from any
// thread (the control server answers the status on a connection's thread), under its own small
// lock that nothing else takes; `running` is the main thread's only.
struct Slot {
    std::mutex lock;
    std::optional<nlohmann::json> record;
    bool running = false;

    // Returns a copy made under the lock, so the caller can edit it while another thread replaces
    // the record.
    std::optional<nlohmann::json> read() {
        std::lock_guard hold(lock);
        return record;
    }
    void write(std::optional<nlohmann::json> value) {
        std::lock_guard hold(lock);
        record = std::move(value);
    }
};

// A function-local static is built once, on first use, even when two threads ask together; every
// editor gets this same slot.
Slot &resultSlot() {
    static Slot s;
    return s;
}

const char *const inProgress = "a video export/save is already in progress";

nlohmann::json cancelledRecord() {
    return {{"ok", false}, {"cancelled", true}};
}

// The text is the localized description, so a poller of the status reads the same words the user
// sees.
nlohmann::json errorRecord(const QString &description) {
    return {{"ok", false}, {"error", description.toStdString()}};
}

QString lastComponent(const fs::path &p) {
    return QString::fromStdString(p.filename().string());
}

// The error_code overload does not throw on a file system error; a path that cannot be examined
// counts as absent.
bool fileExists(const fs::path &p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

void postHistoryChange() {
    NotificationCenter::shared().post(HistoryStore::didChange);
}

} // namespace videoexports

using namespace videoexports;

// Reaches the exports on the main thread from a progress report of any thread: the report holds
// it weakly, and only the main thread locks it.
struct VideoExports::Relay {
    // A plain pointer is enough here: the relay dies with its editor, so a successful lock on the
    // main thread means the owner is still alive.
    VideoExports *owner = nullptr;
};

VideoExports::VideoExports(Hooks hooks)
    : hooks_(std::move(hooks)), relay_(std::make_shared<Relay>(Relay{this})) {}

// The relay goes first, so progress reports already queued find nothing to lock. The slot is
// released only when this editor holds it; otherwise closing one editor would free the export of
// another.
VideoExports::~VideoExports() {
    relay_.reset();
    if (mine_) {
        if (cancelRunning_)
            cancelRunning_();
        resultSlot().running = false;
    }
}

nlohmann::json VideoExports::status() {
    // The record first: an export that ends between the two reads shows as still running.
    std::optional<nlohmann::json> record = resultSlot().read();
    // An empty record also covers the time before the first export: the answer is then done false
    // with progress 0, the same shape as for a bake that has just begun.
    if (!record)
        return {{"ok", true}, {"done", false}, {"progress", progress().load()}};
    (*record)["done"] = true;
    return std::move(*record);
}

std::atomic<double> &VideoExports::progress() {
    static std::atomic<double> fraction{0};
    return fraction;
}

// Reads a plain bool without the lock, so it must be called on the main thread, unlike status().
bool VideoExports::running() {
    return resultSlot().running;
}

// The map carries the time only on success and the reason only on failure. With ok true and ms
// 1200 it holds format, ok and ms; a cancelled export gives format, ok false and reason
// "cancelled", and any time passed in is dropped.
QVariantMap VideoExports::usage(const QString &format, bool ok, std::optional<qint64> ms,
                                const QString &reason) {
    QVariantMap p{{QStringLiteral("format"), format}, {QStringLiteral("ok"), ok}};
    if (ok && ms)
        p.insert(QStringLiteral("ms"), *ms);
    if (!ok)
        p.insert(QStringLiteral("reason"), reason);
    return p;
}

void VideoExports::store(nlohmann::json record) {
    resultSlot().write(std::move(record));
}

// Takes the slot for this editor and does not look whether it is free. From here until a record is
// stored, status() answers with the progress.
void VideoExports::begin() {
    // The progress is reset before the record is emptied: a status read in between shows the
    // last export's record, never this one running at the last one's fraction.
    progress().store(0);
    resultSlot().write(std::nullopt);
    resultSlot().running = true;
    // A cancel asked for during or after an earlier export would otherwise stop this one at its
    // first progress report.
    cancel_ = false;
    mine_ = true;
}

// Frees the slot only if this editor took it, so a second call does no harm. Dropping the cancel
// closure keeps a late cancel from reaching a finished job.
void VideoExports::finish() {
    if (mine_)
        resultSlot().running = false;
    mine_ = false;
    cancelRunning_ = {};
}

// Cancel has two sources: the flag set by requestCancel() and the hook, which has to be polled.
// Progress reports and the package's cancel check do the polling.
bool VideoExports::cancelled() const {
    return cancel_.load() || (hooks_.cancelRequested && hooks_.cancelRequested());
}

// The flag is set as well as the closure called, because a package has no cancelRunning_ and sees
// the request only through cancelled().
void VideoExports::requestCancel() {
    cancel_ = true;
    if (cancelRunning_)
        cancelRunning_();
}

void VideoExports::toast(const QString &text) const {
    if (hooks_.toast)
        hooks_.toast(text, 2.0);
    else
        Toast::show(text, 2.0);
}

void VideoExports::record(const QString &format, bool ok, std::optional<qint64> ms,
                          const QString &reason) {
    if (hooks_.recordUsage)
        hooks_.recordUsage(QStringLiteral("export.result"), usage(format, ok, ms, reason));
}

void VideoExports::alert(const QString &title, const QString &detail) {
    QMessageBox box(hooks_.window ? hooks_.window() : nullptr);
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Warning);
    box.setText(title);
    box.setInformativeText(detail);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // exec() below blocks, so the hook is queued first and fires inside the dialog's own event
    // loop. With the box as context, the timer is dropped if the box goes first.
    if (hooks_.questionShown)
        QTimer::singleShot(0, &box, [this, shown = QPointer<QMessageBox>(&box)] {
            if (shown && hooks_.questionShown)
                hooks_.questionShown(*shown);
        });
    box.exec();
}

std::optional<QString> VideoExports::chooseSavePath(const QString &suggested, const QString &ext,
                                                    const QString &title, bool folder) {
    if (hooks_.chooseSavePath)
        return hooks_.chooseSavePath(suggested, ext, title, folder);
    return fileDialog(hooks_.window ? hooks_.window() : nullptr, suggested, ext, title, folder);
}

// Returns none when the dialog is dismissed or gives no file. A folder gets neither filters nor a
// suffix, a movie gets both container filters, and any other file gets its extension as default
// suffix.
std::optional<QString> VideoExports::fileDialog(QWidget *window, const QString &suggested,
                                                const QString &ext, const QString &title,
                                                bool folder) {
    QFileDialog dialog(window, title, suggested);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setWindowModality(Qt::WindowModal);
    const bool movie = !folder && movieContainerOfExtension(ext.toStdString());
    const QString mpeg4 = QStringLiteral("MPEG-4 (*.mp4)");
    const QString quickTime = QStringLiteral("QuickTime (*.mov)");
    if (movie) {
        // Each movie file the export writes, the suggested one first. A name typed without an
        // extension takes the chosen filter's, added below: the dialog's default suffix does not
        // follow a filter the user picks.
        const bool mov = ext.compare(QStringLiteral("mov"), Qt::CaseInsensitive) == 0;
        dialog.setNameFilters(mov ? QStringList{quickTime, mpeg4} : QStringList{mpeg4, quickTime});
    } else if (!folder) {
        dialog.setDefaultSuffix(ext);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QString chosen = dialog.selectedFiles().front();
    // With the QuickTime filter chosen, "trip" becomes "trip.mov"; a typed "trip.mp4" stays as it
    // is, whatever the filter.
    if (movie && QFileInfo(chosen).suffix().isEmpty())
        chosen += dialog.selectedNameFilter() == quickTime ? QStringLiteral(".mov")
                                                           : QStringLiteral(".mp4");
    return chosen;
}

// Starts the bake and returns a closure that asks it to stop. Callers keep that closure in
// cancelRunning_, where requestCancel(), the destructor and the progress reports find it. With
// toPanel false the fraction goes to the shared progress alone, not to the sheet.
std::function<void()> VideoExports::startBake(VideoCanvasBake::Kind kind, VideoBakeRequest request,
                                              VideoCanvasBake::Completion completion,
                                              bool toPanel) {
    VideoTrack *track = hooks_.track ? hooks_.track() : nullptr;
    CanvasView *canvas = hooks_.canvas ? hooks_.canvas() : nullptr;
    // The report may come from an exporter's thread: the fraction is stored there, the rest is
    // posted to the main thread, where the cancel request is passed on as well.
    const std::weak_ptr<Relay> relay = relay_;
    // The closure captures the weak relay and not `this`, since it may run on another thread while
    // the editor is being destroyed.
    VideoCanvasBake::Progress progressed = [relay, toPanel](double fraction) {
        progress().store(fraction);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [relay, fraction, toPanel] {
                // Locking happens here, on the main thread, where the destructor also drops the
                // relay, so the editor cannot vanish between this check and the calls below.
                const auto r = relay.lock();
                if (!r || !r->owner)
                    return;
                VideoExports &self = *r->owner;
                if (toPanel && self.hooks_.updateProgress)
                    self.hooks_.updateProgress(fraction);
                // The hook's cancel is noticed only when a report arrives, so it takes effect at
                // the next progress step. Later reports may ask again until finish() empties the
                // closure.
                if (self.cancelled() && self.cancelRunning_)
                    self.cancelRunning_();
            },
            Qt::QueuedConnection);
    };
    if (hooks_.bake)
        return hooks_.bake(kind, *track, *canvas, std::move(request), std::move(completion),
                           std::move(progressed));
    VideoCanvasBake *job =
        kind == VideoCanvasBake::Kind::movie
            ? VideoCanvasExport::render(*track, *canvas, std::move(request), std::move(completion),
                                        std::move(progressed))
            : VideoCanvasExport::renderGIF(*track, *canvas, std::move(request),
                                           std::move(completion), std::move(progressed));
    // The job may be deleted before the caller cancels; the QPointer is then null and the cancel
    // does nothing.
    return [job = QPointer<VideoCanvasBake>(job)] {
        if (job)
            job->cancel();
    };
}

// ------------------------------------------------------------------------------------- movie

void VideoExports::exportBakedVideo() {
    VideoTrack *track = hooks_.track ? hooks_.track() : nullptr;
    // The sheet is checked beside the slot because a package export shows it without taking the
    // slot.
    if (!track || running() || (hooks_.progressShown && hooks_.progressShown()))
        return;
    // MPEG-4 is the movie file of the Linux desktop (browsers and every player take it); the
    // dialog offers QuickTime beside it.
    const fs::path suggested = ImageSaver::directory() / ImageSaver::filename("mp4");
    const auto chosenText =
        chooseSavePath(QString::fromStdString(suggested.string()), QStringLiteral("mp4"),
                       LE(QStringLiteral("動画に書き出す")), false);
    track = hooks_.track ? hooks_.track() : nullptr; // the dialog ran the event loop
    // The flags are tested again since another export may have started while the dialog was open.
    // Nothing has been taken or shown yet, so returning here leaves no state behind.
    if (!chosenText || chosenText->isEmpty() || !track || running())
        return;
    // The name says the container; a name that names none gets the MPEG-4 extension, never a
    // QuickTime file under another format's name.
    fs::path chosen = chosenText->toStdString();
    // The container is settled from the name before the bake starts, because the finished file is
    // only moved to the chosen path: "trip.mov" asks for QuickTime, while a bare "trip" asks for
    // MPEG-4 and gets the mp4 extension.
    const std::optional<MovieContainer> container =
        movieContainerOfExtension(chosen.extension().string());
    if (!container)
        chosen = ExportPlacement::withExtension(chosen, "mp4");
    track->pause();
    if (hooks_.showProgress)
        hooks_.showProgress(std::nullopt);
    VideoBakeRequest request = hooks_.request ? hooks_.request() : VideoBakeRequest{};
    request.fps = 30;
    request.container = container.value_or(MovieContainer::mpeg4);
    begin();
    QElapsedTimer started;
    started.start();
    const QPointer<VideoExports> self(this);
    // The path and the timer are captured by value, as this runs after the function has returned;
    // the copied timer still counts from the same start.
    auto done = [self, chosen, started](const VideoCanvasBake::Outcome &o) {
        if (!self)
            return;
        VideoExports &me = *self;
        std::optional<QString> failure;
        std::string diagnostic;
        if (o.url) {
            std::string error;
            // The bake writes to a place of its own and the file reaches the chosen path only now.
            // A failed move is treated like a failed render: the raw error goes to the log, the
            // localized text to the user.
            if (!ExportPlacement::moveFile(*o.url, chosen, &error)) {
                diagnostic = error;
                failure = LE(QStringLiteral("保存に失敗: %@"), QString::fromStdString(error));
            }
        } else if (o.fail) {
            diagnostic = o.fail->what();
            failure = o.fail->localizedDescription();
        }
        // The slot is freed and the sheet closed before any dialog opens, so neither stays held
        // while a message box waits for an answer.
        me.finish();
        if (me.hooks_.endProgress)
            me.hooks_.endProgress();
        if (o.url && !failure) {
            postHistoryChange();
            me.showExportDoneDialog(chosen);
            // The dialog ran an event loop in which the editor may have been closed; `me` must not
            // be touched then.
            if (!self)
                return;
            me.store({{"ok", true}, {"path", chosen.string()}});
            // The usage format is "mov" for both containers, so an MPEG-4 export is counted under
            // the same name.
            me.record(QStringLiteral("mov"), true, started.elapsed(), {});
        } else if (o.cancelled && !o.fail) {
            // An outcome that carries both cancelled and a failure does not come here; it is
            // reported as an error.
            me.store(cancelledRecord());
            me.toast(LE(QStringLiteral("書き出しをキャンセルしました")));
            me.record(QStringLiteral("mov"), false, std::nullopt, QStringLiteral("cancelled"));
        } else {
            // The general text serves an outcome that has no file, no failure and no cancel.
            const QString text = failure.value_or(LE(QStringLiteral("書き出しに失敗しました")));
            me.store(errorRecord(text));
            DebugLog::log("Pictavo videoExport failed: " + diagnostic);
            me.alert(LE(QStringLiteral("書き出しに失敗しました")), text);
            me.record(QStringLiteral("mov"), false, std::nullopt, QStringLiteral("renderFailed"));
        }
    };
    cancelRunning_ =
        startBake(VideoCanvasBake::Kind::movie, std::move(request), std::move(done), true);
}

// --------------------------------------------------------------------------------------- GIF

void VideoExports::exportVideoGIF(const std::optional<QString> &outputPath,
                                  std::optional<std::pair<double, double>> range, double fps,
                                  int maxWidth, bool interactive) {
    VideoTrack *track = hooks_.track ? hooks_.track() : nullptr;
    if (!track) {
        // Refusals are stored, not shown, since the caller may be polling status() and would
        // otherwise wait for a record that does not come.
        store({{"ok", false}, {"error", "not video mode"}});
        return;
    }
    if (running() || (hooks_.progressShown && hooks_.progressShown())) {
        store({{"ok", false}, {"error", inProgress}});
        return;
    }
    begin();
    track->pause();
    if (hooks_.showProgress)
        hooks_.showProgress(LE(QStringLiteral("GIF で書き出す")));
    VideoBakeRequest request = hooks_.request ? hooks_.request() : VideoBakeRequest{};
    request.fps = fps;
    request.maxWidth = maxWidth;
    // No range is passed on as it is; the save menu's GIF uses that.
    request.range = range;
    request.audioClips.clear(); // a GIF has no sound
    request.transitions.clear();
    QElapsedTimer started;
    started.start();
    const QPointer<VideoExports> self(this);
    // Unlike the movie, the record and the usage event are written before the done dialog opens,
    // so nothing of the editor is used after it returns.
    auto done = [self, outputPath, interactive, started](const VideoCanvasBake::Outcome &o) {
        if (!self)
            return;
        VideoExports &me = *self;
        me.finish();
        if (me.hooks_.endProgress)
            me.hooks_.endProgress();
        if (o.url) {
            fs::path result = *o.url;
            // Without an output path the GIF stays where the exporter wrote it. With one, the path
            // that placeGIF returns is used from here on, as it need not equal the request.
            if (outputPath)
                result = ExportPlacement::placeGIF(result, outputPath->toStdString());
            postHistoryChange();
            // Here ok says whether a file exists at the final path, checked after the placement.
            me.store({{"ok", fileExists(result)}, {"path", result.string()}});
            me.record(QStringLiteral("gif"), true, started.elapsed(), {});
            if (interactive)
                me.showExportDoneDialog(result);
            else
                me.toast(LE(QStringLiteral("GIF を書き出しました")) + QStringLiteral(": ") +
                         lastComponent(result));
        } else if (o.cancelled && !o.fail) {
            me.store(cancelledRecord());
            me.toast(LE(QStringLiteral("書き出しをキャンセルしました")));
            me.record(QStringLiteral("gif"), false, std::nullopt, QStringLiteral("cancelled"));
        } else {
            const QString text =
                o.fail ? o.fail->localizedDescription() : LE(QStringLiteral("GIF書き出しに失敗"));
            me.store(errorRecord(text));
            // The alert blocks until someone answers it, so it is kept for interactive runs; the
            // others find the error in the record.
            if (interactive)
                me.alert(LE(QStringLiteral("GIF書き出しに失敗")), text);
            me.record(QStringLiteral("gif"), false, std::nullopt, QStringLiteral("renderFailed"));
        }
    };
    cancelRunning_ =
        startBake(VideoCanvasBake::Kind::gif, std::move(request), std::move(done), true);
}

// ---------------------------------------------------------------------------------- package

void VideoExports::exportResolvePressed() {
    // Only this editor's own package blocks another one. The slot is not consulted, and status()
    // does not report packages.
    if (!hooks_.track || !hooks_.track() || packaging_)
        return;
    // The extension serves only to obtain a file name; the stem is what counts, so a name "A.mov"
    // proposes the folder "A FCPXML".
    fs::path proposed = ImageSaver::filename("mov");
    const QString name =
        QString::fromStdString(proposed.stem().string()) + QStringLiteral(" FCPXML");
    QString title = LE(QStringLiteral("FCPXML で書き出す (Final Cut/Resolve)…"));
    // The menu's title is reused for the dialog, without its trailing ellipsis.
    title.remove(QChar(0x2026));
    const auto chosenText = chooseSavePath(
        QString::fromStdString((ImageSaver::directory() / name.toStdString()).string()), QString(),
        title, true);
    // Track, canvas and flag are read after the dialog, whose event loop may have changed each of
    // them.
    VideoTrack *track = hooks_.track();
    CanvasView *canvas = hooks_.canvas ? hooks_.canvas() : nullptr;
    if (!chosenText || chosenText->isEmpty() || !track || !canvas || packaging_)
        return;
    const fs::path chosen = ExportPlacement::expandTilde(chosenText->toStdString());
    track->pause();
    if (hooks_.showProgress)
        hooks_.showProgress(std::nullopt);
    QElapsedTimer started;
    started.start();
    // begin() is not called for a package, so the old cancel request has to be cleared here.
    cancel_ = false;
    packaging_ = true;
    // The package is written beside the chosen folder and renamed to it at the end: a cancel or
    // a failure then removes only what this export wrote, never a folder that was there before.
    // It is written under the chosen name (the package names its project after its folder),
    // inside a hidden holder.
    const fs::path holder = ExportPlacement::temporarySibling(chosen);
    // For a chosen folder ending in "Trip" the package is written to "Trip" inside the holder.
    const fs::path temp = holder / chosen.filename();
    const QPointer<VideoExports> self(this);
    auto progress = [self](double f) {
        if (self && self->hooks_.updateProgress)
            self->hooks_.updateProgress(f);
    };
    // An editor that is gone counts as cancelled, so the job stops although nobody is left to ask
    // it.
    auto isCancelled = [self] { return !self || self->cancelled(); };
    auto done = [self, chosen, holder, temp, started](const ResolveExportJob::Outcome &o) {
        std::error_code ec;
        // The holder must be removed even without an editor, or the half-written package would
        // stay on disk. The chosen folder has not been touched at this point.
        if (!self) {
            fs::remove_all(holder, ec);
            return;
        }
        VideoExports &me = *self;
        me.packaging_ = false;
        // Each branch below calls this before its toast or alert, so the sheet is gone when the
        // message appears.
        const auto end = [&me] {
            if (me.hooks_.endProgress)
                me.hooks_.endProgress();
        };
        // The job hands its failure over as an exception_ptr. Rethrowing it lets a failed render
        // and a failed replacement share the handlers below, which also clean up the holder.
        try {
            if (o.error)
                std::rethrow_exception(o.error);
            std::string error;
            if (!ExportPlacement::replaceFolder(temp, chosen, &error))
                throw ResolveExport::Fail(
                    error, LE(QStringLiteral("保存に失敗: %@"), QString::fromStdString(error)));
            fs::remove_all(holder, ec);
            fs::path revealed = o.document;
            // The document's path still points into the holder, so it is carried over to the final
            // folder: temp/a.fcpxml becomes chosen/a.fcpxml. The comparison works on the text
            // alone, which matters as temp has been moved. A document outside temp gives a path
            // starting with "..", and the folder itself is revealed.
            const fs::path relative = revealed.lexically_relative(temp);
            if (!relative.empty() && *relative.begin() != "..")
                revealed = chosen / relative;
            else
                revealed = chosen;
            end();
            me.toast(LE(QStringLiteral("FCPXML パッケージを書き出しました")) +
                     QStringLiteral(": ") + lastComponent(chosen));
            if (me.hooks_.reveal)
                me.hooks_.reveal(revealed);
            else
                Workspace::revealInFileManager(revealed);
            me.record(QStringLiteral("resolve"), true, started.elapsed(), {});
        } catch (const ResolveExport::Cancelled &) {
            end();
            fs::remove_all(holder, ec);
            me.toast(LE(QStringLiteral("書き出しをキャンセルしました")));
            me.record(QStringLiteral("resolve"), false, std::nullopt, QStringLiteral("cancelled"));
        } catch (const Error &e) {
            end();
            fs::remove_all(holder, ec);
            DebugLog::log(std::string("Pictavo resolveExport failed: ") + e.what());
            me.alert(LE(QStringLiteral("書き出しに失敗しました")), e.localizedDescription());
            me.record(QStringLiteral("resolve"), false, std::nullopt,
                      QStringLiteral("renderFailed"));
        }
    };
    std::error_code ec;
    // The holder has to exist before the writer starts; the package folder inside it is left to
    // the writer.
    fs::create_directories(holder, ec);
    if (hooks_.package)
        hooks_.package(*track, *canvas, temp, std::move(progress), std::move(isCancelled),
                       std::move(done));
    else
        ResolveExportJob::start(ResolveExport::trackOf(*track), *canvas,
                                hooks_.request ? hooks_.request().audioClips
                                               : std::vector<AudioClip>{},
                                temp, std::move(progress), std::move(isCancelled), std::move(done));
}

// ------------------------------------------------------------------------ control-server movie

nlohmann::json VideoExports::debugStartVideoBake(const std::optional<QString> &outputPath) {
    // The refusal is both returned and stored, so the caller learns of it from the answer as well
    // as from a later status().
    if (!hooks_.track || !hooks_.track()) {
        nlohmann::json refusal{{"ok", false}, {"error", "not video mode"}};
        store(refusal);
        return refusal;
    }
    // The running export keeps going with its cancel request; the status tells the caller its
    // start was refused until the running export's own record replaces it.
    if (running()) {
        nlohmann::json refusal{{"ok", false}, {"error", inProgress}};
        store(refusal);
        return refusal;
    }
    VideoBakeRequest request = hooks_.request ? hooks_.request() : VideoBakeRequest{};
    request.fps = 30;
    begin();
    const QPointer<VideoExports> self(this);
    const std::weak_ptr<Relay> relay = relay_;
    auto done = [self, outputPath, relay](const VideoCanvasBake::Outcome &o) {
        if (!self)
            return;
        VideoExports &me = *self;
        // The bake is over, so a cancel has nothing left to stop; the slot itself may stay taken
        // for the relocation below.
        me.cancelRunning_ = {};
        if (!o.url) {
            me.finish();
            // The completion shows no toast or alert: the stored record is the whole answer to the
            // control server.
            me.store(o.cancelled && !o.fail
                         ? cancelledRecord()
                         : errorRecord(o.fail ? o.fail->localizedDescription() : QString()));
            return;
        }
        // Without a requested path the movie stays where the bake wrote it and no thread is
        // needed.
        if (!outputPath) {
            me.finish();
            postHistoryChange();
            me.store({{"ok", fileExists(*o.url)}, {"path", o.url->string()}});
            return;
        }
        // A re-wrap reads and writes the whole movie: it runs off the main thread, and the
        // slot stays taken until the file is in place.
        const fs::path movie = *o.url;
        const std::string requested = outputPath->toStdString();
        // The thread is detached and may outlast the editor, so it owns copies of both paths and
        // only carries the weak relay along; the locking waits for the main thread.
        std::thread([relay, movie, requested] {
            const fs::path final = ExportPlacement::relocateMovie(movie, requested);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [relay, final] {
                    if (const auto r = relay.lock(); r && r->owner)
                        r->owner->finish();
                    else
                        resultSlot().running = false;
                    postHistoryChange();
                    // The record goes straight to the slot, not through store(), so the poller
                    // gets its answer even if the editor has closed meanwhile.
                    resultSlot().write(
                        nlohmann::json{{"ok", fileExists(final)}, {"path", final.string()}});
                },
                Qt::QueuedConnection);
        }).detach();
    };
    cancelRunning_ =
        startBake(VideoCanvasBake::Kind::movie, std::move(request), std::move(done), false);
    return {{"ok", true}};
}

// ------------------------------------------------------------------------------- done dialog

void VideoExports::showExportDoneDialog(const fs::path &url) {
    QWidget *window = hooks_.window ? hooks_.window() : nullptr;
    QMessageBox box(window);
    box.setWindowModality(Qt::WindowModal);
    box.setText(LE(QStringLiteral("書き出しが完了しました")));
    box.setInformativeText(lastComponent(url));
    std::string ext = url.extension().string();
    // Lower case makes "clip.GIF" get the GIF wording too. The cast is needed because tolower is
    // undefined for negative char values, which bytes of a UTF-8 name can be.
    for (char &c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // One role for all three keeps the order fixed whatever the desktop's button layout.
    QPushButton *open = box.addButton(ext == ".gif" ? LE(QStringLiteral("GIF を開く"))
                                                    : LE(QStringLiteral("動画を開く")),
                                      QMessageBox::AcceptRole);
    QPushButton *folder =
        box.addButton(LE(QStringLiteral("フォルダを開く")), QMessageBox::AcceptRole);
    QPushButton *close = box.addButton(LE(QStringLiteral("閉じる")), QMessageBox::AcceptRole);
    box.setDefaultButton(open);
    // All buttons share the accept role, so Qt finds no reject button by itself; without this line
    // Escape would not close the box.
    box.setEscapeButton(close);
    if (hooks_.questionShown)
        QTimer::singleShot(0, &box, [this, shown = QPointer<QMessageBox>(&box)] {
            if (shown && hooks_.questionShown)
                hooks_.questionShown(*shown);
        });
    box.exec();
    // The buttons belong to the box and stay valid after exec() until the function ends. Closing
    // or Escape matches neither branch, so nothing is opened.
    if (box.clickedButton() == open) {
        if (hooks_.open)
            hooks_.open(url);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(url.string())));
    } else if (box.clickedButton() == folder) {
        if (hooks_.reveal)
            hooks_.reveal(url);
        else
            Workspace::revealInFileManager(url);
    }
}

} // namespace pictavo
