#pragma once

#include "document/Annotation.h"
#include "document/ColorAdjustment.h"
#include "document/Tool.h"
#include "editor/inspector/InspectorRowRegistry.h"
#include "editor/inspector/InspectorSliders.h"
#include "editor/inspector/PaintSwatchGrids.h"
#include "editor/inspector/StyleActions.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

class QAbstractButton;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace pictavo {

class AccordionHeaderView;
class CanvasView;
class ColorWellRow;
class FontMenus;
class IV2Seg;
class Defaults;
class GradientEditing;
class StylePresetGrids;
class InspectorColorPopover;
class LabeledSlider;

// The editor's annotation inspector: every row of the tools' controls, built once per editor in
// one scroll column and kept in a registry by field name. Each control calls its setter or
// action on the editor's current canvas; a slider drag is one undo step. Which rows show is
// decided elsewhere (updateInspectorMode); until then every row built visible stays visible.
// The rows are built on first need (they are a large part of an editor's construction and none
// shows while nothing is selected): rows(), column() and presetGrids() build them, except while a
// hold is on, when they answer what exists so far.
// Closures hold the inspector weakly; the inspector is a child of its editor and goes with it.
class AnnotationInspector : public QObject {
public:
    // What the inspector asks of its editor; any may be empty.
    struct Hooks {
        std::function<CanvasView *()> canvas; // the current canvas (it changes on a load)
        std::function<void()> updateInspectorMode;
        std::function<void()> syncObjectControls;
        std::function<void(Tool)> updateContextualControls;
        std::function<void()> focusCanvas;
        // Brings the inspector's last rows into sight (a section unfolded at the bottom).
        std::function<void()> scrollInspectorToBottom;
        // Places the object picker's header pinned over the scrolled inspector.
        std::function<void()> updateObjectStickyPosition;
        // The canvas tool and the tool strip's pill.
        std::function<void(Tool)> setActiveTool;
        // The shape and line pills remember the last kind picked.
        std::function<void(Tool)> rememberShapeKind;
        std::function<void(Tool)> rememberLineKind;
        // The window's edited mark and the history badge.
        std::function<void()> refreshEditedMark;
        std::function<bool()> isBlankCanvas;
        // The smart-invert and pivot pills' menus; a test may answer instead of the menu.
        std::function<void(QWidget *pill, QMenu *menu)> popUpMenu;
        // Opens a colour chooser for a small well (tests answer here); empty: the colour panel.
        std::function<void(const QColor &, std::function<void(const QColor &)>)> pickColor;
        // An accordion header asks to open or close its section.
        std::function<void(AccordionHeaderView *)> toggleAccordion;
        // The font family and weight pills open their menus.
        std::function<void(QWidget *pill)> showFontMenu;
        std::function<void(QWidget *pill)> showWeightMenu;
        // The object rows' actions that the framing inspector carries ("imageAutoBalanceToggled",
        // "silhouetteToggled", "silhouetteSourceChanged", "objectFramePicked",
        // "objectFrameColorPillPressed", "shadowsOnToggled") with the control's value.
        std::function<void(const char *action, int value, QWidget *sender)> objectAction;
        // The easing section follows a picked segment; a curve edit is made and shown through
        // editEasing (see EasingCurveActions::Hooks).
        std::function<void()> updateEasingSection;
        std::function<void(std::int64_t index, const std::function<bool()> &write)> editEasing;
        // The document tone curve (no curve for the identity) while a video shows: stored on
        // the track and the frame shown again; false outside video mode, where the curve grades
        // the screenshot.
        std::function<bool(const std::vector<std::vector<double>> &)> setVideoCurve;
        // The video track's colour while a video shows (nothing outside video mode), and its
        // setter for the four sliders' components (false outside video mode, where the sliders
        // grade the screenshot; the curve goes through setVideoCurve).
        std::function<std::optional<ColorAdjustment>()> videoColor;
        std::function<bool(const ColorAdjustment &)> setVideoColor;
        // The rows were just built: the owner places them and brings them up to date.
        std::function<void()> rowsBuilt;
    };

    // The keyframe the easing curve edits, and whether it edits every segment.
    std::optional<std::pair<std::int64_t, std::int64_t>> easingTarget;
    bool motionScopeAll = false;
    std::int64_t motionSegIdx = 0;

    // The small pictures drawn in code (counter shapes, corner styles, text boxes, dashes, line
    // ends), from InspectorIcons; a test may replace them.
    struct DrawnIcons {
        std::function<QPixmap(int)> shapeKind;   // 0...3: round, square, balloon, square balloon
        std::function<QPixmap(int)> cornerStyle; // 0...2
        std::function<QPixmap(int)> textBoxMode; // 0...3
        std::function<QPixmap(int)> dashStyle;   // 0...3
        std::function<QPixmap(int lineEnd, bool mirrored)> lineEnd;
    };
    static DrawnIcons &drawnIcons();

    AnnotationInspector(Hooks hooks, Defaults *defaults, QObject *parent = nullptr);
    ~AnnotationInspector() override;

    // Builds every row once into a new column (the caller places it in its scroll view); a later
    // call answers the same column. rowsBuilt follows the build.
    QWidget *build();
    bool isBuilt() const { return built_; }
    // While held, nothing builds the rows on its own; releasing the hold builds nothing either
    // (the next need does).
    void holdBuild(bool held) { held_ = held; }
    QWidget *column() {
        buildOnNeed();
        return column_;
    }
    InspectorRowRegistry &rows() {
        buildOnNeed();
        return rows_;
    }
    const InspectorRowRegistry &rows() const {
        const_cast<AnnotationInspector *>(this)->buildOnNeed();
        return rows_;
    }
    Hooks &hooks() { return hooks_; }
    Defaults *defaults() const { return defaults_; }
    // The object section's card builder (none without user defaults).
    std::unique_ptr<class IV2PanelBuilder> iv2Object;

    // --- Used by the row builders
    CanvasView *canvas() const;
    // A slider of the table with its callbacks (by wiring kind), registered under its field.
    LabeledSlider *slider(std::string_view field);
    // The text, line and effect actions on the current canvas, their follow-ups wired.
    std::optional<StyleActions> actions();
    void focusCanvas();
    void updateInspectorMode();
    void syncObjectControls();
    // Runs `f` on the current canvas when both the inspector and a canvas exist.
    template <class F> static auto weak(AnnotationInspector *self, F f) {
        return [p = QPointer<AnnotationInspector>(self), f](auto &&...args) {
            if (p && p->canvas())
                f(*p, *p->canvas(), std::forward<decltype(args)>(args)...);
        };
    }
    // Adds a row to the column (and registers it when named).
    void append(QWidget *row, std::string_view name = {});
    void popUpMenu(QWidget *pill, QMenu *menu);
    // A folding section's header, 268 wide with 12 points of padding, asking toggleAccordion.
    AccordionHeaderView *accordionHeader(const QString &title);
    // A menu of localised items tagged 0, 1, 2 … whose choice calls `picked` with the tag.
    QMenu *pillMenu(const QStringList &items, std::function<void(int)> picked);
    // A segmented control of labels (localised) or images, select-one, `action` with the
    // segment.
    IV2Seg *segments(const QStringList &labels, std::function<void(int)> action,
                     bool localise = true);
    IV2Seg *imageSegments(const std::vector<QPixmap> &images, std::function<void(int)> action);
    // A switch whose toggle calls `action` with its state.
    QAbstractButton *toggle(std::function<void(bool)> action);
    // Runs a style action on the current canvas.
    void act(const std::function<void(StyleActions &)> &f);
    std::function<void(const QColor &, std::function<void(const QColor &)>)> colorChooser();

    // --- Pickers
    void shapeKindPicked(int index);
    void lineKindPicked(int index);
    void cornerStylePicked(int index);
    void counterGroupPicked(int index);
    void magKindPicked(int index);
    void counterNumStylePicked(int index);
    void mosaicStylePicked(int index);
    void counterShapePicked(int index);
    // What the meshes' and pictures' owner lends the paint grids (the add cells, the
    // screenshot's thumbnail); set before the grids are rebuilt.
    PaintSwatchGrids::Hooks paintGridHooks;
    // The outline tab bar: which outline the rows show (1 or 2).
    int objOutlineTarget = 1;
    void outlineTargetPicked(int index);

    // --- Colour popover and gradient editors
    InspectorColorPopover &colorPopover();
    // Opens `content` in the popover anchored at `well`; nothing when the well has no window.
    void openColorPopover(QWidget *content, ColorWellRow *well);
    enum class GradientTarget { fill, stroke, outline, outline2 };
    void openGradientPicker(GradientTarget target, std::optional<long long> editingIndex);
    GradientEditing *gradientEditing() const { return gradientEditing_.get(); }
    // The shape, line and annotation preset areas (built with the rows).
    StylePresetGrids *presetGrids() {
        buildOnNeed();
        return presetGrids_.get();
    }
    // The gradient swatch rows rebuild after the library changed.
    void rebuildGradientSwatches(bool outlinesOnly, GradientTarget target);

    // The family and weight menus of the current canvas (made again when the canvas changed);
    // the pills open them unless the editor installs menus of its own. Null without a canvas.
    FontMenus *fontMenus();

    // Shows `value` in a slider without calling its setter (its overflow value, its position
    // within range and its label).
    static void showValue(LabeledSlider *slider, double value);

private:
    void buildOnNeed() {
        if (!built_ && !held_)
            build();
    }
    void buildPresetGrids();
    void wireStyle(LabeledSlider *s, std::string field);
    void wireAnchorPoints(LabeledSlider *s);
    void wireDocumentColor(LabeledSlider *s, std::string field);
    void wireClipColor(LabeledSlider *s, std::string field);

    Hooks hooks_;
    Defaults *defaults_;
    InspectorRowRegistry rows_;
    QPointer<QWidget> column_;
    QVBoxLayout *layout_ = nullptr;
    // Set as the build starts: a row builder's own rows() calls do not build again.
    bool built_ = false;
    bool held_ = false;
    std::unique_ptr<InspectorColorPopover> popover_;
    std::unique_ptr<GradientEditing> gradientEditing_;
    std::unique_ptr<StylePresetGrids> presetGrids_;
    std::unique_ptr<FontMenus> fontMenus_;
    QPointer<CanvasView> fontMenusCanvas_;
};

// Every slider of an inspector, as built, for tests and diagnostics: field, title, range, the
// labels at both ends, snap, arrow step, detents and radius, width and setter.
namespace InspectorDump {
nlohmann::ordered_json json(const AnnotationInspector &inspector);
}

// The screenshot's colour adjustment: an equal one changes nothing; another is stored, the
// canvas redraws and the edit is reported (no undo step of its own).
void setImageColor(CanvasView &canvas, const ColorAdjustment &adjustment);

// The annotation at `index`, or none when the index is negative or past the end.
const Annotation *safeAt(const std::vector<Annotation> &annotations, std::int64_t index);

} // namespace pictavo
