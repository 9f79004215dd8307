/*
 * Paints a library row by hand and turns mouse, keyboard and accessibility input into calls on the
 * owner's callbacks. A left press stores a start point, a move past the threshold turns the
 * gesture into a file drag, and the release counts as a click if no drag began. Plain clicks,
 * activation keys and accessibility presses end in onPick with the row's URL. The selection flags
 * steer the painting alone, while the badges are child widgets whose own hidden state also feeds
 * the accessibility help.
 */
#include "kit/rows/HistoryThumbButton.h"
#include "kit/rows/HistoryRowMeta.h"

#include "foundation/Localization.h"
#include "kit/controls/ActivationKeys.h"
#include "kit/controls/DragImageSize.h"
#include "kit/controls/FocusRing.h"
#include "kit/controls/KitDrag.h"
#include "kit/controls/TextBadge.h"
#include "kit/theme/EditorTheme.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

namespace {
// In row coordinates; 7 above, 52 and 7 below make up the fixed row height of 66. QRect::right()
// is left + width - 1, here 86, so the code that needs the true edge at 87 adds 1, and the same
// goes for bottom().
const QRect thumbRect(7, 7, 80, 52);
const QColor systemOrange(0xFF, 0x95, 0x00);
const QColor systemBlue(0x00, 0x7A, 0xFF);

QString unsavedTip() {
    return LE(QStringLiteral("未保存の編集があります"));
}
QString workingTip() {
    return LE(QStringLiteral("ターミナルが裏で編集中です (クリックで戻る)"));
}

} // namespace

HistoryThumbButton::HistoryThumbButton(const QUrl &url, const QImage &image, const QString &title,
                                       const QString &meta, bool selected, bool unsaved,
                                       bool working, std::function<void(const QUrl &)> onPick,
                                       QWidget *parent)
    : QWidget(parent), onPick(std::move(onPick)), url_(url), title_(title), meta_(meta),
      thumb_(image), selected_(selected) {
    KitPressable::installAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    const QString name = QFileInfo(url.toLocalFile()).fileName();
    setAccessibleName(name + QStringLiteral(" · ") + meta);
    setToolTip(name + QLatin1Char('\n') + meta);

    setFixedHeight(66);

    unsavedBadge_ = badge(LE(QStringLiteral("未保存")), systemOrange, unsavedTip());
    workingBadge_ = badge(LE(QStringLiteral("作業中")), systemBlue, workingTip());
    // Both end 4 right of the thumbnail; one rises 6 above it, the other drops 6 below.
    unsavedBadge_->move(thumbRect.right() + 1 + 4 - unsavedBadge_->width(), thumbRect.top() - 6);
    workingBadge_->move(thumbRect.right() + 1 + 4 - workingBadge_->width(),
                        thumbRect.bottom() + 1 + 6 - workingBadge_->height());
    unsavedBadge_->setVisible(unsaved);
    workingBadge_->setVisible(working);
}

// The badge is a child of the row, so Qt deletes it with the row and draws it above the thumbnail.
// Its own tooltip replaces the row's while the pointer is over it.
QWidget *HistoryThumbButton::badge(const QString &text, const QColor &bg, const QString &tip) {
    auto *b = new TextBadge(text,
                            {bg, Qt::white, EditorTheme::font(9, QFont::Bold), 4,
                             QMarginsF(4, 1.5, 4, 1.5), QColor::fromRgbF(0, 0, 0, 0.45f)},
                            this);
    b->setToolTip(tip);
    return b;
}

void HistoryThumbButton::setSelected(bool selected) {
    // An unchanged state costs no repaint, so an owner can set it on a whole list of rows after
    // each selection change.
    if (selected == selected_)
        return;
    selected_ = selected;
    update();
}

void HistoryThumbButton::setMultiSelected(bool multiSelected) {
    if (multiSelected == multiSelected_)
        return;
    multiSelected_ = multiSelected;
    update();
}

QColor HistoryThumbButton::rowBackground() const {
    return selected_ || multiSelected_ ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor(Qt::transparent);
}

QString HistoryThumbButton::accessibilityHelp() const {
    QStringList parts;
    // isHidden() tells whether the badge itself was hidden. isVisible() would also be false while
    // the row or its window is not shown, and the help would come out empty.
    if (!unsavedBadge_->isHidden())
        parts << unsavedTip();
    if (!workingBadge_->isHidden())
        parts << workingTip();
    return parts.join(QStringLiteral(" · "));
}

// Returns false when the press is refused; an accepted press returns true even with no onPick
// installed.
bool HistoryThumbButton::accessibilityPerformPress() {
    if (!isEnabled() || !shownInTree(this))
        return false;
    if (onPick)
        onPick(url_);
    return true;
}

void HistoryThumbButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath rowPath;
    // Inset by 0.75, half of the 1.5 ring pen, so the ring lies wholly inside the widget and is
    // not cut at its edges.
    rowPath.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 9, 9);
    p.fillPath(rowPath, rowBackground());
    if (multiSelected_) {
        QColor ring = EditorTheme::accent();
        ring.setAlphaF(0.9f);
        p.setPen(QPen(ring, 1.5));
        p.drawPath(rowPath);
    }
    QPainterPath thumbPath;
    thumbPath.addRoundedRect(QRectF(thumbRect), 6, 6);
    // The save and restore pair confines the rounded clip to the image; without it the border and
    // the text further down would be clipped to the thumbnail too.
    p.save();
    p.setClipPath(thumbPath);
    p.fillRect(thumbRect, QColor::fromRgbF(1, 1, 1, 0.05f));
    if (!thumb_.isNull()) {
        // Fits the whole image and centres it; the faint fill shows in the bars left over. A 1600
        // × 800 image becomes 80 × 40, so its top lies at 7 + (52 - 40) / 2 = 13. Images smaller
        // than the box are enlarged.
        QSizeF s = thumb_.size();
        s.scale(thumbRect.size(), Qt::KeepAspectRatio);
        const QRectF target(thumbRect.left() + (thumbRect.width() - s.width()) / 2,
                            thumbRect.top() + (thumbRect.height() - s.height()) / 2, s.width(),
                            s.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, thumb_);
    }
    p.restore();
    // The border is inset by half its own width, so the thicker selected ring grows inwards and
    // the thumbnail keeps its outer size.
    const double border = selected_ ? 2 : 1;
    p.setPen(QPen(selected_ ? EditorTheme::selRing() : EditorTheme::hair(), border));
    p.drawRoundedRect(QRectF(thumbRect).adjusted(border / 2, border / 2, -border / 2, -border / 2),
                      6, 6);

    // Title over metadata, 10 right of the thumbnail, each cut at the tail to fit. Metadata too
    // long for one line ("date time · size") takes a line per part, so the time stays whole.
    const double left = thumbRect.right() + 1 + 10;
    // In a row 244 wide, left is 97 and the room is 244 - 7 - 97 = 140. The clamp keeps a very
    // narrow row from giving the text boxes a negative width.
    const double room = std::max(width() - 7 - left, 0.0);
    const QFont titleFont = EditorTheme::font(12, QFont::Medium);
    const QFontMetricsF tm(titleFont), mm(EditorTheme::mono());
    // The fit test measures with the same mono font that draws the lines below; change one and the
    // other has to follow.
    const QStringList metaLines = HistoryRowMeta::lines(
        meta_, [&](const QString &line) { return mm.horizontalAdvance(line) <= room; });
    const double metaHeight = mm.height() * metaLines.size();
    // Title, gap of 3 and all metadata lines are centred as one block, so extra metadata lines
    // push the title up.
    const double top = (height() - (tm.height() + 3 + metaHeight)) / 2;
    p.setFont(titleFont);
    p.setPen(EditorTheme::text());
    p.drawText(QRectF(left, top, room, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title_, Qt::ElideRight, room));
    p.setFont(EditorTheme::mono());
    p.setPen(EditorTheme::textFaint());
    for (int i = 0; i < metaLines.size(); ++i)
        p.drawText(QRectF(left, top + tm.height() + 3 + mm.height() * i, room, mm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   mm.elidedText(metaLines[i], Qt::ElideRight, room));
    // Qt allows one active painter per widget, so this one ends before the focus ring gets the
    // widget.
    p.end();
    FocusRing::paint(this);
}

void HistoryThumbButton::keyPressEvent(QKeyEvent *e) {
    if (ActivationKeys::activates(*e)) {
        accessibilityPerformPress();
        e->accept();
        return;
    }
    // Other keys go to QWidget, which ignores them, so they travel on to the parent.
    QWidget::keyPressEvent(e);
}

void HistoryThumbButton::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // Window coordinates, matched by those in mouseMoveEvent, so the distance does not depend on
    // where the row lies.
    downPoint_ = e->scenePosition();
    pressed_ = true;
    dragged_ = false;
    e->accept();
}

void HistoryThumbButton::mouseMoveEvent(QMouseEvent *e) {
    if (!pressed_ || dragged_)
        return;
    const QPointF d = e->scenePosition() - downPoint_;
    // The comparison is on the straight distance and excludes the limit: with a threshold of 5, a
    // move by (3, 4) measures exactly 5 and is still a click, while (4, 4), about 5.7, starts a
    // drag.
    if (std::hypot(d.x(), d.y()) <= dragStartDistance)
        return;
    // Set before the drag runs, so a further move cannot start a second drag and a release that
    // follows is not taken for a click.
    dragged_ = true;
    // The provider can widen the drag to more files, such as a multi-selection; without one the
    // row drags its own file.
    const QList<QUrl> urls = dragURLsProvider ? dragURLsProvider(url_) : QList<QUrl>{url_};
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    if (!thumb_.isNull()) {
        drag->setPixmap(QPixmap::fromImage(
            thumb_.scaled(thumbRect.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        // Measured from the thumbnail's corner, so the picture appears about where the row shows
        // it: a pointer at (47, 33) gives (40, 26). Over the title the hot spot falls to the right
        // of the picture.
        drag->setHotSpot(e->position().toPoint() - thumbRect.topLeft());
    }
    KitDrag::exec(drag, Qt::CopyAction, Qt::CopyAction);
}

void HistoryThumbButton::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
    if (e->button() != Qt::LeftButton || !pressed_)
        return;
    pressed_ = false;
    if (dragged_)
        return;
    // A disabled row ignores the mouse as it ignores keys and accessibility presses.
    if (!isEnabled())
        return;
    // Other modifiers are masked out, so an Alt click is a plain pick. A Shift or Ctrl click also
    // falls through to onPick when no onModClick is installed.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    if (mods && onModClick) {
        onModClick(url_, mods);
        return;
    }
    if (onPick)
        onPick(url_);
}

void HistoryThumbButton::contextMenuEvent(QContextMenuEvent *e) {
    if (!onContextMenu) {
        QWidget::contextMenuEvent(e);
        return;
    }
    e->accept();
    onContextMenu(url_, e->globalPos(), this);
}

void HistoryThumbButton::focusInEvent(QFocusEvent *e) {
    // Tab can move focus to a row that is scrolled out of view, hence the reveal; the repaint then
    // lets the focus ring appear.
    QWidget::focusInEvent(e);
    FocusRing::revealInScrollAreas(this);
    update();
}

void HistoryThumbButton::focusOutEvent(QFocusEvent *e) {
    QWidget::focusOutEvent(e);
    update();
}

} // namespace pictavo
