#include "media/BackgroundRemoval.h"

#include "foundation/ImproveReporter.h"
#include "imaging/SaliencyMap.h"
#include "media/MattingStore.h"
#include "media/PngRoundTrip.h"
#include "platform/DebugLog.h"
#include "platform/LazyLibrary.h"

#include <algorithm>
#include <chrono>
#include <opencv2/imgproc.hpp>

namespace pictavo::BackgroundRemoval {

namespace {

double coverageOf(const cv::Mat &binary) {
    return binary.empty() ? 0.0 : double(cv::countNonZero(binary)) / double(binary.total());
}

bool plausibleCoverage(double c) {
    return c >= minCoverage && c <= maxCoverage;
}

// Spectral residual saliency marks where a picture changes, so a large flat subject comes out as
// its outline only, often broken. Left like that, the subject's inside seeds GrabCut's background
// model and the cut keeps the outline and drops the subject. The seed is each salient region,
// closed over small gaps, filled out to its convex hull: only probable foreground, which GrabCut
// takes back where the colours say background.
cv::Mat filledSeed(const cv::Mat &salient) {
    const int gap = std::max(3, (std::min(salient.cols, salient.rows) / 60) | 1);
    cv::Mat filled;
    cv::morphologyEx(salient, filled, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(gap, gap)));
    std::vector<std::vector<cv::Point>> regions;
    cv::findContours(filled.clone(), regions, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    for (const auto &region : regions) {
        std::vector<cv::Point> hull;
        cv::convexHull(region, hull);
        cv::fillConvexPoly(filled, hull, cv::Scalar(255));
    }
    return salient | filled;
}

cv::Mat borderBand(cv::Size size) {
    cv::Mat band(size, CV_8U, cv::Scalar(0));
    const int width = std::max(2, int(std::lround(0.02 * std::min(size.width, size.height))));
    band.rowRange(0, width).setTo(255);
    band.rowRange(size.height - width, size.height).setTo(255);
    band.colRange(0, width).setTo(255);
    band.colRange(size.width - width, size.width).setTo(255);
    return band;
}

cv::Mat grabCutForeground(const cv::Mat &bgr, cv::Mat &gc) {
    cv::Mat background, foreground;
    cv::grabCut(bgr, gc, cv::Rect(), background, foreground, grabCutIterations,
                cv::GC_INIT_WITH_MASK);
    return (gc == cv::GC_FGD) | (gc == cv::GC_PR_FGD);
}

// The saliency seed as probable foreground, the border band as sure background: it gives GrabCut
// the background's colours, and cuts a subject that stands apart from them cleanly.
cv::Mat seededCut(const cv::Mat &bgr, const cv::Mat &seed) {
    cv::Mat gc(bgr.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    gc.setTo(cv::GC_PR_FGD, seed);
    gc.setTo(cv::GC_BGD, borderBand(bgr.size()));
    return grabCutForeground(bgr, gc);
}

// A photograph's subject is framed near the middle and often runs off the picture's edges (a
// portrait's shoulders, a close-up's ears), and the saliency map marks only its outlines and
// details (its filled hull takes in the wall around a person). Here the middle of the frame alone
// is probable foreground and the border only probable background, so a subject cut by the frame
// keeps its edges.
cv::Mat centredCut(const cv::Mat &bgr) {
    cv::Mat gc(bgr.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    const cv::Point centre(bgr.cols / 2, int(std::lround(centreHeight * bgr.rows)));
    const cv::Size axes(std::max(1, int(std::lround(centreWidth / 2 * bgr.cols))),
                        std::max(1, int(std::lround((1.0 - centreHeight) * bgr.rows))));
    cv::ellipse(gc, centre, axes, 0, 0, 360, cv::Scalar(cv::GC_PR_FGD), cv::FILLED);
    gc.setTo(cv::GC_PR_BGD, borderBand(bgr.size()));
    return grabCutForeground(bgr, gc);
}

// How little the colours of the foreground and of the rest overlap, 0 (the same) to 1 (disjoint):
// one minus the intersection of their colour histograms, 8 levels a channel.
double colourSeparation(const cv::Mat &bgr, const cv::Mat &fg) {
    std::vector<double> inside(512, 0.0), outside(512, 0.0);
    double nIn = 0, nOut = 0;
    for (int y = 0; y < bgr.rows; ++y) {
        const auto *px = bgr.ptr<cv::Vec3b>(y);
        const uchar *f = fg.ptr<uchar>(y);
        for (int x = 0; x < bgr.cols; ++x) {
            const int bin = (px[x][0] >> 5) * 64 + (px[x][1] >> 5) * 8 + (px[x][2] >> 5);
            if (f[x]) {
                inside[std::size_t(bin)] += 1;
                nIn += 1;
            } else {
                outside[std::size_t(bin)] += 1;
                nOut += 1;
            }
        }
    }
    if (nIn == 0 || nOut == 0)
        return 0.0;
    double common = 0;
    for (std::size_t i = 0; i < inside.size(); ++i)
        common += std::min(inside[i] / nIn, outside[i] / nOut);
    return 1.0 - common;
}

// The seeded cut where it found a subject whose colours stand apart from the background (a
// product shot, a logo, a shape on a plain ground), the centred cut otherwise: on a photograph the
// seeded cut keeps only the salient details and the border takes the subject's edges with it.
cv::Mat chosenCut(const cv::Mat &bgr, const cv::Mat &seed) {
    cv::Mat seeded = seededCut(bgr, seed);
    if (plausibleCoverage(coverageOf(seeded)) && colourSeparation(bgr, seeded) >= distinctSubject)
        return seeded;
    return centredCut(bgr);
}

// The small copy's cut brought to the working size: away from its outline it stands (sure
// foreground inside, sure background outside); a band a few pixels wide either side of the outline
// is cut again at the working size, so the edge follows the picture rather than the enlargement.
cv::Mat refinedOutline(const cv::Mat &bgr, const cv::Mat &coarse) {
    if (coarse.size() == bgr.size())
        return coarse;
    cv::Mat up;
    if (bgr.cols < coarse.cols) {
        // A picture smaller than the cut's copy takes the cut as it is, reduced.
        cv::resize(coarse, up, bgr.size(), 0, 0, cv::INTER_AREA);
        return up >= 128;
    }
    cv::resize(coarse, up, bgr.size(), 0, 0, cv::INTER_LINEAR);
    up = up >= 128;
    const int reach = int(std::ceil(double(bgr.cols) / double(coarse.cols)));
    const cv::Mat disc =
        cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1));
    cv::Mat inner, outer;
    cv::erode(up, inner, disc);
    cv::dilate(up, outer, disc);
    cv::Mat gc(bgr.size(), CV_8U, cv::Scalar(cv::GC_BGD));
    gc.setTo(cv::GC_PR_BGD, outer);
    gc.setTo(cv::GC_PR_FGD, up);
    gc.setTo(cv::GC_FGD, inner);
    return grabCutForeground(bgr, gc);
}

// The saliency map's binary split and GrabCut's colour models both run k-means on the thread's
// generator: without a fixed start the same picture was cut differently depending on what the
// thread had done before. The generator is put back afterwards for the thread's other users.
class FixedRandomStart {
public:
    FixedRandomStart() : saved_(cv::theRNG()) { cv::theRNG() = cv::RNG(0x9e3779b9u); }
    ~FixedRandomStart() { cv::theRNG() = saved_; }
    FixedRandomStart(const FixedRandomStart &) = delete;
    FixedRandomStart &operator=(const FixedRandomStart &) = delete;

private:
    cv::RNG saved_;
};

void removalRecord(bool ok, std::chrono::steady_clock::time_point start,
                   const std::string &bucket) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    const Hooks &h = hooks();
    if (h.record)
        h.record("matte.result", QVariantMap{{"ok", ok},
                                             {"ms", qlonglong(ms)},
                                             {"sizeBucket", QString::fromStdString(bucket)}});
}

void removalLog(const std::string &line) {
    const Hooks &h = hooks();
    if (h.log)
        h.log(line);
}

// `operation` is "bg-removal" or "subject-removal".
std::optional<QImage> removal(const QImage &image, bool invert, const char *operation) {
    const auto start = std::chrono::steady_clock::now();
    const std::string bucket = sizeBucket(image.width(), image.height());
    const std::optional<QImage> mask = subjectMask(image);
    if (!mask) {
        removalLog(std::string("matte: ") + operation + " found no subject (" +
                   std::to_string(image.width()) + "x" + std::to_string(image.height()) + "px)");
        removalRecord(false, start, bucket);
        return std::nullopt;
    }
    std::optional<QImage> cut = MattingStore::composite(image, *mask, invert);
    removalRecord(cut.has_value(), start, bucket);
    return cut;
}

} // namespace

Hooks &hooks() {
    static Hooks h{
        [](const std::string &event, const QVariantMap &properties) {
            ImproveReporter::shared().record(event, properties);
        },
        [](const std::string &line) { DebugLog::log(line); },
    };
    return h;
}

std::string sizeBucket(int width, int height) {
    const int longer = std::max(width, height);
    if (longer < 720)
        return "s";
    if (longer < 1440)
        return "m";
    if (longer < 2880)
        return "l";
    return "xl";
}

std::optional<QImage> subjectMask(const QImage &image) {
    if (image.isNull() || image.width() < 8 || image.height() < 8)
        return std::nullopt;
    // The saliency map's libraries, with the core whose random start comes first.
    if (!LazyLibrary::ensure(LazyLibrary::Group::vision))
        return std::nullopt;
    const FixedRandomStart fixedStart;
    try {
        QImage work = image.convertToFormat(QImage::Format_RGB888);
        const int longer = std::max(work.width(), work.height());
        if (longer > workSide)
            work = work.scaled(std::max(1, work.width() * workSide / longer),
                               std::max(1, work.height() * workSide / longer),
                               Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const cv::Mat rgb(work.height(), work.width(), CV_8UC3,
                          const_cast<uchar *>(work.constBits()), std::size_t(work.bytesPerLine()));
        cv::Mat bgr;
        cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
        // A picture without contrast has no subject, and GrabCut's graph cut over it does not
        // end in any useful time (every edge weighs the same).
        cv::Scalar mean, deviation;
        cv::meanStdDev(bgr, mean, deviation);
        if (std::max({deviation[0], deviation[1], deviation[2]}) < minContrast)
            return std::nullopt;

        // The subject is found on one copy of the picture, cutSide pixels on its longer side
        // whatever the picture's own size (a small picture enlarged, a large one reduced): the
        // saliency map's split, the seed's closing and the cut's smoothness all work in pixels,
        // so that the same scene is cut alike at every size, in bounded time. Only the outline
        // is then settled on the working size.
        const double toCut = double(cutSide) / double(std::max(bgr.cols, bgr.rows));
        const cv::Size cutSize(std::max(1, int(std::lround(bgr.cols * toCut))),
                               std::max(1, int(std::lround(bgr.rows * toCut))));
        cv::Mat small;
        cv::resize(bgr, small, cutSize, 0, 0, toCut < 1.0 ? cv::INTER_AREA : cv::INTER_CUBIC);
        cv::Mat smallRgb;
        cv::cvtColor(small, smallRgb, cv::COLOR_BGR2RGB);
        const QImage smallImage(smallRgb.data, smallRgb.cols, smallRgb.rows,
                                qsizetype(smallRgb.step), QImage::Format_RGB888);
        const SaliencyMap::Mask salient = SaliencyMap::subjectMask(smallImage);
        if (salient.width < 1 || salient.height < 1)
            return std::nullopt;
        cv::Mat seed(salient.height, salient.width, CV_32F,
                     const_cast<float *>(salient.values.data()));
        cv::Mat seedAtCut = filledSeed(seed > 0.5f);
        if (!plausibleCoverage(coverageOf(seedAtCut)))
            return std::nullopt;
        if (seedAtCut.size() != small.size())
            cv::resize(seedAtCut, seedAtCut, small.size(), 0, 0, cv::INTER_NEAREST);
        const cv::Mat coarse = chosenCut(small, seedAtCut);
        if (!plausibleCoverage(coverageOf(coarse)))
            return std::nullopt;
        const cv::Mat fg = refinedOutline(bgr, coarse);
        if (!plausibleCoverage(coverageOf(fg)))
            return std::nullopt;

        cv::Mat full;
        cv::resize(fg, full, cv::Size(image.width(), image.height()), 0, 0, cv::INTER_LINEAR);
        cv::GaussianBlur(full, full, cv::Size(0, 0), featherSigma, featherSigma,
                         cv::BORDER_REPLICATE);
        QImage mask(full.cols, full.rows, QImage::Format_Grayscale8);
        if (mask.isNull())
            return std::nullopt;
        for (int y = 0; y < full.rows; ++y)
            std::copy_n(full.ptr<uchar>(y), full.cols, mask.scanLine(y));
        return mask;
    } catch (const std::exception &e) { // cv::Exception by its base: OpenCV opens on first use
        removalLog(std::string("matte: subject mask failed: ") + e.what());
        return std::nullopt;
    }
}

std::optional<QImage> removeBackground(const QImage &image) {
    return removal(image, false, "bg-removal");
}

std::optional<QImage> removeSubject(const QImage &image) {
    return removal(image, true, "subject-removal");
}

std::optional<QByteArray> removeBackground(const QByteArray &imageData) {
    return throughPng(imageData, [](const QImage &i) { return removeBackground(i); });
}

std::optional<QByteArray> removeSubject(const QByteArray &imageData) {
    return throughPng(imageData, [](const QImage &i) { return removeSubject(i); });
}

std::vector<QRect> faceRects(const QImage &image, const FaceDetector::Detect &detect) {
    std::vector<QRect> faces = detect ? detect(image) : std::vector<QRect>{};
    std::stable_sort(faces.begin(), faces.end(), [](const QRect &a, const QRect &b) {
        return qint64(a.width()) * a.height() > qint64(b.width()) * b.height();
    });
    return faces;
}

std::vector<QRect> faceRects(const QImage &image) {
    return faceRects(image, &FaceDetector::detect);
}

} // namespace pictavo::BackgroundRemoval
