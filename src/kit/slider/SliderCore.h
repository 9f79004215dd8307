#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace pictavo {

// The rules of a labelled slider row, without widgets: the logical value (which may lie above the
// track's maximum when overflow is allowed), detents and snapping of drags, the field's display and
// bare strings, typed values, arrow steps in display units, a moving maximum, and the order of
// the owner's callbacks (begin, change…, end), on which one drag being one undo step depends.
// Values set by the owner never call back.
class SliderCore {
public:
    // Where a track movement came from: a press (begins the gesture), a drag step, the release
    // (ends it), or the keyboard (neither begins nor ends).
    enum class Phase { press, move, release, keyboard };

    SliderCore(const QString &rawTitle, double lower, double upper);

    // Owner configuration.
    std::function<QString(double)> format;  // renders a value for the field
    QString unit;                           // appended to purely numeric text
    std::function<double(double)> fromText; // display units → value (identity)
    std::function<void(double)> onChange;
    std::function<void()> onBegin;
    std::function<void()> onEnd;
    std::vector<double> detents;
    double detentRadius = 0; // ≤ 0: no detents
    double snap = 0;         // ≤ 0: no quantum
    double displayStep = 1;  // arrow-key step in display units
    bool allowOverflow = false;

    // Called whenever the field's text or selection changes (the widget mirrors it).
    std::function<void()> onFieldUpdate;

    // The owner's write: no callback.
    void setValue(double v);
    // Replaces the formatter and re-renders the field from the track's value.
    void setFormat(std::function<QString(double)> f);
    void setDynamicMax(double m, bool clampValue);

    // The track moved to `v` (already within the track's range). A press begins the gesture
    // and a release ends it; either reports a change only when it moved the track (a press on
    // the knob, or a release where the last drag step left it, changes nothing).
    void sliderMoved(double v, Phase phase);
    // The field's text was committed (Return or end of editing).
    void fieldCommitted(const QString &text);
    // Up (+1) or Down (−1) in the field.
    void arrowStep(int direction);
    // The field took the focus: it shows the bare number, all selected.
    void beginEditing();

    double lower() const { return lower_; }
    double sliderMin() const { return lower_; }
    double sliderMax() const { return max_; }
    double sliderValue() const { return slider_; }
    double overflowValue() const { return overflow_; }
    // `overflowValue` with overflow allowed, else the track's value.
    double currentValue() const;
    QString fieldText() const { return fieldText_; }
    bool fieldAllSelected() const { return fieldSelected_; }

    QString displayString(double v) const;
    QString bareString() const;
    double currentDisplay() const;

    // The default formatter: the value truncated toward zero to a 64-bit integer; values beyond
    // that range are held at its ends and NaN reads 0.
    static QString defaultFormat(double v);
    // The unit of a row by its untranslated title; empty for titles without one.
    static QString unitForTitle(const QString &rawTitle);
    // Number characters (any script), "." and "-" in order.
    static QString keepNumberText(const QString &text);
    // The detent a value catches: the nearest (the earlier on a tie) when at most `radius` away.
    static std::optional<double> detentFor(double v, const std::vector<double> &detents,
                                           double radius);
    // The typed text as a number: its number characters parsed; 0 when that fails or overflows.
    static double parseTyped(const QString &text);

private:
    void applyDisplay(double x);
    void setSlider(double v);
    void setField(const QString &text, bool selectAll);

    double lower_;
    double max_;
    double slider_;
    double overflow_ = 0;
    QString fieldText_ = QStringLiteral("0");
    bool fieldSelected_ = false;
};

} // namespace pictavo
