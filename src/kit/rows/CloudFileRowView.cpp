/*
 * Builds a sidebar row from child widgets placed by hand, and turns mouse input into a click, a
 * drag or a context menu. Setters store the state and update the children that show it; the tile
 * paints itself from fields the row writes before asking for a repaint. A left press on a visible
 * row records a position, and either a long enough move or the release consumes it, so one press
 * gives a click or a drag but not both. Clicks and menu actions end in closures the owner may
 * leave unset.
 */
#include "kit/rows/CloudFileRowView.h"

#include "foundation/Localization.h"
#include "kit/controls/KitDrag.h"
#include "kit/feedback/Spinner.h"
#include "kit/icons/KitIcons.h"
#include "kit/rows/SidebarFolderRow.h"
#include "kit/theme/EditorTheme.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

namespace {

QColor white(double alpha) {
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

// The thumbnail tile: the image fitted inside, over white at 7 %, in a rounded border.
class CloudThumbTile : public QWidget {
public:
    explicit CloudThumbTile(QWidget *parent) : QWidget(parent) {
        setFixedSize(CloudFileRowView::tileWidth, CloudFileRowView::tileHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QImage image;
    QColor border = white(0.12);
    double borderWidth = 1;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath clip;
        clip.addRoundedRect(box, 5, 5);
        p.fillPath(clip, white(0.07));
        if (!image.isNull()) {
            p.save();
            p.setClipPath(clip);
            // The box is 55 × 41, so a 1920 × 1080 image becomes about 55 × 31 and sits about 5
            // below the box's top.
            QSizeF fitted = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(0, 0), fitted);
            target.moveCenter(box.center());
            p.drawImage(target, image);
            p.restore();
        }
        // A stroke is centred on its path, so moving the path in by half the width keeps the whole
        // border inside the widget: 0.5 for width 1, 1 for the selected width 2.
        const double inset = borderWidth / 2;
        p.setPen(QPen(border, borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 5, 5);
    }
};

// A sidebar builds hundreds of rows with the same few symbols: each is drawn once (an unknown
// name too, as a null pixmap) and shared by every row.
QPixmap cachedSymbol(const QString &name, double pointSize, const QColor &tint) {
    static QHash<QString, QPixmap> drawn;
    // Size and colour are baked into the pixmap, so both belong in the key. The hex value includes
    // alpha, which keeps white at 35 % and white at 90 % apart.
    const QString key = name + QLatin1Char('|') + QString::number(pointSize) + QLatin1Char('|') +
                        QString::number(tint.rgba(), 16);
    auto it = drawn.constFind(key);
    if (it == drawn.constEnd())
        it = drawn.insert(key, KitIcons::symbol(name, pointSize, tint));
    return *it;
}

// The text colour of a label, set through its palette: a style sheet per label would give each
// row's labels a style of their own to build and polish.
void setTextColor(QLabel *label, const QColor &color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

QLabel *symbolLabel(QWidget *parent, const QString &name, double pointSize, const QColor &tint) {
    auto *label = new QLabel(parent);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPixmap pm = cachedSymbol(name, pointSize, tint);
    label->setPixmap(pm);
    // The size follows the point size and not the pixmap, so a null pixmap leaves the geometry
    // unchanged: 14 points give a 16 × 16 label.
    label->setFixedSize(int(std::ceil(pointSize)) + 2, int(std::ceil(pointSize)) + 2);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void addShadow(QWidget *w, double opacity) {
    auto *shadow = new QGraphicsDropShadowEffect(w);
    QColor c(Qt::black);
    c.setAlphaF(float(opacity));
    shadow->setColor(c);
    shadow->setBlurRadius(4);
    // With no offset the blur spreads evenly around the symbol, which sets it off from a bright
    // picture on all sides.
    shadow->setOffset(0, 0);
    w->setGraphicsEffect(shadow);
}

// Both positions are in the parent's coordinates, so child and tile must be siblings, and the tile
// must be moved first.
void centreIn(QWidget *child, const QWidget *tile) {
    child->move(tile->x() + (tile->width() - child->width()) / 2,
                tile->y() + (tile->height() - child->height()) / 2);
}

} // namespace

const QString &CloudFileRowView::cloudDragType() {
    // Sharing the folder row's constant keeps the type written by the drag equal to the one used
    // there.
    return SidebarFolderRow::cloudDragType;
}

CloudFileRowView::CloudFileRowView(const QString &fileID, const QString &url, const QString &name,
                                   const QString &meta, const QString &iconName, bool isVideo,
                                   QWidget *parent)
    : QWidget(parent), fileID(fileID), urlString(url), isVideo(isVideo), iconName(iconName),
      fullName_(name) {
    setFixedHeight(rowHeight);
    setToolTip(urlString);
    setAccessibleName(name);
    setAttribute(Qt::WA_Hover);

    tile_ = new CloudThumbTile(this);
    thumbIcon_ = symbolLabel(this, iconName, 14, white(0.35));
    // A name without a symbol yields a null pixmap; the flag then also stops setBusy from showing
    // an empty label later.
    iconKnown_ = !thumbIcon_->pixmap().isNull();
    thumbIcon_->setVisible(iconKnown_);
    playBadge_ = symbolLabel(this, QStringLiteral("play.circle.fill"), 15, white(0.9));
    addShadow(playBadge_, 0.6);
    playBadge_->setVisible(isVideo);
    lockBadge_ = symbolLabel(this, QStringLiteral("lock.fill"), 9, white(0.9));
    addShadow(lockBadge_, 0.7);
    lockBadge_->hide();
    spinner_ = new Spinner(this);
    spinner_->hide();

    name_ = new QLabel(this);
    QFont nameFont = name_->font();
    nameFont.setPointSizeF(11.5);
    name_->setFont(nameFont);
    setTextColor(name_, QColor(255, 255, 255, 235)); // white at 92 %
    name_->setMaximumWidth(int(nameMaxWidth));
    meta_ = new QLabel(meta, this);
    QFont metaFont = EditorTheme::mono();
    metaFont.setPointSizeF(10);
    meta_->setFont(metaFont);
    setTextColor(meta_, QColor(255, 255, 255, 115)); // white at 45 %
    // The labels let the mouse through, so a press on the text reaches the row's own handlers.
    for (QLabel *l : {name_, meta_})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The name label is still empty here; this call puts the elided text into it.
    layoutName();
}

void CloudFileRowView::setVisibility(std::optional<QString> visibility) {
    visibility_ = std::move(visibility);
    // An unknown visibility hides the badge just as "public" does.
    lockBadge_->setVisible(visibility_ && *visibility_ == QLatin1String("private"));
}

void CloudFileRowView::setSelected(bool selected) {
    if (selected == selected_)
        return;
    selected_ = selected;
    // The member is a plain QWidget pointer because the tile's class exists only in this .cpp; the
    // constructor creates it as a CloudThumbTile, which makes the cast valid.
    auto *tile = static_cast<CloudThumbTile *>(tile_);
    tile->border = selected ? EditorTheme::accent() : white(0.12);
    tile->borderWidth = selected ? 2 : 1;
    tile->update();
    update();
}

void CloudFileRowView::setBusy(bool busy) {
    busy_ = busy;
    spinner_->setVisible(busy);
    // The placeholder comes back after the busy state only if its symbol exists and no thumbnail
    // has arrived in the meantime.
    thumbIcon_->setVisible(iconKnown_ && !busy && thumb_.isNull());
}

void CloudFileRowView::setThumbnail(const QImage &image) {
    // A null image is ignored, so the current picture or placeholder stays.
    if (image.isNull())
        return;
    thumb_ = image;
    auto *tile = static_cast<CloudThumbTile *>(tile_);
    tile->image = image;
    tile->update();
    thumbIcon_->hide();
}

QString CloudFileRowView::meta() const {
    return meta_->text();
}

bool CloudFileRowView::shows(const QString &url, const QString &name, const QString &meta,
                             const QString &icon, bool video) const {
    // The name is compared in full, not as the label's elided text. The file id, visibility and
    // thumbnail take no part in the answer.
    return urlString == url && fullName_ == name && meta_->text() == meta && iconName == icon &&
           isVideo == video;
}

bool CloudFileRowView::placeholderShown() const {
    // isVisibleTo tells whether the child would appear once the row is shown, so the answer also
    // holds for a row that is not on screen.
    return thumbIcon_->isVisibleTo(this);
}
bool CloudFileRowView::playBadgeShown() const {
    return playBadge_->isVisibleTo(this);
}
bool CloudFileRowView::lockBadgeShown() const {
    return lockBadge_->isVisibleTo(this);
}
bool CloudFileRowView::spinnerShown() const {
    return spinner_->isVisibleTo(this);
}
QColor CloudFileRowView::rowBackground() const {
    return selected_ ? white(0.08) : QColor(Qt::transparent);
}
QColor CloudFileRowView::tileBorder() const {
    return static_cast<CloudThumbTile *>(tile_)->border;
}
double CloudFileRowView::tileBorderWidth() const {
    return static_cast<CloudThumbTile *>(tile_)->borderWidth;
}

void CloudFileRowView::resizeEvent(QResizeEvent *) {
    layoutName();
}

void CloudFileRowView::layoutName() {
    tile_->move(0, (height() - tileHeight) / 2);
    centreIn(thumbIcon_, tile_);
    centreIn(playBadge_, tile_);
    centreIn(spinner_, tile_);
    // The badge is 11 × 11, so in a 50-point row it lands at (42, 33), in the tile's lower right
    // corner.
    lockBadge_->move(tile_->x() + tileWidth - 3 - lockBadge_->width(),
                     tile_->y() + tileHeight - 2 - lockBadge_->height());
    // The text column starts 10 after the tile and ends at least 4 before the row's edge; the
    // name is cut in its middle to at most 150 points.
    const int left = tileWidth + 10;
    // At the hinted width of 268 the room is 268 - 66 - 4 = 198 and the name gets its limit of
    // 150; at 120 it gets 50. A very narrow row gives 0, not a negative width.
    const int room = std::max(0, width() - left - 4);
    const int nameWidth = std::min(int(nameMaxWidth), room);
    const QFontMetrics nameMetrics(name_->font());
    const QString shown = nameMetrics.elidedText(fullName_, Qt::ElideMiddle, nameWidth);
    name_->setText(shown);
    // This must precede setGeometry below, which reads the width back. The extra pixel leaves some
    // slack around the measured text unless the limit is reached.
    name_->setFixedWidth(std::min(nameWidth, nameMetrics.horizontalAdvance(shown) + 1));
    const QFontMetrics metaMetrics(meta_->font());
    const int nameH = nameMetrics.height();
    const int metaH = metaMetrics.height();
    // Name, gap of 3 and meta line are centred as one block: heights of 14 and 13 give (50 - 30) /
    // 2 = 10.
    const int top = (height() - (nameH + 3 + metaH)) / 2;
    name_->setGeometry(left, top, name_->width(), nameH);
    meta_->setGeometry(left, top + nameH + 3, room, metaH);
    lockBadge_->raise();
    spinner_->raise();
}

void CloudFileRowView::paintEvent(QPaintEvent *) {
    if (!selected_)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(rowBackground());
    p.drawRoundedRect(QRectF(rect()), 6, 6);
}

void CloudFileRowView::mousePressEvent(QMouseEvent *e) {
    // Accepted for every button, so the press does not travel on to the parent widget.
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    // A row that no shown window holds has nothing to drag across: the press is a click.
    if (!isVisible()) {
        if (onEdit)
            onEdit();
        return;
    }
    // Window coordinates keep the measured distance independent of the row's own position, for
    // instance when the list scrolls.
    press_ = e->scenePosition();
}

void CloudFileRowView::mouseMoveEvent(QMouseEvent *e) {
    e->accept();
    if (!press_)
        return;
    const QPointF d = e->scenePosition() - *press_;
    // The distance is the straight line: 3 across and 3 down is about 4.24 and starts a drag,
    // while exactly 4 does not.
    if (std::hypot(d.x(), d.y()) <= dragDistance)
        return;
    // Cleared before the drag starts, so a release arriving afterwards is not taken for a click.
    press_.reset();
    startDrag();
}

void CloudFileRowView::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
    if (e->button() != Qt::LeftButton || !press_)
        return;
    // The row is back in its idle state before the closure runs.
    press_.reset();
    if (onEdit)
        onEdit();
}

void CloudFileRowView::startDrag() {
    auto *mime = new QMimeData;
    mime->setData(cloudDragType(), fileID.toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    QPixmap preview;
    if (!thumb_.isNull())
        preview = QPixmap::fromImage(
            thumb_.scaled(dragWidth, dragHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        preview = KitIcons::symbol(QStringLiteral("photo"), dragHeight, white(0.9), 1.0);
    if (!preview.isNull()) {
        // The preview fills the 48 × 36 frame, centred.
        QPixmap frame(dragWidth, dragHeight);
        frame.fill(Qt::transparent);
        QPainter p(&frame);
        // A 16:9 thumbnail scales to 48 × 27 and is drawn 4 down; the rest of the frame stays
        // transparent.
        p.drawPixmap((dragWidth - preview.width()) / 2, (dragHeight - preview.height()) / 2,
                     preview);
        // Painting has to finish before the pixmap is handed to the drag.
        p.end();
        drag->setPixmap(frame);
        drag->setHotSpot(QPoint(0, 0));
    }
    KitDrag::exec(drag, Qt::MoveAction, Qt::MoveAction);
}

QMenu *CloudFileRowView::buildMenu(QWidget *parent) {
    auto *menu = new QMenu(parent);
    // The actions hold a guarded pointer, so one triggered after the row is destroyed does
    // nothing. Each looks its closure up when triggered, not when the menu is built.
    QPointer<CloudFileRowView> self(this);
    menu->addAction(LE(QStringLiteral("編集")), [self] {
        if (self && self->onEdit)
            self->onEdit();
    });
    menu->addAction(LE(QStringLiteral("ブラウザで開く")), [self] {
        if (self && self->onOpen)
            self->onOpen(self->urlString);
    });
    menu->addAction(LE(QStringLiteral("リンクをコピー")), [self] {
        if (self && self->onCopyLink)
            self->onCopyLink(self->urlString);
    });
    // The item needs both a known visibility and a handler. Its direction is fixed when the menu
    // is built: a private file offers "public", anything else offers "private".
    if (visibility_ && onToggleVisibility) {
        const bool isPrivate = *visibility_ == QLatin1String("private");
        menu->addAction(isPrivate ? LE(QStringLiteral("公開リンクを有効にする"))
                                  : LE(QStringLiteral("公開リンクを無効にする")),
                        [self, isPrivate] {
                            if (self && self->onToggleVisibility)
                                self->onToggleVisibility(isPrivate ? QStringLiteral("public")
                                                                   : QStringLiteral("private"));
                        });
    }
    if (moveMenuProvider) {
        if (QMenu *sub = moveMenuProvider()) {
            menu->addSeparator();
            // addMenu does not take ownership, so the submenu is reparented explicitly. Passing
            // its window flags matters, because setParent without them would strip the popup
            // window type.
            sub->setParent(menu, sub->windowFlags());
            sub->setTitle(LE(QStringLiteral("移動")));
            menu->addMenu(sub);
        }
    }
    menu->addSeparator();
    menu->addAction(LE(QStringLiteral("削除")), [self] {
        if (self && self->onDelete)
            self->onDelete(self->fileID);
    });
    return menu;
}

void CloudFileRowView::contextMenuEvent(QContextMenuEvent *e) {
    e->accept();
    QMenu *menu = buildMenu(this);
    // popup returns at once, so the menu must outlive this call; it deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

} // namespace pictavo
