#include "LookGrab.h"
#include "app/MattingWiring.h"
#include "canvas/CanvasView.h"
#include "canvas/interaction/MattingServices.h"
#include "foundation/Localization.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// A red disc on a soft grey gradient with light noise.
QImage discOnNoise(QSize size, QPointF centre, double radius) {
    QImage image(size, QImage::Format_RGB32);
    QRandomGenerator noise(11);
    const int w = size.width(), h = size.height();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int g = 150 + 50 * (x + y) / (w + h - 2) + int(noise.bounded(11)) - 5;
            image.setPixel(x, y, qRgb(g, g, g + 4));
        }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(205, 35, 45));
    p.drawEllipse(centre, radius, radius);
    return image;
}

void sendXdotool(const QStringList &arguments) {
    QProcess::startDetached(QStringLiteral("xdotool"), arguments);
}

// The arrow presses that reach the item of `menu` for which `matches` holds (separators and
// disabled items are skipped by the keys); none when there is no such item.
std::optional<int> pressesTo(QMenu *menu, const std::function<bool(QAction *)> &matches) {
    int presses = 0;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator() || !a->isEnabled())
            continue;
        ++presses;
        if (matches(a))
            return presses;
    }
    return std::nullopt;
}

// On a real X server with real input and the installed media services: a right click on a
// picture object, "背景を削除" and the built-in entry cut the disc out of its noise behind the
// busy sheet; one Ctrl+Z brings the picture back.
TEST(MattingMenuX, BuiltInRemovalFromTheMenuCutsTheDiscAndUndoesInOneStep) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    MattingWiring::installHooks();
    QWidget window;
    window.setGeometry(60, 60, 640, 460);
    auto *view =
        new CanvasView(CapturedImage::solidColor(QColor(236, 240, 244), QSizeF(560, 380)), &window);
    CanvasDocument &doc = view->document();
    view->setGeometry(0, 0, 640, 460);
    view->applyWorkspaceFrame();
    const QPointF centre(520, 380);
    const QImage picture = discOnNoise(QSize(1000, 700), centre, 170);
    const QByteArray png = *CapturedImage(picture, QSizeF(1000, 700)).data("png");
    Annotation object(Tool::object, {130, 70}, {430, 280}, Color::rgba(0, 0, 0));
    object.imagePNG = png;
    doc.setAnnotations({object});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(300);

    const BGLayout layout = doc.layout();
    const QPointF canvas =
        layout.documentAnchor(doc.effectiveContentRect()) + QPointF(180, 100) * layout.contentScale;
    const QPoint click = view->mapToGlobal(view->canvasToWidget().map(canvas).toPoint());

    // The menu runs its own loop: a timer inside it walks to the submenu and then to the
    // built-in entry, pressing the keys a person would.
    QStringList parents, entries;
    int stage = 0;
    QMenu *top = nullptr;
    QTimer watcher;
    watcher.setInterval(100);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")};
        if (stage == 0) {
            top = menu;
            for (QAction *a : menu->actions())
                parents << a->text();
            const auto presses = pressesTo(menu, [](QAction *a) {
                return a->menu() && a->text() == LE(QStringLiteral("背景を削除"));
            });
            stage = 1;
            if (!presses) {
                sendXdotool(keys << QStringLiteral("Escape"));
                return;
            }
            for (int i = 0; i < *presses; ++i)
                keys << QStringLiteral("Down");
            sendXdotool(keys << QStringLiteral("Right"));
        } else if (stage == 1 && menu != top) {
            for (QAction *a : menu->actions())
                entries << a->text();
            const auto presses = pressesTo(
                menu, [](QAction *a) { return a->data().toString() == QStringLiteral("vision"); });
            stage = 2;
            if (!presses) {
                sendXdotool(keys << QStringLiteral("Escape") << QStringLiteral("Escape"));
                return;
            }
            // A submenu opened from the keyboard already highlights its first item.
            for (int i = 1; i < *presses; ++i)
                keys << QStringLiteral("Down");
            sendXdotool(keys << QStringLiteral("Return"));
        }
    });
    watcher.start();
    sendXdotool({QStringLiteral("mousemove"), QString::number(click.x()),
                 QString::number(click.y()), QStringLiteral("sleep"), QStringLiteral("0.2"),
                 QStringLiteral("click"), QStringLiteral("3")});
    bool sheetSeen = false;
    QElapsedTimer clock;
    clock.start();
    while (doc.annotations()[0].imagePNG == png && clock.elapsed() < 20000) {
        QTest::qWait(20);
        sheetSeen = sheetSeen || !window.findChildren<QDialog *>().isEmpty();
    }
    watcher.stop();
    ASSERT_NE(doc.annotations()[0].imagePNG, png)
        << "menu: " << parents.join(QStringLiteral(" | ")).toStdString()
        << "; submenu: " << entries.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(sheetSeen);
    EXPECT_EQ(doc.annotations()[0].imageOriginalPNG, png);
    EXPECT_EQ(doc.annotations()[0].mattingModel, QStringLiteral("vision"));
    QImage cut;
    ASSERT_TRUE(cut.loadFromData(*doc.annotations()[0].imagePNG, "PNG"));
    ASSERT_EQ(cut.size(), picture.size());
    const QString topic = QStringLiteral("MattingMenuX11");
    test::saveLookGrab(cut, topic, QStringLiteral("matting-menu-cut-object"));
    // Opaque inside the disc, transparent outside, away from its feathered edge.
    for (const QPointF inside : {centre, centre + QPointF(0, -140), centre + QPointF(140, 0)})
        EXPECT_EQ(qAlpha(cut.pixel(inside.toPoint())), 255) << inside.x() << "," << inside.y();
    for (const QPoint outside :
         {QPoint(20, 20), QPoint(980, 680), QPoint(520, 30), QPoint(100, 380)})
        EXPECT_EQ(qAlpha(cut.pixel(outside)), 0) << outside.x() << "," << outside.y();
    test::saveLookGrab(window.grab(), topic, QStringLiteral("matting-menu-cut-xcb"));

    // One Ctrl+Z on the canvas brings the picture back.
    QTest::qWait(300);
    window.activateWindow();
    view->setFocus();
    QTest::qWait(200);
    sendXdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")});
    clock.restart();
    while (doc.annotations()[0].imagePNG != png && clock.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_EQ(doc.annotations()[0].imagePNG, png);
    EXPECT_FALSE(doc.annotations()[0].imageOriginalPNG.has_value());
    mattingServices() = MattingServices{};
}

} // namespace
} // namespace pictavo
