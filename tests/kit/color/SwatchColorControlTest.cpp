/*
 * Checks a grid of colour and gradient swatches: how its rows fill, which swatch carries the
 * selection ring, and what clicks, double clicks and the context menu lead to. Presets and
 * gradients live in stores that outlast a grid, so a change in a store has to rebuild the grids on
 * show, and the fixture clears the preset keys before a test. Deleting opens a modal alert that
 * blocks its caller, so a test queues the answer first and triggers the deletion second. The last
 * tests run the alert alone and sample pixels of the painted checker and colour wheel.
 */
#include "kit/color/swatches/SwatchColorControl.h"
#include "kit/color/picker/ColorPickerController.h"
#include "kit/color/picker/ColorPickerView.h"
#include "kit/color/stores/ColorPresetStore.h"
#include "kit/color/stores/ConfirmDeletion.h"
#include "kit/color/swatches/SwatchButton.h"

#include "../SourceLanguage.h"
#include "document/paint/GradientStore.h"
#include "platform/Defaults.h"

#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace pictavo;

namespace {

// Presses `key` in the next modal alert, as the user would.
void answerNextAlert(Qt::Key key) {
    // A zero timer fires once an event loop runs, here the alert's own, so this must be called
    // before the alert opens. If no modal widget is up at that moment, no key is pressed.
    QTimer::singleShot(0, [key] {
        if (QWidget *m = QApplication::activeModalWidget())
            QTest::keyClick(m, key);
    });
}

// A double click as Qt delivers it: press, release, then the second press as a double-click.
void doubleClick(QWidget *w) {
    // This click and the double-click press and release after it make two clicks in total, which
    // is why the tests below expect two picks.
    QTest::mouseClick(w, Qt::LeftButton);
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton);
}

// Deletes through the swatch's context menu, as a right click would: the menu's one item.
void deleteFromMenu(SwatchButton *b) {
    // A failed ASSERT returns from this helper alone; the calling test carries on with its next
    // line.
    ASSERT_NE(b, nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), b->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(b, &event);
    // The menu is looked up as soon as sendEvent returns, so the swatch has to open it without
    // blocking and keep it as its child.
    auto *menu = b->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    // The alert opens inside this call, so the answer must already be queued.
    menu->actions().front()->trigger();
    menu->close();
}

class SwatchGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both the presets and the seed flag go, so that a test starts from the 24 seeded presets.
        Defaults::standard().remove(ColorPresetStore::presetsKey);
        Defaults::standard().remove(ColorPresetStore::seedFlagKey);
        // The shared picker outlives a test and may still be open from the one before.
        if (ColorPickerController::exists())
            ColorPickerController::shared().close();
    }

    SwatchColorControl::Options solid() {
        SwatchColorControl::Options o;
        o.width = 244;
        o.transparentFirst = true;
        o.onPick = [this](const QColor &c) { picks.push_back(c); };
        o.onAuto = [this] { events.push_back("auto"); };
        return o;
    }

    SwatchColorControl::Options gradients() {
        SwatchColorControl::Options o;
        o.width = 244;
        o.solidsHidden = true;
        o.largeGradients = true;
        o.onPickGradient = [this](long long i) { events.push_back("pick " + std::to_string(i)); };
        o.onEditGradient = [this](long long i) { events.push_back("edit " + std::to_string(i)); };
        o.onPickCustomGradient = [this] { events.push_back("custom"); };
        // Solid colours are hidden in this grid, so an empty handler will do.
        o.onPick = [](const QColor &) {};
        return o;
    }

    std::vector<QColor> picks;
    // Callbacks are noted in the order they arrive, so a test can compare the whole sequence.
    std::vector<std::string> events;
};

} // namespace

TEST_F(SwatchGridTest, SeedsFirstSwatchAndWheelMakeRowsOfEight) {
    SwatchColorControl grid(solid());
    // Eight cells of 25.25 take 202 of the 244, which leaves 42, or 6 for each of the seven gaps
    // between them.
    EXPECT_DOUBLE_EQ(grid.cell(), 25.25);
    // The first swatch, 24 presets and the wheel make 26 cells: three rows of 8 and 2 left over.
    // Without the first swatch there are 25, so 1 is left over.
    EXPECT_EQ(grid.solidRowSizes(), (std::vector<int>{8, 8, 8, 2}));
    EXPECT_EQ(grid.presetButtons().size(), 24u);
    EXPECT_FALSE(grid.hasGradients());
    // Nothing selected: the first swatch carries the ring.
    EXPECT_EQ(grid.autoButton()->ringWidth(), 2.5);

    auto o = solid();
    o.transparentFirst = false;
    SwatchColorControl plain(o);
    EXPECT_EQ(plain.autoButton(), nullptr);
    EXPECT_EQ(plain.solidRowSizes(), (std::vector<int>{8, 8, 8, 1}));
}

// The green byte is 0x45, or 69, and the colour set here has 69.6. Cut off, that is 69 and matches
// the preset; rounded, it would be 70 and the ring would go to the wheel.
TEST_F(SwatchGridTest, RingsMatchPresetsByTruncatedHexAndOtherwiseTheWheel) {
    SwatchColorControl grid(solid());
    // "#ff453a" is preset 8; a colour a little above each byte truncates to the same text.
    grid.setColor(QColor::fromRgbF(1.0f, (0x45 + 0.6f) / 255, (0x3a + 0.6f) / 255));
    EXPECT_EQ(grid.presetButtons()[8]->ringWidth(), 2.5);
    EXPECT_EQ(grid.customButton()->ringWidth(), 0);
    EXPECT_EQ(grid.autoButton()->ringWidth(), 0);
    grid.setColor(QColor(1, 2, 3));
    EXPECT_EQ(grid.presetButtons()[8]->ringWidth(), 0);
    EXPECT_EQ(grid.customButton()->ringWidth(), 2.5);
    // A cleared selection differs from a new grid: here the first swatch has no ring either.
    grid.clearSelection();
    EXPECT_EQ(grid.autoButton()->ringWidth(), 0);
    EXPECT_EQ(grid.customButton()->ringWidth(), 0);
}

TEST_F(SwatchGridTest, DoubleClickedPresetPicksTwiceAndOpensTheOverwritePicker) {
    test::SourceLanguage ja;
    SwatchColorControl grid(solid());
    grid.show();
    doubleClick(grid.presetButtons()[9]);
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0], QColor(0xff, 0x9f, 0x0a));
    ColorPickerController &picker = ColorPickerController::shared();
    EXPECT_TRUE(picker.isVisible());
    // The index tells the picker which preset a save replaces, and the save button's text changes
    // to match.
    EXPECT_EQ(picker.picker()->editingIndex, 9);
    EXPECT_EQ(picker.picker()->saveBtn()->text(), QStringLiteral("上書き保存"));
    EXPECT_EQ(grid.presetButtons()[9]->ringWidth(), 2.5);

    // A colour made in the picker reaches the owner and rings the wheel.
    picker.picker()->onChange(QColor(1, 2, 3));
    EXPECT_EQ(picks.back(), QColor(1, 2, 3));
    EXPECT_EQ(grid.customButton()->ringWidth(), 2.5);
    // Saving it as a new preset moves the ring to that preset after the rebuild.
    ColorPresetStore::add(QColor(1, 2, 3));
    // The store's change rebuilds the grid before add returns. The buttons are fetched again and
    // counted before the new one, last at index 24, is read.
    ASSERT_EQ(grid.presetButtons().size(), 25u);
    EXPECT_EQ(grid.presetButtons()[24]->ringWidth(), 2.5);
    EXPECT_EQ(grid.customButton()->ringWidth(), 0);
}

TEST_F(SwatchGridTest, DoubleClickedGradientPicksTwiceThenEditsOnce) {
    SwatchColorControl grid(gradients());
    grid.show();
    ASSERT_GE(grid.gradientButtons().size(), 6u);
    EXPECT_EQ(grid.sectionLabel(), nullptr);
    // Large gradients go five to a row, not eight.
    EXPECT_EQ(grid.gradientRowSizes().front(), 5);
    EXPECT_EQ(grid.gradientButtons()[0]->height(), 30);
    EXPECT_EQ(grid.gradientButtons()[0]->width(), 44);
    doubleClick(grid.gradientButtons()[3]);
    EXPECT_EQ(events, (std::vector<std::string>{"pick 3", "pick 3", "edit 3"}));
    EXPECT_EQ(grid.gradientButtons()[3]->ringWidth(), 2.5);
    events.clear();
    QTest::mouseClick(grid.customGradientButton(), Qt::LeftButton);
    EXPECT_EQ(events, (std::vector<std::string>{"custom"}));
    EXPECT_EQ(grid.gradientButtons()[3]->ringWidth(), 2.5); // the owner moves the ring
}

TEST_F(SwatchGridTest, DisabledGridIgnoresTapsButStillDeletes) {
    SwatchColorControl grid(solid());
    grid.show();
    grid.setColor(QColor(0xff, 0x45, 0x3a));
    // This is a flag of the grid; the widget itself is not disabled here, and its context menu
    // must go on working.
    grid.controlEnabled = false;
    QTest::mouseClick(grid.presetButtons()[2], Qt::LeftButton);
    QTest::mouseClick(grid.autoButton(), Qt::LeftButton);
    QTest::mouseClick(grid.customButton(), Qt::LeftButton);
    EXPECT_TRUE(picks.empty());
    EXPECT_TRUE(events.empty());
    // exists() comes first because no picker need have been made in this process.
    EXPECT_FALSE(ColorPickerController::exists() && ColorPickerController::shared().isVisible());
    EXPECT_EQ(grid.presetButtons()[8]->ringWidth(), 2.5);

    answerNextAlert(Qt::Key_Return);
    deleteFromMenu(grid.presetButtons()[8]);
    EXPECT_EQ(ColorPresetStore::rgbColors().size(), 23u);
    // The deleted preset was selected: the colour stays and the wheel now carries the ring.
    ASSERT_EQ(grid.presetButtons().size(), 23u);
    EXPECT_EQ(grid.customButton()->ringWidth(), 2.5);
    EXPECT_TRUE(grid.color.has_value());
}

TEST_F(SwatchGridTest, OneDeletionRebuildsEveryGridAndCancelDeletesNothing) {
    QWidget window;
    auto *a = new SwatchColorControl(solid(), &window);
    auto o = solid();
    o.transparentFirst = false;
    // A title also brings a first swatch, even with transparentFirst off. The row sizes at the end
    // depend on it: first swatch, 23 presets and wheel make 25 cells, so 1 is left over.
    o.autoTitle = QStringLiteral("A");
    auto *b = new SwatchColorControl(o, &window);
    b->move(0, 200);
    window.show();

    answerNextAlert(Qt::Key_Escape);
    deleteFromMenu(a->presetButtons()[0]);
    EXPECT_EQ(ColorPresetStore::rgbColors().size(), 24u);

    answerNextAlert(Qt::Key_Return);
    deleteFromMenu(a->presetButtons()[0]);
    EXPECT_EQ(a->presetButtons().size(), 23u);
    // The second grid was not touched; it follows the store.
    EXPECT_EQ(b->presetButtons().size(), 23u);
    EXPECT_EQ(b->solidRowSizes(), (std::vector<int>{8, 8, 8, 1}));
}

TEST_F(SwatchGridTest, DeletingAGradientSavesTheShortenedList) {
    SwatchColorControl grid(gradients());
    // The fixture does not reset the gradient store, so the test compares with the count it finds.
    const std::size_t before = GradientStore::all().size();
    answerNextAlert(Qt::Key_Return);
    deleteFromMenu(grid.gradientButtons()[1]);
    EXPECT_EQ(GradientStore::all().size(), before - 1);
    EXPECT_EQ(grid.gradientButtons().size(), before - 1);
}

TEST(ConfirmDeletion, ReturnConfirmsAndEscapeCancels) {
    struct Case {
        Qt::Key key;
        bool confirmed;
    } cases[] = {{Qt::Key_Return, true}, {Qt::Key_Escape, false}};
    for (const Case &c : cases) {
        // The answer is queued first, since confirmDeletion does not return until the alert is
        // closed.
        answerNextAlert(c.key);
        EXPECT_EQ(confirmDeletion(QStringLiteral("この色を削除しますか？")), c.confirmed);
    }
}

TEST(SwatchDrawing, CheckerAlternatesRowsInsideTheOval) {
    QImage img(40, 40, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is read.
        QPainter p(&img);
        SwatchColorControl::drawChecker(p, QRectF(0, 0, 40, 40), 10);
    }
    // Squares are 10 wide, and one is light when its column and row add up to an odd number: (15,
    // 5) is column 1, row 0, so 217, while (15, 15) is column 1, row 1, so 148. (1, 1) is about 27
    // from the centre, outside the radius of 20.
    struct Case {
        int x, y;
        int grey; // 0 outside the oval
    } cases[] = {{15, 5, 217},  {5, 15, 217},  {15, 15, 148}, {25, 15, 217},
                 {15, 25, 217}, {25, 25, 148}, {1, 1, 0}};
    for (const Case &c : cases) {
        const QColor px = img.pixelColor(c.x, c.y);
        if (c.grey == 0)
            EXPECT_EQ(px.alpha(), 0) << c.x << "," << c.y;
        else
            EXPECT_NEAR(px.red(), c.grey, 1) << c.x << "," << c.y;
    }
    // Hue 0 at the right of the wheel swatch, a quarter turn at the top.
    QImage wheel(60, 60, QImage::Format_ARGB32);
    wheel.fill(Qt::transparent);
    {
        QPainter p(&wheel);
        SwatchColorControl::drawColorWheel(p, QRectF(0, 0, 60, 60));
    }
    // Row 29 lies half a pixel above the centre, so the hue is just over 0, about 0.003. Just
    // below the centre it would wrap round to nearly 1 and miss the tolerance.
    EXPECT_NEAR(wheel.pixelColor(58, 29).hueF(), 0.0, 0.03);
    EXPECT_NEAR(wheel.pixelColor(30, 2).hueF(), 0.25, 0.03);
}
