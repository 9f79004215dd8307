/*
 * Draws the track header column and turns mouse input on it into the editor's callbacks. Rows
 * enter through setRows(), which builds a new layout and carries over the drawings that still fit;
 * painting, hit tests and drags then read that one layout. line() makes a row's drawing when it is
 * first painted. press() toggles a badge, selects, opens the rename field or starts a drag, which
 * the move and release handlers carry on. Callbacks may replace the rows, so the code around them
 * must not rely on earlier row references or positions.
 */
#include "video/timeline/TrackHeaderColumn.h"

#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"
#include "video/timeline/BandFill.h"
#include "video/timeline/TLTheme.h"
#include "video/timeline/TrackHeaderLine.h"

#include <QHash>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

constexpr double kNameSize = TrackHeaderLine::nameSize;

// Text whose top-left corner is at `topLeft`, as a one-line label places it.
void drawTextAt(QPainter &p, QPointF topLeft, const QString &text) {
    const QFontMetricsF fm(p.font());
    p.drawText(QPointF(topLeft.x(), topLeft.y() + fm.ascent()), text);
}

} // namespace

TrackHeaderColumn::TrackHeaderColumn(QWidget *parent) : QWidget(parent) {
    // Qt no longer erases the background, so paintEvent() has to cover the whole dirty area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The base constructor sets the parent before this class's event() can be reached, so the
    // lookup is made here once.
    followScrollArea();
}

TrackHeaderColumn::~TrackHeaderColumn() {
    QObject::disconnect(scrollObserver_);
}

void TrackHeaderColumn::setRows(std::vector<HRow> rows) {
    TrackHeaderLayout next(std::move(rows));
    std::vector<bool> first(std::size_t(next.count()), false);
    for (const auto &[begin, end] : next.cards())
        first[std::size_t(begin)] = true;
    // A row drawn the same way as before keeps its drawing.
    std::vector<std::optional<TrackHeaderLine>> kept(first.size());
    // Matching is by position, over the indices both lists have: after a row is inserted at the
    // top, each later index is compared with a different row. The card-start flag counts too, as
    // it decides the icon's size.
    const std::size_t same = std::min({kept.size(), lines_.size(), firstOfCard_.size()});
    for (std::size_t i = 0; i < same; ++i)
        if (lines_[i] && first[i] == firstOfCard_[i] && next.rows()[i] == layout_.rows()[i])
            kept[i] = std::move(lines_[i]);
    layout_ = std::move(next);
    lines_ = std::move(kept);
    firstOfCard_ = std::move(first);
    update();
    updateGeometry();
}

QSize TrackHeaderColumn::sizeHint() const {
    return {200, int(std::ceil(layout_.contentH() + 8))};
}

std::optional<QRectF> TrackHeaderColumn::anchorRect(bool isAudio, int index) const {
    return layout_.anchorRect(isAudio, index, width());
}

double TrackHeaderColumn::headerTop() const {
    return scrollArea_ ? scrollArea_->verticalScrollBar()->value() : 0;
}

// --- Drawing ---

void TrackHeaderColumn::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    const QRectF dirty = e->rect();
    fillInBands(p, dirty, TLTheme::sideBg());
    fillInBands(p, QRectF(width() - 1, dirty.top(), 1, dirty.height()), TLTheme::hairline());

    const double cardW = width() - TrackHeaderLayout::cardInset;
    for (const auto &[first, end] : layout_.cards()) {
        const double top = layout_.rowY()[first];
        const double bottom = layout_.rowBottom(end - 1);
        // Tested 2 beyond each edge: a card from 35 to 75 is drawn when the dirty area meets 33 to
        // 77.
        if (QRectF(0, top - 2, cardW, bottom - top + 4).intersects(dirty))
            drawCard(p, first, end);
    }

    // Painted after the cards so that it covers those scrolled beneath it, and 1 short of the
    // width to leave the hairline showing.
    const double top = headerTop();
    p.fillRect(QRectF(0, top, width() - 1, TrackHeaderLayout::bandHeight), TLTheme::sideBg());
    p.setFont(EditorTheme::font(8));
    p.setPen(TLTheme::textTertiary());
    drawTextAt(p, QPointF(18, top + 11), LE(QStringLiteral("トラック")));

    if (hdrag_)
        drawDragFeedback(p);
}

void TrackHeaderColumn::drawCard(QPainter &p, int first, int end) const {
    const double top = layout_.rowY()[first];
    const double bottom = layout_.rowBottom(end - 1);
    const QRectF card(0, top, width() - TrackHeaderLayout::cardInset, bottom - top);
    const TrackHeaderRow &head = rows()[first];
    // The card's first row decides for the whole card: its sound rows take the selected look from
    // it, not from their own flag.
    if (head.selected) {
        fillInBands(p, card, TLTheme::withAlpha(TLTheme::brand(), 0.035));
        fillInBands(p, QRectF(card.left(), card.top(), 2, card.height()), TLTheme::brandText());
    }
    for (int i = first; i < end; ++i) {
        const TrackHeaderRow &row = rows()[i];
        const double y = layout_.rowY()[i];
        QColor name;
        if (head.selected)
            name =
                row.isAudio ? QColor::fromRgbF(232 / 255.f, 242 / 255.f, 1, 1) : QColor(Qt::white);
        else
            name = row.isAudio ? TLTheme::textSecondary() : TLTheme::textPrimary();
        line(i).draw(p, QPointF(0, y), name);
        p.fillRect(QRectF(0, y + row.rowH, width(), 0.5), TLTheme::hairlineSoft());
    }
    if (head.reorderable)
        p.drawPixmap(QPointF(5, card.center().y() - 3), TrackHeaderLine::gripDots());
}

void TrackHeaderColumn::drawDragFeedback(QPainter &p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The pointer height is set by the first move, so a press alone shows just the drop line. The
    // index is checked because setRows() leaves a running drag as it is, and the new list may be
    // shorter.
    if (reorderDragY_ && *hdrag_ >= 0 && *hdrag_ < layout_.count()) {
        const TrackHeaderRow &row = rows()[*hdrag_];
        const double y = *reorderDragY_;
        const QRectF ghost(2, y - row.rowH / 2, width() - 8, row.rowH);
        QPainterPath fill;
        fill.addRoundedRect(ghost, 6, 6);
        p.fillPath(fill, TLTheme::withAlpha(TLTheme::brand(), 0.14));
        p.setPen(QPen(TLTheme::withAlpha(TLTheme::brand(), 0.6), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(ghost.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setFont(EditorTheme::font(kNameSize));
        p.setPen(QColor::fromRgbF(1, 1, 1, 0.8f));
        drawTextAt(p, QPointF(22, y - 6), row.label.left(18));
    }
    if (reorderTo_) {
        const double y = layout_.dropLineY(*reorderTo_);
        p.setPen(QPen(TLTheme::brand(), 2));
        p.drawLine(QPointF(0, y), QPointF(width(), y));
    }
    p.restore();
}

QPixmap TrackHeaderColumn::tintedSymbol(const QString &name, double pointSize, QSizeF size,
                                        const QColor &colour) {
    return TrackHeaderLine::tintedSymbol(name, pointSize, size, colour);
}

const TrackHeaderLine &TrackHeaderColumn::line(int i) const {
    // Names are elided and badges placed for one width, so another width voids every drawing; the
    // initial -1 matches no width.
    if (linesWidth_ != width()) {
        for (auto &l : lines_)
            l.reset();
        linesWidth_ = width();
    }
    std::optional<TrackHeaderLine> &l = lines_[std::size_t(i)];
    if (!l)
        l.emplace(rows()[std::size_t(i)], width(), firstOfCard_[std::size_t(i)]);
    return *l;
}

int TrackHeaderColumn::madeLines() const {
    return int(std::count_if(lines_.begin(), lines_.end(), [](const auto &l) { return bool(l); }));
}

// --- Mouse ---

void TrackHeaderColumn::mousePressEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        press(e->position(), 1);
}

// Qt delivers the second press of a double-click as this event alone, so it is that press: it
// selects (or toggles a badge) again, and on a row that can be renamed opens the field.
void TrackHeaderColumn::mouseDoubleClickEvent(QMouseEvent *e) {
    if (e->button() == Qt::LeftButton)
        press(e->position(), 2);
}

void TrackHeaderColumn::press(QPointF pos, int clickCount) {
    // First, because the rename callback may replace the rows: the hit test below must see the new
    // ones.
    commitRename();
    const std::optional<int> hit = layout_.rowAt(pos.y());
    if (!hit)
        return;
    const int i = *hit;
    // A copy, so it stays valid whatever a callback does to the rows.
    const TrackHeaderRow row = rows()[i];
    // A badge takes the press whole: the row is neither selected nor dragged.
    if (const auto badge = layout_.badgeHit(i, pos, width())) {
        if (badge->kind == "S") {
            if (onToggleSolo)
                onToggleSolo(row.index);
        } else if (badge->kind == "M") {
            if (onToggleMute)
                onToggleMute(row.index);
        } else if (badge->kind == "lock") {
            if (onToggleLock)
                onToggleLock(row.isAudio, row.index);
        } else if (onToggleHidden) {
            onToggleHidden(row.isAudio, row.index);
        }
        return;
    }
    if (onSelectRow)
        onSelectRow(row.isAudio, row.index);
    // The callback may have replaced the rows.
    if (i >= layout_.count())
        return;
    if (clickCount == 2 && rows()[i].renamable) {
        beginRename(i);
        return;
    }
    if (pos.x() > TrackHeaderLayout::gripW)
        return;
    const int dragged = layout_.dragRowFor(i);
    if (rows()[dragged].reorderable) {
        hdrag_ = dragged;
        // The drop target starts at the dragged row itself, so a release without a move reports
        // equal from and to positions.
        reorderTo_ = dragged;
        update();
    }
}

void TrackHeaderColumn::mouseMoveEvent(QMouseEvent *e) {
    if (!hdrag_)
        return;
    const double y = e->position().y();
    reorderTo_ = layout_.insertionIndex(y);
    reorderDragY_ = y;
    update();
}

void TrackHeaderColumn::mouseReleaseEvent(QMouseEvent *) {
    if (hdrag_ && reorderTo_) {
        // Worked out while the drag state still stands; that state is then cleared before
        // onReorder runs, as the callback may replace the rows or ask for draggedRow().
        const auto positions = layout_.reorderPositions(*hdrag_, *reorderTo_);
        hdrag_.reset();
        reorderTo_.reset();
        reorderDragY_.reset();
        update();
        if (positions && onReorder)
            onReorder(positions->first, positions->second);
        return;
    }
    hdrag_.reset();
    reorderTo_.reset();
    reorderDragY_.reset();
    update();
}

// --- Renaming ---

void TrackHeaderColumn::beginRename(int i) {
    const TrackHeaderRow &row = rows()[i];
    auto *field = new QLineEdit(row.label, this);
    // 18 high and centred on the row. It ends 46 from the right edge, just left of the second
    // badge, whose square starts 42 from it.
    field->setGeometry(QRectF(36, layout_.rowY()[i] + row.rowH / 2 - 9, width() - 82, 18).toRect());
    field->setFont(EditorTheme::font(kNameSize));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // A rounded dark field, without a focus ring, over the row it renames.
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 5px; padding: 0 3px; }")
            .arg(EditorTheme::field().name(), EditorTheme::text().name(),
                 EditorTheme::hair().name(QColor::HexArgb)));
    renameField_ = field;
    // Kept as the callbacks' key, not as a row position, which could name another row once rows
    // are inserted or removed.
    renameIsAudio_ = row.isAudio;
    renameIndex_ = row.index;
    // Return and a move of the focus elsewhere both end editing, and both commit.
    connect(field, &QLineEdit::editingFinished, this, [this, field] {
        if (renameField_ == field)
            commitRename();
    });
    field->show();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void TrackHeaderColumn::commitRename() {
    QLineEdit *field = renameField_;
    if (!field)
        return;
    // Taken first, so that a second end-of-editing notice finds nothing to commit.
    renameField_ = nullptr;
    // Hiding a focused field makes it lose the focus and report the end of editing, so the
    // connection goes before hide().
    field->disconnect(this);
    const QString text = field->text();
    // Committed to the row the field was opened on, and only while that row still exists: the
    // rows may have been replaced while the field was open.
    const auto &all = rows();
    const bool exists = std::any_of(all.begin(), all.end(), [this](const TrackHeaderRow &r) {
        return r.isAudio == renameIsAudio_ && r.index == renameIndex_;
    });
    field->hide();
    // Deleted later because this can run inside the field's own editingFinished signal.
    field->deleteLater();
    // Last, with the field already given up, so the callback is free to call setRows(). The text
    // is passed as typed, even when empty or unchanged.
    if (exists && onRename)
        onRename(renameIsAudio_, renameIndex_, text);
}

// --- Following the scroll area ---

bool TrackHeaderColumn::event(QEvent *e) {
    // QScrollArea::setWidget() puts the column under its viewport, which arrives here as a change
    // of parent.
    if (e->type() == QEvent::ParentChange)
        followScrollArea();
    return QWidget::event(e);
}

void TrackHeaderColumn::followScrollArea() {
    // Dropped first, so that a column moved elsewhere no longer follows its former area; without
    // an area headerTop() is 0.
    QObject::disconnect(scrollObserver_);
    scrollArea_ = nullptr;
    // The column is the scroll area's widget: its parent is the area's viewport.
    QWidget *viewport = parentWidget();
    auto *area = viewport ? qobject_cast<QScrollArea *>(viewport->parentWidget()) : nullptr;
    if (!area)
        return;
    scrollArea_ = area;
    lastHeaderTop_ = headerTop();
    scrollObserver_ = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this,
                              [this](int top) { scrolled(top); });
}

void TrackHeaderColumn::scrolled(int top) {
    if (top == lastHeaderTop_)
        return;
    // Scrolling moves the column's pixels along with the band painted on them, so both places need
    // paint: the old one gets its rows back, the new one the band. From 0 to 20 that is 0 to 33
    // and 20 to 53.
    const int band = int(TrackHeaderLayout::bandHeight);
    update(QRect(0, int(std::floor(lastHeaderTop_)), width(), band));
    update(QRect(0, top, width(), band));
    lastHeaderTop_ = top;
}

} // namespace pictavo
