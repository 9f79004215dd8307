/*
 * Drives the track settings popover through its fields, stepper and volume slider, and reads the
 * result from the Values it hands to onApply. The tests cover the limits on typed numbers, the
 * differences for an audio clip, number format under a comma locale and the width of the label
 * column. The last two change process-wide settings and put them back at the end.
 */
#include "LookGrab.h"
#include "foundation/Localization.h"
#include "video/timeline/TrackSettingsPopoverVC.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <gtest/gtest.h>

namespace pictavo::test {
namespace {

using Popover = TrackSettingsPopoverVC;

// The five numbers all differ, so a value that lands in the wrong field shows up.
Popover::Values trackValues() {
    Popover::Values v;
    v.name = "Logo";
    v.start = 2;
    v.duration = 3;
    v.fadeIn = 0.5;
    v.fadeOut = 0.25;
    v.volume = 1;
    return v;
}

// Types `text` into the field of `tag` and finishes the edit, as Return would.
void type(Popover &p, Popover::Tag tag, const QString &text) {
    // setText does not emit editingFinished, so the signal is sent by hand. The field must exist:
    // an audio popover returns null for duration.
    p.field(tag)->setText(text);
    emit p.field(tag)->editingFinished();
}

TEST(TrackSettingsPopover, TypedNumbersAreHeldToTheirLimits) {
    Popover p(false, trackValues());
    std::vector<Popover::Values> applied;
    p.onApply = [&](const Popover::Values &v) { applied.push_back(v); };
    EXPECT_EQ(p.field(Popover::start)->text(), "2.00");

    // Text that is no number leaves the applied start at 2 while the stepper falls to 0, so one
    // step of 0.1 gives 0.10 and not 2.10.
    type(p, Popover::start, "abc");
    EXPECT_DOUBLE_EQ(applied.back().start, 2);
    EXPECT_DOUBLE_EQ(p.stepperValue(Popover::start), 0);
    p.step(Popover::start, 0.1); // the next click starts from 0
    EXPECT_EQ(p.field(Popover::start)->text(), "0.10");
    EXPECT_DOUBLE_EQ(applied.back().start, 0.1);

    // Zero and negative lengths both end at the shortest length, 0.1, whereas a fade may go down
    // to 0.
    for (const char *d : {"0", "-1"}) {
        type(p, Popover::duration, d);
        EXPECT_DOUBLE_EQ(applied.back().duration, 0.1) << d;
    }
    type(p, Popover::fadeIn, "-2");
    EXPECT_DOUBLE_EQ(applied.back().fadeIn, 0);
    EXPECT_EQ(p.volumeSlider()->maximum(), Popover::sliderScale); // opacity stops at 100 %
    p.volumeSlider()->setValue(40);
    EXPECT_DOUBLE_EQ(applied.back().volume, 0.4);
    EXPECT_EQ(p.volumeLabel()->text(), "40%");
}

TEST(TrackSettingsPopover, AudioHasNoLengthRowAndReportsItsLengthUnchanged) {
    Popover::Values v = trackValues();
    // Shorter than the 0.1 that a typed length is raised to, so applying that limit here would
    // change the value and fail the test.
    v.duration = 0.05;
    Popover p(true, v);
    std::vector<Popover::Values> applied;
    p.onApply = [&](const Popover::Values &got) { applied.push_back(got); };
    EXPECT_EQ(p.field(Popover::duration), nullptr);
    // Audio volume goes up to twice the full scale, 200 %.
    EXPECT_EQ(p.volumeSlider()->maximum(), 2 * Popover::sliderScale);
    type(p, Popover::fadeOut, "1");
    EXPECT_DOUBLE_EQ(applied.back().duration, 0.05);
}

TEST(TrackSettingsPopover, NumbersReadTheSameInACommaLocale) {
    const QLocale before;
    // In German the comma is the decimal sign and the point groups digits, so reading "1.50" by
    // the default locale would not give 1.5.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    {
        Popover p(false, trackValues());
        Popover::Values got;
        p.onApply = [&](const Popover::Values &v) { got = v; };
        type(p, Popover::start, "1.50");
        EXPECT_DOUBLE_EQ(got.start, 1.5);
        EXPECT_EQ(p.field(Popover::fadeOut)->text(), "0.25");
    }
    QLocale::setDefault(before);
}

} // namespace
} // namespace pictavo::test

namespace pictavo::test {
namespace {

// Grabbed in English, Japanese and German for a look: the labels wrap inside a column of
// 88–132 points.
TEST(TrackSettingsPopover, LabelColumnIsHeldTo88Through132InEveryLanguage) {
    const AppLanguage before = L10n::shared().language();
    for (AppLanguage lang : {AppLanguage::en, AppLanguage::ja, AppLanguage::de}) {
        L10n::shared().setLanguage(lang);
        // Built after the language is set, a new popover for each language, so that its labels are
        // measured in that language.
        Popover p(false, trackValues());
        EXPECT_GE(p.labelColumnWidth(), 88);
        EXPECT_LE(p.labelColumnWidth(), 132);
        p.adjustSize();
        ::pictavo::test::saveLookGrab(p.grab(), QStringLiteral("TrackSettingsPopover"),
                                      QStringLiteral("track-settings-%1").arg(int(lang)));
    }
    L10n::shared().setLanguage(before);
}

} // namespace
} // namespace pictavo::test
