#include "canvas/card/DeviceFaces.h"
#include "document/transform/Perspective3D.h"

#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace pictavo {
namespace {

// Bands and a ring: edges in every direction for the resampler to get right.
QImage texture(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // The stripes leave gaps: without a fill they would show whatever the allocator handed over,
    // which changes with the tests run before (a red there fails the red-border check).
    img.fill(QColor(235, 235, 235));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    for (int x = 0; x < w; x += 20)
        p.fillRect(QRect(x, 0, 10, h), QColor(40 + x % 200, 90, 200 - x % 150));
    p.fillRect(QRect(0, h / 3, w, h / 6), QColor(250, 240, 60));
    p.setPen(QPen(QColor(20, 20, 20), 6));
    p.drawEllipse(QRectF(w * 0.2, h * 0.2, w * 0.5, h * 0.6));
    return img;
}

// PSNR of `ours` against OpenCV's perspective warp of `src` whose corners (top-left, top-right,
// bottom-right, bottom-left) land on `quad`, given in the pixel space of `ours`.
double psnrAgainstOpenCv(const QImage &src, const QImage &ours,
                         const std::array<QPointF, 4> &quad) {
    // OpenCV's pixel centres are at whole coordinates, ours at halves.
    const float w = src.width(), h = src.height();
    const cv::Point2f from[4] = {
        {-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
    cv::Point2f to[4];
    for (int i = 0; i < 4; ++i)
        to[i] = cv::Point2f(float(quad[i].x() - 0.5), float(quad[i].y() - 0.5));
    const cv::Mat srcMat(src.height(), src.width(), CV_8UC4, const_cast<uchar *>(src.constBits()),
                         src.bytesPerLine());
    cv::Mat theirs;
    cv::warpPerspective(srcMat, theirs, cv::getPerspectiveTransform(from, to),
                        cv::Size(ours.width(), ours.height()), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar(0, 0, 0, 0));
    const cv::Mat oursMat(ours.height(), ours.width(), CV_8UC4,
                          const_cast<uchar *>(ours.constBits()), ours.bytesPerLine());
    return cv::PSNR(oursMat, theirs);
}

// The card's front warp against OpenCV's perspective warp of the same picture onto the same quad.
TEST(PerspectiveWarpPeer, MatchesOpenCvWarpPerspective) {
    struct Pose {
        double yaw, pitch, roll;
    };
    const Pose poses[] = {{0.5, 0, 0}, {-0.9, 0.3, 0.2}, {0.2, -0.6, -0.4}};
    const QImage src = texture(300, 200);
    for (const Pose &pose : poses) {
        SCOPED_TRACE(testing::Message() << pose.yaw << " " << pose.pitch << " " << pose.roll);
        const auto q = Perspective3D::projectQuad(src.size(), pose.yaw, pose.pitch, pose.roll);
        // The projection is y-up: the image's top-left goes to the quad's top-left (q[3]).
        const std::vector<QPointF> quad{QPointF(q[3].x(), -q[3].y()), QPointF(q[2].x(), -q[2].y()),
                                        QPointF(q[1].x(), -q[1].y()), QPointF(q[0].x(), -q[0].y())};
        const auto warped = Perspective3D::warp(src, QSizeF(src.size()), quad);
        ASSERT_TRUE(warped);
        const QImage ours = warped->image;
        const QPointF origin = warped->rect.topLeft();

        std::array<QPointF, 4> local;
        for (int i = 0; i < 4; ++i)
            local[i] = quad[i] - origin;
        const double psnr = psnrAgainstOpenCv(src, ours, local);
        EXPECT_GE(psnr, 35) << "PSNR " << psnr;
    }
}

// The card's front drawn through the painter's projective map, against OpenCV's perspective warp
// of the same picture onto the same quad.
TEST(PerspectiveWarpPeer, PainterMapMatchesOpenCvWarpPerspective) {
    struct Pose {
        double yaw, pitch, roll;
    };
    const Pose poses[] = {{0.5, 0, 0}, {-0.9, 0.3, 0.2}, {0.2, -0.6, -0.4}, {1.2, 0.1, 0}};
    const QImage src = texture(300, 200);
    for (const Pose &pose : poses) {
        SCOPED_TRACE(testing::Message() << pose.yaw << " " << pose.pitch << " " << pose.roll);
        const auto q = Perspective3D::projectQuad(src.size(), pose.yaw, pose.pitch, pose.roll);
        // Placed on an image 400 x 300 around its centre, y downwards.
        const QPointF c(200, 150);
        const std::array<QPointF, 4> quad{
            c + QPointF(q[3].x(), -q[3].y()), c + QPointF(q[2].x(), -q[2].y()),
            c + QPointF(q[1].x(), -q[1].y()), c + QPointF(q[0].x(), -q[0].y())};
        const auto map = DeviceFaces::quadTransform(QSizeF(src.size()), quad);
        ASSERT_TRUE(map);
        QImage ours(400, 300, QImage::Format_ARGB32_Premultiplied);
        ours.fill(Qt::transparent);
        {
            QPainter p(&ours);
            DeviceFaces::drawMapped(p, src, QSizeF(src.size()), *map);
        }
        const double psnr = psnrAgainstOpenCv(src, ours, quad);
        EXPECT_GE(psnr, 35) << "PSNR " << psnr;
    }
}

// Into a painter on an image the face is resampled by our own loop; under a clip Qt's
// transformed drawing does it. Both go through the painter's own scale and offset and take only
// the part of the picture asked for, so the two pictures agree.
TEST(PerspectiveWarpPeer, DirectDrawAgreesWithQtsPerspectiveDraw) {
    struct Pose {
        double yaw, pitch, roll;
    };
    const Pose poses[] = {{0.5, 0, 0}, {-0.9, 0.3, 0.2}, {1.2, 0.1, 0}};
    // The picture inside a red border that is not part of the face.
    QImage framed(340, 240, QImage::Format_ARGB32_Premultiplied);
    framed.fill(QColor(255, 0, 0));
    {
        QPainter p(&framed);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(20, 20), texture(300, 200));
    }
    const QRect part(20, 20, 300, 200);
    const QSizeF face(150, 100); // points: the picture is at 2 pixels per point
    for (const Pose &pose : poses) {
        SCOPED_TRACE(testing::Message() << pose.yaw << " " << pose.pitch << " " << pose.roll);
        const auto q = Perspective3D::projectQuad(face, pose.yaw, pose.pitch, pose.roll);
        const QPointF c(110, 80);
        const std::array<QPointF, 4> quad{
            c + QPointF(q[3].x(), -q[3].y()), c + QPointF(q[2].x(), -q[2].y()),
            c + QPointF(q[1].x(), -q[1].y()), c + QPointF(q[0].x(), -q[0].y())};
        const auto map = DeviceFaces::quadTransform(face, quad);
        ASSERT_TRUE(map);
        const auto draw = [&](bool clipped) {
            QImage out(440, 320, QImage::Format_ARGB32_Premultiplied);
            out.fill(QColor(30, 60, 90));
            QPainter p(&out);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(2, 2);
            p.translate(5, -3);
            if (clipped)
                p.setClipRect(QRectF(-100, -100, 500, 500));
            DeviceFaces::drawMapped(p, framed, face, *map, part);
            p.end();
            return out;
        };
        const QImage ours = draw(false), qts = draw(true);
        double diff = 0;
        long long reds = 0;
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb a = ours.pixel(x, y), b = qts.pixel(x, y);
                diff += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                        std::abs(qBlue(a) - qBlue(b));
                reds += qRed(a) > 200 && qGreen(a) < 40 && qBlue(a) < 40;
            }
        EXPECT_LT(diff / (3.0 * ours.width() * ours.height()), 1.0);
        EXPECT_EQ(reds, 0);
        EXPECT_NE(ours, qts) << "the clip no longer sends the draw to Qt";
    }
}

TEST(PerspectiveWarpPeer, PainterMapRefusesQuadsItCannotStandInFor) {
    const QSizeF size(300, 200);
    // A quad folded over itself and one collapsed to a line.
    EXPECT_FALSE(DeviceFaces::quadTransform(
        size, {QPointF(0, 0), QPointF(100, 0), QPointF(0, 100), QPointF(100, 100)}));
    EXPECT_FALSE(DeviceFaces::quadTransform(
        size, {QPointF(0, 0), QPointF(100, 0), QPointF(200, 0), QPointF(300, 0)}));
    EXPECT_FALSE(DeviceFaces::quadTransform(
        size, {QPointF(0, 0), QPointF(NAN, 0), QPointF(100, 100), QPointF(0, 100)}));
    EXPECT_TRUE(DeviceFaces::quadTransform(
        size, {QPointF(0, 0), QPointF(100, 10), QPointF(110, 90), QPointF(-5, 100)}));
}

} // namespace
} // namespace pictavo
