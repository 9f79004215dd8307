#pragma once

#include <QImage>
#include <QRect>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// Frontal faces in a picture: OpenCV's Haar cascade classifier with the frontal-face cascade
// that Debian ships (opencv-data), the stand-in for the system's face rectangles.
//
// Settings, fixed so that others can reproduce the result: the picture in grey
// (cv::cvtColor RGB→GRAY) and histogram-equalised, then detectMultiScale with scale factor 1.1,
// 5 neighbours, no flags and a minimum face of 24 × 24 pixels. Rectangles are in the picture's
// pixels with the origin at its top-left corner, in the detector's order.
namespace FaceDetector {

inline constexpr double scaleFactor = 1.1;
inline constexpr int minNeighbors = 5;
inline constexpr int minFaceSide = 24;

using Detect = std::function<std::vector<QRect>(const QImage &)>;

// The cascade file; absent when opencv-data is not installed.
std::optional<std::filesystem::path> cascadeFile();

// The faces found; empty when there is none, or no cascade can be loaded.
std::vector<QRect> detect(const QImage &image);

} // namespace FaceDetector
} // namespace pictavo
