/*
 * Checks the steps behind a device render one at a time on hand-made node trees, without asking
 * for OpenGL: finding the display's corners, painting its texture, editing materials, framing with
 * the studio camera and fixing up models. Small builders make the trees, and the expected numbers
 * follow from the coordinates typed into them. Where a test edits a clone, it also looks at the
 * source tree afterwards, because the two may share geometry. The fix-ups are judged by the
 * transforms, bounding boxes and nodes they leave behind.
 */
#include "canvas/card/device3d/DeviceFixups.h"
#include "canvas/card/device3d/DeviceScene.h"
#include "canvas/card/device3d/StudioCamera.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace pictavo::device3d {
namespace {

// Builds a node with one element and one material, at index 0, which is where the tests below look
// for it. The positions must go round the outline in order, because the triangles fan out from the
// first one.
std::shared_ptr<Node> meshNode(const std::string &name, std::vector<QVector3D> positions,
                               const std::string &material = "m") {
    auto g = std::make_shared<Geometry>();
    g->positions = std::move(positions);
    Element e;
    // Four positions give (0,1,2) and (0,2,3). Adding 2 on the left avoids the unsigned wrap that
    // size() - 2 would have with fewer than two positions; such a list simply gives no triangles.
    for (std::uint32_t i = 0; i + 2 < g->positions.size(); ++i)
        e.indices.insert(e.indices.end(), {0, i + 1, i + 2});
    g->elements.push_back(e);
    auto m = std::make_shared<Material>();
    m->name = material;
    g->materials.push_back(m);
    auto n = std::make_shared<Node>();
    n->name = name;
    n->geometry = g;
    return n;
}

TEST(DeviceSceneSteps, DisplayInAPlaneOfConstantXRunsAlongZ) {
    auto root = std::make_shared<Node>();
    root->addChild(meshNode("screen", {{5, 0, -10}, {5, 0, 30}, {5, 20, 30}, {5, 20, -10}}));
    // The quad's x is 5 throughout, so its width has to be read from z: from -10 to 30, a range of
    // 40. The corners come back in the order bottom start, bottom end, top end, top start.
    const DeviceScene::DisplayMapping m =
        DeviceScene::mapDisplay(*root->children()[0], *root, false, false);
    EXPECT_TRUE(m.alongZ);
    for (const QVector3D &c : m.quad)
        EXPECT_FLOAT_EQ(c.x(), 5);
    EXPECT_EQ(m.quad[0], QVector3D(5, 0, -10)); // bottom start
    EXPECT_EQ(m.quad[2], QVector3D(5, 20, 30)); // top end
    EXPECT_FLOAT_EQ(m.horizontalRange, 40);
    // u runs along z, v along y.
    EXPECT_EQ(m.uvs[1], QVector2D(1, 0));
    EXPECT_EQ(m.uvs[3], QVector2D(0, 1));
    // With both flags set each coordinate is mirrored, so the bottom end goes from (1,0) to (0,1).
    const auto flipped = DeviceScene::mapDisplay(*root->children()[0], *root, true, true);
    EXPECT_EQ(flipped.uvs[1], QVector2D(0, 1));
}

// The vertices run from 0 to 10 in x, but the parent shifts them by 100. The corners must
// therefore come out at 100 and 110, which fails if the parent's transform is left out.
TEST(DeviceSceneSteps, DisplayVerticesAreTakenInTheRootsSpace) {
    auto root = std::make_shared<Node>();
    auto holder = std::make_shared<Node>();
    holder->transform.translate(100, 0, 0);
    holder->addChild(meshNode("screen", {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}}));
    root->addChild(holder);
    const auto m = DeviceScene::mapDisplay(*holder->children()[0], *root, false, false);
    EXPECT_FALSE(m.alongZ);
    EXPECT_EQ(m.quad[0], QVector3D(100, 0, 0));
    EXPECT_EQ(m.quad[2], QVector3D(110, 5, 0));
}

// A screenshot twice as wide as the display: the pan picks which half the display shows.
TEST(DeviceSceneSteps, PanPicksTheShownPartOfAWideScreenshot) {
    QImage shot(200, 100, QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::red);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is read.
    QPainter(&shot).fillRect(100, 0, 100, 100, Qt::blue);
    struct Case {
        double panX;
        QRgb expected;
    } cases[] = {{0, qRgb(255, 0, 0)}, {1, qRgb(0, 0, 255)}};
    for (const Case &c : cases) {
        // A square display takes a 100 pixel wide window out of the 200 pixel wide shot. Pan 0
        // puts the window at the left, on red; pan 1 moves it to the right, on blue.
        const QImage t = DeviceScene::displayTexture(shot, 1, 1, c.panX, 0.5, false, 0);
        ASSERT_EQ(t.size(), QSize(2600, 2600));
        // Points near the left, in the middle and near the top right must share one colour, so a
        // stretched image or a window that is off by a large step would show. The mask leaves
        // alpha out of the comparison.
        for (QPoint at : {QPoint(100, 1300), QPoint(1300, 1300), QPoint(2400, 5)})
            EXPECT_EQ(t.pixel(at) & 0xffffff, c.expected & 0xffffff) << c.panX << " " << at.x();
    }
}

TEST(DeviceSceneSteps, NotchIsABlackPillBelowTheTop) {
    QImage shot(100, 100, QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::white);
    const QImage t = DeviceScene::displayTexture(shot, 1, 2, 0.5, 0.5, true, 0.108);
    ASSERT_EQ(t.size(), QSize(1300, 2600));
    // Pill: 0.42 x 1300 wide, 0.108 x 1300 tall, its top 0.03 x 1300 below the texture's top.
    EXPECT_EQ(t.pixel(650, 39 + 70) & 0xffffff, 0u);
    EXPECT_EQ(t.pixel(650, 30) & 0xffffff, 0xffffffu);
    EXPECT_EQ(t.pixel(650, 39 + 145) & 0xffffff, 0xffffffu);
    EXPECT_EQ(t.pixel(300, 39 + 70) & 0xffffff, 0xffffffu);
}

// The hide, glossy and black lists match by prefix.
TEST(DeviceSceneSteps, NameListsMatchByPrefix) {
    auto root = std::make_shared<Node>();
    for (const char *name : {"Object_3", "Object_34", "Object_340x", "Object_4", "Other"})
        root->addChild(meshNode(name, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    const auto names = [](Node &r) {
        std::vector<std::string> out;
        for (Node *n : r.walk())
            if (n != &r)
                out.push_back(n->name);
        return out;
    };
    {
        auto copy = root->clone();
        DeviceScene::Request r;
        r.hide = {"Object_34"};
        DeviceScene::applyMaterialEdits(*copy, r);
        // Object_340x goes along with Object_34, while the shorter Object_3 stays: the listed text
        // must begin the node's name, not the other way round.
        EXPECT_EQ(names(*copy), (std::vector<std::string>{"Object_3", "Object_4", "Other"}));
    }
    {
        auto copy = root->clone();
        DeviceScene::Request r;
        // The override would give each part a roughness of 0.7; the glossy list has to win over it
        // with 0.05.
        r.roughnessOverride = 0.7;
        r.glossyNodes = {"Object_3"};
        r.blackNodes = {"Object_4", "Oth"};
        DeviceScene::applyMaterialEdits(*copy, r);
        // The raw pointers stay valid because the clone, which holds the materials, lives to the
        // end of this block.
        std::map<std::string, const Material *> byNode;
        for (Node *n : copy->walk())
            if (n->geometry)
                byNode[n->name] = n->geometry->materials[0].get();
        for (const char *glossy : {"Object_3", "Object_34", "Object_340x"})
            EXPECT_DOUBLE_EQ(byNode[glossy]->roughness, 0.05) << glossy;
        for (const char *black : {"Object_4", "Other"}) {
            EXPECT_EQ(byNode[black]->diffuse, QColor(Qt::black)) << black;
            EXPECT_EQ(byNode[black]->lighting, LightingModel::constant);
            EXPECT_EQ(byNode[black]->culling, FaceCulling::none);
        }
    }
    // The original's materials were never touched.
    for (Node *n : root->walk()) {
        // 0.5 is what a material from meshNode starts with. Another value here would mean that the
        // clone's edits were written into a material shared with the source.
        if (n->geometry) {
            EXPECT_DOUBLE_EQ(n->geometry->materials[0]->roughness, 0.5);
        }
    }
}

TEST(DeviceSceneSteps, RoughnessOverrideIsClamped) {
    struct Case {
        // The usable range is 0.05 to 1: 2 drops to 1, -1 rises to 0.05, and 0.4 passes unchanged.
        double given, used;
    } cases[] = {{2, 1}, {-1, 0.05}, {0.4, 0.4}};
    for (const Case &c : cases) {
        auto root = std::make_shared<Node>();
        root->addChild(meshNode("part", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
        DeviceScene::Request r;
        r.roughnessOverride = c.given;
        DeviceScene::applyMaterialEdits(*root, r);
        EXPECT_DOUBLE_EQ(root->children()[0]->geometry->materials[0]->roughness, c.used) << c.given;
    }
}

TEST(DeviceSceneSteps, RecolourAnswersReplaceOnlyTheNamedMaterials) {
    auto root = std::make_shared<Node>();
    root->addChild(meshNode("a", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "Aluminum"));
    root->addChild(meshNode("b", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, "Glass"));
    // Kept as a pointer, so the later check compares identity, not equal contents: a part without
    // an edit must not be copied.
    const auto before = root->children()[1]->geometry;
    DeviceScene::Request r;
    r.recolor = [](const std::string &name, const QColor &) -> std::optional<QColor> {
        if (name == "Aluminum")
            return QColor(Qt::blue);
        return std::nullopt;
    };
    auto copy = root->clone();
    DeviceScene::applyMaterialEdits(*copy, r);
    EXPECT_EQ(copy->children()[0]->geometry->materials[0]->diffuse, QColor(Qt::blue));
    EXPECT_EQ(copy->children()[1]->geometry, before); // unchanged geometry stays shared
    EXPECT_NE(root->children()[0]->geometry->materials[0]->diffuse, QColor(Qt::blue));
}

// The studio camera's pixel projection agrees with the matrices the GPU is given.
TEST(DeviceSceneSteps, ProjectionMatchesTheRenderMatrices) {
    StudioCamera cam = StudioCamera::make(70, 150, 8, 0.8, 1);
    const QSize size(640, 480);
    for (const QVector3D &p : {QVector3D(0, 0, 0), QVector3D(35, 75, 4), QVector3D(-20, 30, -4)}) {
        // Takes the long way through the matrices. After division by w, x and y run from -1 to 1;
        // they are scaled to pixels with y turned over, because image rows count downwards. A clip
        // position of (0,0) lands on (320,240), and y = 1 lands on row 0.
        const QVector4D clip = cam.projection(640.0 / 480) * cam.view() * QVector4D(p, 1);
        const QPointF expected(640 * (0.5 + 0.5 * clip.x() / clip.w()),
                               480 * (1 - (0.5 + 0.5 * clip.y() / clip.w())));
        const QPointF got = cam.project(p, size);
        EXPECT_NEAR(got.x(), expected.x(), 1e-3);
        EXPECT_NEAR(got.y(), expected.y(), 1e-3);
    }
    // The height fills the given share of the frame.
    const double top = cam.project({0, 75, 0}, size).y(),
                 bottom = cam.project({0, -75, 0}, size).y();
    // The model is 150 high, so its top and bottom at z = 0 should be 0.8 x 480 = 384 pixels
    // apart.
    EXPECT_NEAR((bottom - top) / 480, 0.8, 1e-4);
}

TEST(DeviceSceneSteps, FitToFrameKeepsEveryCornerInsideAWideFrame) {
    StudioCamera cam = StudioCamera::make(300, 220, 200, 0.9, 1);
    std::vector<QVector3D> corners;
    for (float x : {-150.f, 150.f})
        for (float y : {-110.f, 110.f})
            for (float z : {-100.f, 100.f})
                corners.emplace_back(x, y, z);
    const double before = cam.fovDegrees;
    // make sizes the model at its centre plane, but corners nearer the camera look larger and
    // could leave the frame. Fitting may widen the view angle for them but must not narrow it.
    cam.fitToFrame(corners, 3000.0 / 300, 0.92);
    EXPECT_GE(cam.fovDegrees, before);
    for (const QVector3D &c : corners) {
        const QPointF p = cam.project(c, QSize(3000, 300));
        EXPECT_GE(p.x(), 0);
        EXPECT_LE(p.x(), 3000);
        EXPECT_GE(p.y(), 0);
        EXPECT_LE(p.y(), 300);
    }
}

// --- Model fix-ups

TEST(DeviceFixups, LidMatrixKeepsTheHingeAndTurnsByTwentyDegrees) {
    const QMatrix4x4 m = DeviceFixups::macBookLidMatrix();
    for (float x : {-100.f, 0.f, 37.f}) {
        const QVector3D h = m.map(QVector3D(x, -6, -159));
        EXPECT_NEAR(h.x(), x, 1e-4);
        EXPECT_NEAR(h.y(), -6, 1e-3);
        EXPECT_NEAR(h.z(), -159, 1e-3);
    }
    const QVector3D arm(0, 100, 0); // a point 106 above the hinge
    const QVector3D moved = m.map(QVector3D(0, -6, -159) + arm) - QVector3D(0, -6, -159);
    // The angle is measured from straight up towards +z. An arm of 100 ends near (0, 93.97, 34.20)
    // from the hinge; its unchanged length shows that the matrix turns without scaling.
    const double angle = std::atan2(moved.z(), moved.y()) * 180 / M_PI;
    EXPECT_NEAR(angle, 20, 1e-3);
    EXPECT_NEAR(moved.length(), 100, 1e-3);
}

TEST(DeviceFixups, IMacMatrixTurnsAboutItsAxisLine) {
    const QMatrix4x4 m = DeviceFixups::iMacScreenMatrix();
    // A point on the axis of a rotation maps onto itself. The much tighter limit on z means that
    // depth has to pass through practically unchanged.
    const QVector3D pivot = m.map(QVector3D(11, 121, 7));
    EXPECT_NEAR(pivot.x(), 11, 1e-3);
    EXPECT_NEAR(pivot.y(), 121, 1e-3);
    EXPECT_NEAR(pivot.z(), 7, 1e-6);
}

// A low deck and a tall lid in its own group, which is the root's second child. The two arguments
// set how deep the lid lies, which decides whether the fix-up takes it for a lid.
std::shared_ptr<Node> laptop(float lidZ0, float lidZ1) {
    auto root = std::make_shared<Node>();
    root->addChild(meshNode("deck", {{-150, -10, -160}, {150, -10, -160}, {150, -6, 40}}));
    auto lid = std::make_shared<Node>();
    lid->name = "lid";
    lid->addChild(meshNode("shell", {{-150, -6, lidZ0}, {150, -6, lidZ1}, {150, 210, lidZ1}}));
    root->addChild(lid);
    return root;
}

TEST(DeviceFixups, LidBehindTheHingeIsStraightenedAndATallPartInFrontIsLeftAlone) {
    {
        // From -166 to -160 the lid lies wholly behind the hinge at z = -159, so its group gets
        // the lid matrix.
        auto root = laptop(-166, -160);
        DeviceFixups::straightenMacBookScreen(*root);
        const Node &lid = *root->children()[1];
        EXPECT_TRUE(qFuzzyCompare(lid.transform, DeviceFixups::macBookLidMatrix()));
        EXPECT_TRUE(root->children()[0]->transform.isIdentity()); // the deck stays
    }
    {
        // Just as tall, but about 100 in front of the hinge: height alone must not be enough to be
        // turned.
        auto root = laptop(-60, -50);
        DeviceFixups::straightenMacBookScreen(*root);
        for (Node *n : root->walk())
            EXPECT_TRUE(n->transform.isIdentity()) << n->name;
    }
}

TEST(DeviceFixups, RoundedRectPlaneHasAFanOfSixtyEightTriangles) {
    // One centre point plus four corner arcs of 17 points make 69 positions. Each of the 68
    // outline points starts one triangle with the centre, so there are 204 indices.
    const auto n = DeviceFixups::roundedRectPlaneXZ(0, 100, 0, 40, 2, 9);
    const Geometry &g = *n->geometry;
    EXPECT_EQ(g.positions.size(), 69u);
    ASSERT_EQ(g.elements.size(), 1u);
    EXPECT_EQ(g.elements[0].indices.size(), 68u * 3);
    EXPECT_EQ(g.positions[0], QVector3D(50, 2, 20));
    // The first arc starts at -90 degrees about (x1 - r, z0 + r).
    EXPECT_NEAR(g.positions[1].x(), 91, 1e-4);
    EXPECT_NEAR(g.positions[1].z(), 0, 1e-4);
    // A radius beyond half the shorter side gives fully rounded ends.
    const auto round = DeviceFixups::roundedRectPlaneXZ(0, 100, 0, 40, 0, 500);
    float zmin = 1e9f, zmax = -1e9f;
    for (const QVector3D &p : round->geometry->positions) {
        zmin = std::min(zmin, p.z());
        zmax = std::max(zmax, p.z());
        EXPECT_LE(std::abs(p.x() - 50), 50.0001);
    }
    EXPECT_NEAR(zmax - zmin, 40, 1e-4);
    EXPECT_NEAR(round->geometry->positions[17].x(), 100, 1e-4); // the first arc ends at 0 degrees
}

// Without its body the tree lacks Object_7, from which the new display is measured. The root's
// children then start with the old display.
std::shared_ptr<Node> tablet(bool withBody) {
    auto root = std::make_shared<Node>();
    if (withBody)
        root->addChild(meshNode("Object_7", {{-90, -3, -125}, {90, -3, -125}, {90, 3, 125}}));
    root->addChild(meshNode("Object_9", {{-80, -3.1f, -115}, {80, -3.1f, -115}, {80, -3.1f, 115}}));
    root->addChild(meshNode("Object_10", {{-85, -3, -120}, {-80, -3, 120}, {-80, -3.2f, 120}}));
    return root;
}

TEST(DeviceFixups, TabletDisplayIsInsetFromTheBodyByOrientation) {
    struct Case {
        bool portrait;
        // The sides are inset by 15 except one, which gets 14: low x in portrait, high z in
        // landscape. Portrait thus runs from -76 to 75 in x, and landscape from -110 to 111 in z.
        float x0, x1, z0, z1;
    } cases[] = {{true, -90 + 14, 90 - 15, -125 + 15, 125 - 15},
                 {false, -90 + 15, 90 - 15, -125 + 15, 125 - 14}};
    for (const Case &c : cases) {
        auto root = tablet(true);
        DeviceFixups::injectConcentricIPadScreen(*root, c.portrait);
        const auto e = DeviceFixups::nodeBBoxXZ(*root, "Object_9");
        ASSERT_TRUE(e);
        EXPECT_FLOAT_EQ(e->x0, c.x0);
        EXPECT_FLOAT_EQ(e->x1, c.x1);
        EXPECT_FLOAT_EQ(e->z0, c.z0);
        EXPECT_FLOAT_EQ(e->z1, c.z1);
        // The body's lowest y is -3 and the old display's is -3.1; 0.5 below the lower one gives
        // -3.6. Object_10 reaches -3.2 but does not count.
        EXPECT_FLOAT_EQ(e->ymin, -3.6f); // below the lower of body and old display
        int cleared = 0;
        for (Node *n : root->walk())
            if ((n->name == "Object_10" || n->name == "Object_9") && !n->geometry)
                ++cleared;
        // The old display and Object_10 lose their geometry but stay in the tree. The new display
        // carries the name Object_9 as well, so that later lookups by name still find a display.
        EXPECT_EQ(cleared, 2);
    }
}

TEST(DeviceFixups, TabletWithoutItsBodyKeepsItsDisplayAndIsStillStoodUp) {
    auto root = tablet(false);
    const auto display = root->children()[0]->geometry;
    // With no body to measure, this must leave the display's geometry as it is. orientIPad still
    // gathers both nodes under one new pivot.
    DeviceFixups::injectConcentricIPadScreen(*root, true);
    DeviceFixups::orientIPad(*root, true);
    ASSERT_EQ(root->children().size(), 1u);
    const Node &pivot = *root->children()[0];
    EXPECT_EQ(pivot.children().size(), 2u);
    EXPECT_EQ(pivot.children()[0]->geometry, display);
    // Standing up: the display side (-y) now faces the viewer (+z).
    const QVector3D down = pivot.transform.mapVector(QVector3D(0, -1, 0));
    EXPECT_NEAR(down.z(), 1, 1e-6);
    const QVector3D depth = pivot.transform.mapVector(QVector3D(0, 0, 1));
    EXPECT_NEAR(depth.y(), 1, 1e-6);
    auto landscape = tablet(true);
    DeviceFixups::orientIPad(*landscape, false);
    // In landscape the tablet's x axis points up instead of its z axis. mapVector ignores
    // translation, so only the turn is tested.
    const QVector3D x = landscape->children()[0]->transform.mapVector(QVector3D(1, 0, 0));
    EXPECT_NEAR(x.y(), 1, 1e-6);
}

} // namespace
} // namespace pictavo::device3d
