#include "kit/color/eyedropper/ScreenEyedropper.h"
#include "kit/color/gradient/GradientPickerController.h"
#include "kit/color/mesh/MeshGradientPickerController.h"
#include "kit/color/picker/ColorPickerController.h"
#include "kit/color/picker/ColorPickerView.h"
#include "kit/color/stores/ColorPresetStore.h"
#include "kit/color/swatches/SwatchButton.h"
#include "kit/color/swatches/SwatchColorControl.h"
#include "platform/Defaults.h"

#include "ColorTestSupport.h"

#include "EventuallyTrue.h"
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pictavo;

namespace {

// The ids of the visible windows whose name matches `regex`, as xdotool finds them.
QStringList visibleWindows(const QString &regex) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), regex});
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

void xdotool(const QStringList &args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    p.waitForFinished(5000);
}

class Filled : public QWidget {
public:
    explicit Filled(const QColor &c) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, c);
        setPalette(pal);
    }
};

} // namespace

// The three picker panels opened in turn on the X server: one picker window at a time.
TEST(ColorX11Test, OnePickerWindowAtATime) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    QWidget editor;
    editor.setWindowTitle(QStringLiteral("pictavo-editor"));
    editor.setGeometry(50, 50, 600, 400);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));

    ColorPickerController &colour = ColorPickerController::shared();
    GradientPickerController gradient({});
    MeshGradientPickerController mesh({});
    const QString anyPicker =
        QStringLiteral("^(%1|%2|%3)$")
            .arg(colour.windowTitle(), gradient.windowTitle(), mesh.windowTitle());
    struct Step {
        PickerPanel *panel;
        std::function<void()> open;
    } steps[] = {
        {&colour, [&] { colour.present(Qt::red, true, std::nullopt, [](const QColor &) {}); }},
        {&gradient, [&] { gradient.presentAttached(); }},
        {&mesh, [&] { mesh.presentAttached(); }},
        {&colour, [&] { colour.present(Qt::blue, false, std::nullopt, [](const QColor &) {}); }},
    };
    for (const Step &s : steps) {
        s.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s.panel));
        QTest::qWait(300);
        const QStringList all = visibleWindows(anyPicker);
        EXPECT_EQ(all.size(), 1) << s.panel->windowTitle().toStdString();
        const QStringList mine = visibleWindows(QStringLiteral("^%1$").arg(s.panel->windowTitle()));
        EXPECT_EQ(mine, all) << s.panel->windowTitle().toStdString();
        EXPECT_EQ(s.panel->attachedParent(), &editor);
    }
}

// The eyedropper on the X server, driven by xdotool: a click on a window filled with one colour
// reports exactly that colour to the picker.
TEST(ColorX11Test, EyedropperPicksTheClickedPixel) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    Filled target(QColor(12, 34, 56));
    target.setGeometry(700, 300, 240, 160);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    QTest::qWait(300);

    ColorPickerView picker;
    std::vector<QColor> reports;
    picker.onChange = [&](const QColor &c) { reports.push_back(c); };
    picker.setColor(Qt::white);
    picker.eyedropper();
    ASSERT_TRUE(ScreenEyedropper::active());
    QTest::qWait(300);
    const QPoint at = target.mapToGlobal(QPoint(120, 80));
    const auto xdotool = [](const QStringList &args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        p.waitForFinished(5000);
    };
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QTest::qWait(300);
    // The overlay with its loupe, around the pointer, for a designer's eye.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (dynamic_cast<ScreenEyedropper *>(w) && w->isVisible() && w->geometry().contains(at))
            w->grab(QRect(w->mapFromGlobal(at) - QPoint(60, 60), QSize(240, 240)))
                .save(test::colorGalleryDir() + QStringLiteral("/eyedropper-loupe.png"));
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_EVENTUALLY(!reports.empty(), 8000);
    EXPECT_EQ(reports.back().toRgb(), QColor(12, 34, 56));
    EXPECT_EQ(picker.hexField()->text(), QStringLiteral("0C2238"));
    EXPECT_FALSE(ScreenEyedropper::active());

    // Escape cancels without reporting.
    reports.clear();
    picker.eyedropper();
    QTest::qWait(300);
    QProcess esc;
    esc.start(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    esc.waitForFinished(3000);
    ASSERT_EVENTUALLY(!ScreenEyedropper::active(), 5000);
    EXPECT_TRUE(reports.empty());
}

// A saved colour's swatch on the X server, driven by xdotool as a user would: the pointer rests on
// it and clicks its top-left corner, its middle and its bottom-right corner, and each click picks
// the colour (nothing of the swatch's face is covered by a delete control); a right click opens
// the menu whose item deletes it after the question.
TEST(ColorX11Test, EveryPointOfASwatchPicksAndTheMenuDeletes) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs the xcb platform";
    Defaults::standard().remove(ColorPresetStore::presetsKey);
    Defaults::standard().remove(ColorPresetStore::seedFlagKey);
    std::vector<QColor> picks;
    SwatchColorControl::Options o;
    o.width = 244;
    o.transparentFirst = true;
    o.onPick = [&](const QColor &c) { picks.push_back(c); };
    SwatchColorControl grid(o);
    grid.setWindowTitle(QStringLiteral("pictavo-swatches"));
    grid.move(200, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTest::qWait(300);
    const std::size_t before = ColorPresetStore::rgbColors().size();
    // A deletion question is modal: it is answered from inside its own event loop, and counted.
    int questions = 0;
    Qt::Key answerKey = Qt::Key_Escape;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++questions;
            QTest::keyClick(box, answerKey);
        }
    });
    answer.start(100);
    SwatchButton *swatch = grid.presetButtons()[3];
    const QColor expected = RgbOps::toColor(ColorPresetStore::rgbColors()[3]);
    const int w = swatch->width();
    // Inside the circle near its top-left, where a hover badge used to sit; the middle; inside
    // the circle near its bottom-right.
    const QPoint spots[] = {{w / 4 + 1, w / 4 + 1}, {w / 2, w / 2}, {w - w / 4 - 1, w - w / 4 - 1}};
    for (const QPoint &spot : spots) {
        SCOPED_TRACE(spot.x());
        picks.clear();
        const QPoint at = swatch->mapToGlobal(spot);
        // Rest on the swatch first, as a user does before clicking.
        xdotool({QStringLiteral("mousemove"), QString::number(at.x() - 3), QString::number(at.y()),
                 QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousemove"),
                 QString::number(at.x()), QString::number(at.y()), QStringLiteral("sleep"),
                 QStringLiteral("0.3"), QStringLiteral("click"), QStringLiteral("1")});
        ASSERT_EVENTUALLY(!picks.empty() || questions > 0, 5000);
        EXPECT_EQ(questions, 0) << "the click asked to delete the colour";
        ASSERT_FALSE(picks.empty());
        EXPECT_EQ(picks.back().rgb(), expected.rgb());
        EXPECT_EQ(ColorPresetStore::rgbColors().size(), before);
    }
    grid.grab().save(test::colorGalleryDir() + QStringLiteral("/swatches-hovered.png"));

    // The right click: the menu with its one item, then the question, answered with Delete.
    const QPoint at = swatch->mapToGlobal(QPoint(w / 2, w / 2));
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
             QStringLiteral("click"), QStringLiteral("3")});
    QMenu *menu = nullptr;
    ASSERT_EVENTUALLY((menu = swatch->findChild<QMenu *>()) && menu->isVisible(), 5000);
    ASSERT_EQ(menu->actions().size(), 1);
    const QRect item = menu->actionGeometry(menu->actions().front());
    const QPoint itemAt = menu->mapToGlobal(item.center());
    QTest::qWait(200);
    questions = 0;
    answerKey = Qt::Key_Return;
    xdotool({QStringLiteral("mousemove"), QString::number(itemAt.x()), QString::number(itemAt.y()),
             QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
             QStringLiteral("1")});
    ASSERT_EVENTUALLY(ColorPresetStore::rgbColors().size() == before - 1, 5000);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(grid.presetButtons().size(), before - 1);
}
