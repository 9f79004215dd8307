// The shadow builder's quick paths (one-pass tint, whole-pixel moves as row copies, the long
// shadow's steps limited to where the silhouette lands and, untapered, raised from faded
// whole-pixel copies, black, white and primary shadows built on their coverage alone and tinted
// last) against the plain painter pipeline they replace: the same pixels, byte for byte. The
// tapered long shadow's steps are sampled by the builder itself: against the painter's they may
// differ only along edges, by a fraction of a pixel's position.
#include "canvas/painters/ObjectShadows.h"
#include "LookGrab.h"
#include "canvas/painters/ShadowCache.h"
#include "document/Annotation.h"
#include "imaging/Compositing.h"
#include "imaging/GaussianBlur.h"
#include "imaging/Morphology.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using namespace pictavo;

namespace {

using Kind = ShadowSpec::Kind;

// An antialiased rounded silhouette with a half-transparent hole, inside a clear margin.
QImage silhouette() {
    QImage m(180, 140, QImage::Format_ARGB32_Premultiplied);
    m.fill(Qt::transparent);
    QPainter p(&m);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawRoundedRect(QRectF(50.3, 40.7, 61.4, 47.2), 9, 9);
    p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    p.setBrush(QColor(0, 0, 0, 128));
    p.drawEllipse(QRectF(70, 55, 17, 13));
    return m;
}

QImage clear(QSize size) {
    QImage i(size, QImage::Format_ARGB32_Premultiplied);
    i.fill(Qt::transparent);
    return i;
}

QImage painted(const QImage &image, const QTransform &t, QSize size, double opacity = 1) {
    QImage out = clear(size);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity);
    p.setTransform(t);
    p.drawImage(0, 0, image);
    return out;
}

QImage colourIn(const QImage &m, const ShadowSpec &s) {
    QImage g = clear(m.size());
    g.fill(QColor::fromRgbF(float(s.color[0]), float(s.color[1]), float(s.color[2])));
    return Compositing::sourceIn(g, m);
}

// The drop and hard shadows as the painter pipeline makes them.
QImage paintedDrop(const QImage &m, const ShadowSpec &s) {
    QImage out = painted(colourIn(m, s), QTransform::fromTranslate(s.offsetX, s.offsetY), m.size());
    return s.type == Kind::drop ? GaussianBlur::apply(out, s.blur) : out;
}

// The long shadow as the painter pipeline makes it: every step over the whole extent, at `rs`
// pixels per point.
QImage paintedLong(const QImage &m, const ShadowSpec &s, double padPx, double rs = 1) {
    const QSize E = m.size();
    const QImage C = colourIn(m, s);
    const double O = rs * s.offsetX, Pd = rs * s.offsetY, dist = std::hypot(O, Pd);
    const double t = std::clamp(s.taper, 0.0, 1.0);
    const double diag = std::hypot(E.width(), E.height());
    const int n = std::clamp(int(std::max((dist + t * diag / 2) / 1.5, dist / 2)), 6, 220);
    const QPointF u = dist > 0.01 ? QPointF(O / dist, Pd / dist) : QPointF(0, 1);
    const double L =
        dist / std::max(t, 0.0001) + std::max(std::abs(u.x()) * (E.width() / 2.0 - padPx) +
                                                  std::abs(u.y()) * (E.height() / 2.0 - padPx),
                                              0.0);
    const QPointF V = QPointF(E.width() / 2.0, E.height() / 2.0) + u * L;
    QImage acc = C;
    for (int i = 1; i <= n; ++i) {
        const double f = double(i) / n;
        QTransform tr;
        if (t > 0.001) {
            const double sc = std::max(1 - t * f, 0.02);
            tr = QTransform::fromTranslate(-V.x(), -V.y()) * QTransform::fromScale(sc, sc) *
                 QTransform::fromTranslate(V.x(), V.y());
        } else {
            tr = QTransform::fromTranslate(O * f, Pd * f);
        }
        acc =
            Compositing::maximum(painted(C, tr, E, s.type == Kind::long_ ? 1 - 0.75 * f : 1), acc);
    }
    if (t > 0.001) {
        const double r = std::clamp((dist + t * diag / 2) / n * 0.5 + 0.5, 0.75, 4.0);
        acc = Morphology::minimum(Morphology::maximum(acc, r), r);
    }
    return acc;
}

ShadowSpec shadow(Kind kind, double dx, double dy, double blur, double taper = 0,
                  std::vector<double> colour = {0.2, 0.35, 0.8}) {
    ShadowSpec s;
    s.type = kind;
    s.color = std::move(colour);
    s.offsetX = dx;
    s.offsetY = dy;
    s.blur = blur;
    s.taper = taper;
    return s;
}

int differingPixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

TEST(ObjectShadowPixels, QuickPathsGiveThePaintersPixels) {
    const QImage m = silhouette();
    const double pad = 40;
    struct Case {
        const char *name;
        ShadowSpec spec;
        bool isLong;
    };
    const Case cases[] = {
        {"drop, whole-pixel offset", shadow(Kind::drop, 0, 12, 6), false},
        {"drop, fractional offset", shadow(Kind::drop, 3.5, 7.25, 4), false},
        {"hard, negative whole-pixel offset", shadow(Kind::hard, -9, -4, 0), false},
        {"long", shadow(Kind::long_, 23.3, 17.9, 0), true},
        {"long solid", shadow(Kind::longSolid, -30, 20, 0), true},
        // Built on the coverage plane: the colour's channels are all 0 or 255.
        {"black drop, whole-pixel offset", shadow(Kind::drop, 0, 12, 6, 0, {0, 0, 0}), false},
        {"black drop, reduced wide blur", shadow(Kind::drop, 4, 9, 21, 0, {0, 0, 0}), false},
        {"white drop, fractional offset", shadow(Kind::drop, 3.5, 7.25, 4, 0, {1, 1, 1}), false},
        {"red hard", shadow(Kind::hard, -9, -4, 0, 0, {1, 0, 0}), false},
        {"black long", shadow(Kind::long_, 23.3, 17.9, 0, 0, {0, 0, 0}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage built = ObjectShadows::build(m, 1, c.spec, 47.2, pad);
        QImage expected = c.isLong ? paintedLong(m, c.spec, pad) : paintedDrop(m, c.spec);
        EXPECT_EQ(differingPixels(built, expected), 0);
    }
}

// The canvas builds a long shadow from the part of the silhouette the body can have drawn into,
// and writes only the part of the extent the shadow reaches: at every scale and sub-pixel
// position that gives the pixels of the shadow built from the whole silhouette, cold and from
// the cache.
TEST(ObjectShadowPixels, LongShadowFromTheBodysReachGivesTheWholeSilhouettesPixels) {
    const BodyDrawer body = [](QPainter &p, const Annotation &a) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(a.start, a.end).normalized(), 6, 6);
    };
    struct Case {
        const char *name;
        double scale, x, y;
        ShadowSpec spec;
        double w = 48.3, h = 31.6;
        bool drawnAsPart = false; // the extent lands on whole pixels
    };
    ShadowSpec faint = shadow(Kind::long_, 70, 45, 2);
    faint.opacity = 0.6;
    ShadowSpec faintOnWholePixels = shadow(Kind::long_, 48, -36, 2);
    faintOnWholePixels.opacity = 0.6;
    const Case cases[] = {
        {"long at 1x", 1, 40, 30, shadow(Kind::long_, 80, 60, 0)},
        // The extent lands on whole pixels: the part the shadow reaches is drawn on its own.
        {"long at 2x on whole pixels", 2, 40, 30, shadow(Kind::long_, 80, 60, 0), 48, 32, true},
        {"long solid at 1x on whole pixels", 1, 52, 41, shadow(Kind::longSolid, -60, 80, 0), 40,
         28, true},
        {"faint long at 2x on whole pixels", 2, 36, 44, faintOnWholePixels, 48, 32, true},
        {"long solid at 2x, half points", 2, 40.5, 30.25, shadow(Kind::longSolid, -50, 70, 0)},
        {"blurred black long at 1.5x", 1.5, 33.3, 21.7,
         shadow(Kind::long_, 60, -40, 3, 0, {0, 0, 0})},
        {"faint long at an odd scale", 1.37, 52.6, 41.1, faint},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Annotation a(Tool::rect, {c.x, c.y}, {c.x + c.w, c.y + c.h}, Color::rgba(1, 1, 1));
        a.lineWidth = 0;
        const std::vector<ShadowSpec> specs = {c.spec};
        const auto canvas = [&](const std::function<void(QPainter &)> &paint) {
            QImage out = clear(QSize(int(300 * c.scale), int(240 * c.scale)));
            QPainter p(&out);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(c.scale, c.scale);
            paint(p);
            return out;
        };
        const QImage whole = canvas([&](QPainter &p) {
            const double pad = ObjectShadows::pad(a, specs);
            const auto sil = ObjectSilhouette::render(a, pad, c.scale, 1, 40'000'000, body);
            ASSERT_TRUE(sil);
            EXPECT_LT(sil->drawn.width(), sil->image.width()); // the canvas reads only this
            const QImage built = ObjectShadows::build(sil->image, sil->scale, c.spec,
                                                      sil->scale * c.h, pad * sil->scale);
            ASSERT_EQ(built.size(), sil->image.size());
            p.setOpacity(c.spec.opacity);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(sil->rect, built);
        });
        ShadowCache cache;
        const auto drawn = [&] {
            return canvas([&](QPainter &p) {
                ObjectShadows::draw(p, a, 0, specs, ShadowPhase::outer, cache, 1, body);
            });
        };
        EXPECT_EQ(differingPixels(drawn(), whole), 0);
        ASSERT_EQ(cache.renders(), 1);
        EXPECT_EQ(differingPixels(drawn(), whole), 0);
        EXPECT_EQ(cache.renders(), 1);
        // Drawn as a part, the cache keeps the part the shadow reaches, not the mostly empty
        // extent; else the shadow placed in its extent, so that no redraw places it again.
        const auto sil = ObjectSilhouette::render(a, ObjectShadows::pad(a, specs), c.scale, 1,
                                                  40'000'000, body);
        ASSERT_TRUE(sil);
        if (c.drawnAsPart)
            EXPECT_LT(cache.totalCost(), sil->image.sizeInBytes() / 2);
        else
            EXPECT_EQ(cache.totalCost(), sil->image.sizeInBytes());
    }
}

// A shadow kept as the part it reaches, found again by a painter that samples between pixels (the
// same scale, moved by a fraction of a pixel): it is placed in its extent and gives the whole
// shadow's pixels, and stays placed for the redraws that follow.
TEST(ObjectShadowPixels, APartFoundByAPainterBetweenPixelsGivesTheWholeShadowsPixels) {
    const BodyDrawer body = [](QPainter &p, const Annotation &a) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(a.start, a.end).normalized());
    };
    Annotation a(Tool::rect, {40, 30}, {88, 62}, Color::rgba(1, 1, 1));
    a.lineWidth = 0;
    const std::vector<ShadowSpec> specs = {shadow(Kind::long_, 80, 60, 0)};
    const auto canvas = [&](double dx, const std::function<void(QPainter &)> &paint) {
        QImage out = clear(QSize(600, 480));
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(dx, 0);
        p.scale(2, 2);
        paint(p);
        return out;
    };
    const double pad = ObjectShadows::pad(a, specs);
    const auto sil = ObjectSilhouette::render(a, pad, 2, 1, 40'000'000, body);
    ASSERT_TRUE(sil);
    const QImage built =
        ObjectShadows::build(sil->image, sil->scale, specs[0], 64, pad * sil->scale);
    const auto whole = [&](double dx) {
        return canvas(dx, [&](QPainter &p) {
            p.setOpacity(specs[0].opacity);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(sil->rect, built);
        });
    };
    ShadowCache cache;
    const auto drawn = [&](double dx) {
        return canvas(dx, [&](QPainter &p) {
            ObjectShadows::draw(p, a, 0, specs, ShadowPhase::outer, cache, 1, body);
        });
    };
    EXPECT_EQ(differingPixels(drawn(0), whole(0)), 0);
    EXPECT_LT(cache.totalCost(), sil->image.sizeInBytes() / 2);
    for (int redraw = 0; redraw < 2; ++redraw) {
        SCOPED_TRACE(redraw);
        EXPECT_EQ(differingPixels(drawn(0.25), whole(0.25)), 0);
        EXPECT_EQ(cache.totalCost(), sil->image.sizeInBytes());
    }
    EXPECT_EQ(cache.renders(), 1);
}

// Untapered, the long shadow is raised from whole-pixel copies of the silhouette instead of being
// painted step by step. Against the painter's steps it gives the same bytes for every shape,
// direction, length and scale: no length, moves along an axis landing on half pixels (which the
// painter rounds away from zero), steps under a pixel, the longest sweep with its capped step
// count, shadows leaving the extent on every side, holes and specks, on the coverage plane
// (black) and in colour.
TEST(ObjectShadowPixels, UntaperedLongShadowGivesThePaintersSteps) {
    const auto shape = [](const std::function<void(QPainter &)> &paint) {
        QImage m = clear(QSize(180, 140));
        QPainter p(&m);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255));
        paint(p);
        return m;
    };
    const QImage holed = silhouette();
    const QImage ring = shape([](QPainter &p) {
        QPainterPath path;
        path.addEllipse(QRectF(60.5, 45.2, 50, 44));
        path.addEllipse(QRectF(75, 58, 20, 18)); // a fully clear hole
        p.drawPath(path);
    });
    const QImage atTheEdge = shape([](QPainter &p) { p.drawRect(QRectF(0, 92.6, 37.3, 47.4)); });
    const QImage speck = shape([](QPainter &p) {
        p.setBrush(QColor(255, 255, 255, 140));
        p.drawRect(QRect(90, 70, 1, 1));
    });
    struct Case {
        const char *name;
        const QImage &m;
        double rs, dx, dy;
        Kind kind;
    };
    const Case cases[] = {
        {"no length", holed, 1, 0, 0, Kind::long_},
        {"down an axis", holed, 1, 0, 60, Kind::long_},
        {"left on half pixels", ring, 1, -30, 0, Kind::long_},
        {"up on half pixels, solid", ring, 1, 0, -45, Kind::longSolid},
        {"steps under a pixel", holed, 1, 0.8, -0.6, Kind::long_},
        {"diagonal at 2x", holed, 2, 23.3, 17.9, Kind::long_},
        {"odd angle at 1.37x", ring, 1.37, -17.2, 33.9, Kind::longSolid},
        {"half scale", holed, 0.5, 40, -26, Kind::long_},
        {"longest, leaving the right", holed, 1, 400, 30, Kind::long_},
        {"leaving the top left", ring, 1, -150, -120, Kind::longSolid},
        {"from the edge, leaving the bottom", atTheEdge, 1, 25, 70, Kind::long_},
        {"from the edge, off at once", atTheEdge, 1, -60, 10, Kind::longSolid},
        {"a faint speck", speck, 1, 33, 21, Kind::long_},
    };
    for (const Case &c : cases) {
        for (const std::vector<double> &colour :
             {std::vector<double>{0, 0, 0}, std::vector<double>{0.2, 0.35, 0.8}}) {
            SCOPED_TRACE(std::string(c.name) + (colour[0] == 0 ? ", black" : ", blue"));
            const ShadowSpec spec = shadow(c.kind, c.dx, c.dy, 0, 0, colour);
            const QImage built = ObjectShadows::build(c.m, c.rs, spec, 47.2, 40);
            EXPECT_EQ(differingPixels(built, paintedLong(c.m, spec, 40, c.rs)), 0);
        }
    }
}

namespace {

// How a built image differs from the painter's: the largest channel difference, how many pixels
// differ at all, and how many differ where the painter's picture is flat (every channel the same
// over the pixel's 3 x 3 neighbourhood) or fall outside the range of that neighbourhood by more
// than one: a shift of an edge by part of a pixel can do neither.
struct Difference {
    int largest = 0;
    int pixels = 0;
    int offEdges = 0;
    int outsideNeighbours = 0;
};

Difference difference(const QImage &built, const QImage &painted) {
    Difference d;
    if (built.size() != painted.size()) {
        d.largest = 256;
        return d;
    }
    const int w = built.width(), h = built.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb b = built.pixel(x, y), p = painted.pixel(x, y);
            if (b == p)
                continue;
            ++d.pixels;
            bool flat = true, outside = false;
            for (int shift = 0; shift < 32; shift += 8) {
                const int bv = int(b >> shift & 0xff), pv = int(p >> shift & 0xff);
                d.largest = std::max(d.largest, std::abs(bv - pv));
                int lo = 255, hi = 0;
                for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, h - 1); ++ny)
                    for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, w - 1); ++nx) {
                        const int v = int(painted.pixel(nx, ny) >> shift & 0xff);
                        lo = std::min(lo, v);
                        hi = std::max(hi, v);
                    }
                flat = flat && lo == hi;
                outside = outside || bv < lo - 1 || bv > hi + 1;
            }
            d.offEdges += flat;
            d.outsideNeighbours += outside;
        }
    }
    return d;
}

} // namespace

// A tapered long shadow samples its scaled steps itself, over the silhouette's footprint alone,
// instead of a painter's draw of the whole extent per step. Against the painter's steps, for every
// taper, direction, length and scale, in colour and on the coverage plane, faded and solid, the
// pixels may differ only along the shadow's edges and only within the values the painter's own
// neighbouring pixels take there (an edge moved by less than a pixel), by at most 8 of 255 (about
// 3 %, where a half-pixel slip of a hard edge would be 128).
TEST(ObjectShadowPixels, TaperedLongShadowDiffersFromThePaintersStepsOnlyAlongEdges) {
    const QImage holed = silhouette();
    struct Case {
        const char *name;
        double rs, dx, dy, taper;
        Kind kind;
    };
    const Case cases[] = {
        {"slight taper down and right", 1, 20, 25, 0.1, Kind::long_},
        {"half taper down and right, solid", 1, 20, 25, 0.5, Kind::longSolid},
        {"full taper up and left", 1, -30, -22, 1, Kind::long_},
        {"half taper along an axis", 1, 0, 45, 0.5, Kind::longSolid},
        {"half taper to the left", 1, -40, 0, 0.5, Kind::long_},
        {"strong taper up and right at 2x", 2, 23.3, -17.9, 0.8, Kind::long_},
        {"odd angle at 1.37x, solid", 1.37, -17.2, 33.9, 0.35, Kind::longSolid},
        {"half scale, long", 0.5, 60, 40, 0.6, Kind::long_},
        {"long reach leaving the extent", 1, 300, 200, 0.5, Kind::long_},
        {"no length, tapered", 1, 0, 0, 0.5, Kind::longSolid},
    };
    for (const Case &c : cases) {
        for (const std::vector<double> &colour :
             {std::vector<double>{0, 0, 0}, std::vector<double>{0.2, 0.35, 0.8}}) {
            SCOPED_TRACE(std::string(c.name) + (colour[0] == 0 ? ", black" : ", blue"));
            const ShadowSpec spec = shadow(c.kind, c.dx, c.dy, 0, c.taper, colour);
            const QImage built = ObjectShadows::build(holed, c.rs, spec, 47.2, 40);
            const QImage expected = paintedLong(holed, spec, 40, c.rs);
            const Difference d = difference(built, expected);
            // Both drawings side by side over white, for a look (PICTAVO_GRAB_DIR).
            if (!test::lookGrabFolder(QStringLiteral("long-shadow")).isEmpty()) {
                QImage pair(built.width() * 2 + 8, built.height(), QImage::Format_ARGB32);
                pair.fill(Qt::white);
                QPainter p(&pair);
                p.drawImage(0, 0, built);
                p.drawImage(built.width() + 8, 0, expected);
                p.end();
                test::saveLookGrab(pair, QStringLiteral("long-shadow"),
                                   QString::fromUtf8(c.name).replace(' ', '-') +
                                       (colour[0] == 0 ? "-black" : "-blue"));
            }
            EXPECT_LE(d.largest, 8) << d.pixels << " pixels differ";
            EXPECT_EQ(d.offEdges, 0);
            EXPECT_EQ(d.outsideNeighbours, 0);
        }
    }
}
