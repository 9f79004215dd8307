/*
 * Exercises the canvas's Ctrl shortcuts and context menu on a real CanvasView. Keys go in through
 * performKeyEquivalent; right clicks go in through contextMenuModel, which settles the selection
 * before runContextCommand acts on it. The results are read from the document, the annotation
 * clipboard and the desktop clipboard. Both clipboards outlive a single test, so the fixture
 * empties the annotation clipboard at the start, and the tests that look for or need a missing
 * image clear the desktop one themselves.
 */
#include "canvas/CanvasView.h"

#include "InteractionTestSupport.h"
#include "canvas/interaction/AnnotationClipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pictavo;
using pictavo::test::shape;

namespace {

// Blue rows at y = 0, 4, 8 and so on break up the white. The size is in pixels and the point size
// is half of it, so 400 x 300 pixels give a card of 200 x 150 points.
CapturedImage copyTestCapture(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    for (int y = 0; y < size.height(); y += 4)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(20, 90, 200));
    return {image, QSizeF(size) / 2, false}; // a 2x capture
}

struct CanvasCommands : testing::Test {
    CanvasView view{copyTestCapture({400, 300})};
    // Refers into view, so view has to be declared first.
    CanvasDocument &doc = view.document();

    // The framing is replaced directly on the document, so applyWorkspaceFrame has to follow
    // before a test reads the view's sizer.
    void SetUp() override {
        doc.framing = test::bareFraming();
        view.applyWorkspaceFrame();
        AnnotationClipboard::set({});
    }
    // Shifts by the canvas origin first and scales afterwards. With an origin of (20, 20) and a
    // magnification of 2, document point (30, 30) becomes (100, 100).
    QPointF widgetPoint(QPointF docPoint) {
        const double m = view.sizer().magnification();
        return (docPoint + view.sizer().canvasOrigin()) * m;
    }
    // Calls the handler directly instead of posting the event, so keyboard focus plays no part.
    // The result tells whether the view took the key.
    bool command(int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
        return view.performKeyEquivalent(&e);
    }
};

// Runs a reader of the X clipboard while our event loop serves the selection.
QByteArray runWhileServing(const QString &program, const QStringList &args,
                           const QByteArray &input = {}) {
    QProcess p;
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    // Bounds the wait when the child hangs or cannot be started, since finished is not emitted for
    // a failed start. With loop as its context, the timer is dropped when the loop goes out of
    // scope.
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    p.start(program, args);
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    // This process owns the clipboard selection and must answer the child's request for it, so
    // events have to keep running. Blocking in waitForFinished here would leave the child waiting
    // for data.
    loop.exec();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return p.readAllStandardOutput();
}

} // namespace

TEST_F(CanvasCommands, CutCopiesAndDeletesInOneUndoStep) {
    doc.setAnnotations({shape(Tool::rect, {10, 10}, {50, 50}),
                        shape(Tool::ellipse, {60, 60}, {90, 90}),
                        shape(Tool::star, {0, 0}, {9, 9})});
    // The selected indices have a gap: the copy must keep list order, and removing index 0 must
    // not make the second removal hit the wrong shape.
    doc.setSelection({0, 2});
    const std::size_t steps = doc.undoStack.size();
    EXPECT_TRUE(command(Qt::Key_X));
    ASSERT_EQ(AnnotationClipboard::contents().size(), 2u);
    EXPECT_EQ(AnnotationClipboard::contents()[0].tool, Tool::rect);
    EXPECT_EQ(AnnotationClipboard::contents()[1].tool, Tool::star);
    ASSERT_EQ(doc.annotations().size(), 1u);
    // Both removals cost one snapshot, so the single undo below brings back all three shapes.
    EXPECT_EQ(doc.undoStack.size(), steps + 1);
    view.undo();
    EXPECT_EQ(doc.annotations().size(), 3u);

    // Copy with annotations selected fills only the annotation clipboard.
    AnnotationClipboard::set({});
    // Emptied so that a PNG found below could only come from this copy.
    QGuiApplication::clipboard()->clear();
    doc.setSelection({1});
    EXPECT_TRUE(command(Qt::Key_C));
    ASSERT_EQ(AnnotationClipboard::contents().size(), 1u);
    EXPECT_EQ(AnnotationClipboard::contents()[0].tool, Tool::ellipse);
    EXPECT_EQ(doc.annotations().size(), 3u);
    // An empty clipboard may give no MIME data at all, which counts as holding no PNG.
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!mime || !mime->hasFormat("image/png"));
}

// Ctrl-C puts PNGs on the desktop clipboard that another X client reads: the capture's pixels
// with the card selected, the flattened canvas with nothing selected.
TEST_F(CanvasCommands, CopiedPngsReachOtherXClients) {
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "needs an X display and the xcb platform";
    for (const char *tool : {"xclip", "pngcheck", "identify"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    // Padding enlarges the flattened canvas beyond the capture, so the pixel size alone tells
    // which image was copied.
    doc.framing.bgPadding = 30;
    doc.setAnnotations({shape(Tool::rect, {10, 10}, {50, 50})});
    // The expected canvas size is taken from the export itself, so it follows the framing without
    // a number worked out here.
    const std::optional<QImage> flattened = view.exportRep();
    ASSERT_TRUE(flattened);
    QTemporaryDir dir;
    const struct {
        const char *name;
        bool card;
        QSize size;
    } cases[] = {{"card", true, {400, 300}}, {"canvas", false, flattened->size()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A selected annotation would send Ctrl-C to the annotation clipboard instead, so the
        // selection is emptied before the card flag is set for the case.
        doc.setSelection({});
        doc.setCardSelected(c.card);
        ASSERT_TRUE(command(Qt::Key_C));
        const QByteArray png =
            runWhileServing("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
        const QString file = dir.filePath(QString(c.name) + ".png");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(png);
        out.close();
        QProcess check;
        // pngcheck judges whether the bytes arrived as a well-formed PNG; identify then reports
        // the size that tells the card from the canvas.
        check.start("pngcheck", {file});
        check.waitForFinished();
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
        QProcess identify;
        identify.start("identify", {"-format", "%wx%h", file});
        identify.waitForFinished();
        EXPECT_EQ(identify.readAllStandardOutput().toStdString(),
                  std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()));
    }
    EXPECT_NE(flattened->size(), QSize(400, 300)); // the two cases differ
}

// Right clicks: empty canvas selects the card; an unselected annotation replaces a multiple
// selection; a selected one keeps it.
TEST_F(CanvasCommands, RightClickSelectsWhatLiesUnderThePointer) {
    doc.setAnnotations({shape(Tool::rect, {10, 10}, {50, 50}),
                        shape(Tool::rect, {100, 10}, {140, 50}),
                        shape(Tool::rect, {10, 100}, {50, 140})});
    doc.setSelection({0, 1});
    // (30, 30) lies in rectangle 0, a member of the selection, so rectangle 1 stays selected as
    // well.
    auto menu = view.contextMenuModel(widgetPoint({30, 30}));
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{0, 1}));
    EXPECT_FALSE(doc.cardSelected());
    EXPECT_EQ(menu.front().action, "ctxCopy");
    EXPECT_EQ(view.ctxRightClickPoint(), QPointF(30, 30));

    // (30, 120) lies in rectangle 2, outside the selection {0, 1}, so it becomes the sole
    // selection. A plain rectangle offers nothing to crop.
    menu = view.contextMenuModel(widgetPoint({30, 120}));
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{2}));
    EXPECT_FALSE(view.pendingCropTarget().has_value());

    // (150, 150) misses the three rectangles, so the card is taken and also becomes the crop
    // target.
    menu = view.contextMenuModel(widgetPoint({150, 150}));
    EXPECT_TRUE(doc.selection().empty());
    EXPECT_TRUE(doc.cardSelected());
    EXPECT_EQ(menu.front().action, "ctxCardCopy");
    EXPECT_EQ(view.pendingCropTarget(), (CropTarget{CropTarget::Kind::card, 0}));

    // Crop enters crop mode on the card.
    view.runContextCommand("ctxCrop", {});
    EXPECT_EQ(view.pointer().cropMode, (CropTarget{CropTarget::Kind::card, 0}));
}

TEST_F(CanvasCommands, MenuCommandsRunOnTheCanvas) {
    doc.setAnnotations(
        {shape(Tool::rect, {10, 10}, {50, 50}), shape(Tool::ellipse, {100, 10}, {140, 50})});
    int notified = 0;
    doc.onSelectionChanged = [&] { ++notified; };
    view.contextMenuModel(widgetPoint({30, 30}));
    // The right click selects the rectangle and may notify by itself; the reset leaves the count
    // to the command alone.
    notified = 0;
    const std::size_t steps = doc.undoStack.size();
    view.runContextCommand("ctxToggleKnockout", {});
    EXPECT_TRUE(doc.annotations()[0].knockout);
    EXPECT_EQ(doc.undoStack.size(), steps + 1);
    // Knockout leaves the selection as it is, yet observers are told once.
    EXPECT_EQ(notified, 1);
    view.undo();
    EXPECT_FALSE(doc.annotations()[0].knockout);

    // Later entries are drawn on top, so bringing the rectangle to the front moves it from index 0
    // to index 1 of two.
    view.runContextCommand("ctxBringToFront", {});
    EXPECT_EQ(doc.annotations()[1].tool, Tool::rect);

    // Commands the canvas does not carry go to the editor's hook with their value.
    std::vector<std::pair<QString, QVariant>> forwarded;
    view.onContextCommand = [&](const QString &a, const QVariant &v) {
        forwarded.emplace_back(a, v);
    };
    view.runContextCommand("ctxSetMask", 2);
    // The canvas carries out the copy itself, so the hook must not see it; the effect shows in the
    // annotation clipboard instead.
    view.runContextCommand("ctxCopy", {});
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].first, "ctxSetMask");
    EXPECT_EQ(forwarded[0].second.toInt(), 2);
    EXPECT_EQ(AnnotationClipboard::contents().size(), 1u);

    // Paste is the hook the paste command is wired to; the menu enables it from the clipboards.
    int pastes = 0;
    view.onPaste = [&] { ++pastes; };
    view.runContextCommand("ctxPaste", {});
    EXPECT_EQ(pastes, 1);
    doc.setSelection({});
    QGuiApplication::clipboard()->clear();
    AnnotationClipboard::set({});
    // (300, 250) hits neither shape, so this is the card's menu, with paste as its second entry.
    // It is disabled while both clipboards are empty and enabled once the desktop one holds an
    // image.
    auto card = view.contextMenuModel(widgetPoint({300, 250}));
    EXPECT_FALSE(card[1].enabled);
    QImage px(2, 2, QImage::Format_ARGB32);
    px.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(px);
    card = view.contextMenuModel(widgetPoint({300, 250}));
    EXPECT_EQ(card[1].action, "ctxPaste");
    EXPECT_TRUE(card[1].enabled);
}
