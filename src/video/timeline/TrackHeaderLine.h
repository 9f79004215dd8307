#pragma once

#include "video/timeline/TrackHeaderLayout.h"

#include <QPixmap>
#include <QStaticText>
#include <vector>

class QPainter;

namespace pictavo {

// The drawing of one header row, worked out once per row and column width: its icon, its name
// and second line shaped and truncated, and its badges. The column keeps one per row and paints
// from them, so a repaint lays out no text; only the name's colour (the card's selection) is
// chosen when it is drawn. Positions are relative to the row's top-left corner.
class TrackHeaderLine {
public:
    static constexpr double nameSize = 10.5;

    TrackHeaderLine(const TrackHeaderRow &row, double width, bool firstOfCard);

    void draw(QPainter &p, QPointF rowTopLeft, const QColor &nameColour) const;

    // The name as drawn (truncated at the tail when it does not fit).
    QString shownName() const { return name_.text(); }
    bool twoLines() const { return hasDetail_; }

    // A card's grip: three 1.5-point dots 3 points apart, drawn once.
    static const QPixmap &gripDots();

    // The named symbol drawn in one colour at `pointSize` in an image of `size` points (twice the
    // pixels), kept for the life of the process under name|size|WxH|colour; a null pixmap for an
    // unknown name.
    static QPixmap tintedSymbol(const QString &name, double pointSize, QSizeF size,
                                const QColor &colour);

private:
    struct Symbol {
        QPixmap image;
        QPointF at;
    };
    struct TextBadge {
        QRectF square;
        bool on = false;
        bool mute = false;
        const QStaticText *letter = nullptr;
    };

    Symbol icon_;
    QStaticText name_;
    QPointF nameAt_;
    QStaticText detail_;
    QPointF detailAt_;
    bool hasDetail_ = false;
    std::vector<Symbol> symbolBadges_;
    std::vector<TextBadge> textBadges_;
};

} // namespace pictavo
