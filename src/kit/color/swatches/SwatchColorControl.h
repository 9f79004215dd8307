#pragma once

#include "kit/color/stores/Rgb.h"

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPainter;
class QVBoxLayout;

namespace pictavo {

class SwatchButton;

// The inspectors' colour chooser: a grid of round swatches (an optional transparent or automatic
// first swatch, the saved colour presets, and a colour wheel that opens the colour picker for a
// new colour) with an optional section of the saved gradients below (small discs or wide tiles,
// and a custom-gradient swatch). A ring marks the current choice; a click anywhere on a swatch
// picks it, and a saved colour or gradient is deleted from its context menu; double-clicking a
// saved colour opens the picker to overwrite it, double-clicking a gradient asks the owner to edit
// it. Every grid rebuilds when the presets change.
class SwatchColorControl : public QWidget {
public:
    struct Options {
        std::optional<QColor> initial;
        double width = 244;
        std::optional<QString> autoTitle;
        bool transparentFirst = false;
        int gradientCount = 0;
        std::function<void(long long)> onPickGradient;
        std::function<void()> onPickCustomGradient;
        std::function<void(long long)> onEditGradient;
        bool solidsHidden = false;
        bool largeGradients = false;
        std::function<void()> onAuto;
        std::function<void(const QColor &)> onPick;
    };

    explicit SwatchColorControl(Options options, QWidget *parent = nullptr);

    // The seed palette of the presets and the palette of earlier versions (migration only).
    static std::vector<QColor> palette();
    static std::vector<QColor> legacyPalette();
    // The swatch drawings other views reuse.
    static void drawChecker(QPainter &p, const QRectF &rect, double unit);
    static void drawColorWheel(QPainter &p, const QRectF &rect);
    static void drawCustomGradientIcon(QPainter &p, const QRectF &rect);
    ~SwatchColorControl() override;

    // The selection: the first swatch (nothing set), a solid colour, a gradient preset or the
    // custom gradient. Owners may set these and call refresh().
    std::optional<QColor> color;
    std::optional<long long> gradientIndex;
    bool customGradientSelected = false;
    // When false, taps change nothing and call nothing; deleting from the menus still acts.
    bool controlEnabled = true;
    bool firstHidden = false;

    // Selects the colour (none: the first swatch) without calling back.
    void setColor(const std::optional<QColor> &color);
    void clearSelection();
    void rebuildGradients();
    void refresh();

    void autoTapped();
    void presetTapped(long long tag, bool doubleClick);
    void customTapped();
    void gradientTapped(long long tag, bool doubleClick);
    void customGradientTapped();
    void deleteColorPreset(long long tag);
    void deleteGradientPreset(long long tag);
    void presetsChanged();

    double cell() const { return cell_; }
    bool hasGradients() const { return hasGradients_; }
    SwatchButton *autoButton() const { return autoButton_; }
    const std::vector<SwatchButton *> &presetButtons() const { return presetButtons_; }
    SwatchButton *customButton() const { return customButton_; }
    const std::vector<SwatchButton *> &gradientButtons() const { return gradientButtons_; }
    SwatchButton *customGradientButton() const { return customGradientButton_; }
    QLabel *sectionLabel() const { return sectionLabel_; }
    // Items per row of the solid grid and of the gradient section, top to bottom.
    std::vector<int> solidRowSizes() const;
    std::vector<int> gradientRowSizes() const;

private:
    void makeFixedSwatches();
    void rebuildSolids();
    int gradientColumns() const;
    double tileWidth() const;
    SwatchButton *makeSwatch(std::function<void(QPainter &, const QRectF &)> draw);
    SwatchButton *makeGradTile(double w, double h,
                               std::function<void(QPainter &, const QRectF &)> draw);
    // Gives a saved colour's or gradient's swatch the context-menu item that deletes it.
    void makeDeletable(SwatchButton *button, long long index,
                       void (SwatchColorControl::*action)(long long), const char *title);
    void pickFromPicker(const QColor &c);

    Options options_;
    double cell_;
    bool hasGradients_;
    QVBoxLayout *solidGrid_ = nullptr;
    QVBoxLayout *gradGrid_ = nullptr;
    QLabel *sectionLabel_ = nullptr;
    SwatchButton *autoButton_ = nullptr;
    std::vector<SwatchButton *> presetButtons_;
    std::vector<QWidget *> presetItems_;
    std::vector<Rgb> presetColors_;
    SwatchButton *customButton_ = nullptr;
    std::vector<SwatchButton *> gradientButtons_;
    std::vector<QWidget *> gradientItems_;
    SwatchButton *customGradientButton_ = nullptr;
    std::uint64_t observer_ = 0;
};

} // namespace pictavo
