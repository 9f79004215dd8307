/*
 * Drives the preset section as a user would, through card menus, the inline rename field, the
 * update and delete questions and the sheet that saves a new preset, and then checks the store,
 * the cards, the toasts and the current preset. openMenu fetches a card's menu and trigger fires
 * an item in it; where the item asks first, answer finds the open question and presses a button.
 * Unlike a blocking dialog, question and sheet stay open after the call that opened them has
 * returned, so the steps are written one after the other. Closed ones are deleted later, and the
 * helpers flush that before a test goes on. Some tests also save pictures of what they show.
 */
#include "FramingPresetTestSupport.h"
#include "LookGrab.h"
#include "editor/framing/FramingPresetSheet.h"
#include "editor/framing/FramingSummaryChips.h"
#include "foundation/Localization.h"
#include "kit/presets/ClickThroughView.h"
#include "kit/presets/PresetCardView.h"
#include "kit/presets/WrapStack.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

using test::PresetFixture;

// Separators are listed too, so an index here is the item's place in the menu: without the update
// item, the default item is at 3 and delete at 5. The menu must not be null.
QStringList menuTitles(QMenu *menu) {
    QStringList out;
    for (QAction *a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

// Fires the action without showing the menu. A missing title is recorded as a failure, but the
// calling test runs on.
void trigger(QMenu *menu, const QString &jaTitle) {
    for (QAction *a : menu->actions())
        if (a->text() == LE(jaTitle)) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no item " << jaTitle.toStdString();
}

// The open question over the section's window, answered with the button of that title (or
// Escape).
void answer(FramingPresetSection *section, const char *jaButton) {
    // Gives a question opened just before the chance to appear, since only visible boxes are
    // considered below.
    QApplication::processEvents();
    QMessageBox *box = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
            box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->parentWidget(), section->window());
    if (!jaButton) {
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        QAbstractButton *hit = nullptr;
        for (QAbstractButton *b : box->buttons())
            if (b->text() == LE(QString::fromUtf8(jaButton)))
                hit = b;
        ASSERT_NE(hit, nullptr);
        hit->click();
    }
    QApplication::processEvents();
    // processEvents alone does not carry out deleteLater requests made at this level, so they are
    // sent explicitly; otherwise the answered box would live on.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The sheets closed meanwhile are gone.
void settleSheets() {
    // Both calls are needed: the tests expect sheet() to be null after this, and a sheet waiting
    // for its deferred deletion would still exist.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString galleryDir() {
    return test::lookGrabFolderOrScratch(QStringLiteral("FramingPresetMenu"));
}

// Returns the menu without popping it up, or null for an unknown card. lastMenu is cleared first,
// so that a menu from an earlier call cannot pass for this one.
QMenu *openMenu(PresetFixture &f, const QString &name) {
    f.lastMenu = nullptr;
    PresetCardView *card = f.section->card(name);
    if (!card || !card->onMenu)
        return nullptr;
    card->onMenu(card);
    return f.lastMenu;
}

TEST(FramingPresetMenu, TheUpdateItemShowsOnlyOnTheModifiedCurrentCardAndAsksFirst) {
    PresetFixture f({"A", "B"});
    QMenu *menu = openMenu(f, "A");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuTitles(menu), (QStringList{LE("適用"), LE("名前を変更…"), LE("複製"),
                                             LE("既定に設定"), "-", LE("削除")}));
    f.commands().applyPresetByName("A");
    // An edit after applying makes A the modified current preset, which is what brings the update
    // item to its menu and not to B's.
    f.in->pick([](CanvasView &c) { c.document().framing.bgPadding = 44; });
    EXPECT_TRUE(menuTitles(openMenu(f, "A")).contains(LE("現在の設定で更新")));
    EXPECT_FALSE(menuTitles(openMenu(f, "B")).contains(LE("現在の設定で更新")));

    // Escape leaves everything as it was; the first button stores the framing.
    trigger(openMenu(f, "A"), "現在の設定で更新");
    answer(f.section, nullptr);
    EXPECT_EQ(PresetStore::find("A")->padding, 10);
    EXPECT_TRUE(f.state.presetModified);
    // The section's own button has to lead to the same question as the menu item. This time the
    // stored padding goes from 10 to 44.
    f.section->updateButton()->click();
    answer(f.section, "更新");
    EXPECT_EQ(PresetStore::find("A")->padding, 44);
    EXPECT_FALSE(f.state.presetModified);
    EXPECT_EQ(f.toasts.back(), LE(QStringLiteral("プリセットを更新しました")));
}

TEST(FramingPresetMenu, DefaultToggledTwiceLeavesNoneAndDuplicatesTakeTheNextNumber) {
    PresetFixture f({"X", "X 2"});
    trigger(openMenu(f, "X"), "既定に設定");
    EXPECT_EQ(PresetStore::defaultName(), QString("X"));
    EXPECT_EQ(menuTitles(openMenu(f, "X"))[3], LE("既定を解除"));
    EXPECT_EQ(menuTitles(openMenu(f, "X 2"))[3], LE("既定に設定"));
    trigger(openMenu(f, "X"), "既定を解除");
    EXPECT_FALSE(PresetStore::defaultName());

    // X 2 is taken, so the copy of X becomes X 3; it is added without becoming the current preset.
    trigger(openMenu(f, "X"), "複製");
    EXPECT_EQ(f.names(), (std::vector<QString>{"X", "X 2", "X 3"}));
    EXPECT_EQ(f.toasts.back(), LE(QStringLiteral("「%@」として複製しました"), "X 3"));
    EXPECT_FALSE(f.state.currentPresetName);

    // The menu's rename starts the card's inline field; its commit renames.
    trigger(openMenu(f, "X 3"), "名前を変更…");
    PresetCardView *card = f.section->card("X 3");
    ASSERT_TRUE(card->isRenaming());
    // The spaces around the name are dropped on commit, so the preset ends up as Y.
    card->renameField()->setText(QStringLiteral("  Y "));
    card->endRename(true);
    QApplication::processEvents();
    EXPECT_EQ(f.names(), (std::vector<QString>{"X", "X 2", "Y"}));
}

TEST(FramingPresetMenu, AnUpdatedBuiltInKeepsOneCardAndDeletingItHidesTheBuiltIn) {
    PresetFixture f({}, true);
    const QString name = PresetStore::builtins()[0].name;
    const std::size_t count = f.names().size();
    f.commands().applyPresetByName(name);
    f.in->pick([](CanvasView &c) { c.document().framing.bgPadding = 33; });
    f.section->updatePresetPressed();
    answer(f.section, "更新");
    // The updated preset takes the place of the built-in: same count, still first, now with
    // padding 33, and no second card of that name.
    EXPECT_EQ(f.names().size(), count);
    EXPECT_EQ(f.section->cards().size(), count);
    EXPECT_EQ(f.names()[0], name);
    EXPECT_EQ(PresetStore::find(name)->padding, 33);

    const CanvasFraming before = f.f();
    // Deleting has to do two things here: remove the custom preset and hide the built-in of the
    // same name, which would otherwise show up again.
    trigger(openMenu(f, name), "削除");
    answer(f.section, "削除");
    EXPECT_EQ(f.names().size(), count - 1);
    EXPECT_TRUE(PresetStore::custom().empty());
    const auto hidden = PresetStore::hidden();
    EXPECT_NE(std::find(hidden.begin(), hidden.end(), name), hidden.end());
    // The current preset deleted: the framing stays, the bar names none.
    EXPECT_TRUE(f.f() == before);
    EXPECT_FALSE(f.state.currentPresetName);
    EXPECT_EQ(f.section->statusName()->text(), LE(QStringLiteral("カスタム")));
    EXPECT_EQ(f.toasts.back(), LE(QStringLiteral("削除しました")));
}

TEST(FramingPresetMenu, SectionAndMenuGrabbed) {
    PresetFixture f({"ソフト", "ドラマ", "ミニマル", "夜景", "白"}, false);
    PresetStore::setDefaultName(QStringLiteral("ドラマ"));
    f.commands().applyPresetByName("ドラマ");
    f.in->pick([](CanvasView &c) { c.document().framing.bgPadding = 64; });
    f.window.resize(400, 900);
    f.window.show();
    QApplication::processEvents();
    EXPECT_EQ(f.section->gridRows(), (std::vector<int>{2, 2, 1}));
    // The section on the inspector's dark panel, with a margin.
    f.section->adjustSize();
    QImage shot(f.section->size() + QSize(24, 24), QImage::Format_ARGB32);
    shot.fill(QColor(30, 30, 34));
    {
        // The inner scope ends the painter before the image is saved. DrawChildren without
        // DrawWindowBackground keeps the dark fill visible behind the section.
        QPainter p(&shot);
        f.section->render(&p, QPoint(12, 12), QRegion(), QWidget::DrawChildren);
    }
    EXPECT_TRUE(shot.save(galleryDir() + "/framing-preset-section.png"));
    QMenu *menu = openMenu(f, "ドラマ");
    ASSERT_NE(menu, nullptr);
    // popup returns at once, where exec would wait for a choice; the events processed next let the
    // menu be drawn before it is grabbed.
    menu->popup(f.section->card("ドラマ")->mapToGlobal(QPoint(0, -4)));
    QApplication::processEvents();
    EXPECT_TRUE(menu->grab().save(galleryDir() + "/framing-preset-menu.png"));
    menu->close();
}

// Red pixels in each item's row of the shown menu.
std::vector<int> redPixelsPerItem(QMenu *menu) {
    const QImage shot = menu->grab().toImage();
    std::vector<int> out;
    for (QAction *a : menu->actions()) {
        int red = 0;
        // Clipped to the picture, so that pixelColor is not asked for a point outside it.
        const QRect row = menu->actionGeometry(a) & shot.rect();
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Counts strong red only: (220, 60, 50) adds one, while white or light grey adds
                // nothing because green and blue are too high.
                red += c.red() > 180 && c.green() < 120 && c.blue() < 120;
            }
        out.push_back(red);
    }
    return out;
}

TEST(FramingPresetMenu, OnlyTheDeleteItemIsDrawnRedAndHoveredItTakesTheHighlight) {
    PresetFixture f({"A", "B"});
    // Applied and then edited, so the menu also has the update item, and that row is checked for
    // red as well.
    f.commands().applyPresetByName("A");
    f.in->pick([](CanvasView &c) { c.document().framing.bgPadding = 44; });
    f.window.show();
    QMenu *menu = openMenu(f, "A");
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(40, 40));
    QApplication::processEvents();
    ASSERT_EQ(menuTitles(menu).last(), LE("削除"));
    std::vector<int> red = redPixelsPerItem(menu);
    EXPECT_GT(red.back(), 10);
    for (std::size_t i = 0; i + 1 < red.size(); ++i)
        EXPECT_EQ(red[i], 0) << menuTitles(menu)[int(i)].toStdString();
    EXPECT_TRUE(menu->grab().save(galleryDir() + "/framing-preset-menu-delete.png"));

    // Stands in for the mouse: the active item is drawn highlighted, and then none of its pixels
    // may count as red.
    menu->setActiveAction(menu->actions().last());
    QApplication::processEvents();
    EXPECT_EQ(redPixelsPerItem(menu).back(), 0);
    EXPECT_TRUE(menu->grab().save(galleryDir() + "/framing-preset-menu-delete-hovered.png"));
    menu->close();
}

TEST(FramingPresetSheet, ProposesAFreeNameSavesUnderAFreeNameAndSelectsTheCard) {
    // The proposal is the name in the interface language; a preset of that name takes it.
    PresetFixture f({"B", LE("マイプリセット")});
    QWidget &window = f.window;
    window.resize(800, 600);
    window.show();
    f.section->saveTile()->onClick();
    FramingPresetSheet *sheet = f.section->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->nameField()->text(), LE("マイプリセット") + " 2");
    // The whole proposal is selected, so typing replaces it.
    EXPECT_EQ(sheet->nameField()->selectedText(), LE("マイプリセット") + " 2");
    EXPECT_EQ(sheet->chips()->arranged().size(),
              std::size_t(framingSummaryChips(*f.canvas).size()));
    // Trimmed to B, which is taken, so the preset is saved as B 2.
    sheet->nameField()->setText(QStringLiteral(" B "));
    sheet->defaultSwitch()->click();
    sheet->confirmNewPreset();
    settleSheets();
    EXPECT_FALSE(f.section->sheet());
    EXPECT_EQ(f.state.currentPresetName, QString("B 2"));
    EXPECT_EQ(PresetStore::defaultName(), QString("B 2"));
    EXPECT_TRUE(FramingPresetSection::cardSelected(f.section->card("B 2")));
    EXPECT_EQ(f.toasts.back(), LE(QStringLiteral("プリセット「%@」を保存しました"), "B 2"));

    // With a current preset P the proposal is P 2; spaces only save as プリセット.
    f.section->showNewPresetDialog();
    // The whole current name is the base: the 2 in B 2 is not counted up to 3 but gets another
    // number after it.
    EXPECT_EQ(f.section->sheet()->nameField()->text(), "B 2 2");
    f.section->sheet()->nameField()->setText(QStringLiteral("  \t "));
    f.section->sheet()->confirmNewPreset();
    settleSheets();
    EXPECT_EQ(f.state.currentPresetName, QString("プリセット"));
    // The default switch was not clicked in this second sheet, so the earlier default stays.
    EXPECT_EQ(PresetStore::defaultName(), QString("B 2"));

    // Cancelling and Escape save nothing.
    const std::size_t count = f.names().size();
    f.section->showNewPresetDialog();
    QTest::keyClick(f.section->sheet(), Qt::Key_Escape);
    settleSheets();
    EXPECT_FALSE(f.section->sheet());
    EXPECT_EQ(f.names().size(), count);
}

TEST(FramingPresetSheet, Grabbed) {
    PresetFixture f({"A"});
    // Several settings are changed before the sheet opens, so that its summary has at least five
    // chips to arrange.
    f.f().bgPadding = 24.9;
    f.f().bgRotation = 0.5;
    f.f().bgBrightness = 0.03;
    f.f().bgAlignX = 0.2;
    f.window.resize(800, 600);
    f.window.show();
    f.section->showNewPresetDialog();
    FramingPresetSheet *sheet = f.section->sheet();
    ASSERT_NE(sheet, nullptr);
    QApplication::processEvents();
    EXPECT_GE(sheet->chips()->arranged().size(), 5u);
    EXPECT_TRUE(sheet->grab().save(galleryDir() + "/framing-preset-sheet.png"));
    sheet->dismissPresetDialog();
}

} // namespace
} // namespace pictavo
