#include "CanvasTestSupport.h"
#include "LookGrab.h"
#include "canvas/CanvasView.h"
#include "canvas/automation/Probes.h"
#include "canvas/layout/CardLayout.h"
#include "foundation/Localization.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <numbers>

namespace pictavo {
namespace {

// Right-clicks the global point with xdotool and, once the menu is open, chooses the item whose
// action is `action` with the arrow keys and Return (the menu runs its own event loop: a timer
// inside it looks at the open menu). Returns the texts of the items the menu showed, and a
// picture of it, once `done` holds or after ten seconds.
struct MenuRun {
    QStringList itemsSeen;
    QImage picture;
};

MenuRun chooseFromMenu(QPoint click, const QString &action, const std::function<bool()> &done) {
    MenuRun run;
    int presses = 0;
    QTimer watcher;
    watcher.setInterval(100);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || presses > 0)
            return;
        run.picture = menu->grab().toImage();
        bool found = false;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            run.itemsSeen << a->text();
            if (found || !a->isEnabled())
                continue;
            ++presses; // the arrow keys skip separators and disabled items
            found = a->property("ctxAction").toString() == action;
        }
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
        if (found) {
            for (int i = 0; i < presses; ++i)
                keys << QStringLiteral("Down");
            keys << QStringLiteral("Return");
        } else {
            keys << QStringLiteral("Escape");
        }
        QProcess::startDetached(QStringLiteral("xdotool"), keys);
    });
    watcher.start();
    QProcess::startDetached(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QString::number(click.x()),
                             QString::number(click.y()), QStringLiteral("sleep"),
                             QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("3")});
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10000)
        QTest::qWait(50);
    // Let a menu that was closed without a choice finish its loop before the next one opens.
    QTest::qWait(300);
    return run;
}

// On a real X server with real input: a right click on an image object opens the object menu
// at the pointer; "90°回転" chosen with the arrow keys and Return turns the object a quarter.
TEST(CanvasMenuX, RotateChosenByKeyboardTurnsTheObject) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QWidget window;
    window.setGeometry(60, 60, 640, 420);
    QImage image(560, 340, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(236, 240, 244));
    auto *view = new CanvasView(CapturedImage{image, QSizeF(560, 340), false}, &window);
    CanvasDocument &doc = view->document();
    doc.framing = test::bareFraming();
    doc.framing.bgPadding = 40;
    view->setGeometry(0, 0, 640, 420);
    view->applyWorkspaceFrame();
    QImage photo(160, 120, QImage::Format_ARGB32);
    photo.fill(QColor(40, 120, 200));
    Annotation object(Tool::object, {100, 80}, {260, 200}, Color::rgba(0, 0, 0));
    object.imagePNG = test::pngBytes(photo);
    doc.setAnnotations({object});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);

    const BGLayout layout = doc.layout();
    const QPointF canvas =
        layout.documentAnchor(doc.effectiveContentRect()) + QPointF(180, 140) * layout.contentScale;
    const QPoint click = view->mapToGlobal(view->canvasToWidget().map(canvas).toPoint());

    const MenuRun run = chooseFromMenu(click, QStringLiteral("ctxRotate"), [&] {
        return std::abs(doc.annotations()[0].rotation) > 1e-6;
    });
    QImage menuPicture = run.picture;
    const QStringList itemsSeen = run.itemsSeen;
    EXPECT_NEAR(doc.annotations()[0].rotation, std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{0}));
    EXPECT_EQ(view->pendingCropTarget(), (CropTarget{CropTarget::Kind::object, 0}));
    ASSERT_FALSE(menuPicture.isNull());
    EXPECT_TRUE(itemsSeen.contains(LE(QStringLiteral("90°回転"))));
    EXPECT_TRUE(itemsSeen.contains(LE(QStringLiteral("クロップ"))));
    test::saveLookGrab(menuPicture, QStringLiteral("CanvasMenuX"),
                       QStringLiteral("canvas-object-menu-xcb"));
}

// On a real X server with real input: a text in two style runs is split from its context menu
// into one text per run; with both pieces still selected, a right click on one of them offers
// the merge, which gives one text again. Each is one undo step.
TEST(CanvasMenuX, SplitThenMergeTextsFromTheMenu) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QWidget window;
    window.setGeometry(60, 60, 640, 420);
    auto *view =
        new CanvasView(CapturedImage::solidColor(QColor(236, 240, 244), QSizeF(560, 340)), &window);
    CanvasDocument &doc = view->document();
    doc.framing = test::bareFraming();
    doc.framing.bgPadding = 40;
    view->setGeometry(0, 0, 640, 420);
    view->applyWorkspaceFrame();
    Annotation text(Tool::text, {120, 120}, {120, 120}, Color::rgba(20, 20, 20));
    text.text = QStringLiteral("HelloWorld");
    text.fontSize = 40;
    TextStyleRun first;
    first.length = 5;
    TextStyleRun second;
    second.length = 5;
    second.fontSize = 56;
    text.textRuns = {first, second};
    doc.setAnnotations({text});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(200);

    // The global point over the middle of annotation i's ink.
    const auto over = [&](std::int64_t i) {
        const nlohmann::json r = Probes::debugAnnoRect(*view, i);
        const QPointF ink(r["inkX"].get<double>() + r["inkW"].get<double>() / 2,
                          r["inkY"].get<double>() + r["inkH"].get<double>() / 2);
        const BGLayout layout = doc.layout();
        const QPointF canvas =
            layout.documentAnchor(doc.effectiveContentRect()) + ink * layout.contentScale;
        return view->mapToGlobal(view->canvasToWidget().map(canvas).toPoint());
    };

    const std::size_t steps = doc.undoStack.size();
    const MenuRun split = chooseFromMenu(over(0), QStringLiteral("ctxSplitTextRuns"),
                                         [&] { return doc.annotations().size() == 2; });
    ASSERT_EQ(doc.annotations().size(), 2u) << split.itemsSeen.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(doc.annotations()[0].text, QStringLiteral("Hello"));
    EXPECT_EQ(doc.annotations()[1].text, QStringLiteral("World"));
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{0, 1}));
    EXPECT_EQ(doc.undoStack.size(), steps + 1);

    const MenuRun merge = chooseFromMenu(over(1), QStringLiteral("ctxMergeTexts"),
                                         [&] { return doc.annotations().size() == 1; });
    EXPECT_TRUE(merge.itemsSeen.contains(LE(QStringLiteral("1つのテキストに結合"))))
        << merge.itemsSeen.join(QStringLiteral(" | ")).toStdString();
    ASSERT_EQ(doc.annotations().size(), 1u);
    EXPECT_EQ(doc.annotations()[0].text, QStringLiteral("HelloWorld"));
    EXPECT_EQ(doc.annotations()[0].textRuns.size(), 2u);
    EXPECT_EQ(doc.undoStack.size(), steps + 2);
    test::saveLookGrab(merge.picture, QStringLiteral("CanvasMenuX"),
                       QStringLiteral("canvas-merge-menu-xcb"));
}

} // namespace
} // namespace pictavo
