// The picture at the top of the README is drawn here, by the renderer an export uses: a window
// capture on a gradient card with an arrow, a box, a caption, a counter, a highlight and a
// mosaic. Run with PICTAVO_WRITE_SHOWCASE=1 to write docs/pictavo.png after a change to the
// drawing; otherwise the test checks that the committed picture is still what the program draws.

#include "canvas/painters/PainterSet.h"
#include "canvas/render/FlattenedRender.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

constexpr int kCaptureW = 840, kCaptureH = 500;
constexpr double kPadding = 60; // the card's margin: the picture is 960 pixels wide
constexpr qint64 kLargestFile = 200 * 1024;

QFont font(int pixels, bool bold = false) {
    QFont f;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// A small dashboard window as a capture would hold it: a title bar, a sidebar, a chart, a table
// with an address that the mosaic hides and a button the arrow points at.
QImage dashboardCapture() {
    QImage image(kCaptureW, kCaptureH, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xf7, 0xf8, 0xfa));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Title bar with the window buttons at its right: minimise, maximise, close.
    p.fillRect(QRect(0, 0, kCaptureW, 36), QColor(0xe4, 0xe7, 0xec));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd3, 0xd7, 0xde));
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(kCaptureW - 76 + 26 * i, 18), 9, 9);
    p.setPen(QPen(QColor(0x4a, 0x50, 0x5c), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    const double cy = 18, minX = kCaptureW - 76, maxX = minX + 26, closeX = minX + 52;
    p.drawLine(QPointF(minX - 4, cy + 3), QPointF(minX + 4, cy + 3));
    p.drawRect(QRectF(maxX - 4, cy - 4, 8, 8));
    p.drawLine(QPointF(closeX - 3.5, cy - 3.5), QPointF(closeX + 3.5, cy + 3.5));
    p.drawLine(QPointF(closeX - 3.5, cy + 3.5), QPointF(closeX + 3.5, cy - 3.5));
    p.setPen(QColor(0x4a, 0x50, 0x5c));
    p.setFont(font(13, true));
    p.drawText(QRect(0, 0, kCaptureW, 36), Qt::AlignCenter, "Sales — Quarterly report");
    // Sidebar.
    p.fillRect(QRect(0, 36, 180, kCaptureH - 36), QColor(0xec, 0xee, 0xf2));
    p.setFont(font(13));
    const char *items[] = {"Overview", "Customers", "Orders", "Invoices", "Settings"};
    for (int i = 0; i < 5; ++i) {
        const QRect row(12, 56 + 34 * i, 156, 26);
        if (i == 0) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xd4, 0xdc, 0xf5));
            p.drawRoundedRect(row, 6, 6);
        }
        p.setPen(QColor(0x30, 0x36, 0x40));
        p.drawText(row.adjusted(12, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, items[i]);
    }
    // Heading and the export button.
    p.setFont(font(20, true));
    p.setPen(QColor(0x1f, 0x24, 0x2c));
    p.drawText(QPoint(204, 76), "Revenue by month");
    const QRect button(690, 52, 126, 32);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x6f, 0xeb));
    p.drawRoundedRect(button, 7, 7);
    p.setPen(Qt::white);
    p.setFont(font(13, true));
    p.drawText(button, Qt::AlignCenter, "Export CSV");
    // Bar chart.
    const QRect chart(204, 100, 612, 200);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(chart, 8, 8);
    const int bars[] = {62, 80, 71, 104, 96, 128, 117, 150, 138, 164, 171, 158};
    for (int i = 0; i < 12; ++i) {
        const int h = bars[i];
        p.setBrush(i == 9 ? QColor(0xf0, 0x8a, 0x24) : QColor(0x7d, 0xa2, 0xf2));
        p.drawRoundedRect(QRectF(226 + 49 * i, chart.bottom() - 16 - h, 30, h), 4, 4);
    }
    // Table of customers.
    const QRect table(204, 318, 612, 162);
    p.setBrush(Qt::white);
    p.drawRoundedRect(table, 8, 8);
    p.setFont(font(13));
    const char *rows[][3] = {{"Customer", "Contact", "Total"},
                             {"Northwind Traders", "j.doe@northwind.example", "$12,480"},
                             {"Blue Harbor Ltd", "ops@blueharbor.example", "$9,315"},
                             {"Quill & Ink", "hello@quill.example", "$7,902"}};
    for (int r = 0; r < 4; ++r) {
        const int y = table.top() + 14 + 36 * r;
        p.setPen(r == 0 ? QColor(0x80, 0x86, 0x90) : QColor(0x30, 0x36, 0x40));
        p.drawText(QRect(222, y, 200, 24), Qt::AlignVCenter | Qt::AlignLeft, rows[r][0]);
        p.drawText(QRect(430, y, 240, 24), Qt::AlignVCenter | Qt::AlignLeft, rows[r][1]);
        p.drawText(QRect(690, y, 108, 24), Qt::AlignVCenter | Qt::AlignRight, rows[r][2]);
        if (r < 3)
            p.fillRect(QRect(222, y + 30, 576, 1), QColor(0xe6, 0xe8, 0xec));
    }
    return image;
}

CanvasDocument showcase() {
    CanvasDocument doc(CapturedImage(dashboardCapture(), QSizeF(kCaptureW, kCaptureH)));
    doc.framing.bgKind = BGKind::linearGradient;
    doc.framing.bgLinearAngle = 35;
    doc.framing.bgLinearStops = {GradientStop{{0.36, 0.33, 0.93, 1}, 0},
                                 GradientStop{{0.93, 0.36, 0.60, 1}, 1}};
    doc.framing.bgPadding = kPadding;
    doc.framing.bgCorner = 12;

    const Color orange = Color::rgba(0.96, 0.42, 0.10);
    std::vector<Annotation> marks;
    // The best month, boxed and numbered.
    Annotation box(Tool::rect, {656, 110}, {718, 292}, orange);
    box.lineWidth = 4;
    box.cornerRadius = 8;
    marks.push_back(box);
    Annotation counter(Tool::counter, {656, 110}, {656, 110}, orange);
    marks.push_back(counter);
    // A caption on its own box, pointing to the export button.
    Annotation caption(Tool::text, {236, 114}, {446, 144}, Color::rgba(1, 1, 1));
    caption.text = "Export it from here";
    caption.fontSize = 20;
    caption.fontWeight = 0.6;
    caption.filled = true;
    caption.fillColor = orange;
    marks.push_back(caption);
    Annotation arrow(Tool::arrow, {462, 124}, {680, 74}, orange);
    arrow.lineWidth = 5;
    arrow.headEnd = 2;
    marks.push_back(arrow);
    // A highlighter stroke over the heading.
    Annotation highlight(Tool::highlight, {200, 58}, {420, 84}, Color::rgba(1, 0.9, 0.2));
    marks.push_back(highlight);
    // The contact addresses, hidden.
    Annotation mosaic(Tool::blur, {424, 364}, {672, 468}, Color::rgba(0, 0, 0));
    mosaic.mosaicStyle = 1;
    marks.push_back(mosaic);
    doc.setAnnotations(marks);
    doc.renumberCounters();
    return doc;
}

QImage render(const CanvasDocument &doc) {
    CanvasViewState view;
    const auto image = FlattenedRender::renderFlattenedImage(doc, view, PainterSet::builtIn(), 1);
    return image ? image->convertToFormat(QImage::Format_ARGB32) : QImage();
}

QByteArray png(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0); // the smallest file: its size is what the README carries
    return bytes;
}

// How far two pictures of one size are apart: the mean channel difference and the share of
// pixels with a channel more than `far` apart.
struct Gap {
    double mean = 0;
    double farShare = 0;
};

constexpr int kFar = 48;

Gap gapBetween(const QImage &a, const QImage &b, int far = kFar) {
    double sum = 0;
    qint64 farPixels = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int d[] = {
                std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))};
            sum += d[0] + d[1] + d[2] + d[3];
            if (std::max({d[0], d[1], d[2], d[3]}) > far)
                ++farPixels;
        }
    }
    const double pixels = double(a.width()) * a.height();
    return {sum / (4 * pixels), farPixels / pixels};
}

// Another build's fonts and rounding may move a few edge pixels; a changed drawing moves an area.
bool closeEnough(const Gap &gap) {
    return gap.mean < 0.5 && gap.farShare < 0.0004;
}

} // namespace

TEST(Showcase, TheReadmePictureIsWhatTheRendererDraws) {
    const QImage drawn = render(showcase());
    ASSERT_FALSE(drawn.isNull());
    ASSERT_EQ(drawn.width(), kCaptureW + 2 * int(kPadding));
    const QByteArray bytes = png(drawn);
    EXPECT_LE(bytes.size(), kLargestFile) << "the README picture grew past its budget";

    if (qEnvironmentVariableIsSet("PICTAVO_WRITE_SHOWCASE")) {
        QSaveFile file(PICTAVO_SHOWCASE_PICTURE);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        ASSERT_TRUE(file.commit()) << PICTAVO_SHOWCASE_PICTURE;
        return;
    }
    const QImage committed =
        QImage(PICTAVO_SHOWCASE_PICTURE).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(committed.isNull()) << PICTAVO_SHOWCASE_PICTURE;
    ASSERT_EQ(committed.size(), drawn.size());
    EXPECT_TRUE(closeEnough(gapBetween(committed, drawn)))
        << "rewrite it with PICTAVO_WRITE_SHOWCASE=1 if the change is meant";
}

TEST(Showcase, TheComparisonSeesAnyAnnotationGoMissing) {
    // The check above must notice when any one annotation is no longer drawn.
    const CanvasDocument whole = showcase();
    const QImage all = render(whole);
    for (std::size_t i = 0; i < whole.annotations().size(); ++i) {
        CanvasDocument without = showcase();
        std::vector<Annotation> marks = whole.annotations();
        const Tool tool = marks[i].tool;
        marks.erase(marks.begin() + std::ptrdiff_t(i));
        without.setAnnotations(marks);
        without.renumberCounters();
        EXPECT_FALSE(closeEnough(gapBetween(all, render(without))))
            << "tool " << ToolInfo::rawValue(tool);
    }
}
