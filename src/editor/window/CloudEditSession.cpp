#include "editor/window/CloudEditSession.h"

#include "canvas/CanvasView.h"
#include "cloud/CloudFileFormat.h"
#include "document/library/HistoryStore.h"
#include "document/payload/CapturedImage.h"
#include "editor/document/DocumentExport.h"
#include "editor/sidebars/CloudSidebar.h"
#include "editor/sidebars/CloudThumbnails.h"
#include "editor/sidebars/HistorySidebar.h"
#include "editor/window/AnnotationEditor.h"
#include "foundation/Localization.h"
#include "foundation/Toast.h"
#include "kit/hosting/EditorKeyWindow.h"
#include "kit/rows/CloudFileRowView.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/Dispatch.h"

#include <QDir>
#include <QPointer>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

namespace pictavo::CloudEditSession {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t componentLimit = 200;

void toast(const QString &text, double seconds = 2.0) {
    Toast::show(text, seconds);
}

// The row's spinner stops; its placeholder returns only on an empty tile.
void endBusy(const QPointer<CloudFileRowView> &row) {
    if (row)
        row->setBusy(false);
}

void refreshRows(AnnotationEditor &editor) {
    CloudSidebar::of(editor.historySidebar()).updateRowStates();
}

// The service answers a replace with the file's link and size: the rest of the record (its
// folder, visibility, date, uploader) is the one the editor already knows.
CloudFile merged(const CloudFile &old, const CloudFile &answer) {
    CloudFile out = old;
    out.url = answer.url.empty() ? old.url : answer.url;
    out.size = answer.size;
    out.contentType = answer.contentType;
    return out;
}

void openHere(AnnotationEditor &editor, const CloudFile &file, const fs::path &tmp,
              std::function<void()> cleanUp) {
    QPointer<AnnotationEditor> self(&editor);
    auto opened = [self, file, tmp] {
        if (!self)
            return;
        self->document().cloudEditSession = EditorDocument::OpenCloudFile{file, tmp};
        refreshRows(*self);
        self->syncTerminalPane();
        toast(LE(QStringLiteral("クラウドのファイルを開きました — 保存でクラウドへ反映")));
    };
    if (HistoryStore::isEditableAsVideo(tmp)) {
        editor.enterVideoMode(tmp, false);
        opened();
        cleanUp();
        return;
    }
    // The image is read off the main thread; the document changes only when it could be read.
    Dispatch::background([self, tmp, opened, cleanUp] {
        std::optional<CapturedImage> image = CapturedImage::load(tmp);
        Dispatch::onMain([self, tmp, opened, cleanUp, image = std::move(image)] {
            if (self && image) {
                self->exitVideoMode();
                self->loadCapture(*image, tmp, true);
                opened();
            } else if (self) {
                DebugLog::log("cloud edit: the downloaded file is no image: " + tmp.string());
                refreshRows(*self);
            }
            cleanUp();
        });
    });
}

} // namespace

Hooks &hooks() {
    static Hooks h;
    return h;
}

void install() {
    CloudSidebar::hooks().editFile = [](AnnotationEditor &editor, const CloudFile &file,
                                        CloudFileRowView *row) {
        editCloudFile(editor, file, row);
    };
}

std::string pathComponent(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        out += (c == '/' || c == '\0') ? '_' : c;
    if (out.find_first_not_of('.') == std::string::npos)
        out = "_";
    if (out.size() > componentLimit) {
        std::size_t cut = componentLimit;
        // Never in the middle of a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    return out;
}

std::string copyName(const CloudFile &file) {
    const std::string base = file.name.empty() ? "cloud-" + file.id + ".png" : file.name;
    return pathComponent("pictavo-cloud-" + file.id + "-" + base);
}

std::optional<fs::path> privateFolder(std::string *why) {
    const fs::path root =
        hooks().tempRoot ? hooks().tempRoot() : fs::path(QDir::tempPath().toStdString());
    const fs::path folder = root / ("pictavo-cloud-" + std::to_string(::getuid()));
    auto fail = [&](const std::string &reason) -> std::optional<fs::path> {
        if (why)
            *why = reason;
        DebugLog::log("cloud edit: " + reason + ": " + folder.string());
        return std::nullopt;
    };
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return fail("the private folder cannot be made");
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return fail("the private folder cannot be read");
    // Someone else's folder, or a link planted under the name, is never written into.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return fail("the private folder is not the user's own folder");
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
        return fail("the private folder's permissions cannot be narrowed");
    return folder;
}

void savedBack(AnnotationEditor &editor, const CloudFile &sent, const CloudFile &answer,
               const fs::path &tmp) {
    const CloudFile saved = merged(sent, answer);
    editor.document().cloudEditSession = EditorDocument::OpenCloudFile{saved, tmp};
    refreshRows(editor);
    editor.syncTerminalPane();
    CloudThumbnails::shared().remove(saved.id);
    editor.historySidebar().refreshCloudFiles();
    toast(LE(QStringLiteral("クラウドへ保存しました")));
}

void replaceFile(const CloudFile &file, std::string data, const std::string &contentType,
                 std::function<void(CloudFiles::Result<CloudFile>)> done) {
    if (hooks().replace)
        hooks().replace(file.id, std::move(data), file.name, contentType, std::move(done));
    else
        CloudFiles::send<CloudFile>(
            CloudFiles::replace(file.id, std::move(data), file.name, contentType), std::move(done));
}

const CloudFile *openFile(AnnotationEditor &editor) {
    const auto &session = editor.document().cloudEditSession;
    return session ? &session->file : nullptr;
}

AnnotationEditor *openInNewWindow(const CloudFile &file, const fs::path &tmp,
                                  std::optional<QRect> frame) {
    AnnotationEditor *editor = nullptr;
    if (HistoryStore::isEditableAsVideo(tmp)) {
        editor = AnnotationEditor::makeBlankBaseEditor();
        if (!editor)
            return nullptr;
        editor->enterVideoMode(tmp, false);
    } else {
        const auto capture = CapturedImage::load(tmp);
        if (!capture)
            return nullptr;
        editor = AnnotationEditor::makeEditorRestoring(*capture, tmp);
    }
    editor->document().cloudEditSession = EditorDocument::OpenCloudFile{file, tmp};
    refreshRows(*editor);
    editor->syncTerminalPane();
    if (frame)
        editor->window()->setGeometry(*frame);
    editor->bringToFront();
    return editor;
}

void editCloudFile(AnnotationEditor &editor, const CloudFile &file, CloudFileRowView *rowView) {
    const LeaveResolution resolution = editor.resolveLeaving();
    if (resolution == LeaveResolution::cancelled)
        return;
    QPointer<CloudFileRowView> row(rowView);
    if (row)
        row->setBusy(true);
    const bool here = resolution == LeaveResolution::proceed;
    if (here) {
        for (const auto &[id, other] : CloudSidebar::of(editor.historySidebar()).rows())
            if (other)
                other->setSelected(false);
        if (row)
            row->setSelected(true);
        editor.showCanvasLoading(
            LE(QStringLiteral("ダウンロード中… (%@)"), CloudFiles::fmtBytes(file.size)));
    }
    QPointer<AnnotationEditor> self(&editor);
    const std::optional<QRect> frame =
        editor.window() ? std::optional<QRect>(editor.window()->geometry()) : std::nullopt;
    auto cleanUp = [self, row] {
        endBusy(row);
        if (self)
            self->endCanvasLoading();
    };
    auto failed = [self, cleanUp](const QString &why) {
        toast(why);
        if (self)
            refreshRows(*self);
        cleanUp();
    };
    auto downloaded = [self, file, here, frame, cleanUp,
                       failed](CloudFiles::Result<std::string> result) {
        if (const auto *error = std::get_if<CloudFiles::UploadError>(&result)) {
            failed(error->localizedDescription());
            return;
        }
        std::string why;
        const auto folder = privateFolder(&why);
        const fs::path tmp = folder ? *folder / copyName(file) : fs::path();
        std::string writeError;
        if (!folder || !writeFileAtomically(tmp, std::get<std::string>(result), &writeError)) {
            failed(LE(QStringLiteral("保存に失敗しました")));
            return;
        }
        if (!here) {
            // The old document stays in the background; the file opens beside it.
            if (openInNewWindow(file, tmp, frame))
                toast(LE(QStringLiteral("クラウドのファイルを開きました — 保存でクラウドへ反映")));
            cleanUp();
            return;
        }
        if (!self) {
            cleanUp();
            return;
        }
        self->showCanvasLoading(LE(QStringLiteral("開いています…")));
        // A moment for the cover to be drawn before the main thread gets busy.
        QTimer::singleShot(40, self, [self, file, tmp, cleanUp] {
            if (!self) {
                cleanUp();
                return;
            }
            openHere(*self, file, tmp, cleanUp);
        });
    };
    if (hooks().download)
        hooks().download(file, downloaded);
    else
        CloudFiles::send<std::string>(CloudFiles::download(file), downloaded);
}

void saveCloudSession(AnnotationEditor &editor) {
    const auto &session = editor.document().cloudEditSession;
    if (!session || !editor.canvas())
        return;
    const std::optional<QByteArray> png = DocumentExport::exportEditablePNG(*editor.canvas());
    if (!png) {
        toast(LE(QStringLiteral("保存に失敗しました")));
        return;
    }
    const CloudFile file = session->file;
    const fs::path tmp = session->tempURL;
    // The local copy follows the edits; losing it loses nothing the upload does not carry.
    std::string writeError;
    if (!writeFileAtomically(tmp, std::string_view(png->constData(), std::size_t(png->size())),
                             &writeError))
        DebugLog::log("cloud edit: the local copy was not rewritten: " + writeError);
    toast(LE(QStringLiteral("クラウドへアップロード中…")), 5.0);
    // What this upload carries: only these edits count as saved once the service took them.
    QPointer<CanvasView> canvas(editor.canvas());
    const std::vector<Annotation> sent = canvas->document().annotations();
    QPointer<AnnotationEditor> self(&editor);
    auto done = [self, canvas, sent, file, tmp](CloudFiles::Result<CloudFile> result) {
        if (const auto *error = std::get_if<CloudFiles::UploadError>(&result)) {
            // Still unsaved: closing the window asks, and nothing is lost.
            toast(error->localizedDescription());
            return;
        }
        if (!self)
            return;
        if (canvas && canvas == self->canvas() && canvas->document().annotations() == sent)
            self->document().markClean();
        savedBack(*self, file, std::get<CloudFile>(result), tmp);
    };
    replaceFile(file, std::string(png->constData(), std::size_t(png->size())), "image/png", done);
}

} // namespace pictavo::CloudEditSession
