/*
 * Exports the fixture's canvas through DocumentExport and reads the bytes back with Qt, libwebp,
 * PNGSidecar and command line tools. The tests call frame() first, which gives the image a known
 * size of 200 x 140. A check that needs a tool runs only if haveTool finds it, while the
 * in-process checks run regardless. Besides the bytes, the tests look at what an export leaves
 * behind: the document stays dirty and the canvas's export state is reset.
 */
#include "DocumentTestSupport.h"

#include "document/payload/PNGSidecar.h"
#include "editor/document/DocumentExport.h"

#include <QImage>
#include <QRegularExpression>
#include <limits>
#include <webp/decode.h>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using DocumentExport::SaveFormat;
using test::DocumentFixture;

// Qt reads PNG and JPEG; WebP goes through libwebp's own decoder.
QImage decodeSavedImage(const QByteArray &bytes) {
    // A WebP file is a RIFF container, so these four bytes pick the decoder.
    if (!bytes.startsWith("RIFF"))
        return QImage::fromData(bytes);
    int w = 0, h = 0;
    // Returns null when the data cannot be decoded. The caller then gets a null image, which fails
    // its size check.
    std::uint8_t *rgba = WebPDecodeRGBA(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                        std::size_t(bytes.size()), &w, &h);
    if (!rgba)
        return {};
    // A QImage built on a raw buffer does not own it, so the deep copy must be made before
    // WebPFree; otherwise the result would point at freed memory. Rows need no stride, as four
    // bytes per pixel always meet QImage's 32-bit alignment.
    QImage image = QImage(rgba, w, h, QImage::Format_RGBA8888).copy();
    WebPFree(rgba);
    return image;
}

// Adds to the document fixture a way to put exported bytes on disk, where other programs can open
// them, and a canvas with padding.
class SaveMenuExport : public DocumentFixture {
protected:
    fs::path write(const QString &name, const QByteArray &bytes) {
        const fs::path file = outside / name.toStdString();
        test::writeBytes(file, bytes);
        return file;
    }
    static QString str(const fs::path &p) { return QString::fromStdString(p.string()); }
    // The canvas: a 160 x 100 point capture at one pixel per point with padding around it.
    void frame() {
        // 20 points on every side turn 160 x 100 into 200 x 140, the size the tests expect.
        canvas->document().framing.bgPadding = 20;
        canvas->document().framing.bgKind = BGKind::solid;
        // The document is dirty after this, which the tests need in order to see that an export
        // does not count as a save.
        edit();
    }
};

TEST_F(SaveMenuExport, EveryFormatReadsBackWithTheOutsideReaders) {
    frame();
    const QSizeF points = canvas->exportRep()->deviceIndependentSize();
    ASSERT_EQ(points, QSizeF(200, 140));
    struct Case {
        SaveFormat format;
        QString ext;
        // Gets both the path, for the command line tools, and the bytes, for the readers inside
        // the process.
        std::function<void(const fs::path &, const QByteArray &)> check;
    };
    const Case cases[] = {
        {SaveFormat::editablePNG, "png",
         [&](const fs::path &file, const QByteArray &bytes) {
             const auto payload = PNGSidecar::extract(bytes);
             // A failed ASSERT returns from this lambda only, so the loop goes on to the other
             // formats.
             ASSERT_TRUE(payload);
             EXPECT_EQ(test::storedForm(payload->annotations),
                       test::storedForm(canvas->document().annotations()));
             if (test::haveTool("exiftool")) {
                 // The document travels in the Description field as base64 of its JSON: exiftool
                 // takes it out, base64 decodes it and jq counts the annotations.
                 const auto r = test::runTool("exiftool", {"-b", "-Description", str(file)});
                 const auto decoded = test::runTool("base64", {"-d"}, r.out);
                 const auto count = test::runTool("jq", {".annotations | length"}, decoded.out);
                 EXPECT_EQ(count.out.trimmed(), "1");
             }
             if (test::haveTool("pngcheck")) {
                 EXPECT_EQ(test::runTool("pngcheck", {"-q", str(file)}).exitCode, 0);
             }
         }},
        {SaveFormat::plainPNG, "png",
         [&](const fs::path &file, const QByteArray &bytes) {
             EXPECT_FALSE(PNGSidecar::extract(bytes));
             if (test::haveTool("exiftool")) {
                 EXPECT_TRUE(
                     test::runTool("exiftool", {"-b", "-Description", str(file)}).out.isEmpty());
             }
             EXPECT_EQ(QImage::fromData(bytes).size(), QSize(200, 140));
         }},
        {SaveFormat::jpeg, "jpg",
         [&](const fs::path &file, const QByteArray &bytes) {
             // FF D8 is the marker that starts a JPEG stream.
             EXPECT_TRUE(bytes.startsWith("\xff\xd8"));
             if (test::haveTool("identify")) {
                 // %Q is the quality that ImageMagick estimates from the file, so this reads the
                 // setting from the result.
                 EXPECT_EQ(test::runTool("identify", {"-format", "%Q", str(file)}).out, "90");
             }
         }},
        {SaveFormat::webp, "webp",
         [&](const fs::path &file, const QByteArray &bytes) {
             EXPECT_TRUE(bytes.startsWith("RIFF"));
             if (test::haveTool("webpinfo")) {
                 const auto r = test::runTool("webpinfo", {str(file)});
                 EXPECT_EQ(r.exitCode, 0);
                 EXPECT_TRUE(r.out.contains("Format: Lossy")) << r.out.toStdString();
                 EXPECT_TRUE(r.out.contains("Width: 200")) << r.out.toStdString();
             }
         }},
        {SaveFormat::pdf, "pdf",
         [&](const fs::path &file, const QByteArray &bytes) {
             EXPECT_TRUE(bytes.startsWith("%PDF"));
             if (test::haveTool("pdfinfo")) {
                 const QString info = QString::fromUtf8(test::runTool("pdfinfo", {str(file)}).out);
                 // pdfinfo pads its columns with spaces, so the patterns accept any run of them.
                 // One canvas point becomes one PDF point.
                 EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")))
                     << info.toStdString();
                 EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+200 x 140 pts")))
                     << info.toStdString();
             }
             if (test::haveTool("qpdf")) {
                 EXPECT_EQ(test::runTool("qpdf", {"--check", str(file)}).exitCode, 0);
             }
         }},
        {SaveFormat::svg, "svg",
         [&](const fs::path &file, const QByteArray &bytes) {
             EXPECT_TRUE(bytes.contains("<svg"));
             if (test::haveTool("xmllint")) {
                 EXPECT_EQ(test::runTool("xmllint", {"--noout", str(file)}).exitCode, 0);
             }
             if (test::haveTool("rsvg-convert")) {
                 // rsvg-convert writes a PNG to standard output by default, so its size can be
                 // read with QImage.
                 const auto r = test::runTool("rsvg-convert", {str(file)});
                 EXPECT_EQ(r.exitCode, 0);
                 EXPECT_EQ(QImage::fromData(r.out).size(), QSize(200, 140));
             }
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ext.toStdString());
        EXPECT_EQ(DocumentExport::extension(c.format), c.ext);
        // Asserted again in each round, so an export that cleared the flag cannot go unnoticed by
        // the next.
        ASSERT_TRUE(canvas->document().isDirty());
        const std::optional<QByteArray> bytes = DocumentExport::exportData(*canvas, c.format);
        ASSERT_TRUE(bytes);
        EXPECT_TRUE(canvas->document().isDirty()) << "an export is no save";
        // Both PNG cases use the name export.png and the second overwrites the first, so each
        // check must run right after its own write.
        c.check(write("export." + c.ext, *bytes), *bytes);
    }
}

TEST_F(SaveMenuExport, FormatKeysAreComparedExactly) {
    frame();
    // Only an exact key is recognised: upper case "JPG" is unknown and falls back to PNG. The last
    // argument asks for the document to be embedded.
    const auto upper = DocumentExport::exportData(*canvas, QStringLiteral("JPG"), false);
    ASSERT_TRUE(upper);
    EXPECT_TRUE(upper->startsWith("\x89PNG")) << "an unknown key gives a PNG";
    const auto jpeg = DocumentExport::exportData(*canvas, QStringLiteral("jpeg"), true);
    ASSERT_TRUE(jpeg);
    EXPECT_TRUE(jpeg->startsWith("\xff\xd8")) << "embedding has no effect on other formats";
}

TEST_F(SaveMenuExport, SelectionExportsKeepTheCanvasSizeAndOnlyTheSelection) {
    frame();
    auto &d = canvas->document();
    d.setSelection({});
    // With nothing selected there is no data at all, not an empty image.
    EXPECT_FALSE(DocumentExport::exportSelectionData(*canvas, "png"));
    d.setSelection({0});
    struct Case {
        QString format;
        QColor corner; // the canvas corner, where no annotation lies
    };
    // PNG and WebP keep the empty corner transparent. JPEG has no alpha channel, so the same
    // corner has to come out white.
    const Case cases[] = {
        {"png", QColor(0, 0, 0, 0)}, {"webp", QColor(0, 0, 0, 0)}, {"jpg", QColor(255, 255, 255)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        const auto bytes = DocumentExport::exportSelectionData(*canvas, c.format);
        ASSERT_TRUE(bytes);
        const QImage image = decodeSavedImage(*bytes);
        ASSERT_EQ(image.size(), QSize(200, 140));
        // Pixel (1, 1) lies inside the 20 point padding. A transparent value there also shows that
        // the solid background was left out.
        const QColor corner = image.pixelColor(1, 1);
        EXPECT_EQ(corner.alpha(), c.corner.alpha());
        // JPEG is lossy, so near white is accepted in place of exactly 255.
        if (c.corner.alpha() == 255) {
            EXPECT_GT(corner.lightness(), 245);
        }
        EXPECT_FALSE(PNGSidecar::extract(*bytes));
        // Overlay mode and the index filter must both be off again after each export, so that they
        // do not affect later drawing.
        EXPECT_FALSE(canvas->viewState().overlayExportMode);
        EXPECT_FALSE(canvas->viewState().exportOnlyIndices);
        EXPECT_TRUE(d.isDirty());
    }
}

TEST_F(SaveMenuExport, ANumberNoDocumentFileCanHoldNeverReachesTheEditablePng) {
    frame();
    // A number that no document file can hold is refused where annotations are made, so the
    // editable PNG always carries the document it shows.
    canvas->document().setAnnotations({test::arrowAt({10, 10}, {60, 40})});
    Annotation broken = test::arrowAt({10, 10}, {60, 40});
    broken.end = QPointF(std::numeric_limits<double>::infinity(), 40);
    canvas->document().setAnnotations({broken});
    // The list still holds one annotation, and its end is finite: infinity was stopped in
    // setAnnotations, before the export began.
    ASSERT_EQ(canvas->document().annotations().size(), 1u);
    EXPECT_TRUE(std::isfinite(canvas->document().annotations()[0].end.x()));
    const auto bytes = DocumentExport::exportEditablePNG(*canvas);
    ASSERT_TRUE(bytes);
    // Reading the payload back shows that the PNG was written with its document, not just with
    // pixels.
    const auto carried = PNGSidecar::extract(*bytes);
    ASSERT_TRUE(carried);
    EXPECT_EQ(carried->annotations.size(), 1u);
}

} // namespace
} // namespace pictavo
