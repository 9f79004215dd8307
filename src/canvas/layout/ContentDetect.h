#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pictavo {

// Finds the content of a screenshot and the background around it, so that the card can show a
// rectangle of the capture in which the content sits with even margins. Three detectors serve,
// chosen by the image's border: a border that fits a smooth colour plane (content is what
// differs from the plane), a busy border (content is the salient subject), and a mostly
// transparent border (content is what is opaque). Pure: no state between calls, safe on any
// thread.
namespace ContentDetect {

// A box in whole pixels of the analysed image, origin top-left.
struct PixBBox {
    std::int64_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixBBox &) const = default;
};

// Three channel planes (red, green, blue), each (c, sx, sy): a channel's value at the
// normalised position (u, v) is c + sx·u + sy·v.
using BGPlane = std::array<double, 9>;

struct BoxCentroid {
    PixBBox bbox;
    double cx = 0, cy = 0;
};

struct DetectResult {
    PixBBox bbox;
    double cx = 0, cy = 0;
    std::array<int, 3> bgRGB{255, 255, 255};
    std::optional<BGPlane> plane; // only when the border fits it
    bool uniformBG = false;
};

// The predicted channel values of a plane at (u, v), unclamped.
std::array<double, 3> evalPlane(const BGPlane &plane, double u, double v);

// Robust least-squares plane per channel over border samples (u, v normalised, channels 0-255):
// a fit over all samples, then twice the samples whose summed residual is at most
// max(2.2 × median, 24) are refitted. Fewer than six samples give flat planes at the means.
BGPlane fitBGPlane(const std::vector<double> &u, const std::vector<double> &v,
                   const std::vector<double> &r, const std::vector<double> &g,
                   const std::vector<double> &b);

// The box and weighted centre of what differs from `plane` by more than 40 summed levels, in an
// RGBA8888_Premultiplied image: a subsampled scan, then each edge refined at full resolution.
std::optional<BoxCentroid> planeDiffBBoxCentroid(const QImage &rgba, const BGPlane &plane);

// Box and centre of a mask (values > 0.5 count; Grayscale8 as byte / 255, or a CV_32F-style
// float image given as width × height floats), scaled from the mask's size to w × h pixels.
std::optional<BoxCentroid> bboxCentroidFromMask(const std::vector<float> &mask, int mw, int mh,
                                                int w, int h);

// The salient subject of a busy image: the spectral-residual saliency map, thresholded into a
// mask, then its box.
std::optional<BoxCentroid> subjectDetect(const QImage &rgba);

// The detector front end; nothing for images under 9 pixels on a side or without content.
std::optional<DetectResult> detectContent(const QImage &image);

// The outcome of one balance computation.
struct Balance {
    std::optional<QRectF> rect; // in the screenshot's points; absent when already balanced
    bool clipped = false;       // a busy or transparent border's content touches an edge
    std::optional<std::array<int, 3>> bg; // bgRGB of a successful detection
    std::optional<BGPlane> plane;         // its plane when the border fitted it
};

// The balanced rectangle of `analysed` (the screenshot or the current video frame), converted to
// `pointSize` (the screenshot's size in points).
Balance computeBalancedRect(const QImage &analysed, QSizeF pointSize);

} // namespace ContentDetect
} // namespace pictavo
