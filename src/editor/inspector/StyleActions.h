#pragma once

#include "document/Color.h"

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace pictavo {

class CanvasView;
class Defaults;

// What the text, line and effect controls of the inspector do once their value is read: each
// action writes the next annotation's default while nothing is selected (the line ends always,
// and remember them for the next editor), changes the selection through the canvas's setters,
// and then asks the inspector for the follow-up its control needs. No widgets here: the
// controls' adapter reads a value and calls the matching action.
class StyleActions {
public:
    struct Hooks {
        std::function<void()> updateInspectorMode;
        std::function<void()> syncObjectControls;
        std::function<void()> updateContextualControls; // for the current tool
        std::function<void()> focusCanvas;
        // A short message; Toast::show when empty.
        std::function<void(const QString &text, double seconds)> toast;
    };

    // `defaults` keeps the chosen line ends; may be null (nothing remembered).
    StyleActions(CanvasView &canvas, Defaults *defaults);

    Hooks hooks;

    // --- Switches and toggle buttons
    void capToggled(bool on);
    void lineJumpToggled(bool on);
    void knockoutToggled(bool on);
    void autoContrastToggled(bool on);
    void italicToggled(bool on);
    void verticalToggled(bool on);
    void halftoneFadeInvertToggled(bool on);
    // Numbering by position; one undo step even with nothing selected.
    void counterPosToggled(bool on);

    // --- Segmented controls
    // The closed shapes' dash control: which of its neighbours stay usable.
    struct DashRows {
        bool capEnabled = false;
        bool gapEnabled = false;
    };
    DashRows dashSegChanged(int segment);
    // The line dash control (solid, dotted, dashed, taper): a taper hides the width and gap rows
    // and shows the start and end widths instead.
    static constexpr std::array<std::int64_t, 4> lineDashOrder{0, 2, 1, 3};
    struct LineDashRows {
        std::int64_t dashStyle = 0;
        bool capEnabled = true;
        bool strokeRowHidden = false;
        bool gapHidden = false;
        bool gapEnabled = false;
        bool widthPairShown = false;
        bool jumpAndWaveEnabled = true;
        double widthStart = 0, widthEnd = 0; // what the width pair shows
    };
    LineDashRows lineDashSegChanged(int segment);
    void triangleDirChanged(int segment);
    void fillPatternChanged(int segment);
    void underlineSegChanged(int segment);
    void underlineColorChanged(const std::optional<Color> &color);
    void textAlignChanged(int segment);
    void textVAlignChanged(int segment);
    void textBoxSegChanged(int segment);
    // Segments none, arc, free curve: text-path modes 0, 2, 1.
    static std::int64_t textPathModeForSegment(int segment);
    void textPathSegChanged(int segment);
    void textPathSideChanged(int segment);
    void calloutShapePicked(int index);
    // `objectRows`: the object section's controls (their follow-up re-reads the object rows)
    // rather than the inspector's halftone section.
    void halftoneStyleChanged(int segment, bool objectRows);
    void halftoneColorModeChanged(int segment, bool objectRows);
    void halftoneFadeChanged(int segment);
    void halftoneFgChanged(const std::optional<Color> &color);
    void halftoneBgChanged(const std::optional<Color> &color);
    // Whether the smart-invert body shows (mode other than 0).
    bool smartInvertModeChanged(int segment);
    void counterGroupChanged(int group);
    void counterNumberStyleChanged(int style);

    // --- Menus
    // The smart-invert style menu's items ("自動(白/黒)", "輝度反転", "差分", "固定色") and the
    // styles they stand for; answers whether the fixed-colour row shows.
    static constexpr std::array<std::int64_t, 4> smartInvertStyleMap{3, 1, 0, 2};
    bool smartInvertStylePicked(int tag);
    void smartInvertScopePicked(int tag);
    void smartInvertFixedColorChanged(const std::optional<Color> &color);
    struct PivotAnchor {
        const char *title; // source text
        double x, y;
    };
    static const std::array<PivotAnchor, 9> &pivotAnchors();
    // The anchor's title, in the current language, for the pill.
    QString rotationPivotMenuPicked(int tag);

    // The line-end chips' menu: one item per line end in code order, tagged 2 x code (+ 1 for
    // the end chip).
    struct LineEndItem {
        QString title; // in the current language
        std::int64_t lineEnd;
        int tag;
    };
    static std::array<LineEndItem, 5> lineEndItems(bool endChip);
    static const std::array<const char *, 5> &lineEndTitles(); // source texts, by code
    // An odd tag sets the end, an even one the start; default, user default and selection.
    void endChipPicked(int tag);

    // --- Buttons
    // Replaces the one selected pencil stroke with the shape it resembles; false (a message
    // says why) when the selection is not one pencil or no shape was recognised.
    bool penSnapPressed();

private:
    void focus();
    void toast(const QString &text);

    CanvasView &canvas_;
    Defaults *defaults_;
};

} // namespace pictavo
