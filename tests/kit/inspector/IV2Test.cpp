// The inspector's factories: notes, group labels, the diamond image and the card background.
#include "kit/inspector/IV2.h"

#include "kit/inspector/IV2Card.h"
#include "kit/inspector/IV2Layout.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(IV2, NoteWidthAndLabels) {
    // The factories return widgets without a parent, so the caller has to own them. Without a
    // width the note keeps Qt's unbounded maximum; with one, minimum and maximum are both pinned
    // to it.
    std::unique_ptr<QLabel> free(IV2::note(QStringLiteral("説明"), 10));
    EXPECT_EQ(free->maximumWidth(), QWIDGETSIZE_MAX);
    EXPECT_TRUE(free->wordWrap());
    std::unique_ptr<QLabel> fixed(IV2::note(QStringLiteral("説明"), 10, 244));
    EXPECT_EQ(fixed->minimumWidth(), 244);
    EXPECT_EQ(fixed->maximumWidth(), 244);
    std::unique_ptr<QLabel> label(IV2::groupLabel(QStringLiteral("まだ訳のない見出し")));
    EXPECT_EQ(label->text(), QStringLiteral("まだ訳のない見出し"));
    EXPECT_EQ(label->font().letterSpacing(), 0.25);
}

TEST(IV2, DiamondImage) {
    struct Case {
        double size;
        bool filled;
        QColor colour;
        int side;
    };
    // The side is the size plus a margin of 2 at both ends: 6 gives 10 and 8 gives 12. Asking for
    // 64 must not scale the icon up.
    const Case cases[] = {{6, true, IV2::orange(), 10}, {8, false, Qt::red, 12}};
    for (const Case &c : cases) {
        const QIcon icon = IV2::diamondImage(c.size, c.filled, c.colour);
        EXPECT_EQ(icon.actualSize(QSize(64, 64)), QSize(c.side, c.side));
        QImage img(c.side, c.side, QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent, an alpha of 0 later means that nothing was painted there.
        img.fill(Qt::transparent);
        QPainter p(&img);
        icon.paint(&p, img.rect());
        p.end();
        const QColor centre = img.pixelColor(c.side / 2, c.side / 2);
        const QColor edge = img.pixelColor(c.side / 2, 1); // tips stay 2 inside the edges
        EXPECT_EQ(edge.alpha(), 0);
        if (c.filled) {
            EXPECT_EQ(centre.rgb(), c.colour.rgb());
        } else {
            EXPECT_EQ(centre.alpha(), 0) << "an outline only";
            // Row 2 is the first one inside the margin, where the tip begins. The case passes red,
            // so equal red and blue show that the outline ignored it.
            const QColor tip = img.pixelColor(c.side / 2, 2);
            EXPECT_GT(tip.alpha(), 0);
            EXPECT_EQ(tip.red(), tip.blue()) << "white, whatever colour was passed";
        }
    }
}

TEST(IV2Group, VisibleRows) {
    QWidget a, b;
    IV2Group g;
    EXPECT_FALSE(g.hasVisibleRows()) << "no rows";
    g.rows = {&a, &b};
    // Neither widget was ever shown, so isVisible() is false for both. Rows count as visible
    // unless they were explicitly hidden.
    EXPECT_TRUE(g.hasVisibleRows()) << "never hidden by the owner";
    a.hide();
    b.hide();
    EXPECT_FALSE(g.hasVisibleRows());
    // Taken out of a container (which hides it until a layout shows it again): still the
    // owner's visible row.
    QWidget holder;
    auto row = std::make_unique<QWidget>(&holder);
    row->show();
    row->setParent(nullptr);
    // setParent() hides the widget by itself, so isHidden() alone cannot tell this from a row its
    // owner hid. The group must still count it.
    ASSERT_TRUE(row->isHidden());
    g.rows = {&a, row.get()};
    EXPECT_TRUE(g.hasVisibleRows());
}

// The card's background, drawn in pieces, looks as the whole antialiased rounded rectangle would,
// at one and two pixels per point, for tall, short and tiny cards, over a dark panel.
TEST(IV2Card, BackgroundPiecesMatchTheWholeShape) {
    struct Case {
        QSize size;
        int dpr;
    };
    // With a corner radius of 10, a side of 23 leaves only 3 between the corners. A side of 12 is
    // too small for two full corners, and addRoundedRect then limits the radius to half the side.
    const Case cases[] = {{{268, 420}, 1}, {{268, 420}, 2}, {{244, 37}, 2},
                          {{23, 23}, 1},   {{23, 40}, 2},   {{12, 12}, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 @%3")
                         .arg(c.size.width())
                         .arg(c.size.height())
                         .arg(c.dpr)
                         .toStdString());
        // The image is sized in pixels but painted in points: 244 by 37 at ratio 2 is 488 by 74
        // pixels. The opaque fill lets the comparison below leave out alpha.
        const auto canvas = [&] {
            QImage img(c.size * c.dpr, QImage::Format_ARGB32_Premultiplied);
            img.setDevicePixelRatio(c.dpr);
            img.fill(QColor(30, 31, 34));
            return img;
        };
        QImage whole = canvas(), pieces = canvas();
        {
            QPainter p(&whole);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            // The half-point inset keeps the border inside the card: a stroke 1 wide centred on
            // 0.5 covers 0 to 1.
            path.addRoundedRect(QRectF(QPointF(0, 0), c.size).adjusted(0.5, 0.5, -0.5, -0.5), 10,
                                10);
            p.fillPath(path, IV2::cardBG());
            p.setPen(QPen(IV2::cardBorder(), 1));
            p.drawPath(path);
        }
        {
            // The painter lives in its own block so that painting has ended before the pixels are
            // read.
            QPainter p(&pieces);
            IV2Card::paintBackground(p, c.size, IV2::cardBG(), IV2::cardBorder());
        }
        int worst = 0;
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                const QRgb a = whole.pixel(x, y), b = pieces.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
            }
        // Two steps out of 255 per channel leave room for rounding in the blending.
        EXPECT_LE(worst, 2);
    }
}
