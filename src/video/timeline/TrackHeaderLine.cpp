/*
 * Lays out one header row once and then draws it repeatedly at a given place. The constructor
 * measures and shapes the texts, picks the symbols and stores everything relative to the row's
 * top-left corner; draw() adds the offset and takes the name's colour. Fonts, badge letters, badge
 * fills and tinted symbols sit in function-level statics shared by all rows, so only the name and
 * detail are shaped per row. The badge squares come from TrackHeaderLayout.
 */
#include "video/timeline/TrackHeaderLine.h"

#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"
#include "video/timeline/TLTheme.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace pictavo {

namespace {

struct IconInfo {
    QString name;
    QColor colour;
};

IconInfo iconInfo(const TrackHeaderRow &row) {
    // Audio is decided first, so `kind` has no effect on an audio row; any unlisted kind falls to
    // the default symbol.
    if (row.isAudio)
        return {"waveform", row.inSet ? TLTheme::audioIconBlue() : TLTheme::bgmGreenWave()};
    switch (row.kind) {
    case 0:
        return {"film", TLTheme::brandText()};
    case 1:
        return {"arrow.up.right", TLTheme::annPurpleIcon()};
    case 2:
        return {"text.bubble", TLTheme::annPurpleIcon()};
    default:
        return {"square.on.circle", TLTheme::annPurpleIcon()};
    }
}

// One font object serves measuring, shaping and drawing, so an elided name fits the width it was
// measured for. It is made on first use, as fonts need the application object to exist.
const QFont &nameFont() {
    static const QFont f = EditorTheme::font(TrackHeaderLine::nameSize, QFont::Medium);
    return f;
}

const QFont &detailFont() {
    static const QFont f = EditorTheme::font(8.5);
    return f;
}

// The badge letters, shaped once: "M" and "S", off (semibold) and on (bold).
const QFont &letterFont(bool on) {
    static const QFont regular = EditorTheme::font(9, QFont::DemiBold);
    static const QFont bold = EditorTheme::font(9, QFont::Bold);
    return on ? bold : regular;
}

const QStaticText *badgeLetter(const QString &kind, bool on) {
    static const auto make = [](const char *text, QFont::Weight weight) {
        QStaticText t(QString::fromLatin1(text));
        t.setTextFormat(Qt::PlainText);
        // Shaped with the very font draw() sets for the same state; another font would have the
        // text laid out again.
        t.prepare(QTransform(), letterFont(weight == QFont::Bold));
        return t;
    };
    static const QStaticText letters[4] = {make("M", QFont::DemiBold), make("M", QFont::Bold),
                                           make("S", QFont::DemiBold), make("S", QFont::Bold)};
    // The table runs M off, M on, S off, S on: "S" and on gives 2 + 1 = 3. The pointer stays good,
    // since the table lives as long as the process.
    return &letters[(kind == "S" ? 2 : 0) + (on ? 1 : 0)];
}

// A small image `size` points large at twice the pixels, drawn once by `draw`.
template <typename Draw> QPixmap pointImage(QSizeF size, Draw draw) {
    constexpr double scale = 2;
    QPixmap pm((size * scale).toSize());
    pm.fill(Qt::transparent);
    // Set before the painter opens, so `draw` works in points: a 1.5 x 7.5 image has 3 x 15
    // pixels.
    pm.setDevicePixelRatio(scale);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

// The filled rounded square under an "M" or "S" badge that is on, drawn once per colour.
const QPixmap &badgeFill(bool mute) {
    static const auto make = [](const QColor &colour) {
        return pointImage(QSizeF(15, 15), [&](QPainter &p) {
            QPainterPath path;
            path.addRoundedRect(QRectF(0, 0, 15, 15), 3, 3);
            p.fillPath(path, colour);
        });
    };
    static const QPixmap muteFill = make(TLTheme::badgeMutedOn());
    static const QPixmap soloFill = make(TLTheme::brand());
    return mute ? muteFill : soloFill;
}

QStaticText plain(const QString &text, const QFont &font) {
    QStaticText t(text);
    // A label may hold characters that look like markup; plain text keeps them from being read as
    // such.
    t.setTextFormat(Qt::PlainText);
    t.setPerformanceHint(QStaticText::AggressiveCaching);
    t.prepare(QTransform(), font);
    return t;
}

} // namespace

TrackHeaderLine::TrackHeaderLine(const TrackHeaderRow &row, double width, bool firstOfCard) {
    const QRectF r(0, 0, width, row.rowH);
    // The large icon marks the start of a card, but only in a row of at least 36; a lower row gets
    // 11 like the rest.
    const double side = firstOfCard && r.height() >= 36 ? 13 : 11;
    const QRectF icon(r.left() + 25, r.center().y() - side / 2, side, side);
    const IconInfo info = iconInfo(row);
    icon_ = {tintedSymbol(info.name, side - 2, icon.size(), info.colour), icon.topLeft()};

    const double nameX = icon.left() + side + 6;
    // Leaves 44 on the right for two badges, whose leftmost square starts 42 from the edge. A row
    // 200 wide with the large icon has its name at 25 + 13 + 6 = 44 and 200 - 44 - 44 = 112 for
    // it; a narrow column gets 0, not a negative width.
    const double avail = std::max(r.right() - nameX - 44, 0.0);
    const bool twoLines = !row.detail.isEmpty() && r.height() >= 36;
    const QFontMetricsF fm(nameFont());
    const QString name = fm.horizontalAdvance(row.label) > avail
                             ? fm.elidedText(row.label, Qt::ElideRight, avail)
                             : row.label;
    name_ = plain(name, nameFont());
    nameAt_ = QPointF(nameX, r.center().y() - nameSize / 2 - (twoLines ? 8 : 2));
    if (twoLines) {
        detail_ = plain(QFontMetricsF(detailFont()).elidedText(row.detail, Qt::ElideRight, avail),
                        detailFont());
        detailAt_ = QPointF(nameX, r.center().y() + 3);
        hasDetail_ = true;
    }

    const QColor bright = QColor::fromRgbF(1, 1, 1, 0.85f);
    for (const TrackHeaderBadge &badge : TrackHeaderLayout::lineBadges(row)) {
        const QRectF square = TrackHeaderLayout::badgeRect(r, badge.slot);
        if (badge.kind == "M" || badge.kind == "S") {
            textBadges_.push_back(
                {square, badge.on, badge.kind == "M", badgeLetter(badge.kind, badge.on)});
            continue;
        }
        const bool lock = badge.kind == "lock";
        const QRectF box = lock ? square.adjusted(2, 2, -2, -2) : square.adjusted(1.5, 2, -1.5, -2);
        const QString symbol =
            lock ? (badge.on ? "lock.fill" : "lock") : (badge.on ? "eye" : "eye.slash");
        // The bright colour marks the state that departs from the usual: a locked row or a hidden
        // one.
        const QColor colour = lock ? (badge.on ? bright : TLTheme::lockIcon())
                                   : (badge.on ? TLTheme::eyeIcon() : bright);
        symbolBadges_.push_back({tintedSymbol(symbol, 9, box.size(), colour), box.topLeft()});
    }
}

// The name's colour is given at drawing time, so a kept line can follow the selection of its card.
// The painter's font and pen are left changed.
void TrackHeaderLine::draw(QPainter &p, QPointF at, const QColor &nameColour) const {
    if (!icon_.image.isNull())
        p.drawPixmap(at + icon_.at, icon_.image);
    // A static text is drawn in the painter's font: each is drawn in the one it was shaped with.
    if (hasDetail_) {
        p.setFont(detailFont());
        p.setPen(TLTheme::textTertiary());
        p.drawStaticText(at + detailAt_, detail_);
    }
    p.setFont(nameFont());
    p.setPen(nameColour);
    p.drawStaticText(at + nameAt_, name_);
    for (const Symbol &s : symbolBadges_)
        if (!s.image.isNull())
            p.drawPixmap(at + s.at, s.image);
    for (const TextBadge &b : textBadges_) {
        const QRectF square = b.square.translated(at);
        if (b.on)
            p.drawPixmap(square.topLeft(), badgeFill(b.mute));
        p.setFont(letterFont(b.on));
        p.setPen(b.on ? (b.mute ? TLTheme::panelBg() : QColor(Qt::white)) : TLTheme::badgeText());
        p.drawStaticText(square.topLeft() + QPointF(4, 1.5), *b.letter);
    }
}

const QPixmap &TrackHeaderLine::gripDots() {
    static const QPixmap dots = pointImage(QSizeF(1.5, 7.5), [](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(TLTheme::withAlpha(TLTheme::textTertiary(), 0.35));
        for (double y : {0.0, 3.0, 6.0})
            p.drawEllipse(QRectF(0, y, 1.5, 1.5));
    });
    return dots;
}

QPixmap TrackHeaderLine::tintedSymbol(const QString &name, double pointSize, QSizeF size,
                                      const QColor &colour) {
    static QHash<QString, QPixmap> cache;
    const QString key = QStringLiteral("%1|%2|%3x%4|%5")
                            .arg(name)
                            .arg(pointSize)
                            .arg(int(size.width()))
                            .arg(int(size.height()))
                            .arg(colour.name(QColor::HexArgb));
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    constexpr double scale = 2;
    const QPixmap symbol = KitIcons::symbol(name, pointSize, colour, scale);
    // Not stored, so an unknown name is looked up again each time; draw() skips the null image.
    if (symbol.isNull())
        return {};
    QPixmap out(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale)));
    out.fill(Qt::transparent);
    out.setDevicePixelRatio(scale);
    {
        // The block closes the painter before the pixmap is stored and shared.
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSizeF s = symbol.deviceIndependentSize();
        // Centred in the box; a symbol larger than the box is cut at its edges.
        p.drawPixmap(QPointF((size.width() - s.width()) / 2, (size.height() - s.height()) / 2),
                     symbol);
    }
    cache.insert(key, out);
    return out;
}

} // namespace pictavo
