#pragma once

#include "canvas/interaction/Alignment.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace pictavo {

class IV2Seg;

// The inspector's "整列" section: a header and two momentary segmented controls, one aligning
// or spreading the selection horizontally, one vertically. A click aligns through `align`,
// refreshes the inspector when something moved, and always gives the keys back to the canvas.
class AlignSection : public QWidget {
public:
    struct Segment {
        Alignment::Mode mode;
        const char *symbol;
        const char *tooltip; // source text
    };
    static constexpr double controlWidth = 244;
    static const std::array<Segment, 4> &horizontalSegments();
    static const std::array<Segment, 4> &verticalSegments();
    // The mode of a segment of the horizontal (vertical) control; none outside 0...3.
    static std::optional<Alignment::Mode> modeFor(bool vertical, int segment);

    // `header` turns a title into the section's header label.
    explicit AlignSection(const std::function<QWidget *(const QString &)> &header,
                          QWidget *parent = nullptr);

    IV2Seg *alignHSeg() const { return h_; }
    IV2Seg *alignVSeg() const { return v_; }

    // The canvas's alignment of its selection; the number of annotations moved.
    std::function<std::int64_t(Alignment::Mode)> align;
    std::function<void()> updateInspectorMode;
    std::function<void()> focusCanvas;

    void alignHClicked() { clicked(false); }
    void alignVClicked() { clicked(true); }

    // The tooltip the segment shows, in the current language.
    static QString segmentToolTip(bool vertical, int segment);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    IV2Seg *makeControl(const std::array<Segment, 4> &segments, bool vertical);
    void clicked(bool vertical);

    IV2Seg *h_ = nullptr;
    IV2Seg *v_ = nullptr;
};

} // namespace pictavo
