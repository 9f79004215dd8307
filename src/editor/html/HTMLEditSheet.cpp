/*
 * Shows one object's HTML in a live page inside a window-modal dialog, reads the edited text back,
 * has it rendered and writes the result into the document. present() checks the request and
 * build() lays out the widgets around a page borrowed from HTMLEditPreviewPages, which the
 * destructor gives back. Apply and Convert look the object up, set the busy state and start work
 * that answers in a callback. That callback first tests a QPointer to the sheet, then finds the
 * object again, because its index may have moved. A change ends in finishChange(); a failed render
 * or conversion leaves the sheet open.
 */
#include "editor/html/HTMLEditSheet.h"

#include "canvas/CanvasView.h"
#include "canvas/automation/HTMLSceneApply.h"
#include "canvas/automation/Probes.h"
#include "document/Annotation.h"
#include "editor/html/HTMLEditApply.h"
#include "editor/html/HTMLEditPage.h"
#include "editor/html/HTMLEditPreviewPages.h"
#include "editor/html/HTMLEditSheetLayout.h"
#include "foundation/Localization.h"
#include "html/HTMLRenderer.h"
#include "html/HTMLTempFiles.h"
#include "kit/controls/EditorButtons.h"
#include "kit/controls/SheetTextButton.h"
#include "kit/feedback/EditorWorkflowFeedback.h"
#include "kit/feedback/Spinner.h"
#include "kit/theme/EditorTheme.h"
#include "platform/DebugLog.h"
#include "platform/WebEngineModule.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// The constructor gives the sheet this object name and openOn() searches by it, so both must use
// the same constant.
const char *const sheetName = "htmlEditSheet";
// The preview file outlives the sheet by a little: the page may still be reading from it.
constexpr int previewFileLifetimeMs = 60'000;

QLabel *smallLabel(const QString &text) {
    auto *label = new QLabel(text);
    label->setFont(EditorTheme::font(11));
    label->setStyleSheet(
        QStringLiteral("color: %1").arg(EditorTheme::textDim().name(QColor::HexArgb)));
    return label;
}

QLineEdit *numberField(double value, int width) {
    auto *field = new QLineEdit(QString::asprintf("%g", value));
    field->setFixedWidth(width);
    field->setAlignment(Qt::AlignCenter);
    field->setFont(EditorTheme::font(11));
    return field;
}

// A missing key or a value that is not a number gives nothing, and the layout functions then put
// their own default size in its place.
std::optional<double> measured(const nlohmann::json &rect, const char *key) {
    const auto it = rect.find(key);
    if (it == rect.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

// Writes the preview document to a new temporary file; its address, or nothing.
std::optional<QString> writePreview(const QString &document) {
    // A failed write gives nothing and schedules no removal; build() then skips the load.
    const auto path = HTMLEditPage::writeTemporary(QStringLiteral("pv-html-edit-"), document);
    if (path)
        HTMLTempFiles::removeAfter(*path, previewFileLifetimeMs);
    return path;
}

QString failText(const HTMLRenderFail &fail) {
    return fail.localizedDescription();
}

} // namespace

HTMLEditSheet *HTMLEditSheet::openOn(const QWidget *window) {
    if (!window)
        return nullptr;
    // The sheet is a direct child of its editor window, so the search need not descend, and a
    // sheet belonging to another window nested below is not taken for this one's.
    return window->findChild<HTMLEditSheet *>(QString::fromLatin1(sheetName),
                                              Qt::FindDirectChildrenOnly);
}

HTMLEditSheet *HTMLEditSheet::present(Host host, std::int64_t index) {
    if (!host.canvas || openOn(host.window))
        return nullptr;
    const auto &list = host.canvas->document().annotations();
    if (index < 0 || std::size_t(index) >= list.size() ||
        list[std::size_t(index)].tool != Tool::object)
        return nullptr;
    // The window is the sheet's parent and closing deletes the sheet, so the returned pointer is
    // not the caller's to delete and dangles once the sheet has closed. `host` is moved from here
    // on.
    auto *sheet = new HTMLEditSheet(std::move(host), index);
    sheet->show();
    sheet->raise();
    sheet->activateWindow();
    // The focus goes to the page so that typing reaches it at once; without a web engine there is
    // no view to focus.
    if (sheet->view_)
        sheet->view_->setFocus();
    return sheet;
}

HTMLEditSheet::HTMLEditSheet(Host host, std::int64_t index)
    : QDialog(host.window, Qt::Dialog), host_(std::move(host)) {
    setObjectName(QString::fromLatin1(sheetName));
    // Closing destroys the sheet, even with a render still to answer, which is why the callbacks
    // below hold a QPointer and not a bare `this`.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, EditorTheme::panelBg());
    palette.setColor(QPalette::WindowText, EditorTheme::text());
    setPalette(palette);
    setAutoFillBackground(true);
    build(index);
}

HTMLEditSheet::~HTMLEditSheet() {
    // The page leaves the view before the view goes, and is kept for the next sheet.
    if (page_) {
        page_->detachView();
        HTMLEditPreviewPages::giveBack(std::move(page_));
    }
}

// `index` must already be in range, as present() has checked: the annotation list is read here
// without another test.
void HTMLEditSheet::build(std::int64_t index) {
    CanvasDocument &doc = host_.canvas->document();
    // From here on the object is known by its identity; the index is good for this call alone,
    // since later edits to the document may shift it.
    target_ = HTMLEditTarget::of(doc, std::size_t(index));
    const Annotation a = doc.annotations()[std::size_t(index)];
    // Decides the title and which controls the row gets, once, at opening. applyPressed() reads
    // the duration from the document again to choose between still and movie.
    animated_ = a.htmlDuration > 0;
    const nlohmann::json rect = Probes::debugAnnoRect(*host_.canvas, index);
    const auto size = HTMLEditSheetLayout::preview(a, measured(rect, "w"), measured(rect, "h"));
    setWindowTitle(HTMLEditSheetLayout::title(animated_));

    auto *column = new QVBoxLayout(this);
    // The dialog takes exactly the size its layout asks for, so it follows a longer status text or
    // the spinner appearing, and the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->setContentsMargins(18, 14, 18, 14);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *title = new QLabel(HTMLEditSheetLayout::title(animated_));
    title->setObjectName(QStringLiteral("htmlEditTitle"));
    title->setFont(EditorTheme::font(13, QFont::DemiBold));
    title->setStyleSheet(
        QStringLiteral("color: %1").arg(EditorTheme::text().name(QColor::HexArgb)));
    column->addWidget(title);

    page_ = HTMLEditPreviewPages::take();
    // Without a web engine the sheet still opens, with view_ left null: applyPressed() and
    // playPressed() then return at once, while Convert works from the stored HTML and needs no
    // preview.
    if (page_) {
        view_ = page_->view();
        view_->setFixedSize(size.viewW, size.viewH);
        view_->setContextMenuPolicy(Qt::NoContextMenu);
        page_->setZoom(size.engineZoom);
        column->addWidget(view_);
    }

    status_ = new QLabel(LE(QStringLiteral("プレビューのテキストをクリックして直接編集できます")));
    status_->setObjectName(QStringLiteral("htmlEditStatus"));
    status_->setWordWrap(true);
    status_->setFont(EditorTheme::font(11));
    status_->setStyleSheet(
        QStringLiteral("color: %1").arg(EditorTheme::textDim().name(QColor::HexArgb)));
    column->addWidget(status_);

    spinner_ = new Spinner;
    spinner_->setObjectName(QStringLiteral("htmlEditSpinner"));
    spinner_->hide();
    cancel_ = new SheetTextButton(LE(QStringLiteral("キャンセル")));
    cancel_->setObjectName(QStringLiteral("htmlEditCancel"));
    apply_ = new SheetTextButton(LE(QStringLiteral("適用")));
    apply_->setObjectName(QStringLiteral("htmlEditApply"));
    convert_ = new SheetTextButton(LE(QStringLiteral("ネイティブに変換")));
    convert_->setObjectName(QStringLiteral("htmlEditConvert"));
    // close() ends in reject() as well, so the busy test there covers this button, Escape and the
    // window's own close box.
    connect(cancel_, &QAbstractButton::clicked, this, [this] { close(); });
    connect(apply_, &QAbstractButton::clicked, this, [this] { applyPressed(); });
    connect(convert_, &QAbstractButton::clicked, this, [this] { convertPressed(); });
    // The preview has the keyboard: the keys are the window's, whatever has the focus in it.
    auto *applyKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // A shortcut does not pass through the button, so its enabled state is tested here; otherwise
    // the key could start a second render while the first is running.
    connect(applyKey, &QShortcut::activated, this, [this] {
        if (apply_->isEnabled())
            applyPressed();
    });
    auto *applyKeypad = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    // Qt tells the keypad's Enter from Return, so it needs a shortcut of its own; passing the
    // signal on keeps one handler for both.
    connect(applyKeypad, &QShortcut::activated, applyKey, &QShortcut::activated);
    auto *cancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(cancelKey, &QShortcut::activated, this, [this] { reject(); });

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The order of these calls is the order buttonRow() reports. The stretch goes straight into
    // the layout and so stays out of row_.
    auto add = [&](QWidget *w) {
        row->addWidget(w, 0, Qt::AlignVCenter);
        row_.push_back(w);
    };
    // For a still object play_, durationField_ and fpsField_ stay null, and their users test for
    // that.
    if (animated_) {
        play_ = new EditorIconButton(EditorImages::mtmpl(QStringLiteral("play.fill")));
        play_->setObjectName(QStringLiteral("htmlEditPlay"));
        play_->setFixedSize(24, 22);
        play_->setToolTip(LE(QStringLiteral("再生")));
        connect(play_, &QAbstractButton::clicked, this, [this] { playPressed(); });
        add(play_);
        add(convert_);
        add(smallLabel(LE(QStringLiteral("長さ"))));
        durationField_ = numberField(a.htmlDuration, 48);
        durationField_->setObjectName(QStringLiteral("htmlEditDuration"));
        add(durationField_);
        add(smallLabel(LE(QStringLiteral("秒"))));
        add(smallLabel(LE(QStringLiteral("FPS"))));
        fpsField_ = numberField(a.htmlFPS, 40);
        fpsField_->setObjectName(QStringLiteral("htmlEditFPS"));
        add(fpsField_);
    } else {
        add(convert_);
    }
    add(spinner_);
    row->addStretch(1);
    add(cancel_);
    add(apply_);
    auto *rowBox = new QWidget;
    rowBox->setLayout(row);
    rowBox->setMinimumWidth(size.viewW);
    // A wrapping label needs a settled width to know its height. It gets the wider of preview and
    // row: with a view of 300 and a row asking for 420, the text wraps at 420.
    status_->setFixedWidth(std::max(size.viewW, rowBox->sizeHint().width()));
    column->addWidget(rowBox);

    if (!page_)
        status_->setText(LE(QString::fromUtf8(webEngineMissing)));
    else if (const auto path = writePreview(HTMLEditPage::document(a, size.cssW)))
        loadPreview(QUrl::fromLocalFile(*path), size.engineZoom);
}

void HTMLEditSheet::loadPreview(const QUrl &url, double zoom) {
    // A kept page may still be loading its blank document: only the preview's own load counts.
    page_->load(url, this, [this, zoom](bool ok) {
        // The engine may reset the zoom when a page is loaded.
        page_->setZoom(zoom);
        // A failed load is logged and leaves ready_ false, but the callback below is told all the
        // same, so a listener has to ask previewReady() for the outcome.
        ready_ = ok;
        if (!ready_)
            DebugLog::log("html edit: the preview did not load");
        if (onPreviewReady)
            onPreviewReady();
    });
}

void HTMLEditSheet::reject() {
    if (!busy_)
        QDialog::reject();
}

void HTMLEditSheet::closeSheet() {
    // A close asks reject(), which refuses while busy: the sheet's own ending is not refused.
    busy_ = false;
    close();
}

// The flag and the buttons change together: busy_ makes reject() refuse to close, and the disabled
// Apply is what the Ctrl+Return shortcut looks at.
void HTMLEditSheet::setBusy(bool busy) {
    busy_ = busy;
    spinner_->setVisible(busy);
    apply_->setEnabled(!busy);
    cancel_->setEnabled(!busy);
}

// `needSource` is true when a button is pressed, because the stored HTML must exist to be worked
// on, and false in the callbacks, which carry the HTML they need. When nothing comes back the
// sheet is already closing, so the caller has to return without further work.
std::optional<std::size_t> HTMLEditSheet::findObject(bool needSource) {
    const CanvasDocument &doc = host_.canvas->document();
    const auto index = target_.find(doc);
    if (index && !(needSource && doc.annotations()[*index].htmlSource.isEmpty()))
        return index;
    if (host_.toast)
        host_.toast(QStringLiteral("編集対象が見つかりません"));
    closeSheet();
    return std::nullopt;
}

// Busy ends before the message is shown, so the sheet is usable again. The page is not reloaded,
// so the typed text is still there for another try.
void HTMLEditSheet::renderFailed(const QString &description) {
    setBusy(false);
    EditorWorkflowFeedback::showError(
        LE(QStringLiteral("レンダリングに失敗しました: %@"), description), QString(), host_.window);
}

void HTMLEditSheet::conversionFailed(const QString &reason) {
    setBusy(false);
    status_->setText(LE(QStringLiteral("ネイティブ変換不可: %@"), reason));
    status_->setStyleSheet(
        QStringLiteral("color: %1").arg(EditorTheme::error().name(QColor::HexArgb)));
}

// Both Host callbacks and the toast are optional, hence the test before each call. The mark is
// refreshed while the sheet still exists; closing comes last.
void HTMLEditSheet::finishChange() {
    if (host_.refreshEditedMark)
        host_.refreshEditedMark();
    closeSheet();
}

void HTMLEditSheet::playPressed() {
    if (!view_)
        return;
    // Starts out false, matching the preview, whose animations the editing script holds at 0. It
    // is flipped first because the script, the icon and the tooltip below all follow the new
    // value.
    playing_ = !playing_;
    page_->run(HTMLEditPage::playScript(playing_));
    if (play_) {
        play_->setImage(EditorImages::mtmpl(playing_ ? QStringLiteral("pause.fill")
                                                     : QStringLiteral("play.fill")));
        play_->setToolTip(playing_ ? LE(QStringLiteral("一時停止")) : LE(QStringLiteral("再生")));
    }
}

// Works from the HTML stored in the object; text typed into the preview is not read.
void HTMLEditSheet::convertPressed() {
    const auto index = findObject(true);
    if (!index)
        return;
    const Annotation &a = host_.canvas->document().annotations()[*index];
    const auto place =
        HTMLEditApply::conversion(a, Probes::debugAnnoRect(*host_.canvas, std::int64_t(*index)));
    // Copied, like `place`, because the reference `a` may no longer be valid when the scene
    // arrives.
    const QString source = a.htmlSource;
    setBusy(true);
    QPointer<HTMLEditSheet> self(this);
    HTMLRenderer::shared().extractScene(
        source, place.contentWidth, a.htmlScale,
        [self, place, source](HTMLRenderer::Result<nlohmann::json> result) {
            if (!self)
                return;
            if (const auto *fail = std::get_if<HTMLRenderFail>(&result))
                return self->conversionFailed(failText(*fail));
            // The source was captured at the press, so the object merely has to exist still.
            const auto index = self->findObject(false);
            if (!index)
                return;
            CanvasView &canvas = *self->host_.canvas;
            const Annotation &a = canvas.document().annotations()[*index];
            // Position, scale and source date from the press, the animation times from the object
            // as it is now. The undo step is asked for in this call, so there is no recordUndo()
            // beside it as in the apply functions.
            const auto applied = canvas.debugApplyHTMLScene(
                std::get<nlohmann::json>(result), place.origin, place.scale, a.animTIn, a.animTOut,
                std::int64_t(*index), source, /*grouped=*/true, /*recordingUndo=*/true,
                std::nullopt);
            if (!applied.applied())
                return self->conversionFailed(QString::fromStdString(*applied.error));
            if (self->host_.resetLiveObject)
                self->host_.resetLiveObject(std::int64_t(*index));
            if (self->host_.toast)
                self->host_.toast(QStringLiteral("ネイティブ注釈に変換しました"));
            self->finishChange();
        });
}

void HTMLEditSheet::applyPressed() {
    if (!view_)
        return;
    const auto index = findObject(true);
    if (!index)
        return;
    const Annotation &a = host_.canvas->document().annotations()[*index];
    const nlohmann::json rect = Probes::debugAnnoRect(*host_.canvas, std::int64_t(*index));
    const double width = HTMLEditSheetLayout::applyWidth(a, measured(rect, "w"));
    // A missing field is passed as an empty text, which is not a number, so timing() falls back on
    // the object's own value.
    const auto timing =
        HTMLEditSheetLayout::timing(a, durationField_ ? durationField_->text() : QString(),
                                    fpsField_ ? fpsField_->text() : QString());
    // Plain copies for the callback, which runs when `a` may be gone.
    const double scale = a.htmlScale;
    const bool animated = a.htmlDuration > 0;
    setBusy(true);
    QPointer<HTMLEditSheet> self(this);
    page_->run(
        HTMLEditPage::readEditedScript(), this,
        [self, width, timing, scale, animated](const QVariant &value) {
            if (!self)
                return;
            // A script result that is not a string counts as empty, and empty or blank HTML ends
            // the Apply quietly: the object keeps its content and the sheet stays open.
            const QString html =
                value.typeId() == QMetaType::QString ? value.toString() : QString();
            if (html.trimmed().isEmpty())
                return self->setBusy(false);
            if (animated)
                self->applyAnimation(html, width, scale, timing.duration, timing.fps);
            else
                self->applyStill(html, width, scale, timing.fps);
        });
}

void HTMLEditSheet::applyStill(const QString &html, double width, double scale, double fps) {
    QPointer<HTMLEditSheet> self(this);
    HTMLRenderer::shared().render(
        html, width, scale,
        [self, html, scale, fps](HTMLRenderer::Result<HTMLRenderer::Rendered> result) {
            const auto *rendered = std::get_if<HTMLRenderer::Rendered>(&result);
            QByteArray png;
            QString readError;
            // The rendered file is temporary, so it is read and removed before the sheet is
            // tested; a sheet that has gone would otherwise leave it behind.
            if (rendered) {
                QFile file(rendered->url.toLocalFile());
                if (file.open(QIODevice::ReadOnly))
                    png = file.readAll();
                // Taken before close(), which can reset the error text.
                readError = png.isEmpty() ? file.errorString() : QString();
                file.close();
                HTMLTempFiles::remove(rendered->url.toLocalFile());
            }
            if (!self)
                return;
            if (!rendered)
                return self->renderFailed(failText(std::get<HTMLRenderFail>(result)));
            // An unreadable or empty image counts as a failure, so the object keeps its present
            // picture.
            if (png.isEmpty())
                return self->renderFailed(readError);
            const auto index = self->findObject(false);
            if (!index)
                return;
            CanvasView &canvas = *self->host_.canvas;
            CanvasDocument &doc = canvas.document();
            // Recorded after the last way out and before the replacement: a failure adds no undo
            // step, and undo returns to the object as it was before Apply.
            doc.recordUndo();
            // The change is made on a copy and put back whole by replaceAnnotation(), with the
            // scale the image was really rendered at, even if the object's scale has changed
            // meanwhile.
            Annotation a = doc.annotations()[*index];
            HTMLEditApply::still(a, html, png, rendered->width, rendered->height, fps);
            a.htmlScale = scale;
            doc.replaceAnnotation(*index, std::move(a));
            canvas.refresh();
            self->finishChange();
        });
}

void HTMLEditSheet::applyAnimation(const QString &html, double width, double scale, double duration,
                                   double fps) {
    QPointer<HTMLEditSheet> self(this);
    HTMLRenderer::shared().renderAnimation(
        html, width, std::nullopt, duration, fps, scale,
        [self, html, scale, duration, fps](HTMLRenderer::Result<HTMLRenderer::Animation> result) {
            const auto *clip = std::get_if<HTMLRenderer::Animation>(&result);
            // Unlike the still's image, the movie is not read into memory: the object is given its
            // path. The file is therefore deleted just where no object takes it over, when the
            // sheet or the object has gone.
            const QString moviePath = clip ? clip->url.toLocalFile() : QString();
            if (!self) {
                // Nobody will take the movie: it must not stay in the clip folder.
                if (clip)
                    QFile::remove(moviePath);
                return;
            }
            if (!clip)
                return self->renderFailed(failText(std::get<HTMLRenderFail>(result)));
            const auto index = self->findObject(false);
            if (!index) {
                QFile::remove(moviePath);
                return;
            }
            CanvasView &canvas = *self->host_.canvas;
            CanvasDocument &doc = canvas.document();
            doc.recordUndo();
            Annotation a = doc.annotations()[*index];
            HTMLEditApply::animation(a, html, moviePath, clip->cssW, clip->cssH, clip->padX,
                                     clip->padY, duration, fps);
            a.htmlScale = scale;
            doc.replaceAnnotation(*index, std::move(a));
            canvas.refresh();
            // Comes after the replacement, so that playback lets go of the old movie once the
            // object already names the new one.
            if (self->host_.resetLiveObject)
                self->host_.resetLiveObject(std::int64_t(*index));
            self->finishChange();
        });
}

} // namespace pictavo
