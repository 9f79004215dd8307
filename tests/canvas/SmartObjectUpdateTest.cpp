/*
 * Gives a smart object on a canvas a new flat picture and payload, and checks the picture, frame,
 * crop, box and undo stack afterwards. Each test appends an annotation from object() to a Canvas,
 * calls updateSmartObject and reads the result back through at(). Framed and unframed objects need
 * separate tests because the flat picture lands in objectFrameOriginalPNG for the first and in
 * imagePNG for the second.
 */
#include "CanvasTestSupport.h"

#include "canvas/CanvasView.h"
#include "canvas/card/FramedObject.h"
#include "canvas/interaction/SmartObjectUpdate.h"
#include "document/payload/FrameStyle.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

QByteArray png(QSize size, QColor colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

struct Canvas {
    CanvasView view;
    Canvas() : view(CapturedImage(blank(), QSizeF(400, 300))) {
        view.document().framing = test::bareFraming();
    }
    static QImage blank() {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    }
    CanvasDocument &doc() { return view.document(); }
    // The result refers into the document's list, so fetch it again after a step such as undo()
    // rather than keep an earlier reference.
    const Annotation &at(std::size_t i) { return doc().annotations()[i]; }
};

Annotation object(QByteArray picture) {
    Annotation a(Tool::object, QPointF(10, 10), QPointF(110, 110), Color::rgba(0, 0, 0));
    a.imagePNG = std::move(picture);
    // Set here so that the framed test can see the update clear it; without a value that check
    // would pass for nothing.
    a.imageBalanceCrop = std::vector<double>{0.1, 0.1, 0.8, 0.8};
    return a;
}

TEST(SmartObjectUpdate, FramedObjectKeepsTheNewFlatPictureAndIsFramedAfresh) {
    Canvas c;
    const QByteArray oldFlat = png({100, 100}, Qt::red);
    Annotation a = object(png({300, 300}, Qt::red));
    a.objectFrame = FrameStyleInfo::rawValue(FrameStyle::macWindow);
    a.objectFrameOriginalPNG = oldFlat;
    c.doc().appendAnnotation(a);
    // Counted after the append, so that only the update's own step is measured.
    const std::size_t undoBefore = c.doc().undoStack.size();

    const QByteArray flat = png({200, 100}, Qt::blue);
    c.view.updateSmartObject(0, flat, QByteArray("{\"doc\":1}"));

    const Annotation &after = c.at(0);
    ASSERT_TRUE(after.objectFrameOriginalPNG);
    EXPECT_EQ(*after.objectFrameOriginalPNG, flat);
    ASSERT_TRUE(after.imagePNG);
    // Framed afresh from the new picture, not the old one.
    EXPECT_EQ(after.imagePNG, FramedObject::renderFramedObjectPNG(QImage::fromData(flat),
                                                                  FrameStyle::macWindow, 0));
    EXPECT_EQ(after.smartPayload, QByteArray("{\"doc\":1}"));
    EXPECT_FALSE(after.imageBalanceCrop);
    EXPECT_EQ(c.doc().undoStack.size(), undoBefore + 1);
    c.doc().undo();
    // One undo must bring back the flat picture as well as the framed one drawn from it.
    EXPECT_EQ(c.at(0).objectFrameOriginalPNG, oldFlat);
}

TEST(SmartObjectUpdate, UnframedObjectTakesTheFlatPictureAndItsAspect) {
    Canvas c;
    const QByteArray keptOriginal = png({10, 10}, Qt::green);
    Annotation a = object(png({100, 100}, Qt::red));
    a.objectFrameOriginalPNG = keptOriginal; // left over, not drawn: no frame is set
    c.doc().appendAnnotation(a);

    const QByteArray flat = png({200, 50}, Qt::blue);
    c.view.updateSmartObject(0, flat, QByteArray("{}"));

    const Annotation &after = c.at(0);
    EXPECT_EQ(after.imagePNG, flat);
    EXPECT_EQ(after.objectFrameOriginalPNG, keptOriginal);
    // The box starts as 100 by 100 points. A 200 by 50 picture has aspect 4, and keeping the area
    // of 10000 gives a box of 200 by 50 points.
    const double w = after.end.x() - after.start.x(), h = after.end.y() - after.start.y();
    EXPECT_NEAR(w / h, 4.0, 1e-6);
    EXPECT_NEAR(w * h, 100.0 * 100.0, 1e-3);
}

TEST(SmartObjectUpdate, IndexOutOfRangeChangesNothing) {
    Canvas c;
    c.doc().appendAnnotation(object(png({100, 100}, Qt::red)));
    const auto before = c.doc().annotations();
    const std::size_t undoBefore = c.doc().undoStack.size();
    // With one annotation only index 0 is valid: -1 lies before it, 1 is just past the end, 99 far
    // beyond.
    for (std::int64_t index : {std::int64_t(-1), std::int64_t(1), std::int64_t(99)}) {
        c.view.updateSmartObject(index, png({5, 5}, Qt::blue), QByteArray("{}"));
        EXPECT_FALSE(updateSmartObject(c.doc(), index, png({5, 5}, Qt::blue), QByteArray("{}")));
    }
    EXPECT_EQ(c.doc().annotations(), before);
    EXPECT_EQ(c.doc().undoStack.size(), undoBefore);
}

} // namespace
} // namespace pictavo
