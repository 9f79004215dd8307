/*
 * Turns a Request into a rendered image plus the projected corners of display and model box.
 * renderModel loads a model, clones it and runs applyMaterialEdits on the clone; mapDisplay and
 * displayTexture then supply the texture coordinates and bitmap for the display node. The bounding
 * box of the edited clone decides placement and camera, and that one camera both projects the
 * corners and sets up the frame, which keeps them in agreement. The render counter and usageHook
 * are process-wide and accessed without a lock.
 */
#include "canvas/card/device3d/DeviceScene.h"

#include "canvas/card/device3d/DeviceShading.h"
#include "canvas/card/device3d/GlDeviceRenderer.h"
#include "canvas/card/device3d/ModelLoader.h"
#include "canvas/card/device3d/StudioCamera.h"
#include "platform/DebugLog.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo::device3d::DeviceScene {

std::function<void(const std::string &, const QVariantMap &)> usageHook;

namespace {

long long renders = 0;

// Materials are shared as const, so an edit works on a copy and swaps the pointer. A null material
// becomes a default one.
std::shared_ptr<Material> copyOf(const std::shared_ptr<const Material> &m) {
    return m ? std::make_shared<Material>(*m) : std::make_shared<Material>();
}

} // namespace

// These strings are sent as the "reason" property of the usage event, so changing one changes the
// reported data.
const char *reasonText(Failure f) {
    switch (f) {
    case Failure::none:
        return "";
    case Failure::usdzLoadFailed:
        return "usdzLoadFailed";
    case Failure::noBBox:
        return "noBBox";
    case Failure::noMetalDevice:
        return "noMetalDevice";
    }
    return "";
}

long long renderCount() {
    return renders;
}

Node *findDisplay(Node &root, const std::string &name) {
    Node *found = nullptr;
    for (Node *n : root.walk())
        if (n->geometry && n->name == name)
            found = n;
    return found;
}

// Each pass puts new Geometry and Material objects in place of the old ones, so other holders of
// the old pointers see no change. The order matters: a later pass overrides an earlier one, and
// blackening comes last and wins over recolouring and roughness.
void applyMaterialEdits(Node &root, const Request &r) {
    if (!r.hide.empty()) {
        std::vector<Node *> doomed;
        for (Node *n : root.walk())
            if (n != &root && n->nameStartsWithAny(r.hide))
                doomed.push_back(n);
        // Children go before their parents would take them along; a removed parent's subtree
        // goes with it, so skip nodes already detached from the root.
        for (Node *n : doomed) {
            bool attached = false;
            for (Node *p = n->parent(); p; p = p->parent())
                attached = attached || p == &root;
            if (attached)
                n->removeFromParent();
        }
    }
    // Runs before the material passes, so nodes added here are recoloured, glossed and blackened
    // like the rest.
    if (r.prepare)
        r.prepare(root);
    if (r.recolor) {
        for (Node *n : root.walk()) {
            if (!n->geometry)
                continue;
            auto materials = n->geometry->materials;
            bool changed = false;
            for (auto &m : materials) {
                // A textured material keeps its look; only plain diffuse colours are offered for
                // replacement.
                if (!m || m->texture)
                    continue;
                if (const auto c = r.recolor(m->name, m->diffuse)) {
                    auto copy = copyOf(m);
                    copy->diffuse = *c;
                    m = copy;
                    changed = true;
                }
            }
            // Geometry is copied only when at least one of its materials was replaced.
            if (changed) {
                auto g = std::make_shared<Geometry>(*n->geometry);
                g->materials = materials;
                n->geometry = g;
            }
        }
    }
    if (r.roughnessOverride) {
        const double rough = std::clamp(*r.roughnessOverride, 0.05, 1.0);
        for (Node *n : root.walk()) {
            if (!n->geometry)
                continue;
            // Glossy nodes get the lowest roughness, 0.05, but only when an override is set;
            // without one glossyNodes has no effect.
            const double value = n->nameStartsWithAny(r.glossyNodes) ? 0.05 : rough;
            auto g = std::make_shared<Geometry>(*n->geometry);
            for (auto &m : g->materials) {
                auto copy = copyOf(m);
                copy->roughness = value;
                m = copy;
            }
            n->geometry = g;
        }
    }
    if (!r.blackNodes.empty()) {
        for (Node *n : root.walk()) {
            if (!n->geometry || !n->nameStartsWithAny(r.blackNodes))
                continue;
            auto g = std::make_shared<Geometry>(*n->geometry);
            for (auto &m : g->materials) {
                // Starting from a fresh material drops any texture, and constant lighting keeps
                // lights and reflections from brightening the black. The name is carried over.
                auto black = std::make_shared<Material>();
                black->name = m ? m->name : std::string();
                black->diffuse = Qt::black;
                black->lighting = LightingModel::constant;
                black->culling = FaceCulling::none;
                m = black;
            }
            n->geometry = g;
        }
    }
}

// Measures the display in the root's space, takes the wider of x and z as its horizontal axis and
// scales each vertex to 0...1 along that axis and y. The caller must pass a node with a geometry;
// an empty vertex list falls back to a unit box and yields no texture coordinates.
DisplayMapping mapDisplay(const Node &display, const Node &root, bool flipU, bool flipV) {
    DisplayMapping out;
    const QMatrix4x4 m = transformBetween(display, root);
    std::vector<QVector3D> world;
    for (const QVector3D &p : display.geometry->positions)
        world.push_back(m.map(p));
    QVector3D lo(0, 0, 0), hi(1, 1, 1);
    if (!world.empty()) {
        lo = hi = world.front();
        for (const QVector3D &p : world) {
            lo = QVector3D(std::min(lo.x(), p.x()), std::min(lo.y(), p.y()),
                           std::min(lo.z(), p.z()));
            hi = QVector3D(std::max(hi.x(), p.x()), std::max(hi.y(), p.y()),
                           std::max(hi.z(), p.z()));
        }
    }
    // The floor keeps the division for v finite when the display has no height; hRange gets the
    // same floor for u.
    const float vRange = std::max(hi.y() - lo.y(), 0.00001f);
    // Extents of 2 in x and 30 in z choose z; equal extents choose x.
    out.alongZ = hi.x() - lo.x() < hi.z() - lo.z();
    const float hMin = out.alongZ ? lo.z() : lo.x();
    const float hRange = std::max(out.alongZ ? hi.z() - lo.z() : hi.x() - lo.x(), 0.00001f);
    out.horizontalRange = hRange;
    out.verticalRange = vRange;
    const float midX = (lo.x() + hi.x()) / 2, midZ = (lo.z() + hi.z()) / 2;
    // The quad is flat, placed midway through the display's depth on the other axis. The flips
    // below change only the texture coordinates, never these corners.
    if (out.alongZ)
        out.quad = {QVector3D(midX, lo.y(), lo.z()), QVector3D(midX, lo.y(), hi.z()),
                    QVector3D(midX, hi.y(), hi.z()), QVector3D(midX, hi.y(), lo.z())};
    else
        out.quad = {QVector3D(lo.x(), lo.y(), midZ), QVector3D(hi.x(), lo.y(), midZ),
                    QVector3D(hi.x(), hi.y(), midZ), QVector3D(lo.x(), hi.y(), midZ)};
    for (const QVector3D &p : world) {
        float u = ((out.alongZ ? p.z() : p.x()) - hMin) / hRange;
        // With y running from 10 to 30, a vertex at 15 gets v = 0.25, or 0.75 when flipped.
        float v = (p.y() - lo.y()) / vRange;
        if (flipU)
            u = 1 - u;
        if (flipV)
            v = 1 - v;
        out.uvs.emplace_back(u, v);
    }
    return out;
}

QImage displayTexture(const QImage &screen, double hRange, double vRange, double panX, double panY,
                      bool drawNotch, double notchHeight) {
    constexpr double texH = 2600;
    // A display 10 wide and 20 high gives 10 * 2600 / 20 = 1300 pixels.
    double texW = hRange * texH;
    if (vRange > 1)
        texW /= vRange;
    texW = std::max(texW, 8.0);
    // A display far wider than tall would ask for an unbounded bitmap: keep it within the
    // renderer's texture limit.
    texW = std::min(texW, 16384.0);
    const int pixelW = int(std::lround(texW));
    QImage tex(pixelW, int(texH), QImage::Format_ARGB32_Premultiplied);
    // If the bitmap cannot be allocated, the screenshot is used unscaled, without pan or notch.
    if (tex.isNull())
        return screen;
    tex.fill(Qt::black);
    QPainter p(&tex);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = screen.width(), h = screen.height();
    if (w > 0 && h > 0) {
        // The larger ratio covers the whole texture and leaves an overflow on at most one axis,
        // which the pan shares out. A 1000 x 1000 screenshot on a 1300 wide texture gets s = 2.6
        // and is 2600 wide, so panX 0.5 puts x at -650. A panY of 0 aligns the bottom edges, 1 the
        // top edges.
        const double s = std::max(texW / w, texH / h);
        const double x = panX * (texW - w * s);
        const double yFromBottom = panY * (texH - h * s);
        // The bitmap's rows run top-down; the placement is measured from the bottom.
        const QRectF target(x, texH - yFromBottom - h * s, w * s, h * s);
        // Source mode replaces the black fill, so transparent parts of the screenshot stay
        // transparent instead of showing black.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(target, screen);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    if (drawNotch) {
        // The pill is sized from the texture's width, its height included: at 1300 pixels and a
        // notchHeight of 0.13 it is 546 x 169, starting 39 below the top.
        const double nw = 0.42 * texW, nh = notchHeight * texW;
        QPainterPath pill;
        pill.addRoundedRect(QRectF((texW - nw) / 2, 0.03 * texW, nw, nh), nh / 2, nh / 2);
        p.fillPath(pill, Qt::black);
    }
    return tex;
}

// Each exit calls record exactly once, so a caller's `failure` is always written, with `none` on
// success, and an installed hook gets one event per call. The reported time includes loading the
// model.
std::optional<DeviceRender> renderModel(const Request &r, Failure *failure) {
    QElapsedTimer timer;
    timer.start();
    const std::string device = QFileInfo(r.path).fileName().toStdString();
    const auto record = [&](Failure f) {
        if (failure)
            *failure = f;
        if (!usageHook)
            return;
        QVariantMap props{{"deviceID", QString::fromStdString(device)},
                          {"ok", f == Failure::none},
                          {"ms", qint64(timer.elapsed())},
                          {"outW", r.pointSize.width()},
                          {"outH", r.pointSize.height()}};
        if (f != Failure::none)
            props.insert("reason", reasonText(f));
        usageHook("mockup.render", props);
    };
    // An output side of a pixel or less, or one that is not a usable image, is refused before
    // the model is even looked at.
    const bool sizeOk = r.pointSize.width() > 1 && r.pointSize.height() > 1 &&
                        std::int64_t(r.pointSize.width()) * r.pointSize.height() <= 80'000'000;
    // A refused size skips the loader and is reported as usdzLoadFailed, just like a model that
    // does not load.
    const auto model = sizeOk ? ModelLoader::load(r.path) : nullptr;
    if (!model) {
        DebugLog::log("render: model precondition failed " + device +
                      " pt=" + std::to_string(r.pointSize.width()) + "x" +
                      std::to_string(r.pointSize.height()));
        record(Failure::usdzLoadFailed);
        return std::nullopt;
    }
    // Counted once the model is loaded, so renders that fail further down are included.
    ++renders;
    // Every step below works on this copy; the cached model is never touched.
    const std::shared_ptr<Node> copy = model->clone();
    applyMaterialEdits(*copy, r);

    std::optional<std::array<QVector3D, 4>> quad;
    Node *display = findDisplay(*copy, r.screenNodeName);
    // Runs after the material edits, so the screenshot replaces whatever they did to the display
    // node. Without a screenshot or a display with vertices, the node stays as it is and
    // screenQuad remains empty.
    if (r.screen && display && display->geometry && !display->geometry->positions.empty()) {
        const DisplayMapping map = mapDisplay(*display, *copy, r.flipU, r.flipV);
        quad = map.quad;
        auto g = std::make_shared<Geometry>(*display->geometry);
        g->uvs = map.uvs;
        auto mat = std::make_shared<Material>();
        mat->name = "display";
        mat->texture = displayTexture(*r.screen, map.horizontalRange, map.verticalRange, r.panX,
                                      r.panY, r.drawNotch, r.notchHeight);
        mat->clampTexture = true;
        mat->lighting = LightingModel::constant;
        mat->culling = r.screenFrontOnly ? FaceCulling::front : FaceCulling::none;
        g->materials = {mat};
        // The geometry now holds a single material, so every element has to point at index 0.
        for (Element &e : g->elements)
            e.material = 0;
        display->geometry = g;
    }

    // Taken after hiding and fix-ups, so removed parts do not affect centring or framing.
    const auto box = subtreeBBox(*copy, *copy);
    if (!box) {
        record(Failure::noBBox);
        return std::nullopt;
    }
    // outer (pose) -> pivot (stand-up) -> the copy, centred on its box.
    QMatrix4x4 centre;
    centre.translate(-box->centre());
    // The product applies right to left: centre, stand up, then pose. Centring first makes both
    // rotations turn the model about the middle of its box.
    const QMatrix4x4 placement =
        eulerMatrix(QVector3D(float(r.pitch), float(r.yaw), float(-r.roll))) *
        eulerMatrix(r.preRotation) * centre;
    const QVector3D ext = box->size();

    const double aspect = double(r.pointSize.width()) / r.pointSize.height();
    std::optional<double> fill = r.fillFraction;
    double clamped = 0.92;
    if (r.fitToFrame) {
        clamped = std::clamp(r.fillFraction.value_or(0.92), 0.08, 0.98);
        // Sides below one unit count as 1, which avoids a division by zero for a flat model.
        const double modelAspect = std::max(double(ext.x()), 1.0) / std::max(double(ext.y()), 1.0);
        // A frame narrower than the model reduces the fill in proportion: a square frame and a
        // model twice as wide as high give 0.92 * 1 / 2 = 0.46.
        fill = aspect < modelAspect ? clamped * aspect / modelAspect : clamped;
    }
    StudioCamera cam = StudioCamera::make(ext.x(), ext.y(), ext.z(), fill, r.lightScale);
    std::vector<QVector3D> worldCorners;
    for (const QVector3D &c : box->corners())
        worldCorners.push_back(placement.map(c));
    // Has to come before the projections and frameSetup below, which would otherwise use the
    // camera as it was before fitting.
    if (r.fitToFrame)
        cam.fitToFrame(worldCorners, aspect, clamped);

    DeviceRender out;
    for (const QVector3D &c : worldCorners)
        out.boxCorners.push_back(cam.project(c, r.pointSize));
    // The quad is still in the copy's space, so it needs the same placement as the drawn nodes.
    if (quad)
        for (const QVector3D &c : *quad)
            out.screenQuad.push_back(cam.project(placement.map(c), r.pointSize));

    GlDeviceRenderer *gl = GlDeviceRenderer::shared();
    if (!gl) {
        DebugLog::log("render: no OpenGL context");
        record(Failure::noMetalDevice);
        return std::nullopt;
    }
    FrameSetup setup = cam.frameSetup(r.pointSize, r.background);
    float radius = 0;
    // The model is centred on the origin, so its farthest corner gives a radius that holds for any
    // pose.
    for (const QVector3D &c : worldCorners)
        radius = std::max(radius, c.length());
    setup.sceneRadius = radius;
    std::vector<DrawItem> items;
    // Each node's matrix leads through the copy's space, where the box was measured, and then
    // through the shared placement.
    for (Node *n : copy->walk())
        if (n->geometry)
            items.push_back({placement * transformBetween(*n, *copy), n->geometry});
    auto image = gl->render(setup, items);
    if (!image) {
        DebugLog::log("render: offscreen frame failed " + device);
        record(Failure::noMetalDevice);
        return std::nullopt;
    }
    out.image = *image;
    record(Failure::none);
    return out;
}

} // namespace pictavo::device3d::DeviceScene
