// The slider row's rules without widgets: detents, snap, strings, typed values, arrow steps, the
// moving maximum and the order of the owner's callbacks.
#include "kit/slider/SliderCore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pictavo;

namespace {

// Records the callbacks in order: "begin", "change(11)", "end".
struct Recorder {
    std::vector<std::string> events;
    // Takes over all three callbacks of the core. Values are written with 12 significant digits,
    // so a tiny floating-point error in a step such as 0.11 does not break the comparison.
    void attach(SliderCore &core) {
        core.onBegin = [this] { events.push_back("begin"); };
        core.onEnd = [this] { events.push_back("end"); };
        core.onChange = [this](double v) {
            events.push_back("change(" + QString::number(v, 'g', 12).toStdString() + ")");
        };
    }
};

using SliderEvents = std::vector<std::string>;

} // namespace

// A dragged value is first pulled to a detent within the radius, then rounded to the snap step; a
// radius or step of 0 switches that stage off. The report, the knob and the logical value must all
// agree on the result.
TEST(SliderCore, DragDetentsAndSnap) {
    struct Case {
        const char *what;
        std::vector<double> detents;
        double radius;
        double snap;
        double drag;
        double expected;
    };
    // A distance equal to the radius still catches: 8 is 2 away from 10. The value 5 is 1 away
    // from both 4 and 6 and goes to the one listed first. In the last case 6.5 catches at 7, and 7
    // / 5 = 1.4 rounds to one step, giving 5.
    const Case cases[] = {
        {"inside the radius catches", {0, 10}, 2, 0, 1.5, 0},
        {"outside the radius stays", {0, 10}, 2, 0, 2.5, 2.5},
        {"at the radius catches", {0, 10}, 2, 0, 8, 10},
        {"a tie goes to the earlier detent", {4, 6}, 2, 0, 5, 4},
        {"radius 0 switches detents off", {0, 10}, 0, 0, 0.5, 0.5},
        {"snap rounds half away from zero", {}, 0, 5, 12.5, 15},
        {"negative half rounds away from zero", {}, 0, 5, -12.5, -15},
        {"detent first, then snap", {7}, 1, 5, 6.5, 5},
    };
    for (const Case &c : cases) {
        SliderCore core("x", -100, 100);
        core.detents = c.detents;
        core.detentRadius = c.radius;
        core.snap = c.snap;
        // Lies outside the slider's range, so a callback that did not fire cannot pass for a
        // result.
        double reported = -999;
        core.onChange = [&](double v) { reported = v; };
        core.sliderMoved(c.drag, SliderCore::Phase::move);
        EXPECT_DOUBLE_EQ(reported, c.expected) << c.what;
        EXPECT_DOUBLE_EQ(core.sliderValue(), c.expected) << c.what;
        EXPECT_DOUBLE_EQ(core.overflowValue(), c.expected) << c.what;
    }
}

TEST(SliderCore, GesturePhases) {
    SliderCore core("x", 0, 100);
    Recorder rec;
    rec.attach(core);
    // The press opens the gesture before its own change is reported, and the release reports its
    // change before closing it. A keyboard move is a bare change with no begin or end around it.
    core.sliderMoved(1, SliderCore::Phase::press);
    core.sliderMoved(2, SliderCore::Phase::move);
    core.sliderMoved(3, SliderCore::Phase::release);
    core.sliderMoved(4, SliderCore::Phase::keyboard);
    EXPECT_EQ(rec.events,
              (SliderEvents{"begin", "change(1)", "change(2)", "change(3)", "end", "change(4)"}));
    // A press on the knob and a release where the drag left it change nothing themselves.
    rec.events.clear();
    // The keyboard move above left the value at 4, so this press changes nothing, though it still
    // opens a gesture.
    core.sliderMoved(4, SliderCore::Phase::press);
    core.sliderMoved(5, SliderCore::Phase::move);
    core.sliderMoved(5, SliderCore::Phase::release);
    EXPECT_EQ(rec.events, (SliderEvents{"begin", "change(5)", "end"}));
}

// A commit filters the text, parses it and falls back to 0 when no number results. The lower bound
// is applied next, and the upper bound too unless overflow is allowed. What comes out is reported
// as one whole gesture.
TEST(SliderCore, TypedValues) {
    struct Case {
        const char *what;
        double lower, upper;
        bool overflow;
        QString typed;
        double reported;
        double knob;
        QString field;
    };
    // Value, knob and field can differ: with overflow, 250 is reported and shown while the knob
    // stops at 100, and 12.5 is kept whole although the field reads 12px. The 400 nines exceed
    // what a double can hold, so parsing fails and 0 is committed even with overflow allowed.
    const Case cases[] = {
        {"a lone minus commits 0", -50, 100, false, "-", 0, 0, "0px"},
        {"an empty field commits 0", -50, 100, false, "", 0, 0, "0px"},
        {"0 is raised to the lower bound", 10, 100, false, "", 10, 10, "10px"},
        {"overflow keeps the typed value, knob at the end", 0, 100, true, "250", 250, 100, "250px"},
        {"without overflow the maximum holds", 0, 100, false, "250", 100, 100, "100px"},
        {"the unit and other letters are dropped", 0, 100, false, "42px", 42, 42, "42px"},
        {"digits of other scripts do not parse", 0, 100, false, "٤٢", 0, 0, "0px"},
        {"a number beyond the double range commits 0", 0, 100, true, QString(400, u'9'), 0, 0,
         "0px"},
        {"a decimal", 0, 100, false, "12.5", 12.5, 12.5, "12px"},
    };
    for (const Case &c : cases) {
        SliderCore core("幅", c.lower, c.upper);
        core.allowOverflow = c.overflow;
        Recorder rec;
        rec.attach(core);
        core.fieldCommitted(c.typed);
        const std::string change =
            "change(" + QString::number(c.reported, 'g', 12).toStdString() + ")";
        EXPECT_EQ(rec.events, (SliderEvents{"begin", change, "end"})) << c.what;
        EXPECT_DOUBLE_EQ(core.sliderValue(), c.knob) << c.what;
        EXPECT_EQ(core.fieldText(), c.field) << c.what;
    }
}

TEST(SliderCore, ArrowStepsInDisplayUnits) {
    SliderCore core("不透明度", 0, 1);
    core.setFormat([](double v) { return QString::number(std::lround(v * 100)); });
    // Has to undo the formatter. The step is taken on the displayed number: 0.10 shows as 10, the
    // arrow makes it 11, and 11 / 100 gives 0.11. Without the division the step would land far
    // outside the range of 0 to 1.
    core.fromText = [](double x) { return x / 100; };
    core.setValue(0.10);
    Recorder rec;
    rec.attach(core);
    core.arrowStep(+1);
    EXPECT_EQ(rec.events, (SliderEvents{"begin", "change(0.11)", "end"}));
    EXPECT_EQ(core.fieldText(), "11");
    EXPECT_TRUE(core.fieldAllSelected());

    SliderCore plain("x", 0, 100);
    plain.setValue(10);
    Recorder r2;
    r2.attach(plain);
    plain.arrowStep(+1);
    EXPECT_EQ(r2.events, (SliderEvents{"begin", "change(11)", "end"}));
    EXPECT_EQ(plain.fieldText(), "11");
    EXPECT_TRUE(plain.fieldAllSelected());
    // Two steps down from 11 end at 9, so the steps build on one another.
    plain.arrowStep(-1);
    plain.arrowStep(-1);
    EXPECT_DOUBLE_EQ(plain.sliderValue(), 9);
}

TEST(SliderCore, DynamicMaximum) {
    SliderCore clamp("幅", 0, 100);
    clamp.setValue(80);
    Recorder rec;
    rec.attach(clamp);
    // Asked to clamp, the core pulls 80 down to the new maximum and reports it. The change stands
    // alone, without begin and end, because no user gesture caused it.
    clamp.setDynamicMax(50, true);
    EXPECT_EQ(rec.events, (SliderEvents{"change(50)"}));
    EXPECT_DOUBLE_EQ(clamp.sliderValue(), 50);
    EXPECT_EQ(clamp.fieldText(), "50px");

    SliderCore keep("幅", 0, 100);
    keep.setValue(80);
    Recorder rec2;
    rec2.attach(keep);
    // Without clamping the owner hears nothing and the value stays 80; the knob just sits at the
    // end of the shorter track.
    keep.setDynamicMax(50, false);
    EXPECT_TRUE(rec2.events.empty());
    EXPECT_DOUBLE_EQ(keep.sliderValue(), 50) << "the knob moves to the end";
    EXPECT_EQ(keep.fieldText(), "80px") << "the field keeps the value";

    SliderCore below("x", 10, 100);
    // A maximum below the lower bound is raised to 0.01 above it, here 10 + 0.01, so the range
    // does not become empty.
    below.setDynamicMax(3, false);
    EXPECT_DOUBLE_EQ(below.sliderMax(), 10.01);
    SliderCore tiny("x", 0, 100);
    tiny.setDynamicMax(100.005, false);
    EXPECT_DOUBLE_EQ(tiny.sliderMax(), 100) << "a change of 0.01 or less is ignored";

    // The logical value is 250 with the knob held at 100. Raising the maximum to 300 leaves
    // nothing to clamp, and the knob does not move to 250 by itself.
    SliderCore over("x", 0, 100);
    over.allowOverflow = true;
    over.fieldCommitted("250");
    Recorder rec3;
    rec3.attach(over);
    over.setDynamicMax(300, true);
    EXPECT_TRUE(rec3.events.empty()) << "250 is not above the new maximum";
    EXPECT_DOUBLE_EQ(over.sliderValue(), 100) << "the knob stays where it was";
}

// The unit comes from the title and is added to text that reads as a plain number. The bare string
// is the number without unit or suffix, and is empty when the formatter gives a word.
TEST(SliderCore, DisplayAndBareStrings) {
    struct Case {
        const char *what;
        QString title;
        std::function<QString(double)> format;
        double value;
        QString display;
        QString bare;
    };
    const auto oneDecimal = [](double v) { return QString::number(v, 'f', 1); };
    const auto word = [](double) { return QStringLiteral("Auto"); };
    const auto pct = [](double v) { return QString::number(v) + "%"; };
    // The default formatter drops the fraction, so -3.7 reads -3. Values too large for a 64-bit
    // integer stop at its limits, and NaN reads as 0, so converting to an integer stays defined.
    const Case cases[] = {
        {"numeric text gets the unit", "線の太さ", oneDecimal, 1.5, "1.5px", "1.5"},
        {"a word keeps no unit", "線の太さ", word, 3, "Auto", ""},
        {"its own suffix, no second unit", "明度", pct, 40, "40%", "40"},
        {"unknown titles have no unit", "不明", oneDecimal, 2, "2.0", "2.0"},
        {"default formatter truncates toward zero", "角度", nullptr, -3.7, "-3°", "-3"},
        {"leading spacing unit", "行間", nullptr, 2, "2×", "2"},
        {"default formatter holds huge values", "x", nullptr, 1e300, "9223372036854775807",
         "9223372036854775807"},
        {"default formatter holds huge negatives", "x", nullptr, -1e300, "-9223372036854775808",
         "-9223372036854775808"},
        {"NaN reads 0", "x", nullptr, std::nan(""), "0", "0"},
    };
    for (const Case &c : cases) {
        // Bounds wider than the largest test value, so the knob's clamping does not interfere with
        // the formatter cases.
        SliderCore core(c.title, -2e300, 2e300);
        if (c.format)
            core.setFormat(c.format);
        core.setValue(c.value);
        EXPECT_EQ(core.fieldText(), c.display) << c.what;
        EXPECT_EQ(core.bareString(), c.bare) << c.what;
    }
}

TEST(SliderCore, OwnerWritesAndFocus) {
    SliderCore core("幅", 0, 100);
    EXPECT_EQ(core.fieldText(), "0") << "no unit until the owner sets a value";
    Recorder rec;
    rec.attach(core);
    // The knob stops at 100 while the field shows the 140 the owner wrote.
    core.setValue(140);
    EXPECT_TRUE(rec.events.empty()) << "an owner's write never calls back";
    EXPECT_DOUBLE_EQ(core.sliderValue(), 100);
    EXPECT_EQ(core.fieldText(), "140px") << "the field shows the unclamped value";
    // Editing starts from the knob's 100 and not from the 140 shown before, with the unit gone and
    // the text selected so that typing replaces it.
    core.beginEditing();
    EXPECT_EQ(core.fieldText(), "100") << "the bare number of the current value";
    EXPECT_TRUE(core.fieldAllSelected());
    // Setting the formatter re-renders from the track's value, not the logical one.
    core.setFormat([](double v) { return QString::number(v, 'f', 1); });
    EXPECT_EQ(core.fieldText(), "100.0px");
}
