/*
 * Turns a picture into face rectangles: early refusals first, then conversion to an equalised grey
 * matrix, then the cascade run. Refusals and failures alike give an empty list, so the result
 * alone does not tell "no face" from "could not look". Nothing is kept between calls except the
 * flag that limits the missing-cascade message to one.
 */
#include "platform/FaceDetector.h"

#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <mutex>

namespace pictavo::FaceDetector {

std::optional<std::filesystem::path> cascadeFile() {
    for (const char *folder :
         {"/usr/share/opencv4/haarcascades", "/usr/share/opencv/haarcascades"}) {
        const std::filesystem::path file =
            std::filesystem::path(folder) / "haarcascade_frontalface_default.xml";
        std::error_code ec;
        // With the error_code overload a folder that cannot be read does not throw; it counts as a
        // miss and the next one is tried.
        if (std::filesystem::is_regular_file(file, ec))
            return file;
    }
    return std::nullopt;
}

std::vector<QRect> detect(const QImage &image) {
    if (image.isNull() || image.width() < minFaceSide || image.height() < minFaceSide)
        return {};
    // Must precede the OpenCV calls below, as the library is opened on demand. Pictures too small
    // for one face have already returned and never cause the load.
    if (!LazyLibrary::ensure(LazyLibrary::Group::vision))
        return {};
    const std::optional<std::filesystem::path> file = cascadeFile();
    if (!file) {
        static std::once_flag once;
        std::call_once(
            once, [] { DebugLog::log("faces: no frontal-face cascade (install opencv-data)"); });
        return {};
    }
    try {
        // A classifier per call: detectMultiScale is not safe to share between threads.
        cv::CascadeClassifier classifier;
        if (!classifier.load(file->string()))
            return {};
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        // The matrix borrows the pixels of `rgb`, which must outlive it. The stride is passed
        // because QImage pads rows to 4 bytes: 25 pixels take 75 bytes but the row takes 76.
        const cv::Mat view(rgb.height(), rgb.width(), CV_8UC3, const_cast<uchar *>(rgb.constBits()),
                           std::size_t(rgb.bytesPerLine()));
        cv::Mat grey;
        cv::cvtColor(view, grey, cv::COLOR_RGB2GRAY);
        cv::equalizeHist(grey, grey);
        std::vector<cv::Rect> found;
        classifier.detectMultiScale(grey, found, scaleFactor, minNeighbors, 0,
                                    cv::Size(minFaceSide, minFaceSide));
        std::vector<QRect> out;
        out.reserve(found.size());
        for (const cv::Rect &r : found)
            out.emplace_back(r.x, r.y, r.width, r.height);
        return out;
    } catch (const std::exception &e) { // cv::Exception by its base: OpenCV opens on first use
        DebugLog::log(std::string("faces: detection failed: ") + e.what());
        return {};
    }
}

} // namespace pictavo::FaceDetector
