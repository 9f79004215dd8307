#pragma once

#include "canvas/CanvasView.h"
#include "editor/inspector/InspectorRowRegistry.h"
#include "kit/inspector/IV2Layout.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

class QAbstractButton;
class QMenu;

namespace pictavo {

class AnnotationInspector;
class ColorWellRow;
class FramingColorWell;
class Defaults;
class GradientPickerController;
class IV2PanelBuilder;
class IV2Seg;
class LabeledSlider;
class MeshGradientPickerController;
struct EditorState;

// The ratio segment's ratios, in segment order (0: automatic).
const std::vector<double> &framingRatioValues();

// The framing inspector's global section: the controls that style the screenshot card and its
// background (size, fill, pictures, crop, placement, outlines, corners, shadows, rotation,
// halftone, opacity, frames), built once per editor and kept in a registry by field name. Every
// control changes the canvas the editor shows now, in one undo step per pick or gesture that is
// dropped again when nothing changed, and marks the framing edited. The section is arranged by
// its panel builder from layout(); which values the controls show is the inspector sync's
// business (hooks.syncBackgroundControls). Closures hold the inspector weakly.
class FramingInspector : public QObject {
public:
    struct Hooks {
        std::function<CanvasView *()> canvas;
        // Brings every control in step with the canvas (the inspector's background pass).
        std::function<void()> syncBackgroundControls;
        // The document's user-edited flag, the window's edited mark and the library badge.
        std::function<void()> setUserEditedFraming;
        std::function<void()> refreshEditedMark;
        std::function<void()> updatePresetBar;
        std::function<void(const QString &text, double seconds)> showToast;
        // Menus of the pills; a test may answer instead of the menu.
        std::function<void(QWidget *pill, QMenu *menu)> popUpMenu;
        // A colour well opens its chooser; empty: nothing opens.
        std::function<void(QWidget *content, ColorWellRow *well)> openColorPopover;
        // The shadow detail popover at its row.
        std::function<void(QWidget *content, QWidget *anchor)> openDetailPopover;
        // The open panel for a picture; tests answer with a path (none: cancelled).
        std::function<std::optional<QString>()> chooseImageFile;
        // A deletion question; empty: a message box.
        std::function<bool(const QString &question)> confirmDeletion;
        // The mesh editor and the gradient picker once made; empty: shown attached.
        std::function<void(QWidget *panel)> presentPicker;
        std::function<bool()> isVideoMode;
        // Whether the video track hides its base video; none without a video track.
        std::function<std::optional<bool>()> videoBaseHidden;
        std::function<void()> seekVideo;
        // The colour adjustment section of the "色補正" chip.
        std::function<QWidget *()> colorSection;
        std::function<void()> scrollToBottom;
        // Fetching the desktop picture; empty: the picture-source provider's own request and
        // in-flight flag. The completion runs once a picture was found.
        std::function<void(std::function<void()> completion)> requestDesktopPicture;
        // After a pick for the annotations' paints: the inspector re-reads the selection, the
        // canvas takes the keyboard back.
        std::function<void()> updateInspectorMode;
        std::function<void()> focusCanvas;
        std::function<bool()> desktopPictureRequesting;
        // A small colour well asks for a colour (tests answer here); empty: the colour dialog.
        std::function<void(const QColor &, std::function<void(const QColor &)>)> pickColor;
    };

    // What an open mesh editor edits: the card's background or edited outline, or a paint of
    // the annotations (the selection, else the next annotation's style).
    enum class MeshTarget { background, inset, fill, stroke, outline, outline2 };

    FramingInspector(Hooks hooks, EditorState &state, Defaults &defaults,
                     QObject *parent = nullptr);
    ~FramingInspector() override;

    // Builds the section once and returns its container (the panel builder fills it). While a
    // hold is on, the groups' contents, the presets' grid and the fill choosers wait for their
    // first need: a group when the panel is about to show it, everything when rows() is asked
    // with no hold on, or completeBuild(). Until then their containers stand empty in the
    // registry.
    QWidget *build();
    // While held, rows() answers what exists so far; releasing the hold builds nothing.
    void holdBuild(bool held) { held_ = held; }
    bool isComplete() const { return pending_.empty(); }
    // Fills every container still waiting, in build order.
    void completeBuild();
    QWidget *section() const { return section_; }
    IV2PanelBuilder *panel() const { return panel_.get(); }
    // The global context's cards and chips; the dots read the canvas when the panel asks.
    IV2Layout layout();
    // The symbols of the panel's chips, which start-up draws ahead of the first window.
    static std::vector<QString> chipIconNames();
    // Rebuilds the panel from layout() with the context "global"; on a blank canvas the groups
    // that need a screenshot are hidden first (and shown again for a document with one).
    void refreshPanel();
    void applyBlankCanvasVisibility();

    InspectorRowRegistry &rows() {
        buildOnNeed();
        return rows_;
    }
    const InspectorRowRegistry &rows() const {
        const_cast<FramingInspector *>(this)->buildOnNeed();
        return rows_;
    }
    Hooks &hooks() { return hooks_; }
    EditorState &state() { return state_; }
    CanvasView *canvas() const;

    // --- Bookkeeping
    // After a framing change: the user-edited flag, an applied preset marked modified once, the
    // window's edited mark and the library badge.
    void markFramingEdited();
    // One discrete change: an undo step, the change, the sync (when asked), the bookkeeping, and
    // the step dropped again when nothing changed. Nothing without a canvas.
    void pick(const std::function<void(CanvasView &)> &change, bool sync = true);
    void syncControls();
    // The framing and what the section shows of it (tab, rows, corner slider, frame colour row),
    // as the control server's framing dump reports it; empty without a canvas.
    nlohmann::json debugFramingState() const;

    // Which card outline the outline controls edit (2: outline 2, anything else outline 1).
    int outlineEditTarget() const;
    CanvasView::Outline editedOutline() const;
    bool cropLinkTB = false;
    bool cropLinkLR = false;

    // --- Canvas card
    void sizeTabSelected(int index);
    void ratioPicked(int index);
    // The canvas's width-to-height ratio (0: automatic, the card's own shape; below 0 counts as
    // 0) as one pick, then a video re-seeks: the ratio segments and the video aspect command.
    // With `ownShape` (the footage's size, for the video aspect command), no ratio also gives a
    // canvas of fixed size that shape back, at its width.
    void setRatio(double ratio, std::optional<QSizeF> ownShape = std::nullopt);
    void widthTyped(double v);
    void heightTyped(double v);
    void bgColorPicked(const QColor &c);
    void bgTransparentPicked();
    void bgGradientPicked(long long index);
    // A mesh swatch press; a click count of 2 also opens the mesh editor.
    void bgMeshPressed(long long index, int clickCount);
    void deleteBgMesh(long long index);
    void rebuildBgMeshes();
    void presentMeshEditor(std::optional<long long> editingIndex, MeshTarget target);
    void openFramingGradientPicker(bool forInset, std::optional<long long> editingIndex);
    MeshGradientPickerController *meshPicker() const;
    GradientPickerController *gradientPicker() const;

    // --- Pictures
    void wallpaperPicked(long long tag);
    void addWallpaperPressed();
    void deleteWallpaperPressed(long long tag);
    void insetImagePicked(long long tag);
    // Asks for a picture file and adds it to the user's pictures: its tag in the grids, or none
    // when nothing was chosen or it could not be added (a toast says so).
    std::optional<long long> addPictureFile();
    // Refills every picture grid: the background's, the edited outline's and the annotations'.
    void rebuildPictureGrids();
    // The picture grids again from the sources as they are now (a loaded capture, a changed
    // desktop picture, an added or deleted picture), the canvas reading its pictures afresh;
    // nothing before the section is built.
    void rebuildFrameGrids();

    // --- Art and pictures of the annotations' paints
    // Lends the object inspector's paint grids the mesh editor, the picture adding and the
    // screenshot's thumbnail, and fills them; they follow the saved meshes and pictures from
    // then on.
    void attachObjectPaintGrids(AnnotationInspector &objects);
    // Refills the mesh grids of the edited outline and of the annotations' paints.
    void rebuildArtGrids();
    // The tags of the background-picture swatches as last built, in grid order (0 the desktop
    // picture, -1 the capture itself, then the added pictures).
    const std::vector<long long> &backgroundPictureTags() const {
        const_cast<FramingInspector *>(this)->buildOnNeed();
        return backgroundPictureTags_;
    }
    // The window became key: the desktop picture is fetched when no swatch shows it yet, and
    // from now on fetched again every 20 s while its swatch shows it.
    void windowBecameKey();
    // The clock of that refresh (a one-second timer advances it; tests advance it themselves).
    void advanceDesktopClock(double seconds);

    // --- Outlines
    void outlineTabSelected(int index);
    void insetColorPicked(const QColor &c);
    void insetAutoPicked();
    void insetGradientPicked(long long index);
    void insetMeshPicked(long long index);

    // --- Crop and placement
    void cropChanged(int edge, double value); // edge: 0 top, 1 bottom, 2 left, 3 right
    void cropEnded();
    void alignPicked(int tag);
    void autoBalanceToggled(bool on);

    // --- Corners
    void cornerStylePicked(int index);

    // --- Shadows
    void fgShadowMutate(const std::function<void(ShadowSpec &)> &mutate);
    void fgShadowTypePicked(int tag);
    void fgShadowBlendPicked(int tag);
    void fgShadowContourPicked(int tag);
    void fgShadowColorChanged(const QColor &c);
    void fgShadowsOnToggled(bool on);
    QMenu *shadowMenu(const char *pill) const;

    // --- Halftone
    void fgHtToggled(bool on);
    void fgHtSegmentChanged(const char *field, int segment);
    void fgHtColorChanged(bool dots, const QColor &c);
    void fgHtFadeInvToggled(bool on);

    // --- Frames
    void framePicked(int tag);
    void ipadOrientChanged(int segment);
    // The colour menu of the current device (none for a style without colours).
    QMenu *frameColorMenu();
    void frameColorPicked(int tag);
    // The orientation and colour rows follow the frame style.
    void refreshFrameRows();

private:
    friend struct FramingBuild;
    void buildOnNeed() {
        if (!held_ && !pending_.empty())
            completeBuild();
    }
    // A column of `spacing` registered under `name` now, whose rows `build` makes at first need
    // and hands to columnRows.
    QWidget *laterColumn(std::string_view name, int spacing, void (FramingInspector::*build)());
    void columnRows(std::string_view name, const std::vector<QWidget *> &views);
    // What the colour chip holds until the colour rows exist; none without a colour section.
    QWidget *colorPlaceHolder();
    // Work that makes rows of no container (a popover's contents), at first need.
    void later(std::function<void()> fill);
    // Fills the containers among `rows` that still wait.
    void fillRows(const std::vector<QWidget *> &rows);
    // The popovers' contents wait hidden in the section until a well opens them.
    void parkPopoverContents();
    LabeledSlider *slider(std::string_view field);
    void wireSlider(LabeledSlider *s, std::string_view field);
    void buildCanvasCard();
    void buildBackgroundFills();
    void buildOutlineGroup();
    void buildCrop();
    void buildPlace();
    void buildCornerGroup();
    void buildRotationGroup();
    void buildShadowGroup();
    void buildHalftoneGroup();
    void buildFrameGroup();
    QWidget *buildPictureGrid(bool background);
    QWidget *buildMeshGrid(bool background);
    // A leading column (spacing 6) for a grid of swatches, registered under `name`.
    QWidget *swatchHolder(std::string_view name);
    // The gradients-only swatch control of the background or of the edited outline.
    class SwatchColorControl *gradientControl(bool forInset);
    // A colour row that opens the row registered as `content` in the colour popover.
    ColorWellRow *fillWell(std::string_view name, std::string content);
    // The edited outline's fill kind; a width under half a point becomes 12 first.
    void setEditedInsetKind(CanvasView &c, InsetKind kind);
    void popUp(QWidget *pill, QMenu *menu);
    QMenu *pillMenu(const QStringList &items, std::function<void(int)> picked, bool localise);
    IV2Seg *segments(const QStringList &labels, std::function<void(int)> action, bool localise);
    QAbstractButton *toggle(std::function<void(bool)> action);
    bool confirm(const QString &question);
    FramingColorWell *colorWell(std::string_view name, const QColor &initial, QSize size,
                                std::function<void(const QColor &)> picked);
    void ensureDesktopWallpaperLazy();
    void refreshDesktopThumb();
    void objectPaintPick(const std::function<void(SelectionStyle &)> &change);
    // The start of the mesh editor for a paint of the annotations, and where its edits go.
    MeshSpec objectMeshStart(CanvasView &c, MeshTarget target) const;
    void objectMeshApply(CanvasView &c, MeshTarget target, const std::optional<MeshSpec> &spec,
                         std::optional<long long> index);
    // One grid of mesh swatches refilled in `holder`, with an add cell that opens the mesh
    // editor on `addTarget` when given.
    void fillArtGrid(QWidget *holder, std::function<void(long long)> picked,
                     std::optional<MeshTarget> addTarget);
    // The picture grids as they exist now: the background's (its pictures deletable), the
    // edited outline's and the annotations' paints'.
    struct PictureGrid {
        QWidget *holder;
        QString prefix; // of the swatches' object names
        bool deletable;
        std::function<void(long long)> picked;
    };
    std::vector<PictureGrid> pictureGrids();
    // The capture's own swatch, cached for the canvas and picture it was made from.
    QImage screenshotSwatchThumb(CanvasView &c);
    void requestDesktopPicture(std::function<void()> completion);
    bool desktopPictureRequesting() const;

    struct Pending {
        QPointer<QWidget> row; // the container it fills; none for other work
        std::function<void()> fill;
    };
    std::vector<Pending> pending_;
    bool held_ = false;
    QPointer<QWidget> colorHolder_;
    // The picture grids were asked for again before the background's chooser existed.
    bool frameGridsWanted_ = false;
    Hooks hooks_;
    EditorState &state_;
    Defaults &defaults_;
    InspectorRowRegistry rows_;
    QPointer<QWidget> section_;
    std::unique_ptr<IV2PanelBuilder> panel_;
    QPointer<MeshGradientPickerController> meshPicker_;
    QPointer<GradientPickerController> gradientPicker_;
    bool bgMeshRecorded_ = false;
    bool frameThumbsLoaded_ = false;
    std::vector<long long> backgroundPictureTags_;
    double desktopClock_ = 0;
    std::optional<double> desktopRefreshDue_;
    std::vector<std::uint64_t> observers_;
    QPointer<AnnotationInspector> objectInspector_;
};

// The section's sliders as built (see FramingSliders::dump), for tests and diagnostics.
namespace FramingInspectorDump {
nlohmann::ordered_json json(const FramingInspector &inspector);
}

} // namespace pictavo
