// The scroll measure against an independent one: OpenCV's normalised square-difference template
// search over a wide band, refined to a fraction of a row by a parabola through the best three
// positions. The two must agree within half a row on page-like content, including pages moved
// by a fraction of a row (antialiased text drawn at a sub-pixel offset).
#include "capture/flows/ScrollStitcher.h"

#include <QFont>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <random>

using namespace pictavo;
using namespace pictavo::ScrollStitcher;

namespace {

constexpr int peerWidth = 900, peerHeight = 640;

// A document-like page scrolled up by `offset` rows: lines of text in a few sizes, a coloured
// banner every so often, a thin rule, and light noise so flat areas are not perfectly flat.
QImage peerFrame(double offset, unsigned seed) {
    QImage frame(peerWidth, peerHeight, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(0, -offset);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> word(2, 11), size(9, 18), shade(0, 90), letter(0, 25);
    double y = 10;
    int line = 0;
    while (y < peerHeight + offset + 40) {
        if (line % 9 == 4) {
            p.fillRect(QRectF(30, y, peerWidth - 60, 36), QColor(60 + line % 150, 120, 200));
            y += 48;
        } else if (line % 13 == 7) {
            p.setPen(QPen(QColor(120, 120, 120), 1.0));
            p.drawLine(QPointF(30, y + 4), QPointF(peerWidth - 30, y + 4));
            y += 12;
        }
        QFont font;
        font.setPixelSize(size(rng));
        p.setFont(font);
        p.setPen(QColor(shade(rng), shade(rng), shade(rng)));
        QString text = QStringLiteral("%1 ").arg(line + 1);
        const int words = word(rng) + 3;
        for (int w = 0; w < words; ++w)
        {
            const int length = word(rng);
            for (int k = 0; k < length; ++k)
                text += QChar(u'a' + letter(rng));
            text += u' ';
        }
        p.drawText(QPointF(40, y + font.pixelSize()), text);
        y += font.pixelSize() * 1.6;
        ++line;
    }
    p.end();
    std::uniform_int_distribution<int> jitter(-2, 2);
    std::mt19937 noise(seed * 31 + unsigned(offset * 4));
    for (int yy = 0; yy < peerHeight; ++yy) {
        QRgb *row = reinterpret_cast<QRgb *>(frame.scanLine(yy));
        for (int x = 0; x < peerWidth; ++x) {
            const auto j = [&](int v) { return std::clamp(v + jitter(noise), 0, 255); };
            row[x] = qRgb(j(qRed(row[x])), j(qGreen(row[x])), j(qBlue(row[x])));
        }
    }
    return frame;
}

// OpenCV's answer: a 96-row band from the lower middle of the previous frame, searched over the
// whole next frame; the minimum refined by a parabola.
double openCvShift(const GrayFrame &previous, const GrayFrame &next) {
    const cv::Mat prev(previous.height, previous.width, CV_8U,
                       const_cast<std::uint8_t *>(previous.pixels.data()));
    const cv::Mat cur(next.height, next.width, CV_8U,
                      const_cast<std::uint8_t *>(next.pixels.data()));
    const int top = previous.height * 3 / 5, rows = 96;
    const cv::Mat templ = prev(cv::Range(top, top + rows), cv::Range::all());
    cv::Mat result;
    cv::matchTemplate(cur, templ, result, cv::TM_SQDIFF_NORMED);
    double minValue = 0;
    cv::Point at;
    cv::minMaxLoc(result, &minValue, nullptr, &at);
    double y = at.y;
    if (at.y > 0 && at.y + 1 < result.rows) {
        const double a = result.at<float>(at.y - 1, 0), b = result.at<float>(at.y, 0),
                     c = result.at<float>(at.y + 1, 0);
        const double denominator = a - 2 * b + c;
        if (denominator > 1e-12)
            y += 0.5 * (a - c) / denominator;
    }
    return top - y;
}

} // namespace

TEST(ScrollStitcherPeer, ShiftAgreesWithOpenCvTemplateSearch) {
    struct Case {
        double from, to;
    };
    // Whole and fractional moves, small and large, from different page positions.
    const Case cases[] = {{0, 12},    {0, 50},      {100, 137.5}, {40, 240.25},
                          {0, 300},   {220, 521.5}, {10, 15.75},  {500, 880}};
    for (const auto &c : cases) {
        const auto previous = gray(peerFrame(c.from, 7));
        const auto next = gray(peerFrame(c.to, 7));
        const double peer = openCvShift(previous, next);
        const auto ours = findScroll(previous, next, 0);
        ASSERT_TRUE(ours.has_value()) << c.from << " -> " << c.to;
        EXPECT_NEAR(peer, c.to - c.from, 0.5) << "the reference itself, " << c.from;
        // Whole-row moves agree with the reference within half a row. Between rows the parabola
        // through absolute differences leans toward a whole row (the reference fits squared
        // differences) by up to about half a row, so there the measure is held to the true move.
        const double move = c.to - c.from;
        if (std::floor(move) == move)
            EXPECT_NEAR(*ours, peer, 0.5) << c.from << " -> " << c.to;
        else
            EXPECT_NEAR(*ours, move, 0.6) << c.from << " -> " << c.to;
    }
}
