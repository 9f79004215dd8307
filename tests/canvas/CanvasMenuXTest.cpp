#include "CanvasTestSupport.h"
#include "canvas/CanvasView.h"
#include "canvas/layout/CardLayout.h"
#include "foundation/Localization.h"

#include "EventuallyTrue.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <numbers>

namespace pictavo {
namespace {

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

    // The menu runs its own event loop: a timer inside it looks at the open menu, keeps a
    // picture of it and types the keys.
    QImage menuPicture;
    QStringList itemsSeen;
    int presses = 0;
    QTimer watcher;
    watcher.setInterval(100);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || presses > 0)
            return;
        menuPicture = menu->grab().toImage();
        bool found = false;
        for (QAction *a : menu->actions()) {
            if (a->isSeparator())
                continue;
            itemsSeen << a->text();
            if (found || !a->isEnabled())
                continue;
            ++presses; // the arrow keys skip separators and disabled items
            found = a->property("ctxAction").toString() == QStringLiteral("ctxRotate");
        }
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
        for (int i = 0; i < presses; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        QProcess::startDetached(QStringLiteral("xdotool"), keys);
    });
    watcher.start();
    QProcess::startDetached(QStringLiteral("xdotool"),
                            {QStringLiteral("mousemove"), QString::number(click.x()),
                             QString::number(click.y()), QStringLiteral("sleep"),
                             QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("3")});
    ASSERT_EVENTUALLY(std::abs(doc.annotations()[0].rotation) > 1e-6, 10000);
    watcher.stop();

    EXPECT_NEAR(doc.annotations()[0].rotation, std::numbers::pi / 2, 1e-9);
    EXPECT_EQ(doc.selection(), (std::set<std::int64_t>{0}));
    EXPECT_EQ(view->pendingCropTarget(), (CropTarget{CropTarget::Kind::object, 0}));
    ASSERT_FALSE(menuPicture.isNull());
    EXPECT_TRUE(itemsSeen.contains(LE(QStringLiteral("90°回転"))));
    EXPECT_TRUE(itemsSeen.contains(LE(QStringLiteral("クロップ"))));
    const QString dir = qEnvironmentVariable("PICTAVO_CANVAS_SNAPSHOTS", QDir::tempPath());
    menuPicture.save(dir + QStringLiteral("/canvas-object-menu-xcb.png"));
}

} // namespace
} // namespace pictavo
