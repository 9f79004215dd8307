/*
 * Rasterizes the stand's polygons twice, with StandRaster and with OSMesa's software OpenGL, and
 * compares the two images pixel by pixel. StandRaster has to run first, because its raster
 * supplies the size and canvas origin that the Mesa image is drawn to. Both get the same faces,
 * seed and scale, so differences come from coverage, depth or colour rounding. Five poses are
 * tried, and each must agree on at least 99.5 % of the painted pixels.
 */
#include "canvas/card/DesktopStand.h"
#include "canvas/card/StandRaster.h"

#include <GL/gl.h>
#include <GL/osmesa.h>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace pictavo {
namespace {

using MesaPolygon = StandRaster::Polygon;

// The GL entry points of OSMesa itself: the process also links the desktop's libGL, whose
// functions would go to no context of ours.
struct Gl {
// The list of entry points is expanded twice with a different PICTAVO_GL in force: here it
// declares the pointers, in load() it fills them by name. A function added to the list is thereby
// both declared and loaded.
#define PICTAVO_GL(name) decltype(&::name) name = nullptr;
#define PICTAVO_GL_ALL                                                                             \
    PICTAVO_GL(glViewport)                                                                         \
    PICTAVO_GL(glMatrixMode) PICTAVO_GL(glLoadIdentity) PICTAVO_GL(glDisable) PICTAVO_GL(glEnable) \
        PICTAVO_GL(glDepthFunc) PICTAVO_GL(glClearColor) PICTAVO_GL(glClearDepth)                  \
            PICTAVO_GL(glClear) PICTAVO_GL(glBegin) PICTAVO_GL(glEnd) PICTAVO_GL(glVertex3d)       \
                PICTAVO_GL(glColorMask) PICTAVO_GL(glColor4ub) PICTAVO_GL(glFinish)
    PICTAVO_GL_ALL
#undef PICTAVO_GL
    bool load() {
#define PICTAVO_GL(name)                                                                           \
    name = reinterpret_cast<decltype(name)>(OSMesaGetProcAddress(#name));                          \
    if (!name)                                                                                     \
        return false;
        PICTAVO_GL_ALL
#undef PICTAVO_GL
        return true;
    }
};

// Mesa's software renderer draws the same polygons into the same raster: the seed writes depth
// only, the faces colour where their key is strictly nearer (GL_LESS on a depth that falls as the
// key grows, linear in the key as ours is).
QImage mesaRaster(const std::vector<MesaPolygon> &faces, const std::vector<MesaPolygon> &seed,
                  const StandRaster::Raster &ours, int s) {
    const int w = ours.image.width(), h = ours.image.height();
    const double x0 = ours.target.left() * s, y0 = ours.target.top() * s;
    // Faces and seed share one key range; with a scale each, their depths could not be compared.
    double kMin = INFINITY, kMax = -INFINITY;
    for (const auto *list : {&faces, &seed})
        for (const MesaPolygon &poly : *list)
            for (double k : poly.keys) {
                kMin = std::min(kMin, k);
                kMax = std::max(kMax, k);
            }
    // The floor keeps the division in the z formula finite when all keys are equal.
    const double range = std::max(kMax - kMin, 1e-9);

    std::unique_ptr<std::remove_pointer_t<OSMesaContext>, decltype(&OSMesaDestroyContext)> ctx(
        OSMesaCreateContextExt(OSMESA_RGBA, 24, 0, 0, nullptr), &OSMesaDestroyContext);
    if (!ctx)
        return {};
    // OSMesa draws straight into this buffer. Four bytes per pixel leave no padding at the row
    // ends, so its row length matches.
    QImage out(w, h, QImage::Format_RGBA8888);
    if (!OSMesaMakeCurrent(ctx.get(), out.bits(), GL_UNSIGNED_BYTE, w, h))
        return {};
    Gl gl;
    if (!gl.load())
        return {};
    OSMesaPixelStore(OSMESA_Y_UP, 0); // row 0 at the top, like the raster
    gl.glViewport(0, 0, w, h);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    // Dithering is on by default in OpenGL and could upset the exact colour comparison.
    gl.glDisable(GL_DITHER);
    gl.glDisable(GL_BLEND);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LESS);
    gl.glClearColor(0, 0, 0, 0);
    gl.glClearDepth(1);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const auto fan = [&](const MesaPolygon &poly) {
        if (poly.points.size() <= 2)
            return;
        gl.glBegin(GL_TRIANGLE_FAN);
        for (std::size_t k = 0; k < poly.points.size(); ++k) {
            const double x = poly.points[k].x() * s - x0, y = poly.points[k].y() * s - y0;
            // The smallest key maps to 0.9 and the largest to -0.9, giving window depths of 0.95
            // and 0.05: inside the clip range and nearer than the cleared depth of 1. With keys
            // from 0 to 10, key 5 gives z = 0.
            const double z = 0.9 - 1.8 * (poly.keys[k] - kMin) / range; // nearer is smaller
            // Pixels become clip coordinates with y turned over: in a 100 x 100 raster, position
            // (25, 25) becomes (-0.5, 0.5).
            gl.glVertex3d(2 * x / w - 1, 1 - 2 * y / h, z);
        }
        gl.glEnd();
    };
    // Masks colour but not depth, so the seed hides faces behind it while its own pixels stay
    // clear. It has to be drawn before the faces for that.
    gl.glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    for (const MesaPolygon &poly : seed)
        fan(poly);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    for (const MesaPolygon &poly : faces) {
        // The cast cuts off the fraction, so 0.5 becomes 127.
        const auto byte = [](double v) { return GLubyte(std::clamp(v * 255, 0.0, 255.0)); };
        gl.glColor4ub(byte(poly.colour.red), byte(poly.colour.green), byte(poly.colour.blue), 255);
        fan(poly);
    }
    gl.glFinish();
    return out;
}

TEST(StandRasterMesa, DepthBufferAgreesWithMesaOnTheStandBehindItsPanel) {
    struct Pose {
        double yaw, pitch;
    };
    // Seen from the front (the panel hides most of the stand), turned, and from behind.
    const Pose poses[] = {{0.6, -0.3}, {1.1, -0.5}, {-0.8, 0.2}, {2.6, -0.2}, {3.0, 0.4}};
    const QRectF screen(12, 12, 476, 268);
    const QSizeF canvas(900, 700);
    const int s = 2;
    for (const Pose &pose : poses) {
        SCOPED_TRACE(testing::Message() << "yaw " << pose.yaw << " pitch " << pose.pitch);
        const auto pr =
            DeviceFaces::projection(500, 420, QPointF(450, 330), pose.yaw, pose.pitch, 0);
        const DesktopStand::Solid stand =
            DesktopStand::solid(pr, screen, 0.021 * 500, std::nullopt);
        const auto ours = StandRaster::rasterize(stand.faces, stand.seed, canvas, s);
        ASSERT_TRUE(ours);
        const QImage mesa = mesaRaster(stand.faces, stand.seed, *ours, s);
        ASSERT_FALSE(mesa.isNull());
        // The same byte order on both sides lets a whole pixel be compared as one 32-bit number,
        // whose top byte is alpha on a little-endian machine.
        const QImage mine = ours->image.convertToFormat(QImage::Format_RGBA8888);
        ASSERT_EQ(mine.size(), mesa.size());
        // Agreement over the pixels either renderer painted, so the empty surround does not
        // flatter the figure.
        long long painted = 0, agree = 0;
        for (int y = 0; y < mine.height(); ++y) {
            const auto *a = reinterpret_cast<const quint32 *>(mine.constScanLine(y));
            const auto *b = reinterpret_cast<const quint32 *>(mesa.constScanLine(y));
            for (int x = 0; x < mine.width(); ++x) {
                const bool any = (a[x] >> 24) || (b[x] >> 24);
                if (!any)
                    continue;
                ++painted;
                agree += a[x] == b[x];
            }
        }
        // Guards the division below and rejects a pose that paints next to nothing.
        ASSERT_GT(painted, 1000);
        const double share = double(agree) / double(painted);
        RecordProperty("agreement", std::to_string(share));
        EXPECT_GE(share, 0.995) << agree << " of " << painted;
    }
}

} // namespace
} // namespace pictavo
