/*
 * Checks how images and stamps enter a document: the frame an image is given, and the annotation,
 * selection, tool and undo step an insertion leaves behind. The frame arithmetic is tested
 * directly, while the other tests share a fixture that links a document, a pointer controller and
 * the insertion object and collects toasts. PNG bytes come from a real encoder, or are assembled
 * by hand when the header must claim a size too large to allocate. The pointer's colour and style
 * are set before a stamp is placed, and its hooks are installed before a click can place one.
 */
#include "canvas/interaction/ObjectInsertion.h"

#include "InteractionTestSupport.h"
#include "canvas/painters/EmojiSet.h"
#include "platform/DebugLog.h"

#include <QtEndian>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::bareDocument;

QByteArray pngOf(QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    return test::pngBytes(image);
}

TEST(ObjectInsertion, ImageFramesFitTheDocument) {
    struct Case {
        QSizeF image;
        QSize pixels;
        QSizeF document;
        QRectF frame; // centred at (100, 100)
    };
    // In the first row the limit is 0.6 x 800 = 480, so 2000 x 1000 becomes 480 x 240, and
    // centring on (100, 100) puts the corner at (100 - 240, 100 - 120) = (-140, -20). In the
    // second row 0.6 x 60 = 36 is raised to 48. The rows that match the document ignore the
    // centre.
    const Case cases[] = {
        // Longer side limited to 0.6 of the document's shorter side, aspect kept.
        {{2000, 1000}, {2000, 1000}, {1000, 800}, {-140, -20, 480, 240}},
        // ... but never below 48.
        {{100, 50}, {100, 50}, {60, 60}, {76, 88, 48, 24}},
        // A smaller image keeps its size.
        {{40, 20}, {40, 20}, {1000, 800}, {80, 90, 40, 20}},
        // The document's own size, in points or in pixels (within 2), covers it from (0, 0).
        {{999, 801}, {999, 801}, {1000, 800}, {0, 0, 1000, 800}},
        {{500, 400}, {1001, 799}, {1000, 800}, {0, 0, 1000, 800}},
        // No usable size: taken as 200 x 200.
        {{0.5, 300}, {1, 300}, {1000, 800}, {0, 0, 200, 200}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ObjectInsertion::imageObjectFrame(c.image, c.pixels, c.document, {100, 100}),
                  c.frame)
            << c.image.width() << "x" << c.image.height();
}

// Members are initialised in declaration order, so the document and view must stay above the
// pointer, and the pointer above the insertion that takes it.
struct InsertFixture : ::testing::Test {
    CanvasDocument doc = bareDocument({1000, 800});
    CanvasViewState view;
    PointerController pointer{doc, view};
    ObjectInsertion insertion{doc, pointer};
    std::vector<QString> toasts;
    void SetUp() override {
        insertion.showToast = [this](const QString &t) { toasts.push_back(t); };
    }
};

TEST_F(InsertFixture, AnImageBecomesASelectedImageObjectInOneUndoStep) {
    // Starting from another tool makes the later check for the select tool prove that the
    // insertion switched it.
    pointer.tool = Tool::rect;
    ASSERT_TRUE(insertion.addImageAnnotation(pngOf({2000, 1000}), {500, 400}));
    ASSERT_EQ(doc.annotations().size(), 1u);
    const Annotation &a = doc.annotations()[0];
    EXPECT_EQ(a.tool, Tool::object);
    EXPECT_EQ(QRectF(a.start, a.end), QRectF(260, 280, 480, 240));
    ASSERT_TRUE(a.imagePNG);
    // The stored bytes are decoded before comparing, so the test fixes the pixel size and colour
    // and not the exact encoding.
    const QImage stored = QImage::fromData(*a.imagePNG);
    EXPECT_EQ(stored.size(), QSize(2000, 1000));
    EXPECT_EQ(stored.pixelColor(7, 7), QColor(Qt::blue));
    EXPECT_TRUE(a.linkedSourceURL.isEmpty());
    EXPECT_FALSE(a.smartPayload);
    EXPECT_EQ(doc.selection(), std::set<std::int64_t>{0});
    EXPECT_EQ(pointer.tool, Tool::select);
    EXPECT_EQ(doc.undoStack.size(), 1u);
    EXPECT_TRUE(toasts.empty());
}

// Bitwise CRC-32 as PNG chunks require it. Subtracting the low bit from zero gives a mask of all
// ones or all zeros, so the polynomial is mixed in just when the bit shifted out was 1. Empty
// input yields 0.
quint32 crc32Of(const QByteArray &bytes) {
    quint32 c = 0xFFFFFFFFu;
    for (char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG header that claims `w` x `h` pixels, followed by a little image data: the refusal must
// come from the claim, before any pixel buffer is allocated.
QByteArray claimingPNG(quint32 w, quint32 h) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Appends one chunk. The length counts the data alone, while the checksum also covers the four
    // type bytes, so an empty IEND has length 0 but still a nonzero checksum. Both numbers are
    // big-endian.
    auto chunk = [&png](const char *type, const QByteArray &data) {
        quint32 len = qToBigEndian(quint32(data.size()));
        png.append(reinterpret_cast<const char *>(&len), 4);
        QByteArray body = QByteArray(type, 4) + data;
        png.append(body);
        quint32 crc = qToBigEndian(crc32Of(body));
        png.append(reinterpret_cast<const char *>(&crc), 4);
    };
    // Width fills bytes 0 to 3 and height bytes 4 to 7. The last three bytes stay zero, which PNG
    // defines as standard compression, standard filtering and no interlacing.
    QByteArray ihdr(13, '\0');
    qToBigEndian(w, ihdr.data());
    qToBigEndian(h, ihdr.data() + 4);
    ihdr[8] = 8; // bit depth
    ihdr[9] = 6; // RGBA
    chunk("IHDR", ihdr);
    chunk("IDAT", QByteArray::fromHex("789c030000000001"));
    chunk("IEND", {});
    return png;
}

TEST_F(InsertFixture, UnreadableOrOversizedImagesAreRefusedWithTheToast) {
    struct Case {
        QByteArray bytes;
        const char *reason; // the diagnostic line
    };
    // The 60 bytes kept of the cut PNG still hold the 8-byte signature and 25-byte IHDR, so its
    // header is whole and the image data is what falls short. The last claim is 10^12 pixels, a
    // product that overflows 32 bits.
    const Case cases[] = {
        {QByteArray("not an image at all"), "not a decodable image"},
        {pngOf({40, 40}).left(60), "not a decodable image"}, // cut short
        // Above the object limit though below a capture's: refused from the header alone.
        {claimingPNG(12'000, 10'000), "image claims 12000x10000 pixels"},
        {claimingPNG(1'000'000, 1'000'000), "image claims 1000000x1000000 pixels"},
    };
    for (const Case &c : cases) {
        // Cleared for each case so that a count of one means this refusal raised exactly one
        // toast.
        toasts.clear();
        EXPECT_FALSE(insertion.addImageAnnotation(c.bytes, {10, 10}));
        ASSERT_EQ(toasts.size(), 1u);
        EXPECT_EQ(toasts[0], QString::fromUtf8("画像を読み込めませんでした"));
        EXPECT_NE(DebugLog::tail().find(std::string("insert image: ") + c.reason),
                  std::string::npos)
            << c.reason;
    }
    EXPECT_TRUE(doc.annotations().empty());
    EXPECT_TRUE(doc.undoStack.empty());
}

TEST_F(InsertFixture, StampObjectsTakeTheirSetsSizeColourAndKind) {
    // Differs from the black and white expected of the cursor and emoji stamps, so the table shows
    // that just the lucide stamp takes the pointer's colour. Stroke width and opacity carry over
    // to each source.
    pointer.color = Color::rgba(0, 0.5, 1);
    pointer.style.styleIconStrokeWidth = 3;
    pointer.style.styleOpacity = 0.7;
    struct Case {
        ObjectSource source;
        const char *id;
        std::int64_t kind;
        double side;
        Color color;
        std::int64_t storedKind;
    };
    // The stored kind can differ from the one passed in: the known cursor name turns 2 into 8,
    // while an unknown name keeps its 5.
    const Case cases[] = {
        {ObjectSource::lucide, "star", 0, 48, Color::rgba(0, 0.5, 1), 0},
        {ObjectSource::cursor, "禁止", 2, 40, Color::rgba(0, 0, 0), 8},
        {ObjectSource::cursor, "unknown", 5, 40, Color::rgba(0, 0, 0), 5},
        {ObjectSource::emoji, "grinning face", 0, 56, Color::rgba(1, 1, 1), 0},
    };
    for (const Case &c : cases) {
        if (c.source == ObjectSource::emoji && !EmojiSet::available())
            continue;
        const std::int64_t index =
            insertion.placeObject(c.source, QString::fromUtf8(c.id), c.kind, {30, 40});
        // Stops the test on a negative index, which would turn into a huge subscript on the next
        // line.
        ASSERT_GE(index, 0) << c.id;
        const Annotation &a = doc.annotations()[std::size_t(index)];
        EXPECT_EQ(a.start, QPointF(30, 40));
        EXPECT_EQ(a.end, QPointF(30 + c.side, 40 + c.side)) << c.id;
        EXPECT_EQ(a.color, c.color) << c.id;
        EXPECT_EQ(a.objectKind, c.storedKind) << c.id;
        EXPECT_EQ(a.objectSource, std::int64_t(c.source));
        EXPECT_DOUBLE_EQ(a.iconStrokeWidth, 3);
        EXPECT_DOUBLE_EQ(a.opacity, 0.7);
        EXPECT_FALSE(a.imagePNG);
        EXPECT_EQ(doc.selection(), std::set<std::int64_t>{index});
        EXPECT_EQ(insertion.lastObjectKind, c.storedKind);
    }
    // A picture that cannot be made inserts nothing and records no undo step.
    const std::size_t steps = doc.undoStack.size(), count = doc.annotations().size();
    EXPECT_EQ(insertion.placeObject(ObjectSource::lucide, QStringLiteral("no-such-icon"), 0, {}),
              -1);
    EXPECT_EQ(doc.undoStack.size(), steps);
    EXPECT_EQ(doc.annotations().size(), count);
    // Centred in the document by half the base size.
    const std::int64_t centred =
        insertion.addObjectAtCenter(ObjectSource::lucide, QStringLiteral("star"), 0);
    // The lucide base side is 48, so the corner is ((1000 - 48) / 2, (800 - 48) / 2) = (476, 376).
    EXPECT_EQ(doc.annotations()[std::size_t(centred)].start, QPointF(476, 376));
}

TEST_F(InsertFixture, TheObjectToolPlacesTheLastObjectAgain) {
    insertion.installPointerHooks();
    ASSERT_GE(insertion.placeObject(ObjectSource::cursor, QString::fromUtf8("コピー"), 0, {}), 0);
    ASSERT_TRUE(pointer.objectImageAspect);
    EXPECT_EQ(pointer.objectImageAspect(), 1.0);
    pointer.tool = Tool::object;
    PointerEvent e;
    // Press and release share one point, so this is a click without a drag, and that point becomes
    // the new object's start.
    e.doc = e.view = QPointF(200, 100);
    pointer.mouseDown(e);
    pointer.mouseUp(e);
    ASSERT_EQ(doc.annotations().size(), 2u);
    EXPECT_EQ(doc.annotations()[1].start, QPointF(200, 100));
    // The first placement passed kind 0, so 9 shows that the repeat uses the kind resolved from
    // the cursor's name.
    EXPECT_EQ(doc.annotations()[1].objectKind, 9);
}

} // namespace
} // namespace pictavo
