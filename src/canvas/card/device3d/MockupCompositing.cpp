/*
 * Turns the canvas state into a rendered device mock-up and paints it. A draw picks the model for
 * the frame style, works out density and pixel size, builds the render request and a signature,
 * and renders only if that signature differs from the cached one. The result is mapped from render
 * pixels back to canvas points to record the display quad and the device outline, then composited
 * centred on the card. The scale used for the render is cached beside it, because the mapping and
 * the composite have to use that same value.
 */
#include "canvas/card/device3d/MockupCompositing.h"

#include "canvas/card/TiltedCard.h"
#include "canvas/card/device3d/DeviceFixups.h"
#include "canvas/card/device3d/ModelLoader.h"
#include "canvas/layout/CardLayout.h"
#include "canvas/layout/FrameHelpers.h"
#include "canvas/layout/FrameMetrics.h"
#include "canvas/state/CanvasDocument.h"
#include "platform/DebugLog.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::MockupCompositing {

using device3d::DeviceScene::Request;

namespace {

// Clamps each channel first, so a component of 1.2 is taken as 1 instead of leaving the ordinary
// RGB range.
QColor qcolorOf(const Color &c) {
    return QColor::fromRgbF(
        float(std::clamp(c.red, 0.0, 1.0)), float(std::clamp(c.green, 0.0, 1.0)),
        float(std::clamp(c.blue, 0.0, 1.0)), float(std::clamp(c.alpha, 0.0, 1.0)));
}

// Rounds to millionths so that float noise does not force a new render: 0.1234567 becomes
// "123457". Values that are not finite share one key, as llround has no defined result for them.
std::string numberKey(double v) {
    if (!std::isfinite(v))
        return "nan";
    return std::to_string(std::llround(v * 1e6));
}

// Render pixels are divided by pixels per point, then shifted: pixel 300 at scale 2 with the
// origin at 10 lands at 160.
QPointF toCanvas(QPointF p, QPointF origin, double scale) {
    return {origin.x() + p.x() / scale, origin.y() + p.y() / scale};
}

// The everything a render is made from, so that an unchanged redraw reuses the last one.
std::string signatureOf(const Request &r, const QImage &screenshot) {
    // Covers the request's size, pose and image; drawSceneKit appends the document settings. A new
    // input that affects the picture has to be added to one of the two, or a change to it would
    // show the old render.
    std::string s = r.path.toStdString() + "|" + std::to_string(r.pointSize.width()) + "x" +
                    std::to_string(r.pointSize.height());
    for (double v : {r.yaw, r.pitch, r.roll, r.lightScale, r.panX, r.panY, r.notchHeight,
                     r.roughnessOverride.value_or(-1), r.fillFraction.value_or(-1)})
        s += "|" + numberKey(v);
    // The cache key identifies the image data without comparing pixels, so a provider that builds
    // a fresh image on each call defeats the reuse.
    s += "|img" + std::to_string(screenshot.cacheKey());
    return s;
}

} // namespace

double renderScale(bool isExporting, double backingScale, double magnification) {
    const double b = backingScale > 0 && std::isfinite(backingScale) ? backingScale : 2;
    if (isExporting)
        return b;
    const double z =
        magnification > 0 && std::isfinite(magnification) ? std::max(magnification, 0.05) : 1;
    // With a backing scale of 2, zoom 1 gives 3.4, zoom 0.1 gives 0.34 raised to 0.8, and zoom 3
    // gives 10.2 cut to 5. The upper limit is applied last, so it wins over the 0.8 floor.
    return std::min(std::max(b * z * 1.7, 0.8), b * 2.5);
}

QSize outputSize(QSizeF canvas, double scale, double *usedScale) {
    const double W = canvas.width(), H = canvas.height();
    double s = scale;
    // A render of more than 80 megapixels takes seconds and may not fit the GPU: the density
    // gives way instead.
    if (W * s * H * s > maxPixels)
        s = std::sqrt(maxPixels / (W * H));
    if (usedScale)
        *usedScale = s;
    // Rounding down keeps a reduced render within the limit.
    return {int(std::max(8.0, std::floor(W * s))), int(std::max(8.0, std::floor(H * s)))};
}

// The empty name for other styles is what makes drawSceneKit decline them.
QString resourceName(FrameStyle frame) {
    switch (frame) {
    case FrameStyle::iphone:
        return "iphone17pro";
    case FrameStyle::android:
        return "nothingphone2a";
    case FrameStyle::macbook:
        return "macbook";
    case FrameStyle::imac:
        return "imac";
    case FrameStyle::ipad:
        return "ipad";
    default:
        return {};
    }
}

Recolor frameRecolor(const CanvasFraming &f) {
    const FrameStyle frame = f.bgFrame;
    if (frame != FrameStyle::iphone && frame != FrameStyle::imac && frame != FrameStyle::macbook)
        return {};
    const auto *table = DeviceFrameColors::table(frame);
    if (!table || table->empty())
        return {};
    // A stored index outside the table is brought to its nearest end: -3 becomes 0, and 99 in a
    // table of 5 becomes 4.
    const std::int64_t index =
        std::clamp<std::int64_t>(f.bgFrameColor, 0, std::int64_t(table->size()) - 1);
    // Index 0 returns an empty function, which leaves the model's own colours.
    if (index == 0)
        return {};
    const DeviceFrameColor &entry = (*table)[std::size_t(index)];
    const QColor body = qcolorOf(entry.body);
    const QColor accent = entry.accent ? qcolorOf(*entry.accent) : body;
    if (frame == FrameStyle::iphone) {
        const QColor antenna = qcolorOf(FrameHelpers::frameShade(entry.body, 1.05));
        QColor opaque = antenna;
        opaque.setAlphaF(1);
        // The material names have to match those in the model exactly; no value means the material
        // keeps its colour. Colours are captured by value, so the function can outlive the framing
        // it came from.
        return [body, accent, opaque](const std::string &name, const QColor &) {
            if (name == "Aluminum")
                return std::optional<QColor>(body);
            if (name == "Frosted_glass")
                return std::optional<QColor>(accent);
            if (name == "Plastic_antena")
                return std::optional<QColor>(opaque);
            return std::optional<QColor>();
        };
    }
    if (frame == FrameStyle::imac)
        return [body, accent](const std::string &name, const QColor &) {
            if (name == "LightBlue")
                return std::optional<QColor>(body);
            if (name == "DarkBlue")
                return std::optional<QColor>(accent);
            return std::optional<QColor>();
        };
    // The laptop: bright neutral greys take the finish, keeping their brightness.
    const QColor b = body.toRgb();
    return [b](const std::string &, const QColor &colour) {
        const QColor c = colour.toRgb();
        const double mx = std::max({c.redF(), c.greenF(), c.blueF()});
        const double mn = std::min({c.redF(), c.greenF(), c.blueF()});
        // Picks materials by colour, not name: brighter than 0.3 with channels less than 0.05
        // apart. Dark or tinted parts stay as they are.
        if (!(mx > 0.3 && mx - mn < 0.05))
            return std::optional<QColor>();
        // A grey of 0.85 takes the finish exactly, others in proportion: at 0.62 a finish channel
        // of 0.5 becomes about 0.36. Brighter greys are capped at 1.
        const auto tint = [mx](double bc) { return float(std::min(1.0, mx / 0.85 * bc)); };
        return std::optional<QColor>(
            QColor::fromRgbF(tint(b.redF()), tint(b.greenF()), tint(b.blueF()), 1));
    };
}

Request request(const CanvasDocument &doc, const BGLayout &lay, const QString &modelPath,
                QSize pixels, const QImage &screenshot) {
    const CanvasFraming &f = doc.framing;
    const double W = lay.canvas.width(), H = lay.canvas.height();
    Request r;
    r.path = modelPath;
    r.pointSize = pixels;
    r.yaw = f.bgYaw;
    r.pitch = f.bgPitch;
    r.roll = f.bgRotation;
    if (!screenshot.isNull())
        r.screen = screenshot;
    // Brightness works in stops: 0 leaves the light as it is, 1 doubles it, -1 halves it.
    r.lightScale = std::pow(2.0, doc.lightBrightness);
    const double base = f.bgFrame == FrameStyle::iphone    ? 0.6
                        : f.bgFrame == FrameStyle::android ? 0.94
                                                           : 0.75;
    const double g = doc.glossiness;
    // Glossiness moves roughness away from the device's base, down to 0.05 at 1 and up to 1 at -1.
    // With base 0.6, glossiness 0.5 gives 0.325.
    r.roughnessOverride = g >= 0 ? base - g * (base - 0.05) : base - g * (1 - base);
    r.panX = f.bgPanX;
    r.panY = f.bgPanY;
    r.background = Qt::transparent;
    r.flipV = true;
    // The share of the canvas the card covers, so a card 600 high on an 800 canvas gives 0.75. The
    // canvas must not be zero in size; drawSceneKit checks that before calling.
    const double byHeight = lay.card.height() / H, byWidth = lay.card.width() / W;
    constexpr double quarter = M_PI / 2;
    switch (f.bgFrame) {
    case FrameStyle::iphone:
        r.screenNodeName = "Object_36";
        r.hide = {"Object_34"};
        r.screenFrontOnly = true;
        r.drawNotch = true;
        r.notchHeight = doc.diHeightFactor;
        r.glossyNodes = {"Object_29", "Object_30"};
        r.blackNodes = {"Object_35"};
        r.recolor = frameRecolor(f);
        r.fillFraction = byHeight;
        break;
    case FrameStyle::android:
        r.screenNodeName = "Cube_screen_0";
        r.preRotation = QVector3D(0, float(quarter), 0);
        r.fillFraction = byHeight;
        break;
    case FrameStyle::macbook:
        r.screenNodeName = "Object_56";
        r.prepare = device3d::DeviceFixups::straightenMacBookScreen;
        r.fitToFrame = true;
        r.recolor = frameRecolor(f);
        r.fillFraction = byWidth;
        break;
    case FrameStyle::imac:
        r.screenNodeName = "Screen_Screen_0";
        r.prepare = device3d::DeviceFixups::straightenIMacScreen;
        r.preRotation = QVector3D(0, float(-quarter), 0);
        r.flipU = true;
        r.fitToFrame = true;
        r.recolor = frameRecolor(f);
        r.fillFraction = byWidth;
        break;
    case FrameStyle::ipad: {
        const bool portrait = !f.bgIpadLandscape;
        r.screenNodeName = "Object_9";
        // Captures the orientation by value because the function runs later. Both steps need the
        // same flag, and the fill below follows it too: height for portrait, width for landscape.
        r.prepare = [portrait](device3d::Node &root) {
            device3d::DeviceFixups::injectConcentricIPadScreen(root, portrait);
            device3d::DeviceFixups::orientIPad(root, portrait);
        };
        r.fitToFrame = true;
        r.fillFraction = portrait ? byHeight : byWidth;
        break;
    }
    default:
        break;
    }
    return r;
}

void compositeSceneKit(QPainter &p, const QImage &image, const CanvasFraming &f, QSizeF canvas,
                       const QRectF &card, double scale) {
    // The target has the canvas's size but the card's centre: for a 1000 x 800 canvas and a card
    // centred at (600, 400) it starts at (100, 0).
    const QRectF target(card.center().x() - canvas.width() / 2,
                        card.center().y() - canvas.height() / 2, canvas.width(), canvas.height());
    TiltedCard::drawComposition(p, image, f, target, scale);
}

bool drawSceneKit(QPainter &p, const Input &in) {
    const CanvasDocument &doc = in.doc;
    const CanvasFraming &f = doc.framing;
    const BGLayout &lay = in.layout;
    const double W = lay.canvas.width(), H = lay.canvas.height();
    const QString name = resourceName(f.bgFrame);
    // Written as a negated comparison so that NaN is refused too; isfinite then catches infinity.
    if (!(W > 1) || !(H > 1) || !std::isfinite(W) || !std::isfinite(H) || name.isEmpty())
        return false;
    double s = renderScale(in.isExporting, in.backingScale, in.magnification);
    // s goes in as the wanted density and comes back as the one used, which is lower when the
    // pixel limit applies.
    const QSize pixels = outputSize(lay.canvas, s, &s);

    std::optional<Cache> &cache = in.cache;
    if (!cache)
        cache.emplace();
    const QString folder = doc.deviceModelFolder.isEmpty()
                               ? device3d::ModelLoader::installedFolder()
                               : doc.deviceModelFolder;
    // The folder is part of the key, so choosing another model folder leads to a new lookup.
    const std::string modelKey = (folder + "/" + name).toStdString();
    // No model was found for this device: the faces stand in without asking again each redraw.
    if (cache->missingModels.count(modelKey))
        return false;
    const QString path = device3d::ModelLoader::modelPath(folder, name);
    // Fetched on each redraw, even when the cached render is reused, since its key is part of the
    // signature.
    const QImage screenshot = in.screenshot ? in.screenshot() : QImage();
    const Request r = request(doc, lay, path, pixels, screenshot);
    std::string signature = signatureOf(r, screenshot);
    signature += "|" + std::to_string(int(f.bgFrame)) + "|" + std::to_string(f.bgFrameColor) + "|" +
                 (f.bgIpadLandscape ? "L" : "P") + "|" + numberKey(doc.glossiness) + "|" +
                 numberKey(doc.lightBrightness) + "|" + numberKey(doc.diHeightFactor);
    if (cache->signature != signature) {
        device3d::DeviceScene::Failure failure{};
        cache->render = device3d::DeviceScene::renderModel(r, &failure);
        // Stored whether or not the render succeeded, so a failure is not repeated until some
        // input changes.
        cache->signature = signature;
        // Sizes are rounded down, so two slightly different scales can share a signature; the
        // later mapping uses the one kept here with the render.
        cache->scale = s;
        if (path.isEmpty())
            cache->missingModels.insert(modelKey);
    }
    if (!cache->render)
        return false;
    const device3d::DeviceScene::DeviceRender &out = *cache->render;
    // The same top-left corner as the composite's target. The card's position is not in the
    // signature, so a moved card reuses the render while quad and outline are mapped afresh.
    const QPointF o(lay.card.center().x() - W / 2, lay.card.center().y() - H / 2);
    if (out.screenQuad.size() == 4) {
        std::vector<QPointF> quad;
        for (const QPointF &q : out.screenQuad)
            quad.push_back(toCanvas(q, o, cache->scale));
        doc.sceneKitScreenQuad = quad;
    } else {
        // Without a full quad the old value is cleared, so it cannot describe a display that is no
        // longer drawn.
        doc.sceneKitScreenQuad.reset();
    }
    if (out.boxCorners.size() >= 3) {
        std::vector<QPointF> corners;
        for (const QPointF &q : out.boxCorners)
            corners.push_back(toCanvas(q, o, cache->scale));
        // The projected box corners come as loose points; their convex hull gives one outline,
        // which takes at least three of them.
        doc.sceneKitDeviceHull = FrameHelpers::convexHull(corners);
    } else {
        doc.sceneKitDeviceHull.reset();
    }
    compositeSceneKit(p, out.image, f, lay.canvas, lay.card, cache->scale);
    return true;
}

} // namespace pictavo::MockupCompositing
