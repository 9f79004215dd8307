/*
 * Checks the decisions behind the preset bar as plain values first, then checks that the widget
 * shows them unchanged. `decide` turns the current name, the modified flag, the default name and
 * the preset count into one state for the bar, and `cardMarks` does the same for a single card.
 * The widget test passes decided states to real `FramingPresetBarView` objects, reads them back
 * and clicks the pills. The digit test reads the real `PresetStore`, so it needs at least one
 * preset there.
 */
#include "editor/framing/FramingPresetBar.h"
#include "LookGrab.h"
#include "document/presets/PresetStore.h"
#include "editor/framing/FramingPresetBarView.h"
#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <gtest/gtest.h>

namespace pictavo {
namespace {

// Takes the colour by value, so the caller's colour keeps its own alpha.
QColor alpha(QColor c, double a) {
    c.setAlphaF(float(a));
    return c;
}

TEST(FramingPresetBar, ThreeStatesWithTheirMarksAndColours) {
    const QColor ring = EditorTheme::selRing();
    const QString shadow = QStringLiteral("影つき");

    // Named and clean, the default preset.
    PresetBarState clean = FramingPresetBar::decide(shadow, false, shadow, 6);
    EXPECT_EQ(clean.name, shadow);
    EXPECT_FALSE(clean.nameDim);
    EXPECT_FALSE(clean.kickerHidden);
    EXPECT_TRUE(clean.starHidden);
    EXPECT_TRUE(clean.buttonsHidden);
    EXPECT_FALSE(clean.defaultChipHidden);
    EXPECT_TRUE(clean.noteHidden);
    EXPECT_EQ(clean.dotFill, ring);
    EXPECT_EQ(clean.barBackground, alpha(ring, 0.12));
    EXPECT_EQ(clean.barBorder, alpha(ring, 0.3));
    // The expected text goes through the same `LE` lookup, so the check does not depend on the
    // current language.
    EXPECT_EQ(clean.countText, LE("%d 件", 6));

    // Named and modified: orange bar, yellow dot, update and discard offered, no chip.
    PresetBarState dirty = FramingPresetBar::decide(shadow, true, shadow, 6);
    EXPECT_TRUE(dirty.dirty);
    EXPECT_TRUE(dirty.kickerHidden);
    EXPECT_FALSE(dirty.starHidden);
    EXPECT_FALSE(dirty.buttonsHidden);
    // The default name equals the current one here too, so it is the modified flag alone that
    // hides the chip.
    EXPECT_TRUE(dirty.defaultChipHidden);
    EXPECT_EQ(dirty.dotFill, QColor::fromRgbF(1.0f, 0.84f, 0.04f, 1));
    EXPECT_EQ(dirty.barBackground, QColor::fromRgbF(1.0f, 0.62f, 0.04f, 0.12f));
    EXPECT_EQ(dirty.barBorder, QColor::fromRgbF(1.0f, 0.62f, 0.04f, 0.45f));

    // Custom: a modified flag without a name is no drift from anything.
    PresetBarState custom = FramingPresetBar::decide(std::nullopt, true, shadow, 0);
    // With no name given, the bar falls back to this translated label, dimmed to set it apart from
    // a real preset name.
    EXPECT_EQ(custom.name, LE("カスタム"));
    EXPECT_TRUE(custom.nameDim);
    EXPECT_FALSE(custom.dirty);
    EXPECT_TRUE(custom.kickerHidden);
    EXPECT_TRUE(custom.starHidden);
    EXPECT_TRUE(custom.buttonsHidden);
    EXPECT_TRUE(custom.defaultChipHidden);
    EXPECT_EQ(custom.dotFill, ring);
}

TEST(FramingPresetBar, CardsMarkTheCurrentAndTheDefaultPreset) {
    const QString a = QStringLiteral("A"), b = QStringLiteral("B");
    struct Case {
        QString card;
        std::optional<QString> current;
        bool modified;
        std::optional<QString> def;
        bool dirtyShown, pinShown;
        // Expected border width: 2 for the current card, 0 for others. In the third row the
        // modified flag belongs to A, so card B gets the pin as default but neither dirty label
        // nor border.
        double border;
    };
    const Case cases[] = {
        {a, a, false, b, false, false, 2},
        {a, a, true, a, true, true, 2},
        {b, a, true, b, false, true, 0},
        {a, std::nullopt, true, std::nullopt, false, false, 0},
        // A current name the store no longer has marks no other card.
        {b, QStringLiteral("gone"), false, std::nullopt, false, false, 0},
    };
    for (const Case &c : cases) {
        const PresetCardMarks m = FramingPresetBar::cardMarks(c.card, c.current, c.modified, c.def);
        // The marks store hidden flags while the table lists what is shown, hence the negation.
        EXPECT_EQ(!m.dirtyLabelHidden, c.dirtyShown) << c.card.toStdString();
        EXPECT_EQ(!m.pinBadgeHidden, c.pinShown) << c.card.toStdString();
        EXPECT_EQ(m.borderWidth, c.border) << c.card.toStdString();
        // A card without a border must carry no colour at all, not just a width of 0.
        EXPECT_EQ(m.borderColor.has_value(), c.border > 0);
    }
}

TEST(FramingPresetBar, DigitsApplyOnlyPresetsThatExist) {
    const std::vector<QString> five{"1", "2", "3", "4", "5"};
    // Indexes count from 0, so the digit 1 asks for index 0.
    EXPECT_EQ(FramingPresetBar::presetNameAt(five, 0), QStringLiteral("1"));
    EXPECT_EQ(FramingPresetBar::presetNameAt(five, 4), QStringLiteral("5"));
    EXPECT_EQ(FramingPresetBar::presetNameAt(five, 8), std::nullopt); // "9" with five presets
    EXPECT_EQ(FramingPresetBar::presetNameAt(five, -1), std::nullopt);
    EXPECT_EQ(FramingPresetBar::presetNameAt({}, 0), std::nullopt);

    std::vector<QString> applied;
    const auto all = PresetStore::all();
    // Fatal, because `all[0]` is read below and an empty store would make that out of bounds.
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(FramingPresetBar::applyPresetByIndex(
        0, [&](const QString &name) { applied.push_back(name); }));
    // The size is one past the last valid index. The callback must stay silent as well, which the
    // single entry in `applied` confirms.
    EXPECT_FALSE(FramingPresetBar::applyPresetByIndex(
        std::int64_t(all.size()), [&](const QString &name) { applied.push_back(name); }));
    EXPECT_EQ(applied, std::vector<QString>{all[0].name});
}

TEST(FramingPresetBar, TheBarShowsEachStateItIsGiven) {
    const QString shadow = QStringLiteral("影つき");
    struct Case {
        const char *what;
        std::optional<QString> current;
        bool modified;
        std::optional<QString> def;
    };
    const Case cases[] = {
        {"named and clean, the default", shadow, false, shadow},
        {"named and modified", shadow, true, shadow},
        {"custom", std::nullopt, false, shadow},
        {"a name the store no longer has", QStringLiteral("消えた"), false, shadow},
    };
    QWidget strip;
    strip.setStyleSheet(QStringLiteral("background: #1e1e22;"));
    // Four bars at 50 pixels each plus the top gap of 8 give a height of 208; the bars sit at y 8,
    // 58, 108 and 158.
    strip.setFixedSize(296, 4 * 50 + 8);
    int y = 8;
    std::vector<FramingPresetBarView *> bars;
    for (const Case &c : cases) {
        // The strip owns the bar as its parent, so the raw pointers kept in `bars` are valid only
        // while `strip` lives.
        auto *bar = new FramingPresetBarView(&strip);
        bar->move(14, y);
        y += 50;
        const PresetBarState state = FramingPresetBar::decide(c.current, c.modified, c.def, 6);
        bar->show(state);
        bars.push_back(bar);
        EXPECT_EQ(bar->name()->text(), state.name) << c.what;
        // `isHidden` reads the widget's own flag. `isVisible` would be false for every part here,
        // since the strip is not shown yet.
        EXPECT_EQ(bar->kicker()->isHidden(), state.kickerHidden) << c.what;
        EXPECT_EQ(bar->star()->isHidden(), state.starHidden) << c.what;
        EXPECT_EQ(bar->updateButton()->isHidden(), state.buttonsHidden) << c.what;
        EXPECT_EQ(bar->discardButton()->isHidden(), state.buttonsHidden) << c.what;
        EXPECT_EQ(bar->defaultChip()->isHidden(), state.defaultChipHidden) << c.what;
        EXPECT_TRUE(bar->note()->isHidden()) << c.what;
        EXPECT_EQ(bar->dotFill(), state.dotFill) << c.what;
        EXPECT_EQ(bar->barBackground(), state.barBackground) << c.what;
        EXPECT_EQ(bar->barBorder(), state.barBorder) << c.what;
        EXPECT_EQ(bar->name()->palette().color(QPalette::WindowText),
                  state.nameDim ? EditorTheme::textDim() : EditorTheme::text())
            << c.what;
    }
    // The missing name shows; the modified bar offers both pills.
    EXPECT_EQ(bars[3]->name()->text(), QStringLiteral("消えた"));
    // `decide` gets no list of presets, so it treats a vanished name like any other; the chip is
    // hidden because the name differs from the default.
    EXPECT_TRUE(bars[3]->defaultChip()->isHidden());
    EXPECT_FALSE(bars[1]->updateButton()->isHidden());

    // One update click against two discard clicks gives different counts, so swapped callbacks
    // would be noticed.
    int updates = 0, discards = 0;
    bars[1]->onUpdate = [&] { ++updates; };
    bars[1]->onDiscard = [&] { ++discards; };
    bars[1]->updateButton()->click();
    bars[1]->discardButton()->click();
    bars[1]->discardButton()->click();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(discards, 2);

    strip.show();
    const QString dir = test::lookGrabFolderOrScratch(QStringLiteral("FramingPresetBar"));
    // `save` returns false when the picture cannot be written, so an unwritable folder fails the
    // test.
    EXPECT_TRUE(strip.grab().save(dir + "/framing-preset-bar-states.png"));
}

TEST(FramingPresetBar, NamesCompareAsTheStoreComparesThem) {
    // The same name written with a combining mark and precomposed.
    const QString composed = QStringLiteral("ガ");
    const QString decomposed = QString::fromUtf8("\xe3\x82\xab\xe3\x82\x99");
    // `QString` compares code units without normalising. If the two spellings were already equal,
    // the checks below would prove nothing.
    ASSERT_NE(composed, decomposed);
    EXPECT_FALSE(FramingPresetBar::decide(composed, false, decomposed, 1).defaultChipHidden);
    // The card uses one spelling, the current and default names the other, so the border and the
    // pin each depend on a comparison that ignores the difference.
    const PresetCardMarks m = FramingPresetBar::cardMarks(decomposed, composed, false, composed);
    EXPECT_EQ(m.borderWidth, 2);
    EXPECT_FALSE(m.pinBadgeHidden);
}

} // namespace
} // namespace pictavo
