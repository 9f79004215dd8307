/*
 * Runs the stack of capture cards from arrival to exit. show() appends a card to a shared list,
 * sends the oldest away when the limit is passed, shifts the others and slides the new one in. The
 * view's callbacks lead to perform() for buttons and to writeTempFile() for drags. Finished
 * actions end in dismiss(), which unlists the card at once, may hand its picture to a separate
 * exit window, and defers deletion. Callbacks that can outlive a card hold guarded pointers to it.
 */
#include "panels/QuickAccessOverlay.h"

#include "cloud/CloudAccount.h"
#include "cloud/CloudFiles.h"
#include "document/library/HistoryStore.h"
#include "document/library/ImageSaver.h"
#include "foundation/Localization.h"
#include "foundation/Settings.h"
#include "foundation/Toast.h"
#include "panels/HoverThumbnailView.h"
#include "panels/PinnedWindow.h"
#include "panels/QAPanelButton.h"
#include "panels/QAPanelWindowFlags.h"
#include "panels/QuickAccessOverlayExitWindow.h"
#include "panels/QuickAccessOverlayHooks.h"
#include "panels/QuickAccessOverlaySaveDialog.h"
#include "panels/QuickAccessOverlayTempFiles.h"
#include "panels/QuickAccessSlots.h"
#include "platform/AtomicFile.h"
#include "platform/Clipboard.h"
#include "platform/DebugLog.h"
#include "platform/Keychain.h"
#include "platform/Session.h"

#include <QApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVariantAnimation>
#include <algorithm>

namespace fs = std::filesystem;

namespace pictavo {

namespace {

// Ordered by age, oldest at the front. The pointers do not own the cards: each card takes itself
// out in dismiss() or its destructor.
std::vector<QuickAccessOverlay *> &qaStack() {
    static std::vector<QuickAccessOverlay *> cards;
    return cards;
}

std::vector<QWidget *> &qaExitWindows() {
    static std::vector<QWidget *> windows;
    return windows;
}

double qaPrimaryHeight() {
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->geometry().height() : 0;
}

QRectF qaVisibleFrame(const QScreen *screen) {
    return screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1440, 900);
}

void qaToast(const QString &message, double seconds) {
    // An installed hook replaces the toast rather than adding to it.
    if (const auto &hook = QuickAccessOverlayHooks::shared().toast)
        hook(message, seconds);
    else
        Toast::show(message, seconds);
}

} // namespace

const std::vector<QuickAccessOverlay *> &QuickAccessOverlay::stack() {
    return qaStack();
}

const std::vector<QWidget *> &QuickAccessOverlay::exitWindows() {
    return qaExitWindows();
}

QScreen *QuickAccessOverlay::hostScreen() {
    // Looked up afresh on each call, so the stack follows the pointer to another screen the next
    // time it is positioned.
    if (QScreen *under = QGuiApplication::screenAt(QCursor::pos()))
        return under;
    if (QScreen *primary = QGuiApplication::primaryScreen())
        return primary;
    const QList<QScreen *> all = QGuiApplication::screens();
    return all.isEmpty() ? nullptr : all.first();
}

QuickAccessOverlay *QuickAccessOverlay::show(const CapturedImage &image) {
    // A static initialiser, so the cleanup runs once per process, at the first card.
    static const bool staleRemoved = [] {
        if (const int n = QuickAccessOverlayTempFiles::removeStale(); n > 0)
            DebugLog::log("quick access: removed " + std::to_string(n) +
                          " temporary files older than a day");
        return true;
    }();
    (void)staleRemoved;

    auto *card = new QuickAccessOverlay(image);
    qaStack().push_back(card);
    card->inStack_ = true;
    if (qaStack().size() > std::size_t(QuickAccessSlots::maxCards)) {
        QuickAccessOverlay *oldest = qaStack().front();
        // The new card is already counted, so the front one is the surplus. No delayed reposition
        // is asked for because the stack is repositioned just below.
        oldest->dismiss(true, false);
    }
    // The new card is left out because slideIn() places it in slot 0 itself.
    repositionStack(card);
    card->slideIn();
    return card;
}

QuickAccessOverlay::QuickAccessOverlay(const CapturedImage &image)
    : image_(image), size_(QuickAccessSlots::cardWidth, QuickAccessSlots::cardHeight) {
    panel_ = std::make_unique<QWidget>();
    QAPanelWindowFlags::makeFloatingPanel(panel_.get());
    panel_->setObjectName(QStringLiteral("QuickAccessCard"));
    // A fixed size: a tiling desktop (sway) floats a window whose least and largest sizes agree,
    // where it would otherwise tile the card and squeeze the windows beside it.
    panel_->setFixedSize(size_.toSize());
    // The panel is the view's parent and deletes it.
    view_ = new HoverThumbnailView(size_.toSize(), image_.cgImage, panel_.get());
    // The callbacks below do nothing once the card is gone.
    QPointer<QuickAccessOverlay> self(this);
    view_->onAction = [self](Action action) {
        if (self)
            self->perform(action);
    };
    view_->onDragFile = [self]() -> std::optional<fs::path> {
        return self ? self->writeTempFile() : std::nullopt;
    };
    view_->onDragBegan = [self] {
        // The card leaves the screen while its picture travels, where the session lets a drag
        // outlive its window; elsewhere it stays until the drop.
        if (self && Session::dragSurvivesHiddenSource())
            self->panel_->hide();
    };
    view_->onDragCancelled = [self] {
        // A card dismissed while its drag was under way must not reappear.
        if (self && self->inStack_) {
            self->panel_->show();
            self->panel_->raise();
        }
    };
    const QRectF bottom =
        QuickAccessSlots::slotFrame(qaVisibleFrame(hostScreen()), qaPrimaryHeight(), 0);
    panel_->move(bottom.topLeft().toPoint());
    // The panel is not mapped yet, so this sets the property in advance; slideIn() calls it again
    // after the show, when the window manager has to be asked.
    QAPanelWindowFlags::showOnAllDesktops(panel_.get());
}

QuickAccessOverlay::~QuickAccessOverlay() {
    auto &cards = qaStack();
    // Covers a card deleted without dismiss(); after a dismiss there is nothing left to remove.
    cards.erase(std::remove(cards.begin(), cards.end(), this), cards.end());
}

void QuickAccessOverlay::repositionStack(const QuickAccessOverlay *excluded) {
    const QRectF vf = qaVisibleFrame(hostScreen());
    const double h = qaPrimaryHeight();
    const auto &cards = qaStack();
    int k = 0;
    // Walks from newest to oldest. The slot number advances for the excluded card too, which keeps
    // its place free: with A, B, C and C excluded, B goes to slot 1 and A to slot 2.
    for (auto it = cards.rbegin(); it != cards.rend(); ++it, ++k)
        if (*it != excluded)
            (*it)->moveTo(QuickAccessSlots::slotFrame(vf, h, k).topLeft());
}

void QuickAccessOverlay::slideIn() {
    const QRectF bottom =
        QuickAccessSlots::slotFrame(qaVisibleFrame(hostScreen()), qaPrimaryHeight(), 0);
    panel_->move(bottom.topLeft().toPoint());
    panel_->show();
    panel_->raise();
    QAPanelWindowFlags::showOnAllDesktops(panel_.get());
    // Rises 24 points into place while fading in.
    animateContent(QPointF(0, 24), 260, true);
}

void QuickAccessOverlay::moveTo(QPointF origin) {
    const QPointF old = panel_->pos();
    // Returning here also leaves a running animation of a card already in place undisturbed.
    if (!QuickAccessSlots::needsMove(old, origin))
        return;
    // The window jumps to its slot at once and the view inside it is animated instead. Going from
    // y 700 to y 500 starts the view at y 200 within the panel, from where it slides to 0.
    panel_->move(origin.toPoint());
    if (panel_->isVisible())
        panel_->raise();
    // The face glides from where it was.
    animateContent(old - QPointF(panel_->pos()), 220, false);
}

void QuickAccessOverlay::animateContent(QPointF from, int durationMs, bool fade) {
    // Stopping early emits no finished signal, so an opacity effect from an unfinished fade is
    // still on the view and is picked up below.
    if (contentAnimation_)
        contentAnimation_->stop();
    // A fade cut short by a move goes on fading from where it was, so no card is left dim.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view_->graphicsEffect());
    // An opacity of exactly 0 draws nothing at all, which would leave the face unrendered until
    // the animation's first tick; starting just above it renders the face with the first expose.
    constexpr double fadeStart = 0.02;
    if (fade && !effect) {
        effect = new QGraphicsOpacityEffect(view_);
        effect->setOpacity(fadeStart);
        view_->setGraphicsEffect(effect);
    }
    // A card moved when its fade had reached 0.6 continues from 0.6 to 1 during the move; a card
    // without an effect starts at 1, and no opacity is applied.
    const double fromOpacity = fade ? fadeStart : (effect ? effect->opacity() : 1.0);
    view_->move(from.toPoint());
    auto *anim = new QVariantAnimation(this);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(durationMs);
    const QEasingCurve easeOut(QEasingCurve::OutQuad);
    QPointer<QGraphicsOpacityEffect> fx(effect);
    QPointer<HoverThumbnailView> view(view_);
    // The position is eased while the opacity is linear. Halfway through a slide-in OutQuad gives
    // 0.75, so 6 of the 24 points remain, while the opacity is 0.51.
    QObject::connect(anim, &QVariantAnimation::valueChanged, anim,
                     [view, fx, from, easeOut, fromOpacity](const QVariant &v) {
                         const double t = v.toDouble();
                         if (view)
                             view->move((from * (1 - easeOut.valueForProgress(t))).toPoint());
                         if (fx)
                             fx->setOpacity(fromOpacity + (1 - fromOpacity) * t);
                     });
    // Restores the resting state: the view at the panel's origin, and the effect removed if it is
    // still the one this animation used. Removing it also deletes it.
    QObject::connect(anim, &QVariantAnimation::finished, anim, [view, fx] {
        if (view) {
            view->move(0, 0);
            if (fx && view->graphicsEffect() == fx)
                view->setGraphicsEffect(nullptr);
        }
    });
    contentAnimation_ = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void QuickAccessOverlay::dismiss(bool animated, bool reposition) {
    auto &cards = qaStack();
    // Unlisted before anything else, so a reposition during the exit no longer counts this card.
    cards.erase(std::remove(cards.begin(), cards.end(), this), cards.end());
    const bool wasInStack = inStack_;
    inStack_ = false;
    // Scheduled ahead of the early return, so it happens even for a card that is already leaving.
    // It uses the application as context and captures nothing, so it does not depend on the card
    // surviving 100 ms.
    if (reposition)
        QTimer::singleShot(100, qApp, [] { repositionStack(nullptr); });
    if (!wasInStack)
        return; // already leaving
    if (contentAnimation_)
        contentAnimation_->stop();
    // A null snapshot, either unrequested or from a view without area, means the card vanishes
    // without an exit animation.
    const QImage snapshot = animated ? snapshotImage() : QImage();
    if (!snapshot.isNull())
        playExit();
    // Hidden after playExit(), which reads the panel's geometry and grabs its face.
    panel_->hide();
    // Deferred because dismiss() can be reached from the view's own callback, and deleting the
    // card here would destroy the view while it is still handling the event.
    deleteLater();
}

QImage QuickAccessOverlay::snapshotImage() const {
    if (!view_ || view_->width() < 1 || view_->height() < 1)
        return {};
    return view_->grab().toImage();
}

void QuickAccessOverlay::playExit() {
    QScreen *screen = hostScreen();
    // Without a screen the panel's own geometry stands in, so the exit path still has a frame to
    // work from.
    const QRectF screenFrame = screen ? QRectF(screen->geometry()) : QRectF(panel_->geometry());
    const QuickAccessSlots::ExitPath path =
        QuickAccessSlots::exitPath(QRectF(panel_->geometry()), screenFrame);
    auto *window = new QuickAccessOverlayExitWindow(view_->grab(), path);
    qaExitWindows().push_back(window);
    // The list tracks an exit window until it is destroyed. The captured pointer is compared and
    // not dereferenced, which is required because the object is already being torn down.
    QObject::connect(window, &QObject::destroyed, qApp, [window] {
        auto &list = qaExitWindows();
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
    });
    window->play();
}

CapturedImage QuickAccessOverlay::upToDate() const {
    // Rereads the file so that changes saved since the capture are used. Without a file, or when
    // loading fails, the picture in memory is returned.
    if (image_.sourceURL)
        if (std::optional<CapturedImage> loaded = CapturedImage::load(*image_.sourceURL))
            return *loaded;
    return image_;
}

std::optional<fs::path> QuickAccessOverlay::writeTempFile() {
    // One file serves repeated drags and shares of the same card. A failed encoding leaves this
    // empty, so the next call tries again.
    if (tempFileURL_)
        return tempFileURL_;
    std::string format = Settings::shared().fileFormat();
    // The cast to unsigned char is needed because std::tolower is undefined for negative values.
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // Formats other than jpg and jpeg fall back to png.
    const std::string ext = (format == "jpg" || format == "jpeg") ? format : "png";
    const std::optional<QByteArray> data = upToDate().data(ext);
    if (!data)
        return std::nullopt;
    tempFileURL_ = QuickAccessOverlayTempFiles::write(*data, ImageSaver::filename(ext));
    return tempFileURL_;
}

void QuickAccessOverlay::perform(Action action) {
    const auto &hooks = QuickAccessOverlayHooks::shared();
    switch (action) {
    case Action::annotate:
    case Action::open:
        // A recording's card shows the movie's first picture and an animated GIF's its first
        // frame: both open as what they are, in video mode, so the editor never saves the
        // picture over the movie.
        if (image_.sourceURL && HistoryStore::isEditableAsVideo(*image_.sourceURL)) {
            if (hooks.presentVideo)
                hooks.presentVideo(*image_.sourceURL);
            else
                DebugLog::log("quick access: no video editor hook installed; " +
                              image_.sourceURL->string() + " was not opened");
            dismiss(true, true);
            break;
        }
        if (hooks.presentCapture)
            hooks.presentCapture(upToDate());
        else
            DebugLog::log("quick access: no editor hook installed; the capture stays in its card");
        dismiss(true, true);
        break;
    case Action::copy:
        if (const std::optional<QByteArray> png = upToDate().data("png")) {
            Clipboard::copyPNG(std::string_view(png->constData(), std::size_t(png->size())));
            qaToast(QStringLiteral("クリップボードにコピーしました"), 2);
        }
        dismiss(true, true);
        break;
    case Action::save:
        saveAs();
        break;
    case Action::pin:
        PinnedWindow::pinned().push_back(PinnedWindow::create(upToDate()));
        dismiss(true, true);
        break;
    case Action::share:
        share();
        break;
    case Action::upload:
        upload();
        break;
    case Action::close:
        dismiss(true, true);
        break;
    }
}

void QuickAccessOverlay::upload() {
    // Ignores further presses while an upload is running.
    if (uploading_)
        return;
    std::error_code ec;
    // The upload sends the file itself, not the picture in memory, so a regular file must exist.
    // The error code overload reports a failed check as false instead of throwing.
    if (!image_.sourceURL || !fs::is_regular_file(*image_.sourceURL, ec)) {
        DebugLog::log("quick access: upload: the capture has no file on disk");
        qaToast(QStringLiteral("保存に失敗しました"), 2);
        return;
    }
    if (!Keychain::get(CloudAccount::tokenItem)) {
        // The card stays for the upload after signing in.
        if (const auto &ask = QuickAccessOverlayHooks::shared().askCloudSignIn)
            ask();
        else
            DebugLog::log("quick access: upload needs a cloud account; no sign-in hook installed");
        return;
    }
    // Set after the early returns above, so a refused attempt does not block the next one.
    uploading_ = true;
    QPointer<QuickAccessOverlay> self(this);
    CloudFiles::uploadFile(
        *image_.sourceURL, std::nullopt, CloudFiles::Space::personal,
        [self](CloudFiles::Result<CloudFile> result) {
            // If the card went away during the upload, the result is dropped: no link is copied
            // and no toast appears.
            if (!self)
                return;
            // Cleared before the result is examined, so the user can retry after a failure.
            self->uploading_ = false;
            if (const auto *error = std::get_if<CloudFiles::UploadError>(&result)) {
                // The card and its file stay: the user can try again.
                DebugLog::log(std::string("quick access: upload failed: ") + error->what());
                qaToast(error->localizedDescription(), 2);
                return;
            }
            const CloudFile &file = std::get<CloudFile>(result);
            Clipboard::copyText(QString::fromStdString(file.url));
            qaToast(QStringLiteral("クラウドへアップロードしました — リンクをコピー"), 2);
            self->dismiss(true, true);
        });
}

void QuickAccessOverlay::saveAs() {
    QString ext = QStringLiteral("png");
    QString suggested = QStringLiteral("Pictavo.png");
    if (image_.sourceURL) {
        const QString name = QString::fromStdString(image_.sourceURL->filename().string());
        // mid(1) drops the dot, so "shot.PNG" gives "png".
        const QString sourceExt =
            QString::fromStdString(image_.sourceURL->extension().string()).mid(1).toLower();
        if (!sourceExt.isEmpty())
            ext = sourceExt;
        if (!name.isEmpty())
            suggested = name;
    }
    QPointer<QuickAccessOverlay> self(this);
    // Shared by the hook and the built-in dialog. No path or an empty one counts as cancelling,
    // and the card stays.
    auto done = [self](std::optional<fs::path> dest) {
        if (self && dest && !dest->empty())
            self->finishSaveAs(*dest);
    };
    const auto &hooks = QuickAccessOverlayHooks::shared();
    if (hooks.chooseSaveTarget)
        hooks.chooseSaveTarget(suggested, ext, done);
    else
        QuickAccessOverlaySaveDialog::open(suggested, ext, image_.sourceURL, done);
}

void QuickAccessOverlay::finishSaveAs(const fs::path &dest) {
    std::error_code ec;
    const std::optional<fs::path> &source = image_.sourceURL;
    bool ok = false;
    std::string error;
    // An existing file is copied byte for byte, which keeps a movie or an animated GIF intact; a
    // capture without a file is encoded as PNG.
    if (source && fs::is_regular_file(*source, ec)) {
        // Saving onto the source itself must not rewrite it. A destination that does not exist yet
        // compares as false and goes on to the copy.
        if (fs::equivalent(*source, dest, ec)) {
            ok = true; // the copy asked for is the file itself
        } else {
            std::string bytes;
            ok = readFile(*source, bytes) && writeFileAtomically(dest, bytes, &error);
            // A failure with no message from the writer is reported as a read failure.
            if (!ok && error.empty())
                error = "cannot read " + source->string();
        }
    } else if (const std::optional<QByteArray> png = image_.data("png")) {
        ok = writeFileAtomically(dest, std::string_view(png->constData(), std::size_t(png->size())),
                                 &error);
    } else {
        error = "the capture cannot be encoded as PNG";
    }
    // The card stays after a failure, so another destination can be tried.
    if (!ok) {
        DebugLog::log("quick access: save as " + dest.string() + " failed: " + error);
        qaToast(QStringLiteral("保存に失敗しました"), 2);
        return;
    }
    qaToast(LE(QStringLiteral("保存しました")) + QStringLiteral(": ") +
                QString::fromStdString(dest.filename().string()),
            2);
    dismiss(true, true);
}

void QuickAccessOverlay::share() {
    if (!view_)
        return;
    // Linux has no share picker: the capture goes into a private file that the file manager
    // shows, ready to be dragged or attached anywhere.
    const std::optional<fs::path> file = writeTempFile();
    if (!file) {
        qaToast(QStringLiteral("保存に失敗しました"), 2);
        return;
    }
    // The card is not dismissed after sharing, so it remains available for other actions.
    if (const auto &reveal = QuickAccessOverlayHooks::shared().revealInFileManager)
        reveal(*file);
    else
        DebugLog::log("quick access: no file manager hook installed for " + file->string());
}

} // namespace pictavo
