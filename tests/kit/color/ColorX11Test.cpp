#include "kit/color/eyedropper/ScreenEyedropper.h"
#include "kit/color/gradient/GradientPickerController.h"
#include "kit/color/mesh/MeshGradientPickerController.h"
#include "kit/color/picker/ColorPickerController.h"
#include "kit/color/picker/ColorPickerView.h"

#include "ColorTestSupport.h"

#include "EventuallyTrue.h"
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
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
