/*
 * Builds a fixed-width inspector card: an optional header row on top, then rows that setRows() can
 * swap while the header stays. The background is a rounded, bordered rectangle. paintBackground()
 * normally assembles it from a small cached pattern, and strokes the full path when the pattern
 * would not fit exactly. It works from the painter, size and colours passed in, and paintEvent()
 * supplies the card's own.
 */
#include "kit/inspector/IV2Card.h"

#include "foundation/Localization.h"
#include "kit/inspector/IV2.h"
#include "kit/theme/EditorTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QVBoxLayout>
#include <cmath>

namespace pictavo {

namespace {

// A one-line label that elides at its tail when it gets less room than its text.
class ElidingLabel : public QLabel {
public:
    explicit ElidingLabel(const QString &text) : QLabel(text), full_(text) {
        setMinimumWidth(0);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // A zero minimum width lets the layout squeeze the label below its text's width, which is what
    // makes eliding happen.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent *e) override {
        QLabel::resizeEvent(e);
        // Elides from full_, not from the text shown, so that widening the label brings the lost
        // characters back.
        setText(fontMetrics().elidedText(full_, Qt::ElideRight, width()));
    }

private:
    QString full_;
};

} // namespace

// The colours are copied into the card, and without a title there is no header, so a note given
// alone is not shown.
IV2Card::IV2Card(const std::optional<QString> &title, const std::optional<QString> &note,
                 double width, double gap, double padX, double padY, QWidget *parent)
    : QWidget(parent), bg_(IV2::cardBG()), border_(IV2::cardBorder()) {
    setFixedWidth(int(std::lround(width)));
    inner_ = new QVBoxLayout(this);
    inner_->setSpacing(int(std::lround(gap)));
    inner_->setContentsMargins(int(padX), int(padY), int(padX), int(padY));
    inner_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    if (title) {
        headerLabel_ = IV2::groupLabel(*title);
        headerRow_ = new QWidget;
        auto *row = new QHBoxLayout(headerRow_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(headerLabel_);
        if (note) {
            auto *noteLabel = new ElidingLabel(LE(*note));
            noteLabel->setFont(EditorTheme::font(9));
            noteLabel->setToolTip(LE(*note));
            IV2::setTextColour(noteLabel, IV2::textQuaternary());
            headerNote_ = noteLabel;
            row->addStretch(1);
            row->addWidget(noteLabel, 0, Qt::AlignRight);
            // The title keeps its full width, so the note is the one to shrink when room is short.
            headerLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            // The row is added left-aligned and would otherwise take only its preferred width.
            // Fixing it to the space between the paddings lets the stretch push the note to the
            // right edge: width 260 with padX 12 gives 236.
            headerRow_->setFixedWidth(int(std::lround(width - 2 * padX)));
        }
        inner_->addWidget(headerRow_, 0, Qt::AlignLeft);
    }
}

// Returns a separate list in layout order, header included, so setRows() can remove items from the
// layout while walking it.
std::vector<QWidget *> IV2Card::arranged() const {
    std::vector<QWidget *> out;
    for (int i = 0; i < inner_->count(); ++i)
        if (QWidget *w = inner_->itemAt(i)->widget())
            out.push_back(w);
    return out;
}

void IV2Card::setRows(const std::vector<QWidget *> &rows) {
    for (QWidget *w : arranged()) {
        if (w == headerRow_)
            continue;
        inner_->removeWidget(w);
        // A row taken out has no parent afterwards, so the card no longer deletes it; it is up to
        // its holder to reuse or delete it.
        w->setParent(nullptr);
    }
    for (QWidget *row : rows) {
        // Null entries are skipped, so callers may leave optional rows empty.
        if (!row)
            continue;
        inner_->addWidget(row, 0, Qt::AlignLeft);
    }
}

namespace {

constexpr int cardRadius = 10;
// The pattern's corner pieces, and the one straight row and column between them.
constexpr int cardCorner = cardRadius + 1;
// Two corners of 11 and one stretchable line between them: 23 points.
constexpr int cardPatternSide = 2 * cardCorner + 1;

void drawCardPath(QPainter &p, const QRectF &rect, const QColor &bg, const QColor &border) {
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-point inset puts the 1-point border fully inside the rectangle; centred on the edge
    // itself, half of it would be cut off.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), cardRadius, cardRadius);
    p.fillPath(path, bg);
    p.setPen(QPen(border, 1));
    p.drawPath(path);
}

// The smallest card, made once per colours and pixel ratio (kept in the application's pixmap
// cache, which goes with the application).
QPixmap cardPattern(const QColor &bg, const QColor &border, int dpr) {
    // The key holds everything that affects the pixels, alpha included, so cards differing in any
    // of it never share a pattern.
    const QString key = QStringLiteral("pictavo-iv2card-%1-%2-%3")
                            .arg(bg.name(QColor::HexArgb), border.name(QColor::HexArgb))
                            .arg(dpr);
    QPixmap pattern;
    if (QPixmapCache::find(key, &pattern))
        return pattern;
    pattern = QPixmap(cardPatternSide * dpr, cardPatternSide * dpr);
    pattern.setDevicePixelRatio(dpr);
    pattern.fill(Qt::transparent);
    {
        // The block ends the painter before the pixmap goes into the cache.
        QPainter p(&pattern);
        drawCardPath(p, QRectF(0, 0, cardPatternSide, cardPatternSide), bg, border);
    }
    QPixmapCache::insert(key, pattern);
    return pattern;
}

} // namespace

void IV2Card::paintBackground(QPainter &p, const QSize &size, const QColor &bg,
                              const QColor &border) {
    const qreal ratio = p.device()->devicePixelRatioF();
    const int dpr = int(std::lround(ratio));
    const int w = size.width(), h = size.height();
    // The pattern needs a whole pixel ratio and room for its corners. A ratio of 1.5 rounds to 2,
    // fails the comparison and takes the direct path, as does a card under 23 points in either
    // direction.
    if (dpr < 1 || ratio != dpr || w < cardPatternSide || h < cardPatternSide) {
        drawCardPath(p, QRectF(0, 0, w, h), bg, border);
        return;
    }
    // Nine pieces: the antialiased corners cut from the pattern, the edges stretched from its
    // straight middle row and column, the inside one plain rectangle. A tall card repaints
    // without filling and stroking a large antialiased path.
    const QPixmap pattern = cardPattern(bg, border, dpr);
    // For a 260 by 100 card: c = 11, far = 12, mw = 238 and mh = 78.
    const int c = cardCorner, far = cardPatternSide - c, mw = w - 2 * c, mh = h - 2 * c;
    const auto piece = [&](const QRectF &to, int x, int y, int pw, int ph) {
        // The target is in points but the source rectangle is in the pattern's own pixels, hence
        // the factor: at ratio 2 a corner is 22 pixels square.
        p.drawPixmap(to, pattern, QRectF(x * dpr, y * dpr, pw * dpr, ph * dpr));
    };
    piece(QRectF(0, 0, c, c), 0, 0, c, c);
    piece(QRectF(w - c, 0, c, c), far, 0, c, c);
    piece(QRectF(0, h - c, c, c), 0, far, c, c);
    piece(QRectF(w - c, h - c, c, c), far, far, c, c);
    // One-point strips are stretched along the edges. The nine areas meet without overlapping, so
    // a translucent colour is not blended twice.
    piece(QRectF(c, 0, mw, c), c, 0, 1, c);
    piece(QRectF(c, h - c, mw, c), c, far, 1, c);
    piece(QRectF(0, c, c, mh), 0, c, c, 1);
    piece(QRectF(w - c, c, c, mh), far, c, c, 1);
    p.fillRect(QRect(c, c, mw, mh), bg);
}

void IV2Card::paintEvent(QPaintEvent *) {
    QPainter p(this);
    paintBackground(p, size(), bg_, border_);
}

} // namespace pictavo
