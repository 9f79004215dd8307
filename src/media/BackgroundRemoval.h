#pragma once

#include "platform/FaceDetector.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pictavo {

// The built-in subject mask (the catalogue's "vision" entry): no model to download. There is no
// system subject model on Linux, so the subject is found by OpenCV's GrabCut, seeded from the
// saliency map; and faces by the frontal-face cascade. Synchronous and reentrant: callers run it
// on worker threads, several at once.
namespace BackgroundRemoval {

// The subject mask: GrabCut (three iterations) cuts the picture brought to cutSide pixels on its
// longer side, reduced or enlarged, so that a scene is cut alike whatever size it comes in; the
// saliency map is taken of the same copy. The seeded cut takes the saliency map's salient part as
// probable foreground and a band along the border as sure background. When its foreground and the
// rest overlap in colour by more than 1 − distinctSubject (one minus the intersection of their
// colour histograms, 8 levels a channel), the centred cut is taken instead: an ellipse in the
// middle of the frame (centreWidth of the width across, from centreHeight of the height to the
// bottom) as probable foreground and everything else, the border too, as probable background, so a
// subject running off the frame keeps its edges. The cut, enlarged to the picture reduced to at
// most workSide pixels, stands a reduction step away from its outline and is cut again within it.
// That foreground, scaled to the picture and feathered with a Gaussian of σ 1.5 px, is the mask.
// None
// ("no subject") when the saliency seed or the result covers under 0.5 % or over 95 % of the
// picture, and when no colour channel of the picture varies by a standard deviation of 2 levels
// or more (a flat picture).
inline constexpr double minContrast = 2.0;
inline constexpr int workSide = 1024;
inline constexpr int cutSide = 256;
inline constexpr int grabCutIterations = 3;
inline constexpr double featherSigma = 1.5;
inline constexpr double minCoverage = 0.005;
inline constexpr double maxCoverage = 0.95;
inline constexpr double centreWidth = 0.7;
inline constexpr double centreHeight = 0.55;
inline constexpr double distinctSubject = 0.9;
std::optional<QImage> subjectMask(const QImage &image);

// "s" below 720 px on the longer side, "m" to 1439, "l" to 2879, "xl" from 2880.
std::string sizeBucket(int width, int height);

// The picture with everything but its subject transparent (or, for removeSubject, its subject
// transparent and the background kept), at its own size; none when no subject is found. Each
// call sends one "matte.result" usage event and logs why it found nothing.
std::optional<QImage> removeBackground(const QImage &image);
std::optional<QImage> removeSubject(const QImage &image);
// The same on encoded pictures, answering PNG; undecodable data gives none, silently.
std::optional<QByteArray> removeBackground(const QByteArray &imageData);
std::optional<QByteArray> removeSubject(const QByteArray &imageData);

// Face rectangles in pixels, origin at the top-left, largest first; faces of equal area in the
// detector's order.
std::vector<QRect> faceRects(const QImage &image);
std::vector<QRect> faceRects(const QImage &image, const FaceDetector::Detect &detect);

// Where the usage events and diagnostic lines go (the usage reporter and DebugLog unless a test
// swaps them).
struct Hooks {
    std::function<void(const std::string &event, const QVariantMap &properties)> record;
    std::function<void(const std::string &line)> log;
};
Hooks &hooks();

} // namespace BackgroundRemoval
} // namespace pictavo
