#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pictavo {

class CanvasDocument;
class CanvasView;
class Defaults;
class IV2Seg;
class KeyframeCurveEditor;

// The timeline's ease popover for one keyframe: its five ease choices (four presets and a
// custom curve), the curve editor, the four control-point fields, delete, save as preset and
// apply. Every edit lands at once, each one undo step (a whole curve drag is one).
class KeyframeEasePopover : public QWidget {
public:
    struct Hooks {
        std::function<CanvasView *()> canvas;
        // Makes an easing edit of an annotation (`write`: false when it wrote nothing) and shows
        // it (VideoMode::editEasing); without it the canvas redraws what the new timing moved.
        std::function<void(std::int64_t index, const std::function<bool()> &write)> editEasing;
        // Renders the shown frame again (video mode): a key was deleted.
        std::function<void()> seek;
        // The keyframe was deleted: the timeline forgets its key and refreshes.
        std::function<void()> keyDeleted;
        std::function<void(const QString &text, double seconds)> toast;
        Defaults *defaults = nullptr;
    };

    // The defaults key of the saved curves, newest first.
    static constexpr const char *presetsKey = "tlEaseUserPresets";
    static constexpr std::size_t maxPresets = 8;
    static constexpr int contentWidth = 280, contentHeight = 322;

    KeyframeEasePopover(Hooks hooks, std::int64_t annIndex, std::int64_t keyIndex,
                        QWidget *parent = nullptr);

    // "◆ 01:15.3 · 補間" for a key at `t` seconds.
    static QString titleText(double t);
    // The curve after typing `text` into field `tag` (0 x1, 1 y1, 2 x2, 3 y2) of `current`: x
    // held to 0 … 1, y to −0.5 … 1.5; none when the text is no number or the tag is out of range.
    static std::optional<std::vector<double>> typedCurve(const std::vector<double> &current,
                                                         int tag, const QString &text);
    // The saved list with `curve` in front, its equals dropped, at most maxPresets; anything
    // stored that is not a list of number lists counts as empty.
    static nlohmann::json presetsWith(const std::optional<nlohmann::json> &stored,
                                      const std::vector<double> &curve);
    // A 22 × 16 segment icon: the curve, with its control points dotted when `custom`.
    static QImage easeCurveImage(const std::vector<double> &cp, bool custom);

    std::int64_t annIndex() const { return ann_; }
    std::int64_t keyIndex() const { return key_; }
    IV2Seg *easeControl() const { return seg_; }
    KeyframeCurveEditor *curveEditor() const { return curve_; }
    QLineEdit *field(int tag) const;
    QLabel *title() const { return title_; }

    // The actions, as the controls call them.
    void easeSegChanged(int segment);
    void cpFieldChanged(int tag);
    void curveBegin();
    void curveChanged(const std::vector<double> &cp);
    void deletePressed();
    void savePreset();
    void apply() { close(); }

private:
    std::vector<double> currentCurve() const;
    void showFields(const std::vector<double> &cp);
    void setCustomIcon(const std::vector<double> &cp);
    // Runs `write` as an easing edit of the popover's annotation, shown at once.
    void edit(const std::function<bool(CanvasDocument &)> &write);

    Hooks hooks_;
    std::int64_t ann_, key_;
    QLabel *title_ = nullptr;
    IV2Seg *seg_ = nullptr;
    KeyframeCurveEditor *curve_ = nullptr;
    std::vector<QLineEdit *> fields_;
};

} // namespace pictavo
