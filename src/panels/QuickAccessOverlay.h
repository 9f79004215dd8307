#pragma once

#include "document/payload/CapturedImage.h"
#include "panels/QuickAccessOverlayAction.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QScreen;
class QVariantAnimation;
class QWidget;

namespace pictavo {

class HoverThumbnailView;

// One quick-access card: a floating panel at the lower left of the screen under the pointer that
// offers a fresh capture for annotating, copying, saving, sharing and pinning, opens it on a
// click and carries its file out on a drag. The cards on screen form a stack of at most six,
// newest at the bottom; `show` is the one way to make a card. Main thread only.
class QuickAccessOverlay : public QObject {
public:
    using Action = QuickAccessOverlayAction;

    // Offers a capture in a new card at the bottom of the stack, pushing the oldest out when a
    // seventh arrives. Returns the card (owned by the stack).
    static QuickAccessOverlay *show(const CapturedImage &image);

    // The cards on screen, oldest first.
    static const std::vector<QuickAccessOverlay *> &stack();
    // The windows playing a card's exit; each leaves the list when its animation ends.
    static const std::vector<QWidget *> &exitWindows();

    // Moves every card but `excluded` to its slot.
    static void repositionStack(const QuickAccessOverlay *excluded = nullptr);
    // The screen under the pointer, else the primary screen, else the first one.
    static QScreen *hostScreen();

    ~QuickAccessOverlay() override;

    void perform(Action action);
    // Takes the card off screen and out of the stack; with `reposition` the rest close the gap
    // 0.1 s later; with `animated` the card slides out to the left.
    void dismiss(bool animated, bool reposition);

    // The temporary file of the capture for a drag or a share, written once per card.
    std::optional<std::filesystem::path> writeTempFile();
    // The capture as it is now: the source file loaded afresh (it may have been edited since
    // the card appeared), or the held capture when there is no readable file.
    CapturedImage upToDate() const;

    const CapturedImage &image() const { return image_; }
    QWidget *panel() const { return panel_.get(); }
    HoverThumbnailView *view() const { return view_; }
    // A bitmap of the card's face; null when it cannot be made.
    QImage snapshotImage() const;

private:
    explicit QuickAccessOverlay(const CapturedImage &image);

    void slideIn();
    void moveTo(QPointF origin);
    void saveAs();
    void finishSaveAs(const std::filesystem::path &dest);
    void share();
    void upload();
    void playExit();
    void animateContent(QPointF from, int durationMs, bool fade);

    std::unique_ptr<QWidget> panel_;
    HoverThumbnailView *view_ = nullptr;
    CapturedImage image_;
    QSizeF size_;
    std::optional<std::filesystem::path> tempFileURL_;
    QPointer<QVariantAnimation> contentAnimation_;
    bool inStack_ = false;
    // An upload is under way: a second press starts none.
    bool uploading_ = false;
};

} // namespace pictavo
