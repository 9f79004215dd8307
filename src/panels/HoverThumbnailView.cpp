/*
 * Builds the face of a card and turns mouse input on it into callbacks. The constructor scales the
 * capture down once, and both the painted box and the drag picture use that copy. Buttons report
 * through tags that actionMap_ resolves to actions, while the press, move and release handlers
 * share a few flags that tell a click from a drag. A drag runs to its end inside beginDragOut, and
 * its outcome is reported one turn of the event loop later.
 */
#include "panels/HoverThumbnailView.h"

#include "panels/QAPanelButton.h"

#include <QDrag>
#include <QLineF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace pictavo {

namespace {

// The box that shows the thumbnail: a rounded, clipped, nearly black well with a hairline edge.
class HoverThumbnailBox : public QWidget {
public:
    HoverThumbnailBox(const QImage &thumbnail, QWidget *parent)
        : QWidget(parent), thumbnail_(thumbnail) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF r(rect());
        QPainterPath shape;
        shape.addRoundedRect(r, 7, 7);
        p.fillPath(shape, QColor(19, 19, 22));
        if (!thumbnail_.isNull()) {
            // Fits the whole picture and centres it, so the dark fill shows where the proportions
            // differ: a 400x200 picture in a 200x150 box is drawn 200x100, with 25 free above and
            // below.
            const QSizeF s = QSizeF(thumbnail_.size()).scaled(r.size(), Qt::KeepAspectRatio);
            const QRectF target(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2,
                                s.width(), s.height());
            // Keeps the picture's square corners inside the rounding. The clip is lifted again so
            // that it does not cut into the hairline drawn along the same path.
            p.setClipPath(shape);
            p.drawImage(target, thumbnail_);
            p.setClipping(false);
        }
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.14), 0.5));
        p.drawPath(shape);
    }

private:
    QImage thumbnail_;
};

struct HoverBarRow {
    const char *symbol;
    const char *text;
    QuickAccessOverlayAction action;
};

// The bar's buttons left to right; the row is the button's tag.
constexpr HoverBarRow kHoverBarRows[] = {
    {"pencil.line", "注釈", QuickAccessOverlayAction::annotate},
    {"doc.on.doc", "コピー", QuickAccessOverlayAction::copy},
    {"arrow.down.to.line", "保存", QuickAccessOverlayAction::save},
    {"square.and.arrow.up", "共有", QuickAccessOverlayAction::share},
    {"icloud.and.arrow.up", "アップロード", QuickAccessOverlayAction::upload},
};

// These tags share actionMap_ with the bar's, which are the row indexes 0 to 4, so they must stay
// clear of that range.
constexpr int kHoverCloseTag = 100;
constexpr int kHoverPinTag = 101;
// A press must travel further than this before the thumbnail leaves the card.
constexpr double kHoverDragDistance = 6;

} // namespace

QImage HoverThumbnailView::thumbnailOf(const QImage &image, QSize box, double dpr) {
    if (image.isNull() || box.isEmpty())
        return image;
    // The bounds are in device pixels and at least 1x1. A 5000x2500 capture for a 200x150 box at
    // ratio 2 has bounds of 400x300 and a target of 400x200.
    const QSize target = image.size().scaled((QSizeF(box) * dpr).toSize().expandedTo(QSize(1, 1)),
                                             Qt::KeepAspectRatio);
    // Small images are not enlarged, and they come back with the pixel ratio they arrived with.
    if (target.width() >= image.width())
        return image;
    // A cheap nearest-pixel pass down to twice the target first, so the smooth pass only ever
    // reads about four pixels per output pixel.
    QImage work = image;
    // The 5000x2500 capture above drops to 800x400 here and is then smoothed to 400x200. An image
    // already under twice the target goes straight to the smooth pass.
    const QSize twice = target * 2;
    if (twice.width() < work.width() && twice.height() < work.height())
        work = work.scaled(twice, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QImage out = work.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Makes the copy count in logical units: 400 pixels at ratio 2 are 200 wide when painted.
    out.setDevicePixelRatio(dpr);
    return out;
}

HoverThumbnailView::HoverThumbnailView(const QSize &size, const QImage &image, QWidget *parent)
    : QWidget(parent) {
    resize(size);
    const int w = size.width();
    const int h = size.height();
    // Leaves 8 at the left, right and top, and 42 below: a gap of 6, the 28-high button row and a
    // margin of 8.
    const QSize boxSize(w - 16, h - 50);
    thumbnail_ = thumbnailOf(image, boxSize, 2.0);
    thumbBox_ = new HoverThumbnailBox(thumbnail_, this);
    thumbBox_->setGeometry(8, 8, boxSize.width(), boxSize.height());

    // The close and pin buttons are children of the box, so their positions are relative to it and
    // they paint above the thumbnail.
    auto *close = new QAPanelButton(true, QStringLiteral("xmark"), QStringLiteral("閉じる"),
                                    kHoverCloseTag, thumbBox_);
    close->move(6, 6);
    auto *pin = new QAPanelButton(true, QStringLiteral("pin"), QStringLiteral("ピン留め"),
                                  kHoverPinTag, thumbBox_);
    pin->move(boxSize.width() - 30, 6);
    actionMap_[kHoverCloseTag] = Action::close;
    actionMap_[kHoverPinTag] = Action::pin;

    // Each bar button is centred in one of five equal slots. At a width of 216 a slot is 40, which
    // puts the buttons at 14, 54, 94, 134 and 174. The count of five has to match kHoverBarRows.
    const double slot = (w - 16) / 5.0;
    for (int i = 0; i < 5; ++i) {
        const HoverBarRow &row = kHoverBarRows[i];
        auto *b = new QAPanelButton(false, QString::fromUtf8(row.symbol),
                                    QString::fromUtf8(row.text), i, this);
        b->move(int(std::lround(8 + slot * i + (slot - 28) / 2)), h - 8 - 28);
        actionMap_[i] = row.action;
    }
    // findChildren searches recursively, so this reaches the two buttons inside the box as well as
    // the bar's. It has to run after all of them exist.
    for (QAPanelButton *b : findChildren<QAPanelButton *>())
        QObject::connect(b, &QAbstractButton::clicked, this,
                         [this, b] { buttonPressed(b->tag()); });
    runDrag = [](QDrag &drag) { return drag.exec(Qt::CopyAction, Qt::CopyAction); };
}

QAPanelButton *HoverThumbnailView::button(int tag) const {
    for (QAPanelButton *b : findChildren<QAPanelButton *>())
        if (b->tag() == tag)
            return b;
    return nullptr;
}

void HoverThumbnailView::buttonPressed(int tag) {
    // find leaves the map alone for an unknown tag, where operator[] would insert an entry and
    // report its default action.
    const auto it = actionMap_.find(tag);
    if (it != actionMap_.end() && onAction)
        onAction(it->second);
}

void HoverThumbnailView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath glass;
    glass.addRoundedRect(QRectF(rect()), 10, 10);
    // The dark glass: a deep backing with the card's grey tint over it.
    p.fillPath(glass, QColor::fromRgbF(0.09, 0.09, 0.1, 0.78));
    p.fillPath(glass, QColor::fromRgbF(46 / 255.0, 46 / 255.0, 50 / 255.0, 0.6));
}

void HoverThumbnailView::mousePressEvent(QMouseEvent *e) {
    mouseDownPoint_ = e->position();
    isDragging_ = false;
    pressSpent_ = false;
    clickCount_ = 1;
    e->accept();
}

// Qt delivers a double click as press, release, double click, release. The first release may
// already have reported open, and a count of 2 keeps the second from reporting it again.
void HoverThumbnailView::mouseDoubleClickEvent(QMouseEvent *e) {
    mouseDownPoint_ = e->position();
    isDragging_ = false;
    pressSpent_ = false;
    clickCount_ = 2;
    e->accept();
}

void HoverThumbnailView::mouseMoveEvent(QMouseEvent *e) {
    e->accept();
    // One press carries at most one drag out.
    if (isDragging_ || pressSpent_ || !(e->buttons() & Qt::LeftButton))
        return;
    // The press point decides, not the current one: a press that began elsewhere on the card
    // cannot turn into a drag by crossing the thumbnail.
    if (!thumbBox_->geometry().contains(mouseDownPoint_.toPoint()))
        return;
    if (QLineF(mouseDownPoint_, e->position()).length() <= kHoverDragDistance)
        return;
    if (!onDragFile)
        return;
    // The file is requested only once the pointer has travelled far enough. When none is given the
    // press is not spent, so the next move asks again.
    const std::optional<std::filesystem::path> file = onDragFile();
    if (!file)
        return;
    beginDragOut(*file);
}

void HoverThumbnailView::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
    // A press that went out as a drag must not also open the capture if its release still arrives
    // here.
    if (isDragging_ || pressSpent_ || clickCount_ != 1)
        return;
    // A click is a press and a release both on the thumbnail.
    const QRect box = thumbBox_->geometry();
    if (box.contains(mouseDownPoint_.toPoint()) && box.contains(e->position().toPoint()) &&
        onAction)
        onAction(Action::open);
}

void HoverThumbnailView::beginDragOut(const std::filesystem::path &file) {
    // Set before the drag runs, because exec spins an event loop of its own and a move handled
    // there must not start a second drag.
    isDragging_ = true;
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    // The drag takes ownership of the mime data.
    drag->setMimeData(mime);
    if (!thumbnail_.isNull()) {
        // Bounds the picture by the card's size in device pixels, so that with the thumbnail's
        // ratio applied below it appears no larger than the card.
        const QSize face =
            QSizeF(thumbnail_.size())
                .scaled(QSizeF(size()) * thumbnail_.devicePixelRatio(), Qt::KeepAspectRatio)
                .toSize();
        QPixmap pm = QPixmap::fromImage(
            thumbnail_.scaled(face, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        pm.setDevicePixelRatio(thumbnail_.devicePixelRatio());
        drag->setPixmap(pm);
        // The hot spot is in logical units, so the pixel size is divided first; the pointer then
        // holds the picture by its centre.
        const QSizeF shown = QSizeF(pm.size()) / pm.devicePixelRatio();
        drag->setHotSpot(QPointF(shown.width() / 2, shown.height() / 2).toPoint());
    }
    if (onDragBegan)
        onDragBegan();
    // The default runner returns only when the drag is over. An empty runDrag counts as a drag
    // that nothing took.
    const Qt::DropAction result = runDrag ? runDrag(*drag) : Qt::IgnoreAction;
    drag->deleteLater();
    isDragging_ = false;
    pressSpent_ = true;
    // The card reacts once the drag has fully unwound.
    QTimer::singleShot(0, this, [this, result] {
        // An accepted drop closes the card and anything else counts as cancelled. With this view
        // as the timer's context, the callback is dropped if the view is destroyed first.
        if (result != Qt::IgnoreAction) {
            if (onAction)
                onAction(Action::close);
        } else if (onDragCancelled) {
            onDragCancelled();
        }
    });
}

} // namespace pictavo
