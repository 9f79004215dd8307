#include "canvas/interaction/AnnotationClipboard.h"
#include "canvas/interaction/ObjectInsertion.h"

#include "InteractionTestSupport.h"
#include "platform/Clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::bareDocument;
using test::shape;

// Waits for the desktop clipboard to announce a change made by another client.
bool waitForChange(std::uint64_t from) {
    QElapsedTimer timer;
    timer.start();
    while (Clipboard::changeCount() == from && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return Clipboard::changeCount() != from;
}

// Another application (xclip) copies a PNG after annotations were copied here: Ctrl-V pastes
// the image, at most 0.6 of the document's shorter side long, as one undo step.
TEST(ClipboardPasteX, AnImageCopiedByAnotherClientPastesAsAnImageObject) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    CanvasDocument doc = bareDocument({500, 300});
    CanvasViewState view;
    PointerController pointer{doc, view};
    ObjectInsertion insertion{doc, pointer};
    std::vector<QString> toasts;
    insertion.showToast = [&](const QString &t) { toasts.push_back(t); };
    doc.setAnnotations({shape(Tool::rect, {0, 0}, {20, 20})});
    doc.setSelection({0});
    AnnotationClipboard::copySelection(doc);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("copied.png"));
    QImage image(640, 320, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    image.setDotsPerMeterX(2835); // 72 dpi: a pixel is a point
    image.setDotsPerMeterY(2835);
    ASSERT_TRUE(image.save(file, "PNG"));
    const std::uint64_t before = Clipboard::changeCount();
    // xclip keeps serving the selection in the background until another client takes it.
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
                {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                 QStringLiteral("image/png"), QStringLiteral("-i"), file});
    ASSERT_TRUE(xclip.waitForFinished(10000));
    ASSERT_EQ(xclip.exitCode(), 0);
    ASSERT_TRUE(waitForChange(before));

    ASSERT_TRUE(insertion.pasteAnnotations());
    ASSERT_EQ(doc.annotations().size(), 2u);
    const Annotation &a = doc.annotations()[1];
    ASSERT_EQ(a.tool, Tool::object);
    EXPECT_EQ(QRectF(a.start, a.end), QRectF(160, 105, 180, 90));
    ASSERT_TRUE(a.imagePNG);
    const QImage stored = QImage::fromData(*a.imagePNG);
    EXPECT_EQ(stored.size(), QSize(640, 320));
    EXPECT_EQ(stored.pixelColor(5, 5), QColor(10, 200, 30));
    EXPECT_EQ(doc.undoStack.size(), 1u);
    EXPECT_TRUE(toasts.empty());

    // Copying annotations here again makes Ctrl-V paste them, the image still on the clipboard.
    AnnotationClipboard::copySelection(doc);
    ASSERT_TRUE(insertion.pasteAnnotations());
    EXPECT_EQ(doc.annotations().back().tool, Tool::object);
    EXPECT_EQ(doc.annotations().size(), 3u);
    EXPECT_EQ(doc.annotations().back().start, a.start + QPointF(16, 16));
    // Taking the selection back ends the xclip left serving it.
    QGuiApplication::clipboard()->setText(QStringLiteral("done"));
}

} // namespace
} // namespace pictavo
