#include "document/transform/Perspective3D.h"

#include <QPainter>
#include <QPolygonF>
#include <QTransform>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

using namespace pictavo;
namespace P = Perspective3D;

namespace {

void expectNear(QPointF a, QPointF b, double tol, const char *what) {
    EXPECT_NEAR(a.x(), b.x(), tol) << what;
    EXPECT_NEAR(a.y(), b.y(), tol) << what;
}

QRectF bounds(const std::array<QPointF, 4> &q) {
    return QPolygonF(QList<QPointF>(q.begin(), q.end())).boundingRect();
}

// A 40 x 30 image whose four quadrants differ: red top-left, green top-right, blue
// bottom-left, white bottom-right (top-left is the image origin).
QImage quadrants() {
    QImage img(40, 30, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            img.setPixel(x, y,
                         y < 15 ? (x < 20 ? 0xffff0000 : 0xff00ff00)
                                : (x < 20 ? 0xff0000ff : 0xffffffff));
    return img;
}

// The pixel of `w` at a point of the quad's point space moved `inset` points toward `towards`.
QRgb pixelNear(const P::Warped &w, QPointF corner, QPointF towards, double inset) {
    const QPointF d = towards - corner;
    const QPointF p = corner + d / std::hypot(d.x(), d.y()) * inset;
    const double ppp = w.image.devicePixelRatio();
    return w.image.pixel(static_cast<int>((p.x() - w.rect.x()) * ppp),
                         static_cast<int>((p.y() - w.rect.y()) * ppp));
}

} // namespace

TEST(Perspective3DTest, FlatProjectionIsTheIdentity) {
    const P::Projector pr = P::projector({200, 100}, 0, 0, 0);
    EXPECT_DOUBLE_EQ(pr.fitScale, 1);
    EXPECT_DOUBLE_EQ(pr.centerX, 0);
    EXPECT_DOUBLE_EQ(pr.centerY, 0);
    EXPECT_DOUBLE_EQ(pr.focal, 480);
    expectNear(pr.map({37, -12}), {37, -12}, 1e-12, "map");
    const auto q = P::projectQuad({200, 100}, 0, 0, 0);
    const QPointF corners[] = {{-100, -50}, {100, -50}, {100, 50}, {-100, 50}};
    for (int i = 0; i < 4; ++i)
        expectNear(q[i], corners[i], 1e-12, "corner");
}

TEST(Perspective3DTest, RollYawAndDepth) {
    // A quarter roll turns the 200 x 100 rectangle into a 100 x 200 box.
    const QRectF rolled = bounds(P::projectQuad({200, 100}, 0, 0, std::numbers::pi / 2));
    EXPECT_NEAR(rolled.width(), 100, 1e-9);
    EXPECT_NEAR(rolled.height(), 200, 1e-9);
    expectNear(rolled.center(), {0, 0}, 1e-9, "rolled centre");

    // A yaw of 60 degrees: the near vertical edge is longer than the far one, and the quad
    // still touches the 200 x 100 box on its limiting axis.
    const auto q = P::projectQuad({200, 100}, std::numbers::pi / 3, 0, 0);
    const double left = q[3].y() - q[0].y();
    const double right = q[2].y() - q[1].y();
    EXPECT_GT(std::abs(left - right), 1);
    const QRectF b = bounds(q);
    EXPECT_LE(b.width(), 200 + 1e-9);
    EXPECT_LE(b.height(), 100 + 1e-9);
    EXPECT_TRUE(std::abs(b.width() - 200) < 1e-9 || std::abs(b.height() - 100) < 1e-9);
    // projectQuad is the projector's map of the corners.
    const P::Projector pr = P::projector({200, 100}, std::numbers::pi / 3, 0, 0);
    expectNear(pr.map({100, 50}), q[2], 1e-12, "map of a corner");

    // A point far behind the camera keeps its side: depth is held at 5 % of the focal length.
    const P::Projector flat = P::projector({200, 100}, 0, 0, 0);
    expectNear(flat.map({10, 10}, 1000), {200, 200}, 1e-9, "clamped depth");
}

TEST(Perspective3DTest, Homographies) {
    const std::array<QPointF, 4> unit = {QPointF(0, 0), QPointF(1, 0), QPointF(1, 1),
                                         QPointF(0, 1)};
    const P::Matrix3 identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(P::squareToQuad(unit), identity);

    const auto para =
        P::squareToQuad({QPointF(10, 10), QPointF(50, 20), QPointF(60, 70), QPointF(20, 60)});
    EXPECT_NEAR(para[6], 0, 1e-15);
    EXPECT_NEAR(para[7], 0, 1e-15);

    // A general quad: the unit square's corners land on its corners.
    const std::array<QPointF, 4> quad = {QPointF(10, 5), QPointF(90, 15), QPointF(80, 70),
                                         QPointF(5, 60)};
    const auto h = P::squareToQuad(quad);
    for (int i = 0; i < 4; ++i)
        expectNear(P::Homography::apply(h, unit[i]), quad[i], 1e-9, "corner");
    // A degenerate quad falls back to the affine map through q0, q1 and q3.
    const auto line = P::squareToQuad({QPointF(0, 0), QPointF(1, 1), QPointF(2, 2), QPointF(3, 3)});
    EXPECT_EQ(line, (P::Matrix3{1, 3, 0, 1, 3, 0, 0, 0, 1}));

    // The horizon maps to (0, 0); a singular matrix inverts to the identity.
    EXPECT_EQ(P::Homography::apply({1, 0, 5, 0, 1, 5, 1, 0, 0}, {0, 3}), QPointF(0, 0));
    EXPECT_EQ(P::inv3({1, 2, 3, 2, 4, 6, 0, 0, 1}), identity);

    std::mt19937 rng(7);
    std::uniform_real_distribution<double> entry(-10, 10);
    int checked = 0;
    while (checked < 500) {
        P::Matrix3 m;
        for (double &v : m)
            v = entry(rng);
        if (std::abs(P::det3(m)) < 1)
            continue;
        const P::Matrix3 r = P::mul3(m, P::inv3(m));
        for (int i = 0; i < 9; ++i)
            ASSERT_NEAR(r[i], identity[i], 1e-9) << checked;
        ++checked;
    }
    // mul3 is A·B, not B·A.
    EXPECT_EQ(P::mul3({0, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0, 0, 0})[0], 1);
}

TEST(Perspective3DTest, WarpRefusesBadInput) {
    const QImage img = quadrants();
    const std::vector<QPointF> quad = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    EXPECT_FALSE(P::warp(img, {40, 30}, {{0, 0}, {40, 0}, {40, 30}}).has_value());
    EXPECT_FALSE(P::warp(img, {0.5, 30}, quad).has_value());
    EXPECT_FALSE(P::warp(img, {NAN, 30}, quad).has_value());
    EXPECT_FALSE(P::warp(QImage(), {40, 30}, quad).has_value());
    EXPECT_FALSE(P::warp(img, {40, 30}, {{0, 0}, {50000, 0}, {50000, 30}, {0, 30}}).has_value());
    EXPECT_FALSE(P::warp(img, {40, 30}, {{0, 0}, {0.3, 0}, {0.3, 30}, {0, 30}}).has_value());
    EXPECT_FALSE(P::warp(img, {40, 30}, {{0, 0}, {NAN, 0}, {40, 30}, {0, 30}}).has_value());
    // Four corners on one line enclose nothing.
    EXPECT_FALSE(P::warp(img, {40, 30}, {{0, 0}, {10, 10}, {20, 20}, {30, 30}}).has_value());
    // Within the side limits but past the pixel budget.
    EXPECT_FALSE(
        P::warp(img, {40, 30}, {{0, 0}, {39000, 0}, {39000, 39000}, {0, 39000}}).has_value());
}

TEST(Perspective3DTest, WarpLandsCornersOnTheQuad) {
    const QImage img = quadrants();
    struct Case {
        QSizeF pointSize; // 40 x 30 pixels as 40 x 30 or 20 x 15 points
        std::vector<QPointF> quad;
    } cases[] = {
        {{40, 30}, {{10, 5}, {90, 15}, {80, 70}, {5, 60}}},
        {{20, 15}, {{10, 5}, {90, 15}, {80, 70}, {5, 60}}},
        {{40, 30}, {{100, 100}, {20, 110}, {30, 30}, {90, 20}}}, // turned half around
    };
    for (const Case &c : cases) {
        const auto w = P::warp(img, c.pointSize, c.quad);
        ASSERT_TRUE(w.has_value());
        const double ppp = 40 / c.pointSize.width();
        EXPECT_EQ(w->image.devicePixelRatio(), ppp);
        const QRectF expect =
            QPolygonF(QList<QPointF>(c.quad.begin(), c.quad.end())).boundingRect();
        EXPECT_NEAR(w->rect.left(), expect.left(), 1 / ppp);
        EXPECT_NEAR(w->rect.bottom(), expect.bottom(), 1 / ppp);
        EXPECT_EQ(w->image.size(), (w->rect.size() * ppp).toSize());
        QPointF centroid;
        for (const QPointF &p : c.quad)
            centroid += p / 4;
        // Image origin (top-left) on quad[0], top-right on [1], bottom-right on [2],
        // bottom-left on [3].
        const QRgb expected[] = {0xffff0000, 0xff00ff00, 0xffffffff, 0xff0000ff};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(pixelNear(*w, c.quad[i], centroid, 4), expected[i])
                << "corner " << i << " at " << ppp << " pixels per point";
        // Corners of the output away from every quad corner lie outside: transparent.
        int outside = 0;
        for (const QPointF &b :
             {w->rect.topLeft(), w->rect.topRight(), w->rect.bottomLeft(), w->rect.bottomRight()}) {
            double nearest = 1e9;
            for (const QPointF &q : c.quad)
                nearest = std::min(nearest, std::hypot(q.x() - b.x(), q.y() - b.y()));
            if (nearest < 4)
                continue;
            const int px =
                std::min(static_cast<int>((b.x() - w->rect.x()) * ppp), w->image.width() - 1);
            const int py =
                std::min(static_cast<int>((b.y() - w->rect.y()) * ppp), w->image.height() - 1);
            EXPECT_EQ(qAlpha(w->image.pixel(px, py)), 0);
            ++outside;
        }
        EXPECT_GE(outside, 1);
    }
}

TEST(Perspective3DTest, WarpMatchesQtsProjectiveRendering) {
    // A smooth image, so that bilinear sampling is compared, not edge handling.
    QImage img(64, 48, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            img.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
    const std::vector<QPointF> quad = {{12, 8}, {150, 30}, {130, 110}, {20, 95}};
    const auto w = P::warp(img, {64, 48}, quad);
    ASSERT_TRUE(w.has_value());

    QImage ref(w->image.size(), QImage::Format_ARGB32_Premultiplied);
    ref.fill(Qt::transparent);
    QTransform t;
    ASSERT_TRUE(QTransform::quadToQuad(
        QPolygonF({QPointF(0, 0), QPointF(64, 0), QPointF(64, 48), QPointF(0, 48)}),
        QPolygonF(QList<QPointF>(quad.begin(), quad.end())), t));
    {
        QPainter p(&ref);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setTransform(t * QTransform::fromTranslate(-w->rect.x(), -w->rect.y()));
        p.drawImage(QPointF(0, 0), img);
    }
    double diff = 0;
    int count = 0;
    for (int y = 0; y < ref.height(); ++y)
        for (int x = 0; x < ref.width(); ++x) {
            const QRgb a = w->image.pixel(x, y);
            const QRgb b = ref.pixel(x, y);
            if (qAlpha(a) < 255 || qAlpha(b) < 255)
                continue; // edges are treated differently by design
            diff += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                    std::abs(qBlue(a) - qBlue(b));
            ++count;
        }
    ASSERT_GT(count, 8000);
    EXPECT_LT(diff / count / 3, 1.5);
}

TEST(Perspective3DTest, IdentityWarpKeepsTheImage) {
    const QImage img = quadrants();
    const auto w = P::warp(img, {40, 30}, {{0, 0}, {40, 0}, {40, 30}, {0, 30}});
    ASSERT_TRUE(w.has_value());
    EXPECT_EQ(w->rect, QRectF(0, 0, 40, 30));
    // Interior pixels come back unchanged; the outermost ring fades by half a pixel.
    for (int y = 1; y < 29; ++y)
        for (int x = 1; x < 39; ++x)
            ASSERT_EQ(w->image.pixel(x, y), img.pixel(x, y)) << x << "," << y;
}

namespace {

// The map from the pixels of a w x h source to the quad (top-left, top-right, bottom-right,
// bottom-left), offset by `from`'s top-left.
P::Matrix3 pixelsToQuad(const std::array<QPointF, 4> &quad, QRect from) {
    const P::Matrix3 toUnit{1.0 / from.width(),  0, -double(from.left()) / from.width(), 0,
                            1.0 / from.height(), -double(from.top()) / from.height(), 0, 0, 1};
    return P::mul3(P::squareToQuad(quad), toUnit);
}

} // namespace

// Drawn straight into a target, the face matches the warped copy laid over the same target:
// the same corners, the same samples, transparent parts showing what was there, and nothing of
// the source outside the part asked for.
TEST(Perspective3DTest, BlendWarpedMatchesTheWarpLaidOver) {
    // The quadrants inside a magenta border that must never show, with a transparent hole.
    QImage framed(60, 50, QImage::Format_ARGB32_Premultiplied);
    framed.fill(0xffff00ff);
    {
        QPainter p(&framed);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(10, 10), quadrants());
        p.fillRect(QRect(25, 20, 8, 6), Qt::transparent);
    }
    const QRect part(10, 10, 40, 30);
    const QImage inner = framed.copy(part);
    struct Case {
        std::array<QPointF, 4> quad;
    } cases[] = {
        {{QPointF(10, 5), QPointF(90, 15), QPointF(80, 70), QPointF(5, 60)}},
        {{QPointF(30.3, 12.7), QPointF(70.1, 20.2), QPointF(66.6, 48.9), QPointF(28.4, 61.5)}},
        // Enlarged past the target's right edge: the span is cut there.
        {{QPointF(-20, -10), QPointF(140, 0), QPointF(130, 90), QPointF(-15, 85)}},
    };
    for (const Case &c : cases) {
        QImage ours(100, 80, QImage::Format_ARGB32_Premultiplied);
        ours.fill(0xff406080);
        QImage theirs = ours;
        ASSERT_TRUE(P::blendWarped(ours, framed, part, pixelsToQuad(c.quad, part)));
        const auto w = P::warp(inner, QSizeF(inner.size()),
                               std::vector<QPointF>(c.quad.begin(), c.quad.end()));
        ASSERT_TRUE(w);
        {
            QPainter p(&theirs);
            p.drawImage(w->rect.topLeft(), w->image);
        }
        // The warped copy stops at the quad's bounding box; the face's faded edge may reach one
        // pixel past it, and nothing beyond.
        const QRect copied = w->rect.toAlignedRect();
        const QRect reach = copied.adjusted(-1, -1, 1, 1);
        int worst = 0, magenta = 0, strays = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb a = ours.pixel(x, y), b = theirs.pixel(x, y);
                if (copied.contains(x, y))
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)),
                                      std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b)),
                                      std::abs(qAlpha(a) - qAlpha(b))});
                else if (!reach.contains(x, y))
                    strays += a != b;
                magenta += qRed(a) > 200 && qBlue(a) > 200 && qGreen(a) < 60;
            }
        EXPECT_EQ(strays, 0);
        EXPECT_LE(worst, 3);
        EXPECT_EQ(magenta, 0);
        // The hole shows the target's own colour.
        const QPointF hole = P::Homography::apply(pixelsToQuad(c.quad, part), QPointF(29, 23));
        const QPoint pixel(int(std::floor(hole.x())), int(std::floor(hole.y())));
        if (ours.rect().contains(pixel)) {
            EXPECT_EQ(ours.pixel(pixel), 0xff406080u);
        }
    }
}

TEST(Perspective3DTest, BlendWarpedRefusesWhatItCannotDraw) {
    const QImage img = quadrants();
    const std::array<QPointF, 4> quad{QPointF(10, 5), QPointF(90, 15), QPointF(80, 70),
                                      QPointF(5, 60)};
    const P::Matrix3 good = pixelsToQuad(quad, img.rect());
    P::Matrix3 notFinite = good;
    notFinite[4] = NAN;
    // The right-hand corners past the horizon (w = 1 - x / 20 < 0 at x = 40).
    const P::Matrix3 pastHorizon{1, 0, 0, 0, 1, 0, -1.0 / 20, 0, 1};
    const P::Matrix3 singular{1, 2, 0, 2, 4, 0, 0, 0, 1};
    struct Case {
        const char *what;
        QImage source;
        QImage::Format targetFormat;
        P::Matrix3 map;
    } cases[] = {
        {"not finite", img, QImage::Format_ARGB32_Premultiplied, notFinite},
        {"past the horizon", img, QImage::Format_ARGB32_Premultiplied, pastHorizon},
        {"singular", img, QImage::Format_ARGB32_Premultiplied, singular},
        {"no source", QImage(), QImage::Format_ARGB32_Premultiplied, good},
        {"straight target", img, QImage::Format_ARGB32, good},
        {"straight source", img.convertToFormat(QImage::Format_ARGB32),
         QImage::Format_ARGB32_Premultiplied, good},
    };
    for (const Case &c : cases) {
        QImage target(100, 80, c.targetFormat);
        target.fill(0xff406080);
        const QImage before = target;
        EXPECT_FALSE(P::blendWarped(target, c.source, QRect(), c.map)) << c.what;
        EXPECT_EQ(target, before) << c.what;
    }
    QImage target(100, 80, QImage::Format_ARGB32_Premultiplied);
    target.fill(0xff406080);
    EXPECT_FALSE(P::blendWarped(target, img, QRect(100, 100, 5, 5), good)) << "part outside";
    EXPECT_TRUE(P::blendWarped(target, img, QRect(), good));
}
