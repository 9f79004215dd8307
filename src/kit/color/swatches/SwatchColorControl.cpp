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
#include "kit/pills/DeleteBadge.h"
#include "kit/pills/HoverDeleteView.h"
#include "kit/theme/EditorTheme.h"
#include "platform/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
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

void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *inner = item->layout()) {
            clearLayout(inner);
            delete inner; // the item is the layout itself
            continue;
        }
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Lays the items out in rows of `per`, each a horizontal stack with spacing 6.
void layRows(QVBoxLayout *grid, const std::vector<QWidget *> &items, int per) {
    for (std::size_t i = 0; i < items.size(); i += std::size_t(per)) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->setContentsMargins(0, 0, 0, 0);
        for (std::size_t k = i; k < items.size() && k < i + std::size_t(per); ++k)
            row->addWidget(items[k]);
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
    setLayout(outer);
    setFixedWidth(int(options_.width));
    rebuildSolids();
    if (hasGradients_)
        rebuildGradients();
    QPointer<SwatchColorControl> self(this);
    observer_ = NotificationCenter::shared().addObserver(ColorPresetStore::changedNotification,
                                                         [self](const Notification &) {
                                                             if (self)
                                                                 self->presetsChanged();
                                                         });
    refresh();
}

SwatchColorControl::~SwatchColorControl() {
    NotificationCenter::shared().removeObserver(observer_);
}

SwatchButton *SwatchColorControl::makeSwatch(std::function<void(QPainter &, const QRectF &)> draw) {
    return new SwatchButton(cell_, cell_, cell_ / 2, std::move(draw));
}

SwatchButton *
SwatchColorControl::makeGradTile(double w, double h,
                                 std::function<void(QPainter &, const QRectF &)> draw) {
    return new SwatchButton(w, h, 7, std::move(draw));
}

QWidget *SwatchColorControl::deletableSwatch(SwatchButton *button, long long index,
                                             void (SwatchColorControl::*action)(long long)) {
    auto *container = new HoverDeleteView;
    container->setFixedSize(button->size());
    button->setParent(container);
    button->move(0, 0);
    QToolButton *badge = container->deleteButton();
    badge->setParent(container);
    DeleteBadge::configure(badge, 11, QStringLiteral("この色を削除"));
    // Children are clipped to their parent here, so the badge sits in the swatch's top-left
    // corner rather than 4 points beyond it.
    badge->setGeometry(0, 0, 14, 14);
    badge->raise();
    QPointer<SwatchColorControl> self(this);
    QObject::connect(badge, &QToolButton::clicked, container, [self, index, action] {
        if (self)
            (self->*action)(index);
    });
    return container;
}

void SwatchColorControl::rebuildSolids() {
    if (!solidGrid_)
        return;
    clearLayout(solidGrid_);
    presetButtons_.clear();
    autoButton_ = nullptr;
    QPointer<SwatchColorControl> self(this);
    std::vector<QWidget *> items;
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
    if (autoButton_) {
        autoButton_->onTap = [self](bool) {
            if (self)
                self->autoTapped();
        };
        autoButton_->setVisible(!firstHidden);
        items.push_back(autoButton_);
    }
    presetColors_ = ColorPresetStore::rgbColors();
    for (std::size_t i = 0; i < presetColors_.size(); ++i) {
        const QColor c = RgbOps::toColor(presetColors_[i]);
        SwatchButton *b = makeSwatch([c](QPainter &p, const QRectF &r) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(r);
            SwatchDrawing::drawRing(p, r);
        });
        b->tag = static_cast<long long>(i);
        b->onTap = [self, i](bool twice) {
            if (self)
                self->presetTapped(static_cast<long long>(i), twice);
        };
        presetButtons_.push_back(b);
        items.push_back(
            deletableSwatch(b, static_cast<long long>(i), &SwatchColorControl::deleteColorPreset));
    }
    customButton_ = makeSwatch([](QPainter &p, const QRectF &r) {
        SwatchDrawing::drawColorWheel(p, r);
        SwatchDrawing::drawRing(p, r);
    });
    customButton_->onTap = [self](bool) {
        if (self)
            self->customTapped();
    };
    items.push_back(customButton_);
    layRows(solidGrid_, items, 8);
}

void SwatchColorControl::rebuildGradients() {
    if (!gradGrid_)
        return;
    clearLayout(gradGrid_);
    gradientButtons_.clear();
    customGradientButton_ = nullptr;
    QPointer<SwatchColorControl> self(this);
    const int columns = options_.largeGradients ? 5 : 8;
    const double tileW = (options_.width - (columns - 1) * 6) / columns;
    std::vector<QWidget *> items;
    if (options_.onPickGradient) {
        const std::vector<GradientSpec> all = GradientStore::all();
        for (std::size_t i = 0; i < all.size(); ++i) {
            const GradientSpec spec = all[i];
            SwatchButton *b;
            if (options_.largeGradients)
                b = makeGradTile(tileW, 30, [spec](QPainter &p, const QRectF &r) {
                    // Top to bottom.
                    LinearGradients::draw(p, spec, r, 90);
                    p.setBrush(Qt::NoBrush);
                    p.setPen(QPen(EditorTheme::fieldBorder(), 1));
                    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
                });
            else
                b = makeSwatch([spec](QPainter &p, const QRectF &r) {
                    LinearGradients::draw(p, spec, r, 0);
                    SwatchDrawing::drawRing(p, r);
                });
            b->tag = static_cast<long long>(i);
            b->onTap = [self, i](bool twice) {
                if (self)
                    self->gradientTapped(static_cast<long long>(i), twice);
            };
            gradientButtons_.push_back(b);
            items.push_back(deletableSwatch(b, static_cast<long long>(i),
                                            &SwatchColorControl::deleteGradientPreset));
        }
    }
    if (options_.onPickCustomGradient) {
        if (options_.largeGradients)
            customGradientButton_ = makeGradTile(tileW, 30, [](QPainter &p, const QRectF &r) {
                QPen dash(EditorTheme::textFaint(), 1.2);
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
        items.push_back(customGradientButton_);
    }
    layRows(gradGrid_, items, columns);
    refresh();
}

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
    for (SwatchButton *b : gradientButtons_)
        ring(b, gradientIndex && *gradientIndex == b->tag);
    ring(customGradientButton_, rings.customGradient);
}

void SwatchColorControl::setColor(const std::optional<QColor> &c) {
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
    if (autoButton_)
        autoButton_->setRingWidth(0);
}

void SwatchColorControl::autoTapped() {
    if (!controlEnabled)
        return;
    color.reset();
    gradientIndex.reset();
    customGradientSelected = false;
    refresh();
    if (options_.onAuto)
        options_.onAuto();
}

void SwatchColorControl::pickFromPicker(const QColor &c) {
    color = c;
    gradientIndex.reset();
    customGradientSelected = false;
    refresh();
    if (options_.onPick)
        options_.onPick(c);
}

void SwatchColorControl::presetTapped(long long tag, bool doubleClick) {
    if (!controlEnabled || tag < 0 || tag >= static_cast<long long>(presetColors_.size()))
        return;
    const QColor c = RgbOps::toColor(presetColors_[std::size_t(tag)]);
    pickFromPicker(c);
    if (doubleClick) {
        QPointer<SwatchColorControl> self(this);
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
    if (options_.onPickGradient)
        options_.onPickGradient(tag);
    if (doubleClick && options_.onEditGradient)
        options_.onEditGradient(tag);
}

void SwatchColorControl::customGradientTapped() {
    if (!controlEnabled)
        return;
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
    std::vector<GradientSpec> all = GradientStore::all();
    if (tag >= 0 && tag < static_cast<long long>(all.size()))
        all.erase(all.begin() + tag);
    GradientStore::save(all);
}

void SwatchColorControl::presetsChanged() {
    rebuildSolids();
    if (hasGradients_)
        rebuildGradients();
    refresh();
}

std::vector<int> SwatchColorControl::solidRowSizes() const {
    return rowSizes(solidGrid_);
}

std::vector<int> SwatchColorControl::gradientRowSizes() const {
    return rowSizes(gradGrid_);
}

} // namespace pictavo
