/*
 * Checks what a drop on the canvas turns into. CanvasDrop sorts a dropped file by kind: a plain
 * image becomes an object, an editable PNG becomes a linked smart object unless its links lead
 * back to the open document, and movies and sounds go to hooks. Insertion runs through
 * ObjectInsertion into a bare document, while the fixture collects toasts and refusals in lists.
 * The last test sends real drag events to a CanvasView instead.
 */
#include "canvas/interaction/CanvasDrop.h"
#include "LookGrab.h"
#include "canvas/interaction/ObjectInsertion.h"
#include "canvas/interaction/SmartObjectRefs.h"

#include "InteractionTestSupport.h"
#include "canvas/CanvasView.h"
#include "document/payload/PNGSidecar.h"
#include "foundation/Localization.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pictavo {
namespace {

using test::bareDocument;

QImage filledImage(QSize size, QColor c) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// PNG bytes at `dpi`: 72 dpi lays a pixel out as a point, 144 dpi as half a point.
QByteArray encodedPNG(QSize size, double dpi = 72) {
    QImage image = filledImage(size, Qt::green);
    // Qt stores resolution in dots per metre and an inch is 0.0254 m, so 72 dpi becomes 2835 and
    // 144 dpi becomes 5669 after rounding.
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    return test::pngBytes(image);
}

// DropFiles in a temporary folder: plain PNGs and editable PNGs whose objects link to other files.
struct DropFiles {
    // Deletes the folder and its contents when destroyed, so the paths are good for as long as
    // this object lives.
    QTemporaryDir dir;
    // Joins names without touching the disk, so it can also name a file that does not exist.
    std::filesystem::path path(const char *name) const {
        return std::filesystem::path(dir.path().toStdString()) / name;
    }
    // Returns void because ASSERT_TRUE needs that. A failed open ends this function and marks the
    // test failed, but the caller carries on.
    void write(const std::filesystem::path &file, const QByteArray &bytes) const {
        QFile f(QString::fromStdString(file.string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    std::filesystem::path png(const char *name, QSize size, double dpi = 72) const {
        write(path(name), encodedPNG(size, dpi));
        return path(name);
    }
    // An editable PNG whose objects link to `links` (smart objects) and `movies`.
    std::filesystem::path editable(const char *name, std::vector<std::filesystem::path> links,
                                   std::vector<std::filesystem::path> movies = {}) const {
        EditablePayload payload;
        const QImage image = filledImage({64, 32}, Qt::yellow);
        payload.basePointWidth = 64;
        payload.basePointHeight = 32;
        payload.baseImagePNG = test::pngBytes(image);
        // Links are stored as plain text and the targets are not looked up, so two files can name
        // each other whichever is written first.
        for (const auto &l : links) {
            Annotation a(Tool::object, {0, 0}, {10, 10}, Color::rgba(1, 1, 1));
            a.linkedSourceURL = QString::fromStdString(l.string());
            payload.annotations.push_back(a);
        }
        for (const auto &m : movies) {
            Annotation a(Tool::object, {0, 0}, {10, 10}, Color::rgba(1, 1, 1));
            a.videoObjectPath = QString::fromStdString(m.string());
            payload.annotations.push_back(a);
        }
        write(path(name), PNGSidecar::encodeOrThrow(payload, image));
        return path(name);
    }
};

struct DropFixture : ::testing::Test {
    // Each member below is built on references to earlier ones: the pointer on doc and view, the
    // insertion on doc and pointer, the drop on the insertion. The declaration order therefore has
    // to stay.
    CanvasDocument doc = bareDocument({1000, 800});
    CanvasViewState view;
    PointerController pointer{doc, view};
    ObjectInsertion insertion{doc, pointer};
    CanvasDrop drop{insertion};
    DropFiles files;
    std::vector<QString> alerts, toasts;
    std::optional<std::filesystem::path> document;

    void SetUp() override {
        insertion.showToast = [this](const QString &t) { toasts.push_back(t); };
        drop.onCycleRefused = [this](const QString &name) { alerts.push_back(name); };
        // Read at the time of the drop, so a test can set or reset the open document's path after
        // SetUp.
        drop.documentURLProvider = [this] { return document; };
        // A static flag, which would otherwise carry a refusal over from an earlier test.
        CanvasDrop::debugLastDropRejectedCycle = false;
    }
};

TEST_F(DropFixture, APngFileBecomesAnImageObjectWithItsAspect) {
    const auto file = files.png("wide.png", {2000, 1000});
    ASSERT_TRUE(drop.handleDroppedURL(file, {500, 400}));
    ASSERT_EQ(doc.annotations().size(), 1u);
    const Annotation &a = doc.annotations()[0];
    // The image is scaled down to 480 x 240, keeping its 2:1 shape, and centred on the drop point:
    // 500 - 240 = 260 and 400 - 120 = 280.
    EXPECT_EQ(QRectF(a.start, a.end), QRectF(260, 280, 480, 240));
    EXPECT_TRUE(a.linkedSourceURL.isEmpty()); // a plain image is not linked
    EXPECT_EQ(doc.undoStack.size(), 1u);
    // A 144-dpi file is laid out at half its pixel size, its pixels kept.
    ASSERT_TRUE(drop.handleDroppedURL(files.png("retina.png", {200, 100}, 144), {100, 100}));
    const Annotation &r = doc.annotations().back();
    // 200 x 100 pixels at 144 dpi make 100 x 50 points, centred on (100, 100). The stored PNG
    // still has its 200 x 100 pixels.
    EXPECT_EQ(QRectF(r.start, r.end), QRectF(50, 75, 100, 50));
    EXPECT_EQ(QImage::fromData(*r.imagePNG).size(), QSize(200, 100));
}

TEST_F(DropFixture, AnEditablePngBecomesALinkedSmartObject) {
    const auto file = files.editable("doc.png", {});
    ASSERT_TRUE(drop.handleDroppedURL(file, {100, 100}));
    const Annotation &a = doc.annotations().back();
    // The object keeps both a link to the file and a copy of its payload.
    EXPECT_EQ(a.linkedSourceURL.toStdString(), file.string());
    ASSERT_TRUE(a.smartPayload);
    const EditablePayload carried = EditablePayload::fromJsonText(
        std::string_view(a.smartPayload->constData(), std::size_t(a.smartPayload->size())));
    // The width read back from the embedded JSON matches the one written by editable, so the
    // payload belongs to the dropped file.
    EXPECT_EQ(carried.basePointWidth, 64);
    // 64 x 32 points centred on (100, 100) start at 100 - 32 = 68 and 100 - 16 = 84.
    EXPECT_EQ(QRectF(a.start, a.end), QRectF(68, 84, 64, 32));
}

TEST_F(DropFixture, CyclesAreRefusedAndChainsReadEachFileOnce) {
    // A links B, B links A and the document D.
    const auto d = files.path("D.png"), a = files.path("A.png"), b = files.path("B.png");
    files.editable("D.png", {});
    files.editable("A.png", {b});
    files.editable("B.png", {a, d});
    document = d;
    // A does not name D itself. The check has to open A, follow its link to B and find D there.
    EXPECT_FALSE(drop.handleDroppedURL(a, {10, 10}));
    EXPECT_TRUE(CanvasDrop::debugLastDropRejectedCycle);
    EXPECT_EQ(alerts, std::vector<QString>{QStringLiteral("A.png")});
    EXPECT_TRUE(doc.annotations().empty());
    // The document itself, spelled another way.
    EXPECT_FALSE(drop.handleDroppedURL(files.path("x/../D.png"), {10, 10}));
    EXPECT_EQ(alerts.size(), 2u);

    // Driven by the control server: refused without an alert.
    doc.mcpDrivenChange = true;
    // The drop is still refused; what is left out is the alert, so the count stays at two.
    EXPECT_FALSE(drop.handleDroppedURL(a, {10, 10}));
    doc.mcpDrivenChange = false;
    EXPECT_EQ(alerts.size(), 2u);

    // A <-> B without the document: taken, each file read once.
    files.editable("B.png", {a});
    int reads = 0;
    // A is read, then B, whose link leads back to A. A was already visited, so it is not opened
    // again and the walk ends after two reads.
    EXPECT_FALSE(SmartObjectRefs::wouldCreateCycle(a, d, &reads));
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(drop.handleDroppedURL(a, {10, 10}));
    EXPECT_FALSE(CanvasDrop::debugLastDropRejectedCycle);
    // Without a document there is nothing to contain.
    document.reset();
    EXPECT_FALSE(SmartObjectRefs::wouldCreateCycle(d, std::nullopt));
}

TEST_F(DropFixture, LinksToFifosAndDevicesCannotHangTheCheck) {
    const auto fifo = files.path("pipe.png");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto d = files.path("D.png");
    files.editable("D.png", {});
    // The links name a FIFO, a device that never runs out of data, a missing file and a movie.
    // None of them may stall the check.
    const auto a = files.editable("A.png", {fifo, "/dev/zero", files.path("missing.png")},
                                  {files.path("clip.mov")});
    document = d;
    // The FIFO has no writer: a check that opened it to read would wait for one. A watchdog
    // becomes that writer after ten seconds, for every reader that waits from then on, so that
    // such a check fails instead of hanging; the checks must be done before it has to.
    std::mutex m;
    std::condition_variable cv;
    // Guarded by m and set when both checks have returned; the watchdog waits on it through cv.
    bool checked = false;
    std::atomic<bool> watchdogWrote{false};
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        // The timed wait returns the predicate's value: true means the checks finished within ten
        // seconds, and the thread leaves without touching the FIFO.
        if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return checked; }))
            return;
        do {
            // Opens only while a reader waits; ends the reader's wait with an empty FIFO.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                watchdogWrote = true;
                ::close(fd);
            }
        } while (!cv.wait_for(lock, std::chrono::milliseconds(50), [&] { return checked; }));
    });
    int reads = 0;
    EXPECT_FALSE(SmartObjectRefs::wouldCreateCycle(a, d, &reads));
    // Dropping the FIFO itself is not read either: nothing is inserted.
    EXPECT_FALSE(drop.handleDroppedURL(fifo, {10, 10}));
    {
        // Set under the lock, so the change cannot slip in between the watchdog's look at the flag
        // and its going to sleep, which would lose the wake-up.
        std::lock_guard lock(m);
        checked = true;
    }
    cv.notify_all();
    // The thread refers to locals of this test, so it has to end before they go; watchdogWrote is
    // also final from here on.
    watchdog.join();
    EXPECT_FALSE(watchdogWrote) << "the check waited for the FIFO's writer";
    EXPECT_TRUE(doc.annotations().empty());
}

TEST_F(DropFixture, MoviesAndSoundsGoToTheirHooks) {
    struct Case {
        const char *name;
        bool movie, sound;
    };
    // The files all hold the same four bytes, so the kind has to come from the extension, and the
    // mixed case shows that letter case is ignored.
    const Case cases[] = {{"clip.MOV", true, false},
                          {"clip.mkv", true, false},
                          {"tone.AIFF", false, true},
                          {"tone.m4a", false, true}};
    for (const Case &c : cases) {
        const auto file = files.path(c.name);
        files.write(file, "data");
        // Without the hook the file is not taken.
        drop.addVideoObject = nullptr;
        // Hooks set in the previous round refer to that round's vectors, which are gone by now, so
        // both are cleared before the next drop.
        drop.onDropAudio = nullptr;
        EXPECT_FALSE(drop.handleDroppedURL(file, {5, 6})) << c.name;
        std::vector<std::filesystem::path> movies, sounds;
        drop.addVideoObject = [&](const std::filesystem::path &p, QPointF at) {
            EXPECT_EQ(at, QPointF(5, 6));
            movies.push_back(p);
        };
        drop.onDropAudio = [&](const std::filesystem::path &p) { sounds.push_back(p); };
        EXPECT_TRUE(drop.handleDroppedURL(file, {5, 6})) << c.name;
        // Checking both counts shows that the file reached its own hook once and the other hook
        // not at all.
        EXPECT_EQ(movies.size(), c.movie ? 1u : 0u) << c.name;
        EXPECT_EQ(sounds.size(), c.sound ? 1u : 0u) << c.name;
    }
}

TEST_F(DropFixture, AWholeDropTakesEveryFileOrFallsBackToTheImageData) {
    const auto one = files.png("one.png", {100, 50}), two = files.png("two.png", {40, 40});
    const auto text = files.path("notes.txt");
    files.write(text, "hello");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(one.string())),
                  QUrl::fromLocalFile(QString::fromStdString(text.string())),
                  QUrl::fromLocalFile(QString::fromStdString(two.string()))});
    // Off the document: the visible centre (the document's centre here).
    ASSERT_TRUE(drop.performDrop(mime, {-50, 100}));
    ASSERT_EQ(doc.annotations().size(), 2u);
    EXPECT_EQ(QRectF(doc.annotations()[0].start, doc.annotations()[0].end),
              QRectF(450, 375, 100, 50));
    EXPECT_EQ(QRectF(doc.annotations()[1].start, doc.annotations()[1].end),
              QRectF(480, 380, 40, 40));
    EXPECT_TRUE(toasts.empty());

    // Only unusable files: the failure toast, nothing inserted.
    QMimeData unusable;
    unusable.setUrls({QUrl::fromLocalFile(QString::fromStdString(text.string()))});
    EXPECT_FALSE(drop.performDrop(unusable, {10, 10}));
    EXPECT_EQ(toasts.size(), 1u);

    // No files: the dragged image data.
    QMimeData image;
    image.setData(QStringLiteral("image/png"), encodedPNG({30, 20}));
    EXPECT_TRUE(CanvasDrop::canAccept(image));
    // 30 x 20 centred on (10, 10) starts at (-5, 0): an object may reach beyond the document's
    // edge.
    ASSERT_TRUE(drop.performDrop(image, {10, 10}));
    EXPECT_EQ(QRectF(doc.annotations()[2].start, doc.annotations()[2].end), QRectF(-5, 0, 30, 20));
    QMimeData words;
    words.setText(QStringLiteral("words"));
    EXPECT_FALSE(CanvasDrop::canAccept(words));
}

// Without a handler installed, a refused cycle beeps and shows a warning on the canvas's window.
TEST_F(DropFixture, TheCycleAlertNamesTheDroppedFile) {
    // Removes the fixture's handler so that the built-in alert runs.
    drop.onCycleRefused = nullptr;
    QWidget window;
    window.resize(700, 500);
    window.show();
    drop.alertParent = &window;
    // The document is dropped on itself, the shortest possible cycle.
    document = files.editable("Self.png", {});
    EXPECT_FALSE(drop.handleDroppedURL(*document, {10, 10}));
    // The call above has returned while the box is still open, so the alert does not block the
    // drop. It is found as a child of alertParent.
    QMessageBox *box = window.findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    // The expected text passes through the same lookup as the alert's, so the comparison does not
    // depend on the interface language.
    EXPECT_EQ(box->text(), LE(QStringLiteral("循環参照になるため配置できません")));
    EXPECT_TRUE(box->informativeText().contains(QStringLiteral("Self.png")));
    EXPECT_EQ(box->buttons().size(), 1);
    test::saveLookGrab(box->grab(), QStringLiteral("CanvasDrop"), QStringLiteral("cycle-alert"));
    box->close();
}

TEST(CanvasDropWidget, TheWidgetTakesADropAtThePointerAsOneUndoStep) {
    QImage capture(400, 300, QImage::Format_ARGB32_Premultiplied);
    capture.fill(Qt::white);
    // One pixel per point here, so the capture covers 400 x 300 points.
    CanvasView canvas(CapturedImage{capture, {400, 300}, false});
    canvas.document().framing = test::bareFraming();
    canvas.resize(400, 300);
    canvas.applyWorkspaceFrame();
    DropFiles files;
    const auto file = files.png("drop.png", {40, 20});
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    // A widget position 100 to the right of and 80 below the canvas origin. imagePoint turns it
    // into document coordinates, so the expected centre holds for whatever magnification the view
    // has chosen.
    const QPointF where = canvas.canvasToWidget().map(QPointF(0, 0)) + QPointF(100, 80);
    const QPointF docPoint = canvas.imagePoint(where);
    // A drag enters before it drops, and the events are sent in that order. This event takes whole
    // pixels, hence toPoint, while the drop keeps the exact position.
    QDragEnterEvent enter(where.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &dropEvent);
    EXPECT_TRUE(dropEvent.isAccepted());
    ASSERT_EQ(canvas.document().annotations().size(), 1u);
    const Annotation &a = canvas.document().annotations()[0];
    // The position has gone through floating-point conversions, so the centre is compared with a
    // small tolerance.
    EXPECT_NEAR((a.start.x() + a.end.x()) / 2, docPoint.x(), 1e-6);
    EXPECT_NEAR((a.start.y() + a.end.y()) / 2, docPoint.y(), 1e-6);
    EXPECT_EQ(QSizeF(a.end.x() - a.start.x(), a.end.y() - a.start.y()), QSizeF(40, 20));
    test::saveLookGrab(canvas.grab(), QStringLiteral("CanvasDrop"),
                       QStringLiteral("canvas-after-drop"));
    // A single undo removes the object, so the drop recorded one step.
    canvas.undo();
    EXPECT_TRUE(canvas.document().annotations().empty());
}

} // namespace
} // namespace pictavo
