#include "canvas/card/DeckFaces.h"
#include "canvas/card/DeckImage.h"
#include "canvas/card/DeviceNumbers.h"
#include "canvas/layout/FrameHelpers.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <map>

namespace pictavo {
namespace {

using DeviceFaces::FaceList;

::testing::AssertionResult colourNear(QRgb got, const Color &want, int tolerance = 2) {
    const QColor w = DeviceFaces::qColor(want);
    if (std::abs(qRed(got) - w.red()) <= tolerance &&
        std::abs(qGreen(got) - w.green()) <= tolerance &&
        std::abs(qBlue(got) - w.blue()) <= tolerance && qAlpha(got) == 255)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got " << qRed(got) << "," << qGreen(got) << "," << qBlue(got) << "," << qAlpha(got)
           << " want " << w.red() << "," << w.green() << "," << w.blue();
}

// Points on the deck picture are found from the keyboard's own layout: the key unit and gap of a
// deck 580 wide, six rows of keys in the upper 51.75 % with a 4.5 % margin.
TEST(DeckImage, KeysTrackpadAndNotchWhereTheLayoutPutsThem) {
    const double W = 580, D = 400;
    const Color base = DeckImage::defaultBase();
    const QImage img = DeckImage::paint(W, D, 12, base, 1);
    ASSERT_EQ(img.size(), QSize(580, 400));
    const DeckImage::Palette pal = DeckImage::palette(base);
    const auto [u, g] = DeviceNumbers::keyUnit(W);
    const double kx = 0.045 * W, ky = 0.045 * D, kh = 0.5175 * D - ky;
    const double a = 0.025 * kh, k = (kh - 5 * a) / 6;
    const double row6 = ky + 5 * (k + a), half = (k - a / 2) / 2;
    const auto at = [&](double x, double y) { return img.pixel(int(x), int(y)); };
    struct Case {
        const char *name;
        double x, y;
        Color colour;
    };
    const Case cases[] = {
        {"first key of the top row", kx + 0.7 * u, ky + k / 2, pal.keyCap},
        {"gap after it", kx + 1.4 * u, ky + k / 2, pal.deck},
        {"wide enter key of row 2", kx + 13.75 * u, ky + (k + a) + k / 2, pal.keyCap},
        {"space bar", kx + 6.75 * u, row6 + k / 2, pal.keyCap},
        {"up arrow, upper half", kx + 13 * u, row6 + half / 2, pal.keyCap},
        {"above the left arrow: no key", kx + 12 * u, row6 + half / 2, pal.deck},
        {"left arrow, lower half", kx + 12 * u, row6 + half + a / 2 + half / 2, pal.keyCap},
        {"right of the keyboard", W - 0.02 * W, ky + k / 2, pal.deck},
        {"trackpad", W / 2, 0.75 * D, pal.trackpad},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(colourNear(at(c.x, c.y), c.colour)) << c.name;
    // The recess at the middle of the front edge is lit towards the edge; beside it the deck.
    const QColor recess = QColor::fromRgb(at(W / 2, D - 1.5));
    EXPECT_GT(recess.red(), DeviceFaces::qColor(pal.deck).red() + 3);
    EXPECT_TRUE(colourNear(at(W / 2 - 0.15 * W, D - 3), pal.deck));
    // Rounded corners leave the outer corner pixels clear.
    EXPECT_EQ(qAlpha(at(0, 0)), 0);
}

TEST(DeckImage, RefusesSizesItCannotPaint) {
    const Color base = DeckImage::defaultBase();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(DeckImage::paint(nan, 100, 4, base, 1).isNull());
    EXPECT_TRUE(DeckImage::paint(100, 0, 4, base, 1).isNull());
    EXPECT_TRUE(DeckImage::paint(1e9, 1e9, 4, base, 2).isNull());
    EXPECT_FALSE(DeckImage::paint(100, 60, 4, base, 2).isNull());
}

// Each face painted on its own, told apart by its colour: walls, bottom, top, or the notch.
struct Census {
    int walls = 0, bottom = 0, top = 0, notch = 0, other = 0;
    bool notchLast = false;
};

constexpr Color kSide{1, 0, 0, 1};
constexpr Color kTop{0, 0.6, 0, 1};

Census census(FaceList faces, QSize canvas) {
    Census c;
    // The card's own face, keyed like a lid at depth 0, sorts with them.
    faces.push_back({0, [](QPainter &) {}});
    DeviceFaces::sortFaces(faces);
    c.notchLast = !faces.empty() && faces.back().z == std::numeric_limits<double>::max();
    for (const auto &f : faces) {
        if (f.z == std::numeric_limits<double>::max()) {
            ++c.notch;
            continue;
        }
        QImage img(canvas, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            f.draw(p);
        }
        // The face's most frequent opaque colour: walls and bottom are single colours; the top
        // is its own colour or, under the keyboard picture, the picture's greys.
        std::map<QRgb, int> counts;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255)
                    ++counts[img.pixel(x, y)];
        if (counts.empty())
            continue; // the card's own face stands in for the lid
        const QRgb found = std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) {
                               return a.second < b.second;
                           })->first;
        const bool grey = std::abs(qRed(found) - qGreen(found)) < 10 &&
                          std::abs(qBlue(found) - qGreen(found)) < 10;
        if (colourNear(found, DeviceFaces::shade(kSide, 0.85)))
            ++c.walls;
        else if (colourNear(found, DeviceFaces::shade(kSide, 0.8)))
            ++c.bottom;
        else if (colourNear(found, kTop) || grey)
            ++c.top;
        else
            ++c.other;
    }
    return c;
}

TEST(DeckFaces, WallsTopBottomAndNotchByPose) {
    struct Case {
        const char *name;
        double corner, yaw, pitch;
        bool macbook;
        int minWalls, maxWalls;
        bool top, notch;
    };
    const double inf = 1000;
    const Case cases[] = {
        // A square deck is a box of four walls, of which a tilted view shows one or two.
        {"square deck, from above and the right", 0.3, 0.5, 0.4, true, 1, 2, true, true},
        {"rounded deck, same view", 20, 0.5, 0.4, true, 5, int(inf), true, true},
        // Raised above the viewer's eye the deck shows its underside and no keyboard.
        {"seen from below", 20, 0.3, -0.5, true, 1, int(inf), false, true},
        // Turned nearly edge-on the front wall faces away too far for the notch.
        {"turned side-on", 20, 1.4, 0.3, true, 1, int(inf), true, false},
        {"not the laptop style", 20, 0.5, 0.4, false, 5, int(inf), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QSizeF card(500, 300);
        const auto pr = DeviceFaces::projection(card.width(), card.height(), QPointF(400, 300),
                                                c.yaw, c.pitch, 0);
        DeviceNumbers::Deck deck{220, 480, 0.92 * 220, M_PI / 2, 16, c.corner, kTop};
        const QImage picture =
            DeckImage::paint(deck.width, deck.depth, deck.corner, DeckImage::defaultBase(), 1);
        const Census got = census(
            DeckFaces::faces({deck, pr, picture, kSide, DeckImage::defaultBase(), c.macbook}),
            QSize(800, 700));
        EXPECT_GE(got.walls, c.minWalls);
        EXPECT_LE(got.walls, c.maxWalls);
        EXPECT_EQ(got.top, c.top ? 1 : 0);
        EXPECT_EQ(got.bottom, c.top ? 0 : 1);
        EXPECT_EQ(got.notch, c.notch ? 1 : 0);
        EXPECT_EQ(got.notchLast, c.notch);
        EXPECT_EQ(got.other, 0);
    }
}

TEST(DeckFaces, NoPictureNoFaces) {
    const auto pr = DeviceFaces::projection(500, 300, QPointF(400, 300), 0.5, -0.4, 0);
    DeviceNumbers::Deck deck{220, 480, 200, M_PI / 2, 16, 20, kTop};
    EXPECT_TRUE(DeckFaces::faces({deck, pr, QImage(), kSide, kTop, true}).empty());
}

} // namespace
} // namespace pictavo
