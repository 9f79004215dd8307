/*
 * Tells clicks, drags and double clicks on a preset card apart and runs its inline rename,
 * reporting results through the owner's closures. A press sets pressed_ and the start point; the
 * release applies the preset unless a move beyond the threshold has turned the press into a drag.
 * A drag carries the preset's name, and the card it is dropped on reports both names. While
 * renaming, a filter on the whole application watches for presses outside the field, and endRename
 * removes it. The card never changes its own name: a new one is only reported.
 */
#include "kit/presets/PresetCardView.h"

#include "foundation/Localization.h"
#include "kit/controls/DragImageSize.h"
#include "kit/controls/KitDrag.h"
#include "kit/controls/TextBadge.h"
#include "kit/theme/EditorTheme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <cmath>

namespace pictavo {

const QString PresetCardView::dragType = QStringLiteral("com.zantrel.pictavo.preset");

namespace {

const QColor badgeYellow = QColor::fromRgbF(1.0, 0.84f, 0.04f);

// The dark strip behind the name: clear at its top edge, black at 82 % at its bottom edge.
class ScrimView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
        g.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.82f));
        p.fillRect(rect(), g);
    }
};

// The label has no parent until a layout takes it in. It lets mouse events through, so a press on
// the text reaches the card.
QLabel *coloured(const QString &text, const QFont &font, const QColor &colour) {
    auto *l = new QLabel(text);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

} // namespace

PresetCardView::PresetCardView(const QString &name, QWidget *parent)
    : QWidget(parent), presetName_(name) {
    setAcceptDrops(true);
    menuBadge_ = new QToolButton(this);
    menuBadge_->setText(QStringLiteral("\u22EF"));
    menuBadge_->setFixedSize(18, 18);
    menuBadge_->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; font-weight: bold; border: none; border-radius: 6px;"
        " background: rgba(0, 0, 0, 107); }"));
    menuBadge_->setFont(EditorTheme::font(13, QFont::Bold));
    connect(menuBadge_, &QToolButton::clicked, this, [this] {
        if (onMenu)
            onMenu(menuBadge_);
    });
    pinBadge_ =
        new TextBadge(LE(QStringLiteral("既定")),
                      {badgeYellow, QColor::fromRgbF(0.1f, 0.1f, 0.1f),
                       EditorTheme::font(8.5, QFont::Bold), 5, QMarginsF(5, 2, 5, 2), std::nullopt},
                      this);
    pinBadge_->setAttribute(Qt::WA_TransparentForMouseEvents);
    pinBadge_->hide();

    scrim_ = new ScrimView(this);
    scrim_->setAttribute(Qt::WA_TransparentForMouseEvents);
    nameLabel_ = coloured(LE(name), EditorTheme::font(10.5, QFont::DemiBold), Qt::white);
    // The name's width does not count toward the layout's minimum, so a long name is cut off
    // instead of pushing the modified mark out.
    nameLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    dirtyLabel_ = coloured(QStringLiteral("*"), EditorTheme::font(12, QFont::Black), badgeYellow);
    dirtyLabel_->hide();
    auto *row = new QHBoxLayout(scrim_);
    row->setContentsMargins(7, 0, 6, 5);
    row->setSpacing(3);
    row->addWidget(nameLabel_, 1, Qt::AlignBottom);
    row->addWidget(dirtyLabel_, 0, Qt::AlignBottom);

    renameField_ = new QLineEdit(this);
    renameField_->setFont(EditorTheme::font(10.5, QFont::DemiBold));
    renameField_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 5px; padding: 0 3px; }")
            .arg(EditorTheme::field().name(), EditorTheme::text().name(),
                 EditorTheme::hover().name()));
    renameField_->hide();
    renameField_->installEventFilter(this);
    // Return emits both signals; endRename ignores the second call because renaming_ is already
    // false.
    connect(renameField_, &QLineEdit::returnPressed, this, [this] { endRename(true); });
    connect(renameField_, &QLineEdit::editingFinished, this, [this] { endRename(true); });
    resize(sizeHint());
}

PresetCardView::~PresetCardView() {
    if (monitoring_)
        qApp->removeEventFilter(this);
}

void PresetCardView::setThumbnail(const QImage &image) {
    thumb_ = image;
    update();
}

void PresetCardView::setDefaultBadgeVisible(bool visible) {
    pinBadge_->setVisible(visible);
}
void PresetCardView::setDirty(bool dirty) {
    dirtyLabel_->setVisible(dirty);
}

// For two spaces, Wide and a tab, b stops at 2 and e at 6, leaving Wide. A text of blanks only
// ends with b equal to e and gives an empty string.
QString PresetCardView::trimmedName(const QString &text) {
    int b = 0, e = int(text.size());
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

// At 130 × 86 the menu badge sits at x = 108, the scrim covers y 62 to 86, and the rename field is
// 120 wide with its lower edge 4 above the card's.
void PresetCardView::layoutParts() {
    menuBadge_->move(width() - 4 - 18, 4);
    pinBadge_->move(5, 5);
    scrim_->setGeometry(0, height() - 24, width(), 24);
    const int fh = renameField_->sizeHint().height();
    renameField_->setGeometry(5, height() - 4 - fh, width() - 10, fh);
}

void PresetCardView::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    layoutParts();
}

void PresetCardView::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip rounds the corners of the fill and of the thumbnail, which is stretched to the card
    // whatever its proportions.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 9, 9);
    p.setClipPath(clip);
    if (thumb_.isNull())
        p.fillRect(rect(), EditorTheme::card());
    else
        p.drawImage(QRectF(rect()), thumb_);
}

void PresetCardView::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    downPoint_ = e->scenePosition();
    didDrag_ = false;
    pressed_ = !renaming_;
    e->accept();
}

void PresetCardView::mouseDoubleClickEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton && !renaming_) {
        // Qt sends press, release, double click, release: the first release has already applied
        // the preset, and with pressed_ false the second does not apply it again.
        pressed_ = false;
        beginInlineRename();
    }
    e->accept();
}

void PresetCardView::mouseMoveEvent(QMouseEvent *e) {
    if (renaming_ || didDrag_ || !pressed_)
        return;
    const QPointF d = e->scenePosition() - downPoint_;
    if (std::hypot(d.x(), d.y()) > dragStartDistance) {
        // Set before the drag starts, so that further moves and the release of this press do
        // nothing.
        didDrag_ = true;
        startReorderDrag();
    }
}

void PresetCardView::mouseReleaseEvent(QMouseEvent *e) {
    e->accept();
    if (e->button() != Qt::LeftButton || renaming_ || didDrag_ || !pressed_)
        return;
    pressed_ = false;
    if (onApply)
        onApply();
}

void PresetCardView::contextMenuEvent(QContextMenuEvent *e) {
    e->accept();
    if (onMenu)
        onMenu(this);
}

void PresetCardView::startReorderDrag() {
    auto *mime = new QMimeData;
    mime->setData(dragType, presetName_.toUtf8());
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(grab());
    // downPoint_ is in window coordinates; taking off the card's origin there gives the grabbed
    // point within the pixmap: (250, 140) on a card at (200, 100) gives (50, 40).
    drag->setHotSpot((downPoint_ - mapTo(window(), QPoint(0, 0))).toPoint());
    KitDrag::exec(drag, Qt::MoveAction, Qt::MoveAction);
    pressed_ = false;
}

void PresetCardView::dragEnterEvent(QDragEnterEvent *e) {
    if (e->mimeData()->hasFormat(dragType))
        e->acceptProposedAction();
    else
        e->ignore();
}

void PresetCardView::dragMoveEvent(QDragMoveEvent *e) {
    if (e->mimeData()->hasFormat(dragType))
        e->acceptProposedAction();
}

void PresetCardView::dropEvent(QDropEvent *e) {
    if (!e->mimeData()->hasFormat(dragType)) {
        e->ignore();
        return;
    }
    const QString dragged = QString::fromUtf8(e->mimeData()->data(dragType));
    // A card dropped on itself carries its own name and changes no order.
    if (dragged.isEmpty() || dragged == presetName_) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    if (onReorder)
        onReorder(dragged, presetName_);
}

void PresetCardView::beginInlineRename() {
    if (!renamable || renaming_)
        return;
    renaming_ = true;
    renameField_->setText(presetName_);
    renameField_->show();
    renameField_->raise();
    scrim_->hide();
    renameField_->setFocus(Qt::OtherFocusReason);
    renameField_->selectAll();
    // The filter goes on the application because a press elsewhere may land on a widget that takes
    // no focus, and the field would then keep its focus.
    qApp->installEventFilter(this);
    monitoring_ = true;
}

void PresetCardView::endRename(bool commit) {
    if (!renaming_)
        return;
    // Cleared first: clearFocus() below makes the field emit editingFinished, which calls
    // endRename(true) again. With the flag still set, Escape would commit the text it is meant to
    // drop.
    renaming_ = false;
    if (monitoring_) {
        qApp->removeEventFilter(this);
        monitoring_ = false;
    }
    const QString text = trimmedName(renameField_->text());
    if (renameField_->hasFocus())
        renameField_->clearFocus();
    renameField_->hide();
    scrim_->show();
    if (commit && !text.isEmpty() && text != presetName_ && onCommitRename)
        onCommitRename(text);
}

// Serves two registrations: on the field for Escape, and during a rename also on the application
// for presses. Escape is swallowed, while a press goes on to its target after ending the rename.
bool PresetCardView::eventFilter(QObject *watched, QEvent *event) {
    if (watched == renameField_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        endRename(false);
        return true;
    }
    if (monitoring_ && renaming_ && event->type() == QEvent::MouseButtonPress &&
        watched->isWidgetType()) {
        auto *me = static_cast<QMouseEvent *>(event);
        auto *w = static_cast<QWidget *>(watched);
        if (me->button() == Qt::LeftButton || me->button() == Qt::RightButton) {
            // Another window can lie over the field on screen, so the position alone does not show
            // that the press was meant for it.
            const bool otherWindow = w->window() != window();
            const QPoint inField = renameField_->mapFromGlobal(me->globalPosition().toPoint());
            if (otherWindow || !renameField_->rect().contains(inField))
                endRename(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace pictavo
