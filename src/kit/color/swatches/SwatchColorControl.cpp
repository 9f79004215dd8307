/*
 * Builds the swatch grids, tracks the selection and turns taps into owner callbacks. The
 * constructor makes the fixed swatches once, then the rebuild methods read the stores and lay out
 * preset swatches around them. The selection lives in color, gradientIndex and
 * customGradientSelected, and refresh() derives the rings from these. Most taps update that state,
 * refresh, and then call the owner. A preset change arrives as a notification and leads to
 * presetsChanged(), which rebuilds the grids in place.
 */
#include "kit/color/swatches/SwatchColorControl.h"

#include "document/paint/GradientStore.h"
#include "document/paint/LinearGradients.h"
#include "foundation/Localization.h"
#include "kit/color/picker/ColorPickerController.h"
#include "kit/color/stores/ColorPalettes.h"
#include "kit/color/stores/ColorPresetStore.h"
#include "kit/color/stores/ConfirmDeletion.h"
#include "kit/color/swatches/SwatchButton.h"
#include "kit/color/swatches/SwatchDrawing.h"
#include "kit/color/swatches/SwatchRings.h"
#include "kit/theme/EditorTheme.h"
#include "platform/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace pictavo {

namespace {

QVBoxLayout *stack(int spacing) {
    auto *l = new QVBoxLayout;
    l->setSpacing(spacing);
    l->setContentsMargins(0, 0, 0, 0);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

// Lays the items out in rows of `per`, each a horizontal stack with spacing 6.
void layRows(QVBoxLayout *grid, const std::vector<QWidget *> &items, int per) {
    // Ten items with per = 8 give rows of 8 and 2. per must be positive, or the loop would never
    // advance.
    for (std::size_t i = 0; i < items.size(); i += std::size_t(per)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->setContentsMargins(0, 0, 0, 0);
        for (std::size_t k = i; k < items.size() && k < i + std::size_t(per); ++k)
            row->addWidget(items[k]);
        // Takes up the spare width, so a short last row stays packed to the left. rowSizes()
        // relies on there being exactly one such item per row.
        row->addStretch(1);
        grid->addLayout(row);
    }
}

std::vector<int> rowSizes(const QVBoxLayout *grid) {
    std::vector<int> out;
    if (!grid)
        return out;
    for (int i = 0; i < grid->count(); ++i)
        if (const QLayout *row = grid->itemAt(i)->layout())
            out.push_back(row->count() - 1); // the trailing stretch
    return out;
}

} // namespace

// Eight swatches across leave seven gaps of 6, hence the 42: a width of 244 gives cells of 25.25.
// cell_ and hasGradients_ both read options_, so options_ must stay declared before them in the
// class.
SwatchColorControl::SwatchColorControl(Options options, QWidget *parent)
    : QWidget(parent), options_(std::move(options)), cell_((options_.width - 42) / 8),
      hasGradients_(options_.onPickGradient || options_.onPickCustomGradient ||
                    options_.gradientCount > 0) {
    color = options_.initial;
    auto *outer = stack(6);
    if (!options_.solidsHidden) {
        solidGrid_ = stack(6);
        outer->addLayout(solidGrid_);
    }
    if (hasGradients_) {
        if (!options_.solidsHidden) {
            // The layout adds its own spacing of 6 between the grid and the label, so a spacer of
            // 5 makes the gap 11. The spacer of 3 below the label makes 9 in the same way.
            outer->addSpacing(11 - 6);
            sectionLabel_ = new QLabel(LE(QStringLiteral("グラデーション")));
            sectionLabel_->setFont(EditorTheme::font(10.5, QFont::Bold));
            QPalette pal = sectionLabel_->palette();
            pal.setColor(QPalette::WindowText, EditorTheme::textDim());
            sectionLabel_->setPalette(pal);
            outer->addWidget(sectionLabel_);
            outer->addSpacing(9 - 6);
        }
        gradGrid_ = stack(6);
        outer->addLayout(gradGrid_);
    }
    // Installed before the rebuilds, so that swatches created without a parent are adopted by this
    // widget when their rows are added.
    setLayout(outer);
    setFixedWidth(int(options_.width));
    // Must run before the rebuilds, which place the automatic, wheel and custom-gradient swatches
    // in the rows they lay out.
    makeFixedSwatches();
    rebuildSolids();
    if (hasGradients_)
        rebuildGradients();
    // The callback holds a guarded pointer, so it does nothing once the control is gone.
    QPointer<SwatchColorControl> self(this);
    observer_ = NotificationCenter::shared().addObserver(ColorPresetStore::changedNotification,
                                                         [self](const Notification &) {
                                                             if (self)
                                                                 self->presetsChanged();
                                                         });
    refresh();
}

std::vector<QColor> SwatchColorControl::palette() {
    std::vector<QColor> out;
    for (const Rgb &c : ColorPalettes::seedColors())
        out.push_back(RgbOps::toColor(c));
    return out;
}

std::vector<QColor> SwatchColorControl::legacyPalette() {
    std::vector<QColor> out;
    for (const Rgb &c : ColorPalettes::legacyColors())
        out.push_back(RgbOps::toColor(c));
    return out;
}

void SwatchColorControl::drawChecker(QPainter &p, const QRectF &rect, double unit) {
    SwatchDrawing::drawChecker(p, rect, unit);
}

void SwatchColorControl::drawColorWheel(QPainter &p, const QRectF &rect) {
    SwatchDrawing::drawColorWheel(p, rect);
}

void SwatchColorControl::drawCustomGradientIcon(QPainter &p, const QRectF &rect) {
    SwatchDrawing::drawCustomGradientIcon(p, rect);
}

SwatchColorControl::~SwatchColorControl() {
    NotificationCenter::shared().removeObserver(observer_);
}

// A corner of half the cell makes the swatch a disc.
SwatchButton *SwatchColorControl::makeSwatch(std::function<void(QPainter &, const QRectF &)> draw) {
    return new SwatchButton(cell_, cell_, cell_ / 2, std::move(draw));
}

SwatchButton *
SwatchColorControl::makeGradTile(double w, double h,
                                 std::function<void(QPainter &, const QRectF &)> draw) {
    // The corner of 7 matches the outline that gradientDrawing() strokes on a tile.
    return new SwatchButton(w, h, 7, std::move(draw));
}

// The index names a position in the stored list, not a particular colour or gradient. Since a
// button keeps its position across rebuilds, its delete action applies to whatever is stored there
// when it runs. The title is passed as source text, because the button localises it when it opens
// the menu.
void SwatchColorControl::makeDeletable(SwatchButton *button, long long index,
                                       void (SwatchColorControl::*action)(long long),
                                       const char *title) {
    QPointer<SwatchColorControl> self(this);
    button->deleteTitle = QString::fromUtf8(title);
    button->onDelete = [self, index, action] {
        if (self)
            (self->*action)(index);
    };
}

namespace {

SwatchButton::Drawing colorDrawing(const QColor &c) {
    return [c](QPainter &p, const QRectF &r) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(r);
        SwatchDrawing::drawRing(p, r);
    };
}

SwatchButton::Drawing gradientDrawing(const GradientSpec &spec, bool tile) {
    // The look is chosen here once per drawing. The spec is captured by value, so the drawing
    // stays valid after the list it came from is gone.
    if (tile)
        return [spec](QPainter &p, const QRectF &r) {
            LinearGradients::draw(p, spec, r, 90); // top to bottom
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(EditorTheme::fieldBorder(), 1));
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        };
    return [spec](QPainter &p, const QRectF &r) {
        LinearGradients::draw(p, spec, r, 0);
        SwatchDrawing::drawRing(p, r);
    };
}

// What a swatch shows, so that a rebuild repaints only the swatches whose look changed.
QString colorKey(const Rgb &c) {
    // Seventeen significant digits are enough to tell any two different doubles apart, so even a
    // tiny colour change yields a new key.
    return QString::number(c[0], 'g', 17) + QLatin1Char(',') + QString::number(c[1], 'g', 17) +
           QLatin1Char(',') + QString::number(c[2], 'g', 17);
}

QString gradientKey(const GradientSpec &spec) {
    // A stop at 0 with components 1, 0, 0, 1 adds "0,1,0,0,1;". A gradient without stops gives an
    // empty key, which setDrawing() treats as changed every time.
    QString key;
    for (const GradientStop &s : spec.stops) {
        key += QString::number(s.loc, 'g', 17);
        for (double c : s.rgba)
            key += QLatin1Char(',') + QString::number(c, 'g', 17);
        key += QLatin1Char(';');
    }
    return key;
}

// Empties a grid of its rows, keeping the swatches themselves for the next layout.
void unlayRows(QVBoxLayout *grid) {
    // takeAt() returns null once the grid is empty, which ends the loop. Deleting a widget's
    // layout item leaves the widget itself alive, still a child of the control.
    while (QLayoutItem *rowItem = grid->takeAt(0)) {
        if (QLayout *row = rowItem->layout()) {
            while (QLayoutItem *item = row->takeAt(0))
                delete item;
            delete row; // the item is the row itself
        } else {
            delete rowItem;
        }
    }
}

// Drops the swatches beyond `count` (later: one of them may be running its menu's action).
void trim(std::vector<QWidget *> &items, std::vector<SwatchButton *> &buttons, std::size_t count) {
    // items and buttons hold the same swatches in the same order, so both must shrink together.
    while (items.size() > count) {
        // Deletion waits for the event loop, and until then an unhidden swatch would stay on
        // screen outside any row.
        items.back()->hide();
        items.back()->deleteLater();
        items.pop_back();
        buttons.pop_back();
    }
}

} // namespace

void SwatchColorControl::makeFixedSwatches() {
    QPointer<SwatchColorControl> self(this);
    if (solidGrid_) {
        // A transparent first swatch takes precedence over an automatic title. With neither option
        // set, autoButton_ stays null and the grid starts with the presets.
        if (options_.transparentFirst) {
            const double unit = cell_ / 4;
            autoButton_ = makeSwatch([unit](QPainter &p, const QRectF &r) {
                SwatchDrawing::drawChecker(p, r, unit);
                SwatchDrawing::drawRing(p, r);
            });
        } else if (options_.autoTitle) {
            const QString title = *options_.autoTitle;
            autoButton_ = makeSwatch(
                [title](QPainter &p, const QRectF &r) { SwatchDrawing::drawAuto(p, r, title); });
        }
        if (autoButton_)
            autoButton_->onTap = [self](bool) {
                if (self)
                    self->autoTapped();
            };
        customButton_ = makeSwatch([](QPainter &p, const QRectF &r) {
            SwatchDrawing::drawColorWheel(p, r);
            SwatchDrawing::drawRing(p, r);
        });
        customButton_->onTap = [self](bool) {
            if (self)
                self->customTapped();
        };
    }
    if (gradGrid_ && options_.onPickCustomGradient) {
        if (options_.largeGradients)
            customGradientButton_ = makeGradTile(tileWidth(), 30, [](QPainter &p, const QRectF &r) {
                QPen dash(EditorTheme::textFaint(), 1.2);
                // Dash lengths count in pen widths, so dividing by the pen's 1.2 gives dashes of 4
                // and gaps of 3 pixels.
                dash.setDashPattern({4 / 1.2, 3 / 1.2});
                p.setPen(dash);
                p.setBrush(Qt::NoBrush);
                p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
                p.setPen(QPen(EditorTheme::textDim(), 1.5));
                const QPointF c = r.center();
                p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
                p.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
            });
        else
            customGradientButton_ = makeSwatch([](QPainter &p, const QRectF &r) {
                SwatchDrawing::drawCustomGradientIcon(p, r);
                SwatchDrawing::drawRing(p, r);
            });
        customGradientButton_->onTap = [self](bool) {
            if (self)
                self->customGradientTapped();
        };
    }
}

int SwatchColorControl::gradientColumns() const {
    return options_.largeGradients ? 5 : 8;
}

double SwatchColorControl::tileWidth() const {
    const int columns = gradientColumns();
    // Five columns have four gaps of 6, so a width of 244 gives tiles of (244 - 24) / 5 = 44.
    return (options_.width - (columns - 1) * 6) / columns;
}

// Swatches are kept from one rebuild to the next and only repainted: the grids on screen all
// rebuild at every preset change, and making and destroying their widgets would cost far more
// than the change itself.
void SwatchColorControl::rebuildSolids() {
    if (!solidGrid_)
        return;
    // The rows are emptied before trim() runs, so no layout still holds an item for a swatch that
    // is dropped.
    unlayRows(solidGrid_);
    QPointer<SwatchColorControl> self(this);
    // This copy is what taps and rings index into, so it is renewed together with the buttons.
    presetColors_ = ColorPresetStore::rgbColors();
    trim(presetItems_, presetButtons_, presetColors_.size());
    for (std::size_t i = 0; i < presetColors_.size(); ++i) {
        const QColor c = RgbOps::toColor(presetColors_[i]);
        // Button i always stands for preset i, so its tag and handlers remain right and just the
        // drawing is replaced. If the third of ten presets is deleted, the tenth button is dropped
        // and those from the third on take over their neighbour's colour.
        if (i < presetButtons_.size()) {
            presetButtons_[i]->setDrawing(colorDrawing(c), colorKey(presetColors_[i]));
            continue;
        }
        SwatchButton *b = makeSwatch(colorDrawing(c));
        // The constructor takes no key. Setting the drawing again records one, so the next rebuild
        // can skip this swatch if its colour is the same.
        b->setDrawing(colorDrawing(c), colorKey(presetColors_[i]));
        b->tag = static_cast<long long>(i);
        b->onTap = [self, i](bool twice) {
            if (self)
                self->presetTapped(static_cast<long long>(i), twice);
        };
        makeDeletable(b, static_cast<long long>(i), &SwatchColorControl::deleteColorPreset,
                      "この色を削除");
        presetButtons_.push_back(b);
        presetItems_.push_back(b);
    }
    std::vector<QWidget *> items;
    if (autoButton_) {
        // firstHidden is applied here, so a new value shows after the next rebuild of the solids.
        // A hidden first swatch still has its item in the row and is counted in solidRowSizes().
        autoButton_->setVisible(!firstHidden);
        items.push_back(autoButton_);
    }
    items.insert(items.end(), presetItems_.begin(), presetItems_.end());
    // Not checked for null: makeFixedSwatches() creates the wheel whenever solidGrid_ exists.
    items.push_back(customButton_);
    layRows(solidGrid_, items, 8);
}

void SwatchColorControl::rebuildGradients() {
    if (!gradGrid_)
        return;
    unlayRows(gradGrid_);
    QPointer<SwatchColorControl> self(this);
    // Without onPickGradient no saved gradients are listed, and the section holds at most the
    // custom swatch.
    const std::vector<GradientSpec> all =
        options_.onPickGradient ? GradientStore::all() : std::vector<GradientSpec>{};
    trim(gradientItems_, gradientButtons_, all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (i < gradientButtons_.size()) {
            gradientButtons_[i]->setDrawing(gradientDrawing(all[i], options_.largeGradients),
                                            gradientKey(all[i]));
            continue;
        }
        SwatchButton *b = options_.largeGradients
                              ? makeGradTile(tileWidth(), 30, gradientDrawing(all[i], true))
                              : makeSwatch(gradientDrawing(all[i], false));
        // Records the key for the next rebuild, as for the solid presets.
        b->setDrawing(gradientDrawing(all[i], options_.largeGradients), gradientKey(all[i]));
        b->tag = static_cast<long long>(i);
        b->onTap = [self, i](bool twice) {
            if (self)
                self->gradientTapped(static_cast<long long>(i), twice);
        };
        makeDeletable(b, static_cast<long long>(i), &SwatchColorControl::deleteGradientPreset,
                      "このグラデを削除");
        gradientButtons_.push_back(b);
        gradientItems_.push_back(b);
    }
    std::vector<QWidget *> items(gradientItems_.begin(), gradientItems_.end());
    if (customGradientButton_)
        items.push_back(customGradientButton_);
    layRows(gradGrid_, items, gradientColumns());
    // Owners can call this method on its own, and newly made swatches start without a ring.
    refresh();
}

// Recomputes every ring from the selection, so it can be called at any time and repeatedly.
// setRingWidth() ignores an unchanged width, so swatches whose state stays the same are not
// repainted.
void SwatchColorControl::refresh() {
    SwatchRings::Selection s;
    if (color)
        s.color = RgbOps::of(*color);
    s.gradientIndex = gradientIndex;
    s.customGradientSelected = customGradientSelected;
    const SwatchRings rings = SwatchRings::compute(s, presetColors_, gradientButtons_.size());
    const auto ring = [](SwatchButton *b, bool on) {
        if (b)
            b->setRingWidth(on ? 2.5 : 0);
    };
    ring(autoButton_, rings.first);
    for (SwatchButton *b : presetButtons_)
        ring(b, b->tag >= 0 && b->tag < static_cast<long long>(rings.presets.size()) &&
                    rings.presets[std::size_t(b->tag)]);
    ring(customButton_, rings.wheel);
    // Gradient rings come straight from gradientIndex, compared with the position kept in each
    // tag.
    for (SwatchButton *b : gradientButtons_)
        ring(b, gradientIndex && *gradientIndex == b->tag);
    ring(customGradientButton_, rings.customGradient);
}

void SwatchColorControl::setColor(const std::optional<QColor> &c) {
    // A colour, a gradient and the custom gradient exclude one another, so setting one resets the
    // others. The tap handlers that select something do the same.
    color = c;
    gradientIndex.reset();
    customGradientSelected = false;
    refresh();
}

void SwatchColorControl::clearSelection() {
    color.reset();
    gradientIndex.reset();
    customGradientSelected = false;
    refresh();
    // Takes the ring off the first swatch as well, so nothing is marked. This lasts until the next
    // refresh(), which starts from the same empty state that autoTapped() leaves.
    if (autoButton_)
        autoButton_->setRingWidth(0);
}

void SwatchColorControl::autoTapped() {
    if (!controlEnabled)
        return;
    // The state and rings are updated before the callback, so an owner that reads the control from
    // onAuto sees the new selection.
    color.reset();
    gradientIndex.reset();
    customGradientSelected = false;
    refresh();
    if (options_.onAuto)
        options_.onAuto();
}

// Common path for a tapped preset and for colours coming back from the picker. It may run many
// times while the picker is open, each time passing the colour on to onPick.
void SwatchColorControl::pickFromPicker(const QColor &c) {
    color = c;
    gradientIndex.reset();
    customGradientSelected = false;
    refresh();
    if (options_.onPick)
        options_.onPick(c);
}

void SwatchColorControl::presetTapped(long long tag, bool doubleClick) {
    // The tag is checked against the current presets, because callers other than the swatches can
    // pass any number.
    if (!controlEnabled || tag < 0 || tag >= static_cast<long long>(presetColors_.size()))
        return;
    // A copy, so it stays valid for present() even if the owner's onPick causes presetColors_ to
    // be replaced.
    const QColor c = RgbOps::toColor(presetColors_[std::size_t(tag)]);
    pickFromPicker(c);
    if (doubleClick) {
        QPointer<SwatchColorControl> self(this);
        // Passing the tag ties the picker to this preset, whereas customTapped() passes none. On a
        // double click the first press has already selected the colour, so onPick gets it twice
        // before the picker opens.
        ColorPickerController::shared().present(c, true, tag, [self](const QColor &picked) {
            if (self)
                self->pickFromPicker(picked);
        });
    }
}

void SwatchColorControl::customTapped() {
    if (!controlEnabled)
        return;
    QPointer<SwatchColorControl> self(this);
    // The picker starts from the current colour, or from red when no solid colour is selected.
    ColorPickerController::shared().present(color.value_or(ColorPalettes::systemRed()), true,
                                            std::nullopt, [self](const QColor &picked) {
                                                if (self)
                                                    self->pickFromPicker(picked);
                                            });
}

void SwatchColorControl::gradientTapped(long long tag, bool doubleClick) {
    if (!controlEnabled)
        return;
    gradientIndex = tag;
    color.reset();
    customGradientSelected = false;
    refresh();
    // Picking comes before editing, so on a double click the owner already has this gradient as
    // the choice when asked to edit it.
    if (options_.onPickGradient)
        options_.onPickGradient(tag);
    if (doubleClick && options_.onEditGradient)
        options_.onEditGradient(tag);
}

void SwatchColorControl::customGradientTapped() {
    if (!controlEnabled)
        return;
    // The selection is left as it is. An owner that wants the ring here sets
    // customGradientSelected and calls refresh().
    if (options_.onPickCustomGradient)
        options_.onPickCustomGradient();
}

void SwatchColorControl::deleteColorPreset(long long tag) {
    if (confirmDeletion(QStringLiteral("この色を削除しますか？")))
        ColorPresetStore::remove(tag);
}

void SwatchColorControl::deleteGradientPreset(long long tag) {
    if (!confirmDeletion(QStringLiteral("このグラデーションを削除しますか？")))
        return;
    // Read after the question is answered, so the list being saved includes changes made while it
    // was open. A tag outside the list removes nothing.
    std::vector<GradientSpec> all = GradientStore::all();
    if (tag >= 0 && tag < static_cast<long long>(all.size()))
        all.erase(all.begin() + tag);
    GradientStore::save(all);
}

void SwatchColorControl::presetsChanged() {
    rebuildSolids();
    if (hasGradients_)
        rebuildGradients();
    // Needed for controls without gradients, since rebuildSolids() does not update the rings
    // itself.
    refresh();
}

std::vector<int> SwatchColorControl::solidRowSizes() const {
    // Fixed swatches count too: a first swatch, ten presets and the wheel make 12 items, reported
    // as 8 and 4. A hidden solid grid gives an empty list.
    return rowSizes(solidGrid_);
}

std::vector<int> SwatchColorControl::gradientRowSizes() const {
    return rowSizes(gradGrid_);
}

} // namespace pictavo
