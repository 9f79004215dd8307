/*
 * Exports one card for each pairing of seven frame styles with three yaws, lays the results out as
 * a 900 x 2100 sheet and compares it with a stored PNG. cell() builds the document and runs it
 * through the canvas export, so background, shadow, frame and tilt are judged together. The
 * comparison is done by ImageMagick's compare program, which must be on the search path.
 */
#include "../CanvasTestSupport.h"
#include "ExportedCanvas.h"
#include "canvas/painters/PainterSet.h"
#include "canvas/render/CanvasRenderer.h"
#include "canvas/state/CanvasDocument.h"
#include "canvas/state/CanvasViewState.h"

#include <QDir>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <numbers>

namespace pictavo {
namespace {

// The light block at the upper left and the dark one at the lower right make a mirrored or turned
// screenshot recognisable.
QImage screen(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(60, 120, 220));
    g.setColorAt(1, QColor(240, 140, 60));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(w / 8, h / 8, w / 3, h / 5), QColor(250, 250, 250));
    p.fillRect(QRect(w / 2, h / 2, w / 3, h / 4), QColor(30, 30, 40));
    return img;
}

QImage cell(FrameStyle frame, double yaw) {
    const bool portrait = frame == FrameStyle::iphone || frame == FrameStyle::android;
    const QSize px = portrait ? QSize(180, 380) : QSize(320, 200);
    CanvasDocument doc(CapturedImage(screen(px.width(), px.height()), QSizeF(px)));
    // Replaces the whole framing, so it has to come before the single settings below.
    doc.framing = test::bareFraming();
    doc.framing.bgKind = BGKind::solid;
    doc.framing.bgColor = Color::rgba(0.93, 0.94, 0.96);
    doc.framing.bgPadding = 60;
    doc.framing.bgFrame = frame;
    doc.framing.bgYaw = yaw;
    // The front column has neither yaw nor pitch and so shows the card untilted.
    doc.framing.bgPitch = yaw == 0 ? 0 : 0.15;
    doc.framing.bgDepth = frame == FrameStyle::none ? 0 : 10;
    doc.framing.bgCorner = 12;
    ShadowSpec drop;
    drop.opacity = 0.4;
    drop.blur = 10;
    drop.offsetY = 12;
    doc.framing.bgShadowSpecs = {drop};
    return test::exportedCanvas(doc, Qt::white);
}

// Every frame style at the front, half turned and seen from behind, side by side. Written to
// TILTED_SHEET_PNG when that is set, and compared with the kept sheet (ImageMagick, 2 % fuzz).
TEST(TiltedCardSheet, FramesFrontTurnedAndBehindMatchTheKeptSheet) {
    const FrameStyle frames[] = {FrameStyle::none, FrameStyle::macWindow, FrameStyle::macbook,
                                 FrameStyle::imac, FrameStyle::iphone,    FrameStyle::android,
                                 FrameStyle::ipad};
    const double yaws[] = {0, 0.5, std::numbers::pi};
    constexpr int cw = 300, ch = 300;
    QImage sheet(cw * 3, ch * int(std::size(frames)), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    {
        QPainter p(&sheet);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        for (std::size_t row = 0; row < std::size(frames); ++row)
            for (int col = 0; col < 3; ++col) {
                const QImage img = cell(frames[row], yaws[col]);
                // Fits the image into 292 x 292 and centres it: 400 x 200 becomes 292 x 146,
                // placed 4 from the left and 77 from the top of its cell.
                const QSizeF fit =
                    QSizeF(img.size()).scaled(QSizeF(cw - 8, ch - 8), Qt::KeepAspectRatio);
                p.drawImage(QRectF(QPointF(col * cw + (cw - fit.width()) / 2,
                                           row * ch + (ch - fit.height()) / 2),
                                   fit),
                            img);
            }
    }
    // Saved before the comparison, so the sheet can be looked at even when the test fails.
    if (const char *path = std::getenv("TILTED_SHEET_PNG"))
        sheet.save(QString::fromLocal8Bit(path));

    const QString golden = QStringLiteral(CARD_TILT_FIXTURES "/sheet.png");
    ASSERT_TRUE(QFile::exists(golden)) << golden.toStdString();
    QTemporaryDir dir;
    const QString current = dir.filePath("current.png");
    ASSERT_TRUE(sheet.save(current));
    QProcess compare;
    // With AE the program prints to stderr how many pixels differ by more than the fuzz; null:
    // discards the difference image. The exit code is not checked, as it is also nonzero when the
    // images merely differ.
    compare.start("compare", {"-metric", "AE", "-fuzz", "2%", golden, current, "null:"});
    ASSERT_TRUE(compare.waitForFinished(60000));
    bool ok = false;
    const double differing = QString::fromLocal8Bit(compare.readAllStandardError())
                                 .trimmed()
                                 .split(' ')
                                 .front()
                                 .toDouble(&ok);
    ASSERT_TRUE(ok) << "compare gave no count";
    // 0.2 % of 900 x 2100 pixels lets 3780 differ.
    EXPECT_LE(differing, 0.002 * sheet.width() * sheet.height());
}

} // namespace
} // namespace pictavo
