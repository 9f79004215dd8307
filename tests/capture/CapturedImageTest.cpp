#include "document/payload/CapturedImage.h"

#include "TestEnvironment.h"
#include "document/payload/PNGSidecar.h"
#include "platform/DebugLog.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pictavo;

namespace {

std::filesystem::path writeFile(const std::string &name, const QByteArray &bytes) {
    const auto path = test::tempHome() / name;
    QFile f(QString::fromStdString(path.string()));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray encode(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, format).write(image));
    return bytes;
}

QImage pattern(int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x * 7 & 255, y * 5 & 255, 90));
    // 72 dpi, one pixel per point (Qt would otherwise record 96 dpi).
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image;
}

// Output of a command-line tool, or empty when it is not installed.
QString runTool(const QString &tool, const QStringList &args) {
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return {};
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool isJpeg(const QByteArray &b) {
    return b.startsWith("\xFF\xD8\xFF");
}
bool isPng(const QByteArray &b) {
    return b.startsWith("\x89PNG\r\n\x1a\n");
}

} // namespace

// Every spelling of jpeg writes JPEG; anything else writes PNG. `file` agrees.
TEST(CapturedImageEncoding, FormatWordChoosesTheEncoder) {
    const CapturedImage image(pattern(40, 30), QSizeF(40, 30), std::nullopt, std::nullopt, false);
    struct Case {
        const char *word;
        bool jpeg;
    } cases[] = {{"jpg", true},  {"jpeg", true}, {"JPG", true},   {"JPEG", true},
                 {"Jpeg", true}, {"png", false}, {"tiff", false}, {"", false}};
    for (const Case &c : cases) {
        const auto bytes = image.data(c.word);
        ASSERT_TRUE(bytes) << c.word;
        EXPECT_EQ(isJpeg(*bytes), c.jpeg) << c.word;
        EXPECT_EQ(isPng(*bytes), !c.jpeg) << c.word;
        const auto path = writeFile(std::string("enc-") + c.word + ".bin", *bytes);
        const QString kind = runTool("file", {"-b", QString::fromStdString(path.string())});
        if (!kind.isEmpty()) {
            EXPECT_TRUE(kind.startsWith(c.jpeg ? "JPEG" : "PNG"))
                << c.word << ": " << kind.toStdString();
        }
    }
}

// A 2x capture records 144 dpi, and reading it back gives the same point size.
TEST(CapturedImageEncoding, ResolutionRoundTrips) {
    struct Case {
        const char *format;
        QSize pixels;
        QSizeF points;
        const char *dpi; // as pngcheck prints it; empty for JPEG
    } cases[] = {
        {"png", {1600, 1200}, {800, 600}, "(144 dpi)"},
        {"png", {300, 200}, {300, 200}, "(72 dpi)"},
        {"png", {301, 201}, {150.5, 100.5}, "(144 dpi)"},
        {"jpg", {1600, 1200}, {800, 600}, ""},
        {"png", {600, 600}, {200, 200}, "(216 dpi)"},
    };
    for (const Case &c : cases) {
        const CapturedImage image(pattern(c.pixels.width(), c.pixels.height()), c.points,
                                  std::nullopt, std::nullopt, false);
        const auto bytes = image.data(c.format);
        ASSERT_TRUE(bytes);
        const auto back = CapturedImage::fromPNGData(*bytes);
        ASSERT_TRUE(back) << c.format;
        EXPECT_EQ(back->cgImage.size(), c.pixels);
        EXPECT_NEAR(back->pointSize.width(), c.points.width(), 1e-9) << c.format;
        EXPECT_NEAR(back->pointSize.height(), c.points.height(), 1e-9) << c.format;
        if (*c.dpi) {
            const auto path = writeFile("dpi.png", *bytes);
            const QString out = runTool("pngcheck", {"-v", QString::fromStdString(path.string())});
            if (!out.isEmpty()) {
                EXPECT_TRUE(out.contains(c.dpi)) << out.toStdString();
            }
        }
    }
}

TEST(CapturedImageSolidColor, FillsOpaqueAtLeastTwoPixels) {
    struct Case {
        QColor color;
        QSizeF size;
        QSize pixels;
        QRgb expected;
    } cases[] = {
        {QColor(255, 0, 0), {0.5, 1}, {2, 2}, qRgb(255, 0, 0)},
        {QColor(0, 128, 255, 128), {10.9, 3.2}, {10, 3}, qRgb(0, 128, 255)},
        {QColor(), {4, 4}, {4, 4}, qRgb(0, 0, 0)},
        {QColor::fromHsvF(0.5, 1, 1), {-7, qQNaN()}, {2, 2}, qRgb(0, 255, 255)},
    };
    for (const Case &c : cases) {
        const CapturedImage image = CapturedImage::solidColor(c.color, c.size);
        EXPECT_EQ(image.cgImage.size(), c.pixels);
        EXPECT_EQ(image.cgImage.pixel(0, 0), c.expected);
        EXPECT_EQ(image.cgImage.pixel(c.pixels.width() - 1, c.pixels.height() - 1), c.expected);
        if (!qIsNaN(c.size.height())) {
            EXPECT_EQ(image.pointSize, c.size);
        }
        EXPECT_FALSE(image.isBlankCanvas);
        EXPECT_FALSE(image.editable);
        EXPECT_FALSE(image.sourceURL);
    }
    // A size no bitmap can have gives an empty image instead of an allocation attempt.
    const CapturedImage huge = CapturedImage::solidColor(Qt::red, QSizeF(1e9, 1e9));
    EXPECT_TRUE(huge.cgImage.isNull());
    EXPECT_EQ(huge.pointSize, QSizeF(1e9, 1e9));
    EXPECT_FALSE(huge.data("png"));
}

TEST(CapturedImageLoading, FilesAndTheirDocuments) {
    EditablePayload payload;
    payload.baseImagePNG = encode(pattern(8, 8), "png");
    payload.basePointWidth = 8;
    payload.basePointHeight = 8;
    payload.isBlankCanvas = true;
    const QByteArray editablePng =
        PNGSidecar::embedOrThrow(payload, encode(pattern(20, 10), "png"));

    const auto editable = CapturedImage::load(writeFile("doc.png", editablePng));
    ASSERT_TRUE(editable);
    ASSERT_TRUE(editable->editable);
    EXPECT_EQ(*editable->editable, payload);
    EXPECT_TRUE(editable->isBlankCanvas);
    EXPECT_EQ(editable->sourceURL, test::tempHome() / "doc.png");
    EXPECT_EQ(editable->pointSize, QSizeF(20, 10));

    for (const char *format : {"jpeg", "png", "bmp"}) {
        const auto path = writeFile(std::string("plain.") + format, encode(pattern(12, 9), format));
        const auto plain = CapturedImage::load(path);
        ASSERT_TRUE(plain) << format;
        EXPECT_FALSE(plain->editable);
        EXPECT_FALSE(plain->isBlankCanvas);
        EXPECT_EQ(plain->cgImage.size(), QSize(12, 9));
        EXPECT_EQ(plain->sourceURL, path);
    }

    // fromPNGData keeps the document but has no file.
    const auto fromBytes = CapturedImage::fromPNGData(editablePng);
    ASSERT_TRUE(fromBytes);
    EXPECT_TRUE(fromBytes->editable);
    EXPECT_FALSE(fromBytes->sourceURL);
}

TEST(CapturedImageLoading, UnreadableFilesLogOnce) {
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *line;
    } cases[] = {
        {"photo.heic",
         QByteArray("\0\0\0\x18"
                    "ftypheic",
                    12),
         "import: decode failed .heic"},
        {"noext", QByteArray("not an image"), "import: decode failed ."},
    };
    for (const Case &c : cases) {
        const auto path = writeFile(c.name, c.bytes);
        EXPECT_FALSE(CapturedImage::load(path)) << c.name;
        EXPECT_NE(DebugLog::tail().find(std::string(c.line) + "\n"), std::string::npos) << c.name;
        EXPECT_FALSE(CapturedImage::fromPNGData(c.bytes)) << c.name;
    }
    EXPECT_FALSE(CapturedImage::load(test::tempHome() / "missing.png"));
    EXPECT_NE(DebugLog::tail().find("import: unreadable .png\n"), std::string::npos);
}

// Only a regular file of a bounded size is read: a device, a FIFO or a folder is refused without
// waiting on it or reading from it, and so is a file above the size limit, before anything is
// allocated for it. Each answers at once, with its own reason.
TEST(CapturedImageLoading, OnlyRegularFilesWithinTheSizeLimitAreRead) {
    using F = CapturedImage::LoadFailure;
    const auto home = test::tempHome();
    const auto fifo = home / "pipe.png";
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto folder = home / "folder.png";
    std::filesystem::create_directories(folder);
    // Sparse: one byte past the limit, without writing 256 MB.
    const auto huge = writeFile("huge.png", encode(pattern(2, 2), "png"));
    std::filesystem::resize_file(huge, std::uintmax_t(CapturedImage::maxFileBytes) + 1);
    const auto text = writeFile("text.png", QByteArray("not an image"));
    const auto fine = writeFile("fine.png", encode(pattern(3, 2), "png"));
    const struct {
        std::filesystem::path path;
        std::optional<F> failure; // none: opens
    } cases[] = {
        {"/dev/zero", F::notRegularFile},
        {fifo, F::notRegularFile},
        {folder, F::notRegularFile},
        {huge, F::fileTooLarge},
        {home / "missing.png", F::unreadable},
        {text, F::notAnImage},
        {fine, std::nullopt},
    };
    for (const auto &c : cases) {
        // A read that blocked or ran on would never come back: it runs on a thread of its own.
        auto pending = std::async(std::launch::async, [&] { return CapturedImage::open(c.path); });
        if (pending.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << c.path << " is still being read after 5 s";
            // Free a reader stuck on the FIFO before leaving.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::abort();
        }
        const CapturedImage::Loaded loaded = pending.get();
        EXPECT_EQ(loaded.capture.has_value(), !c.failure) << c.path;
        if (c.failure && !loaded.capture) {
            EXPECT_EQ(loaded.failure, *c.failure) << c.path;
            EXPECT_FALSE(CapturedImage::failureMessage(loaded.failure).isEmpty());
        }
    }
    EXPECT_NE(CapturedImage::failureMessage(F::notRegularFile),
              CapturedImage::failureMessage(F::fileTooLarge));
}

// An image claiming more pixels than a document may hold is refused before it is decoded,
// whether it comes from a file or from bytes.
TEST(CapturedImageLoading, ClaimedSizeIsCheckedBeforeDecoding) {
    // Real, decodable images: a BMP one pixel wider than the side limit (a few megabytes when
    // decoded), and a one-bit PNG of 400,020,000 pixels (50 MB decoded).
    QImage wide(1'000'001, 1, QImage::Format_RGB32);
    wide.fill(Qt::green);
    const QByteArray wideBmp = encode(wide, "bmp");
    QImage tall(20'000, 20'001, QImage::Format_Mono);
    tall.fill(0);
    const QByteArray tallPng = encode(tall, "png");
    const QByteArray small = encode(pattern(2, 2), "png");
    for (const QByteArray &bytes : {wideBmp, tallPng}) {
        EXPECT_FALSE(CapturedImage::fromPNGData(bytes));
        EXPECT_FALSE(CapturedImage::load(writeFile("big.png", bytes)));
    }
    EXPECT_TRUE(CapturedImage::fromPNGData(small));
}

TEST(CapturedImagePasteboard, ReadsTheClipboardImage) {
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    EXPECT_FALSE(CapturedImage::fromPasteboard());

    auto *mime = new QMimeData;
    mime->setData("image/png",
                  CapturedImage(pattern(60, 40), QSizeF(30, 20), std::nullopt, std::nullopt, false)
                      .data("png")
                      .value());
    clipboard->setMimeData(mime);
    const auto pasted = CapturedImage::fromPasteboard();
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->cgImage.size(), QSize(60, 40));
    EXPECT_EQ(pasted->pointSize, QSizeF(30, 20));
    EXPECT_FALSE(pasted->editable);
    EXPECT_FALSE(pasted->sourceURL);

    clipboard->setText("no picture");
    EXPECT_FALSE(CapturedImage::fromPasteboard());
}
