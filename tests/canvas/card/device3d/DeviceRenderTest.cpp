/*
 * Renders small generated phone, laptop and tablet models through DeviceScene::renderModel and
 * judges the result by its pixels, its projected corners or its failure reason. Each test writes a
 * glTF file into the fixture's own temporary folder, fills a Request and renders it; loops over
 * the image then count painted, coloured or misplaced pixels. Tests that need real pixels start
 * with REQUIRE_DEVICE_GL, while the failure tests do without it. The model cache, the usage hook
 * and the switch that makes OpenGL unavailable are shared by the process, so they are cleared or
 * put back around their use.
 */
#include "DeviceFixtures.h"
#include "LookGrab.h"
#include "canvas/card/device3d/DeviceFixups.h"
#include "canvas/card/device3d/DeviceScene.h"
#include "canvas/card/device3d/GlDeviceRenderer.h"
#include "canvas/card/device3d/ModelLoader.h"
#include "canvas/card/device3d/StudioCamera.h"
#include "canvas/layout/FrameHelpers.h"

#include <QGuiApplication>
#include <QPolygonF>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace pictavo::device3d {
namespace {

using test::GltfFixture;

// The temporary folder lives as long as one test, so tests can reuse a file name without meeting
// each other's files.
class DeviceRender : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The loader's cache is shared between tests; emptying it makes each test load the file it
        // has just written.
        ModelLoader::clearCache();
    }
    QString write(const GltfFixture &g, const QString &name) {
        const QString path = dir_.filePath(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a QString. A failed write is recorded and the test goes on
        // with the path.
        EXPECT_TRUE(g.write(path));
        return path;
    }
    static QImage solid(QColor c, QSize size = {64, 128}) {
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(c);
        return img;
    }
    // The phone request as the canvas makes it, minus the finish.
    static DeviceScene::Request phone(const QString &path, QSize size) {
        DeviceScene::Request r;
        r.path = path;
        r.screenNodeName = "Object_36";
        r.pointSize = size;
        // Hidden names match by prefix, so nodes whose names merely begin with this one go too.
        r.hide = {"Object_34"};
        r.fillFraction = 0.8;
        r.roughnessOverride = 0.6;
        return r;
    }
    QTemporaryDir dir_;
};

// Strict on purpose: the pixel must be opaque and almost pure green, so an edge pixel blended with
// its neighbour does not count as display.
bool isGreen(QRgb c) {
    return qAlpha(c) == 255 && qGreen(c) > 240 && qRed(c) < 15 && qBlue(c) < 15;
}

// Looser than isGreen: shaded or half-transparent red still counts, so even a sliver of the hidden
// part is noticed.
bool isRed(QRgb c) {
    return qAlpha(c) > 0 && qRed(c) > 120 && qGreen(c) < 60 && qBlue(c) < 60;
}

// Shows a green screenshot in three poses and holds each pixel against the projected display quad.
// Green outside the quad is misplaced, another colour inside it is missing, and red means that the
// hidden node was drawn.
TEST_F(DeviceRender, HiddenNodeNeverShowsAndTheDisplayCoversExactlyItsQuad) {
    REQUIRE_DEVICE_GL();
    const QString path = write(test::phoneModel(), "iphone17pro.gltf");
    for (const auto &pose : {std::array<double, 3>{0, 0, 0}, {0.5, 0.2, 0.1}, {-0.4, -0.3, 0}}) {
        DeviceScene::Request r = phone(path, {480, 640});
        std::tie(r.yaw, r.pitch, r.roll) = std::tie(pose[0], pose[1], pose[2]);
        r.screen = solid(Qt::green);
        DeviceScene::Failure failure{};
        const auto out = DeviceScene::renderModel(r, &failure);
        ASSERT_TRUE(out) << DeviceScene::reasonText(failure);
        ASSERT_EQ(out->image.size(), QSize(480, 640));
        ASSERT_EQ(out->screenQuad.size(), 4u);
        const QPolygonF quad(QVector<QPointF>(out->screenQuad.begin(), out->screenQuad.end()));
        const QImage &img = out->image;
        int green = 0, misplaced = 0, missing = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                EXPECT_FALSE(isRed(c)) << "hidden part at " << x << "," << y;
                const QPointF centre(x + 0.5, y + 0.5);
                // Distance to the quad's edges decides whether a pixel is clearly in or out.
                double edge = 1e9;
                // Distance from the pixel centre to each side as a segment, not as an endless
                // line. With a = (0,0), b = (10,0) and the centre at (12.5,0.5), t would be 1.25;
                // clamped to 1 it gives d = (2.5,0.5), the distance to the corner b.
                for (int i = 0; i < 4; ++i) {
                    const QPointF a = quad[i], b = quad[(i + 1) % 4];
                    const QPointF ab = b - a, ap = centre - a;
                    const double t = std::clamp(
                        QPointF::dotProduct(ap, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
                    const QPointF d = ap - ab * t;
                    edge = std::min(edge, std::hypot(d.x(), d.y()));
                }
                const bool inside = quad.containsPoint(centre, Qt::OddEvenFill);
                // Pixels within 1 of an edge are ignored both ways, since smoothing and rounding
                // there can go to either side.
                if (isGreen(c)) {
                    ++green;
                    if (!inside && edge > 1)
                        ++misplaced;
                } else if (inside && edge > 1) {
                    ++missing;
                }
            }
        // Without this floor, a render with no display in it could still report zero misplaced
        // pixels.
        EXPECT_GT(green, 1000);
        EXPECT_EQ(misplaced, 0) << pose[0];
        EXPECT_EQ(missing, 0) << pose[0];
        // Comparing doubles exactly works here because pose[0] is the same literal from the list.
        // One of the three poses is saved for viewing.
        if (pose[0] == 0.5)
            test::saveLookGrab(img, QStringLiteral("DeviceRender"),
                               QStringLiteral("device3d-phone-green"));
    }
}

// A convex hull round the eight projected box corners must contain the projection of whatever lies
// inside the box. A painted pixel outside it means that the corners and the image come from
// different cameras or different geometry.
TEST_F(DeviceRender, BoxCornersEncloseEveryModelPixel) {
    REQUIRE_DEVICE_GL();
    const QString path = write(test::phoneModel(), "iphone17pro.gltf");
    DeviceScene::Request r = phone(path, {400, 500});
    r.yaw = 0.7;
    r.pitch = -0.35;
    r.roll = 0.2;
    const auto out = DeviceScene::renderModel(r);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->boxCorners.size(), 8u);
    const auto hull = FrameHelpers::convexHull(out->boxCorners);
    const QPolygonF poly(QVector<QPointF>(hull.begin(), hull.end()));
    int painted = 0;
    for (int y = 0; y < out->image.height(); ++y)
        for (int x = 0; x < out->image.width(); ++x) {
            if (qAlpha(out->image.pixel(x, y)) == 0)
                continue;
            ++painted;
            // The pixel passes if its centre, or one of four points shifted by 1 in both x and y,
            // lies in the hull. This leaves room for smoothed edges that spill just over the
            // outline.
            bool near = poly.containsPoint(QPointF(x + 0.5, y + 0.5), Qt::OddEvenFill);
            for (double dx : {-1.0, 1.0})
                for (double dy : {-1.0, 1.0})
                    near = near ||
                           poly.containsPoint(QPointF(x + 0.5 + dx, y + 0.5 + dy), Qt::OddEvenFill);
            EXPECT_TRUE(near) << x << "," << y;
        }
    EXPECT_GT(painted, 5000);
    // The pixel-less hidden part does not count in the box: the body alone spans it.
    EXPECT_TRUE(out->screenQuad.empty()); // no screenshot: the display is the model's own
}

// Renders plain, plain, edited, plain. The first two images must be identical, and the last must
// equal the first again, which fails if an edit leaks into the model kept by the loader.
TEST_F(DeviceRender, RendersAreRepeatableAndEditsNeverReachTheCachedModel) {
    REQUIRE_DEVICE_GL();
    const QString path = write(test::phoneModel(), "iphone17pro.gltf");
    DeviceScene::Request plain = phone(path, {300, 400});
    // The plain request starts without the phone's usual edits, so hiding the node and overriding
    // the roughness later are real changes.
    plain.hide.clear();
    plain.roughnessOverride.reset();
    plain.yaw = 0.3;
    const auto a = DeviceScene::renderModel(plain);
    const auto b = DeviceScene::renderModel(plain);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->image, b->image);
    DeviceScene::Request edited = plain;
    edited.hide = {"Object_34"};
    edited.recolor = [](const std::string &name, const QColor &) -> std::optional<QColor> {
        if (name == "Aluminum")
            return QColor(0, 0, 255);
        return std::nullopt;
    };
    edited.blackNodes = {"Body"};
    edited.roughnessOverride = 0.05;
    const auto c = DeviceScene::renderModel(edited);
    ASSERT_TRUE(c);
    // The edits must be visible, or the final comparison with the plain image would prove nothing.
    EXPECT_NE(c->image, a->image);
    const auto d = DeviceScene::renderModel(plain);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->image, a->image);
    EXPECT_EQ(GlDeviceRenderer::shared()->glErrors(), 0);
}

TEST_F(DeviceRender, RecolourPaintsTheAluminumBody) {
    REQUIRE_DEVICE_GL();
    const QString path = write(test::phoneModel(), "iphone17pro.gltf");
    DeviceScene::Request r = phone(path, {300, 400});
    r.recolor = [](const std::string &name, const QColor &) -> std::optional<QColor> {
        if (name == "Aluminum")
            return QColor(20, 40, 230);
        return std::nullopt;
    };
    r.yaw = 0.9; // the body's side shows beside the display
    const auto out = DeviceScene::renderModel(r);
    ASSERT_TRUE(out);
    int blue = 0, grey = 0;
    for (int y = 0; y < out->image.height(); ++y)
        for (int x = 0; x < out->image.width(); ++x) {
            const QRgb c = out->image.pixel(x, y);
            if (qAlpha(c) < 255)
                continue;
            // Blue is judged by its lead over the other channels, so shading does not matter much:
            // (20,40,230) at half brightness is about (10,20,115), and 115 still exceeds both 10 +
            // 60 and 20 + 40. Nearly neutral pixels brighter than 90 are taken as metal left
            // unpainted.
            if (qBlue(c) > qRed(c) + 60 && qBlue(c) > qGreen(c) + 40)
                ++blue;
            else if (std::abs(qRed(c) - qBlue(c)) < 12 && qRed(c) > 90)
                ++grey;
        }
    EXPECT_GT(blue, 2000);
    // Less than a twentieth may stay grey: with 4000 blue pixels, at most 199 grey ones pass.
    EXPECT_LT(grey, blue / 20);
}

// An output 1 pixel wide is turned down before the render counter moves, so no OpenGL is needed.
// The refusal must still report one usage event, carrying the reason, the requested width and the
// model's file name.
TEST_F(DeviceRender, TinyOutputIsRefusedBeforeTheModelIsCopied) {
    const QString path = write(test::phoneModel(), "iphone17pro.gltf");
    const long long before = DeviceScene::renderCount();
    DeviceScene::Failure failure{};
    std::vector<QVariantMap> events;
    DeviceScene::usageHook = [&](const std::string &name, const QVariantMap &p) {
        EXPECT_EQ(name, "mockup.render");
        events.push_back(p);
    };
    EXPECT_FALSE(DeviceScene::renderModel(phone(path, {1, 500}), &failure));
    // The hook holds a reference to the local events list, so it has to be removed before that
    // list goes out of scope.
    DeviceScene::usageHook = nullptr;
    EXPECT_EQ(failure, DeviceScene::Failure::usdzLoadFailed);
    EXPECT_EQ(DeviceScene::renderCount(), before);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["reason"].toString(), "usdzLoadFailed");
    EXPECT_EQ(events[0]["ok"].toBool(), false);
    EXPECT_EQ(events[0]["outW"].toInt(), 1);
    EXPECT_EQ(events[0]["deviceID"].toString(), "iphone17pro.gltf");
}

TEST_F(DeviceRender, MissingTooLargeAndEmptyModelsFailWithTheirReasons) {
    const QString phonePath = write(test::phoneModel(), "iphone17pro.gltf");
    QFile big(dir_.filePath("big.obj"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte over the limit, made by resizing so that the test need not write the whole file
    // itself.
    ASSERT_TRUE(big.resize(ModelLoader::maxFileBytes + 1));
    big.close();
    QFile junk(dir_.filePath("junk.gltf"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Valid JSON whose node points at mesh 99 while the file has no meshes, so the loader has to
    // reject it by its content.
    junk.write("{\"asset\": {\"version\": \"2.0\"}, \"nodes\": [{\"mesh\": 99}]}");
    junk.close();
    // A fix-up that leaves no geometry: nothing to frame.
    const auto strip = [](Node &root) {
        for (Node *n : root.walk())
            n->geometry = nullptr;
    };
    struct Case {
        QString path;
        std::function<void(Node &)> prepare;
        DeviceScene::Failure reason;
    } cases[] = {{dir_.filePath("absent.glb"), {}, DeviceScene::Failure::usdzLoadFailed},
                 {big.fileName(), {}, DeviceScene::Failure::usdzLoadFailed},
                 {junk.fileName(), {}, DeviceScene::Failure::usdzLoadFailed},
                 {phonePath, strip, DeviceScene::Failure::noBBox}};
    // The first three cases fail while loading and share one reason. The fourth loads a good
    // phone, and its prepare step then takes the geometry off each node, so the failure comes from
    // the missing bounding box.
    for (const Case &c : cases) {
        DeviceScene::Request r = phone(c.path, {100, 100});
        r.prepare = c.prepare;
        DeviceScene::Failure failure{};
        EXPECT_FALSE(DeviceScene::renderModel(r, &failure));
        EXPECT_EQ(failure, c.reason) << c.path.toStdString();
    }
    // Only the installed folder's resource names are looked up.
    EXPECT_TRUE(ModelLoader::modelPath(dir_.path(), "macbook").isEmpty());
    EXPECT_EQ(ModelLoader::modelPath(dir_.path(), "iphone17pro"),
              dir_.filePath("iphone17pro.gltf"));
    EXPECT_TRUE(ModelLoader::modelPath(dir_.path(), "../iphone17pro").isEmpty());
}

TEST_F(DeviceRender, WithoutOpenGLTheRenderFailsWithItsReason) {
    const QString path = write(test::phoneModel(), "iphone17pro.gltf");
    GlDeviceRenderer::setUnavailableForTesting(true);
    DeviceScene::Failure failure{};
    const auto out = DeviceScene::renderModel(phone(path, {100, 200}), &failure);
    // The switch affects the whole process, so it is put back before the checks, and later tests
    // find OpenGL again.
    GlDeviceRenderer::setUnavailableForTesting(false);
    EXPECT_FALSE(out);
    EXPECT_EQ(failure, DeviceScene::Failure::noMetalDevice);
}

TEST_F(DeviceRender, FitToFrameKeepsTheLaptopInsideAWideOutput) {
    REQUIRE_DEVICE_GL();
    const QString path = write(test::laptopModel(), "macbook.gltf");
    DeviceScene::Request r;
    r.path = path;
    r.screenNodeName = "Object_56";
    // Ten times as wide as it is high, so the height is what limits the laptop. The turned box has
    // corners nearer the camera than its centre, and these must stay in the frame too.
    r.pointSize = {3000, 300};
    r.fitToFrame = true;
    r.fillFraction = 0.95;
    r.prepare = DeviceFixups::straightenMacBookScreen;
    r.yaw = 0.4;
    r.pitch = 0.2;
    r.screen = solid(Qt::green, {300, 200});
    const auto out = DeviceScene::renderModel(r);
    ASSERT_TRUE(out);
    for (const QPointF &c : out->boxCorners) {
        EXPECT_GE(c.x(), 0);
        EXPECT_LE(c.x(), 3000);
        EXPECT_GE(c.y(), 0);
        EXPECT_LE(c.y(), 300);
    }
    EXPECT_EQ(out->screenQuad.size(), 4u);
}

TEST_F(DeviceRender, TabletIsStoodUpWithItsDisplayFacingTheViewer) {
    REQUIRE_DEVICE_GL();
    const QString path = write(test::tabletModel(), "ipad.gltf");
    for (bool portrait : {true, false}) {
        DeviceScene::Request r;
        r.path = path;
        r.screenNodeName = "Object_9";
        r.pointSize = {600, 600};
        r.fitToFrame = true;
        r.flipV = true;
        // The display is replaced first, while the tablet still lies flat in the XZ plane where
        // its body is measured. orientIPad then stands body and new display up together.
        r.prepare = [portrait](Node &root) {
            DeviceFixups::injectConcentricIPadScreen(root, portrait);
            DeviceFixups::orientIPad(root, portrait);
        };
        r.screen = solid(Qt::green);
        const auto out = DeviceScene::renderModel(r);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->screenQuad.size(), 4u);
        const QRectF q = QPolygonF(QVector<QPointF>(out->screenQuad.begin(), out->screenQuad.end()))
                             .boundingRect();
        // The quad's proportions must follow the orientation: taller than wide for portrait, and
        // not so for landscape.
        EXPECT_EQ(portrait, q.height() > q.width()) << portrait;
        EXPECT_TRUE(isGreen(out->image.pixel(q.center().toPoint())));
        test::saveLookGrab(out->image, QStringLiteral("DeviceRender"),
                           portrait ? QStringLiteral("device3d-tablet-portrait")
                                    : QStringLiteral("device3d-tablet-landscape"));
    }
}

// An independent renderer (f3d) renders the same file with our camera at the same size: the
// silhouettes agree.
TEST_F(DeviceRender, SilhouetteAgreesWithF3d) {
    REQUIRE_DEVICE_GL();
    if (QStandardPaths::findExecutable("f3d").isEmpty())
        GTEST_SKIP() << "SKIPPED: f3d is not installed";
    const QString path = write(test::phoneModel(false), "iphone17pro.gltf");
    DeviceScene::Request r;
    r.path = path;
    r.screenNodeName = "Object_36";
    r.pointSize = {300, 500};
    r.fillFraction = 0.8;
    const auto ours = DeviceScene::renderModel(r);
    ASSERT_TRUE(ours);
    const auto model = ModelLoader::load(path);
    const auto box = subtreeBBox(*model, *model);
    ASSERT_TRUE(box);
    const QVector3D e = box->size(), c = box->centre();
    // The same box size and fill fraction as in our render, so f3d receives the same distance and
    // view angle.
    const StudioCamera cam = StudioCamera::make(e.x(), e.y(), e.z(), 0.8, 1);
    const QString out = dir_.filePath("f3d.png");
    QProcess f3d;
    // With no yaw, pitch or roll in the request, the camera sits straight in front: at the box
    // centre moved by the distance along +z, looking back at the centre.
    f3d.start(
        "f3d",
        {"--dry-run", "--no-background", "--resolution=300,500", "--output=" + out,
         QString("--camera-position=%1,%2,%3").arg(c.x()).arg(c.y()).arg(c.z() + cam.distance),
         QString("--camera-focal-point=%1,%2,%3").arg(c.x()).arg(c.y()).arg(c.z()),
         "--camera-view-up=0,1,0",
         QString("--camera-view-angle=%1").arg(cam.fovDegrees, 0, 'g', 10), path});
    ASSERT_TRUE(f3d.waitForFinished(120000));
    ASSERT_EQ(f3d.exitCode(), 0) << f3d.readAllStandardError().toStdString();
    const QImage theirs = QImage(out).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(theirs.size(), ours->image.size());
    // Agreement is the overlap divided by the union. If 980 pixels are covered in both images and
    // 1000 in at least one, the score is 0.98 and passes.
    int both = 0, either = 0;
    for (int y = 0; y < theirs.height(); ++y)
        for (int x = 0; x < theirs.width(); ++x) {
            // Half coverage is the cut, so the two renderers' different edge smoothing has little
            // effect on the silhouettes.
            const bool a = qAlpha(ours->image.pixel(x, y)) > 127;
            const bool b = qAlpha(theirs.pixel(x, y)) > 127;
            both += a && b;
            either += a || b;
        }
    ASSERT_GT(either, 1000);
    EXPECT_GE(double(both) / either, 0.97);
}

} // namespace
} // namespace pictavo::device3d
