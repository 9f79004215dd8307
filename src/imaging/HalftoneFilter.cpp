/*
 * Re-draws an image as a halftone and settles its colours and alpha. The source is converted to a
 * working copy, optionally lightened by a gradient, passed to one of the HalftoneScreen methods,
 * then coloured and masked. The unfaded copy stays in use to the end, since the colour and alpha
 * steps read it again. A failed fade or alpha step falls back to the image before it, while a
 * failed screen ends the call with nullopt.
 */
#include "imaging/HalftoneFilter.h"

#include "imaging/ColorInvert.h"
#include "imaging/Compositing.h"
#include "imaging/FalseColor.h"
#include "imaging/GradientImage.h"
#include "imaging/HalftoneScreen.h"
#include "imaging/MaskBlend.h"
#include "imaging/PixelMat.h"

#include <cmath>
#include <numbers>

namespace pictavo {

namespace {

using imaging::finiteOr;

constexpr double kDegree = std::numbers::pi / 180.0;

// The source lightened towards white along the fade gradient; the source itself when there is
// no fade or a step fails.
QImage faded(const QImage &S, const HalftoneSettings &s, const QRectF &frame) {
    const HalftoneFade fade = halftoneFade(s, frame);
    QImage gradient;
    switch (fade.kind) {
    case HalftoneFade::Kind::none:
        return S;
    case HalftoneFade::Kind::radial:
        gradient =
            GradientImage::radial(S.size(), fade.centre, 0, fade.radius, Qt::black, Qt::white);
        break;
    case HalftoneFade::Kind::linear:
        gradient = GradientImage::smoothLinear(S.size(), fade.p0, fade.p1, Qt::black, Qt::white);
        break;
    }
    if (gradient.isNull())
        return S;
    if (s.fadeInvert) {
        gradient = ColorInvert::apply(gradient);
        if (gradient.isNull())
            return S;
    }
    const QImage lightened = Compositing::screen(gradient, S);
    return lightened.isNull() ? S : lightened;
}

} // namespace

HalftoneFade halftoneFade(const HalftoneSettings &s, const QRectF &rect) {
    HalftoneFade f;
    const QPointF c = rect.center();
    if (s.fade == 2) {
        f.kind = HalftoneFade::Kind::radial;
        f.centre = c;
        // A 400 by 200 rect gives radius 200, so the gradient ends at the left and right edges and
        // the corners lie beyond it.
        f.radius = std::max(rect.width(), rect.height()) * 0.5;
    } else if (s.fade == 1) {
        f.kind = HalftoneFade::Kind::linear;
        const double theta = finiteOr(s.fadeAngle, 0.0) * kDegree;
        // Half the rect's extent along the direction. For 400 by 200 at 90 degrees h is 100 and
        // dir points up, so p0 is the middle of the bottom edge and p1 the middle of the top edge.
        const double h =
            (rect.width() * std::abs(std::cos(theta)) + rect.height() * std::abs(std::sin(theta))) *
            0.5;
        // Counter-clockwise on screen: y grows downwards.
        const QPointF dir(std::cos(theta), -std::sin(theta));
        f.p0 = c - dir * h;
        f.p1 = c + dir * h;
    }
    return f;
}

std::optional<QImage> applyHalftoneFilter(const QImage &source, const HalftoneSettings &s,
                                          bool maskToAlpha, bool keepColorMono,
                                          std::optional<QRectF> fadeRect) {
    if (source.isNull())
        return std::nullopt;
    QImage S = imaging::colourImage(source);
    if (S.isNull())
        return std::nullopt;
    // Works in plain pixels from here on; the source's own ratio is put back on the result at the
    // end.
    S.setDevicePixelRatio(1.0);
    const QRectF X(QPointF(0, 0), QSizeF(S.size()));

    HalftoneScreen::Params params;
    params.centre = X.center();
    params.width = std::max(finiteOr(s.dotSize, 2.0), 2.0);
    params.angle = finiteOr(s.angle, 0.0) * kDegree;
    params.sharpness = std::clamp(finiteOr(s.sharpness, 0.0), 0.0, 1.0);

    // A fade above 2 also gets here, but halftoneFade leaves its kind at none, so S comes back
    // unchanged.
    const QImage I = s.fade >= 1 ? faded(S, s, fadeRect.value_or(X)) : S;
    QImage H;
    // This path ignores keepColorMono, fg and bg.
    if (s.style == 4 || s.colorMode == 2) {
        H = HalftoneScreen::cmyk(I, params, 1.0, 0.5);
    } else {
        QImage O;
        switch (s.style) {
        case 1:
            O = HalftoneScreen::line(I, params);
            break;
        case 2:
            O = HalftoneScreen::circular(I, params); // rings about the centre: no angle
            break;
        case 3:
            O = HalftoneScreen::hatched(I, params);
            break;
        default:
            O = HalftoneScreen::dot(I, params);
            break;
        }
        if (O.isNull())
            return std::nullopt;
        // O is black where there is ink, so it is inverted to make the dots the part of the mask
        // that lets colour through. The colours come from S, not I: the fade changes the size of
        // the dots but does not wash out their colour.
        if (keepColorMono && s.colorMode == 0)
            H = MaskBlend::withMask(S, QImage(), ColorInvert::apply(O));
        else if (s.fg || s.bg)
            H = FalseColor::apply(O, s.fg.value_or(QColor(Qt::black)),
                                  s.bg.value_or(QColor(Qt::white)));
        else
            H = O;
    }
    if (H.isNull())
        return std::nullopt;
    if (maskToAlpha) {
        // The screens write opaque pixels, so the source's alpha has to be brought back here.
        const QImage shaped = MaskBlend::withAlphaMask(H, QImage(), S);
        if (!shaped.isNull())
            H = shaped;
    }
    H.setDevicePixelRatio(source.devicePixelRatio());
    return H;
}

} // namespace pictavo
