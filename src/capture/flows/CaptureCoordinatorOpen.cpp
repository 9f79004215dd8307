// The coordinator's documents that do not come from the screen: blank canvases, opened files,
// the clipboard's image and library items.
#include "capture/flows/CaptureCoordinator.h"

#include "capture/CaptureFlowHooks.h"
#include "capture/flows/NewCanvasDialog.h"
#include "capture/flows/NewCanvasValues.h"
#include "document/library/HistoryStore.h"
#include "foundation/Localization.h"
#include "platform/DebugLog.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"

#include <QFileDialog>
#include <map>
#include <memory>
#include <mutex>

namespace pictavo {

namespace {

// The shared end of the blank canvas, still picture and clipboard paths. With no editor hook set
// the image is dropped with only a log line, and the caller is not told: newBlankCanvasSized still
// returns a size then.
void openerPresent(const CapturedImage &capture) {
    if (const auto &present = CaptureFlowHooks::shared().presentEditor)
        present(capture);
    else
        DebugLog::log("import: no editor to open the document in");
}

// Lets a log line tell the kind of file without its name: "shot.png" gives ".png", and a name
// without an extension gives ".".
std::string openerExtension(const std::filesystem::path &url) {
    const std::string ext = url.extension().string();
    return ext.empty() ? std::string(".") : ext;
}

// One file being read and decoded on a worker. Whoever wants the result says what to do with it;
// that runs on the worker as the reading ends, or at once when it has ended already.
class FileReading {
public:
    using Loaded = std::shared_ptr<const CapturedImage::Loaded>;

    // The worker's closure holds a reference of its own, so the reading lives until finish() even
    // if the caller lets go of it.
    static std::shared_ptr<FileReading> start(const std::filesystem::path &url) {
        auto reading = std::make_shared<FileReading>();
        Dispatch::background([reading, url] {
            reading->finish(
                std::make_shared<const CapturedImage::Loaded>(CapturedImage::open(url)));
        });
        return reading;
    }

    // Meets finish() under the mutex: whichever comes second finds what the first one left and
    // runs the callback, so the result is neither missed nor delivered twice. There is one slot
    // for a callback, so a reading serves one asker.
    void whenRead(std::function<void(Loaded)> then) {
        Loaded ready;
        {
            std::lock_guard lock(mutex_);
            if (loaded_)
                ready = loaded_;
            else
                then_ = std::move(then);
        }
        // Called after the lock is released: a slow callback, or one that comes back to this
        // object, does not hold the mutex.
        if (ready)
            then(std::move(ready));
    }

private:
    void finish(Loaded loaded) {
        std::function<void(Loaded)> then;
        {
            std::lock_guard lock(mutex_);
            // A waiting callback takes the result with it; the result is stored only when nobody
            // has asked yet.
            if (then_)
                then = std::move(then_);
            else
                loaded_ = loaded;
        }
        if (then)
            then(std::move(loaded));
    }

    std::mutex mutex_;
    // At most one of these two is filled: loaded_ when the reading ended first, then_ when the
    // asker came first.
    Loaded loaded_;
    std::function<void(Loaded)> then_;
};

// The files read ahead and not opened yet (main thread only).
std::map<std::filesystem::path, std::shared_ptr<FileReading>> &readsAhead() {
    static std::map<std::filesystem::path, std::shared_ptr<FileReading>> readings;
    return readings;
}

} // namespace

// The callback hears once the dialog has answered. It gets no size when the dialog was cancelled,
// when no video hook is set, or when the bitmap could not be made.
void CaptureCoordinator::newBlankCanvas(CanvasOpened opened) {
    NewCanvasDialog::present([this, opened](std::optional<NewCanvasDialog::Result> result) {
        std::optional<QSize> size;
        if (result && result->video) {
            // Bounded here, so the size reported to the caller is the one the video canvas was
            // given.
            const QSize pixels(NewCanvasValues::side(result->width),
                               NewCanvasValues::side(result->height));
            if (const auto &blank = CaptureFlowHooks::shared().presentBlankVideo) {
                blank(pixels, NewCanvasValues::duration(result->duration));
                size = pixels;
            } else {
                DebugLog::log("import: blank video canvases are not available");
            }
        } else if (result) {
            size = newBlankCanvasSized(result->width, result->height);
        }
        if (opened)
            opened(size);
    });
}

std::optional<QSize> CaptureCoordinator::newBlankCanvasSized(long long width, long long height) {
    const int w = NewCanvasValues::side(width), h = NewCanvasValues::side(height);
    QImage canvas(w, h, QImage::Format_ARGB32_Premultiplied);
    // QImage reports a failed allocation by being null, not by throwing.
    if (canvas.isNull()) {
        DebugLog::log("import: no bitmap for a blank " + std::to_string(w) + "x" +
                      std::to_string(h) + " canvas");
        return std::nullopt;
    }
    // A new QImage holds uninitialised memory; without the fill, stray pixels would show.
    canvas.fill(Qt::transparent);
    openerPresent(CapturedImage(canvas, QSizeF(w, h), true));
    return QSize(w, h);
}

void CaptureCoordinator::openFile() {
    // The panel has no parent and deletes itself on closing. open() returns at once, so the choice
    // arrives later through the signal.
    auto *panel = new QFileDialog(nullptr);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setNameFilter(
        QStringLiteral("*.png *.jpg *.jpeg *.tif *.tiff *.heic *.gif *.mov *.mp4"));
    QObject::connect(panel, &QFileDialog::fileSelected, [this](const QString &file) {
        if (!file.isEmpty())
            openFile(std::filesystem::path(file.toStdString()));
    });
    panel->open();
}

void CaptureCoordinator::openFile(const std::filesystem::path &url) {
    // The file's name is logged only under this switch; the other log lines here give no more than
    // its extension.
    if (Defaults::standard().boolReading("testerModeEnabled"))
        DebugLog::log("import: open file " + url.filename().string());
    if (HistoryStore::isEditableAsVideo(url)) {
        DebugLog::log("import: open " + openerExtension(url) + " as video");
        if (const auto &video = CaptureFlowHooks::shared().presentVideo) {
            video(url);
            return;
        }
        CaptureFlowHooks::showToast(LE(QStringLiteral("画像を読み込めませんでした")), 2.0);
        return;
    }
    // Read and decoded on a worker: a large file or a slow disk never stalls the interface.
    std::shared_ptr<FileReading> reading;
    // The key is the path as spelled, so another spelling of the same file misses the entry and is
    // read afresh.
    if (const auto ahead = readsAhead().find(url); ahead != readsAhead().end()) {
        reading = ahead->second;
        // Taken out as it is used: opening the same path again later reads the disk and not an old
        // picture.
        readsAhead().erase(ahead);
    } else {
        reading = FileReading::start(url);
    }
    // This may run on the worker or right here, depending on who was first; the hop to the main
    // thread makes both cases alike for the toast and the editor.
    reading->whenRead([url](const FileReading::Loaded &loaded) {
        Dispatch::onMain([url, loaded] {
            if (!loaded->capture) {
                DebugLog::log("import: still load failed " + openerExtension(url));
                CaptureFlowHooks::showToast(CapturedImage::failureMessage(loaded->failure), 2.0);
                return;
            }
            DebugLog::log("import: still " + std::to_string(loaded->capture->cgImage.width()) +
                          "x" + std::to_string(loaded->capture->cgImage.height()) + "px");
            openerPresent(*loaded->capture);
        });
    });
}

// Videos are skipped because openFile hands them on by path, undecoded. A path already waiting in
// the map is not read twice.
void CaptureCoordinator::readAhead(const std::filesystem::path &url) {
    if (HistoryStore::isEditableAsVideo(url) || readsAhead().count(url))
        return;
    readsAhead().emplace(url, FileReading::start(url));
}

void CaptureCoordinator::openFromClipboard() {
    const std::optional<CapturedImage> capture = CapturedImage::fromPasteboard();
    if (!capture) {
        CaptureFlowHooks::showToast(LE(QStringLiteral("クリップボードに画像がありません")), 2.0);
        return;
    }
    openerPresent(*capture);
}

// Loads on the calling thread, unlike openFile, and shows the quick access card, not the editor.
void CaptureCoordinator::openHistoryItem(const std::filesystem::path &url) {
    const std::optional<CapturedImage> capture = CapturedImage::load(url);
    if (!capture) {
        CaptureFlowHooks::showToast(LE(QStringLiteral("履歴の読み込みに失敗しました")), 2.0);
        return;
    }
    if (const auto &show = CaptureFlowHooks::shared().showQuickAccess)
        show(*capture);
}

} // namespace pictavo
