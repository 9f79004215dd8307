#include "editor/framing/FramingPresetSection.h"

#include "canvas/CanvasView.h"
#include "document/presets/PresetStore.h"
#include "editor/framing/FramingApply.h"
#include "editor/framing/FramingInspector.h"
#include "editor/framing/FramingPresetSheet.h"
#include "editor/framing/FramingSummaryChips.h"
#include "foundation/Localization.h"
#include "kit/presets/ClickThroughView.h"
#include "kit/presets/PresetCardView.h"
#include "kit/presets/PresetThumb.h"
#include "kit/rows/InspectorRows.h"
#include "kit/theme/EditorTheme.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictavo {

namespace {

const QColor presetModifiedYellow = QColor::fromRgbF(1.0f, 0.84f, 0.04f);
const QColor presetModifiedOrange = QColor::fromRgbF(1.0f, 0.62f, 0.04f);

QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

// A rounded view with a fill and a one-point border (the status bar, the status dot).
class PresetRoundedView : public QWidget {
public:
    PresetRoundedView(double radius, QColor fill, QColor border = Qt::transparent)
        : radius_(radius), fill_(fill), border_(border) {}
    void setColours(QColor fill, QColor border) {
        fill_ = fill;
        border_ = border;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(border_.alpha() ? QPen(border_, 1) : Qt::NoPen);
        p.setBrush(fill_);
        p.drawRoundedRect(r, radius_, radius_);
    }

private:
    double radius_;
    QColor fill_;
    QColor border_;
};

// The two-point ring over the selected card; it lets every press through to the card.
class PresetSelectionRing : public QWidget {
public:
    explicit PresetSelectionRing(QWidget *card) : QWidget(card) {
        setObjectName(QStringLiteral("presetSelectionRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(card->rect());
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(EditorTheme::selRing(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 9, 9);
    }
};

PresetSelectionRing *presetRingOf(const PresetCardView *card) {
    return card ? card->findChild<PresetSelectionRing *>(QStringLiteral("presetSelectionRing"),
                                                         Qt::FindDirectChildrenOnly)
                : nullptr;
}

// Built-in presets are stored under their Japanese names and shown in the user's language; a
// preset the user named shows as named.
QString presetDisplayName(const QString &name) {
    return PresetStore::isBuiltin(name) ? LE(name) : name;
}

QLabel *presetLabel(const QString &text, const QFont &font, const QColor &colour) {
    auto *l = new QLabel(text);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

void presetSetTextColour(QLabel *label, const QColor &colour) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, colour);
    label->setPalette(pal);
}

} // namespace

FramingPresetSection::FramingPresetSection(FramingInspector &inspector, QWidget *parent)
    : QWidget(parent), inspector_(&inspector) {
    setObjectName(QStringLiteral("fgPresetSection"));
    QPointer<FramingPresetSection> self(this);
    FramingPresetCommands::Hooks hooks;
    hooks.presetsChanged = [self] {
        if (self) {
            self->rebuildPresetGrid();
            self->updatePresetBar();
        }
    };
    hooks.selectionChanged = [self] {
        if (self)
            self->updatePresetBar();
    };
    hooks.endRenames = [self] {
        if (self)
            self->endRenames();
    };
    hooks.focusCanvas = [self] {
        if (self && self->inspector_)
            if (CanvasView *c = self->inspector_->canvas())
                c->setFocus(Qt::OtherFocusReason);
    };
    commands_ = std::make_unique<FramingPresetCommands>(inspector, std::move(hooks));

    countLabel_ = presetLabel(QString(), EditorTheme::mono(), EditorTheme::textFaint());
    QWidget *header =
        InspectorRows::sectionHeaderRow(QStringLiteral("額装プリセット"), countLabel_);
    header->setFixedWidth(InspectorRows::panelWidth);

    grid_ = new QWidget;
    gridStack_ = new QVBoxLayout(grid_);
    gridStack_->setContentsMargins(0, 0, 0, 0);
    gridStack_->setSpacing(8);
    gridStack_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid_->setFixedWidth(InspectorRows::panelWidth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(header);
    column->addWidget(buildStatusBar());
    column->addWidget(grid_);
    column->addWidget(buildSaveTile());
    setFixedWidth(InspectorRows::panelWidth);

    rebuildPresetGrid();
    updatePresetBar();
}

FramingPresetSection::~FramingPresetSection() {
    if (sheet_)
        delete sheet_.data();
}

QPushButton *FramingPresetSection::statusPill(const QString &title, bool filled) {
    auto *pill = new QPushButton(LE(title));
    pill->setFlat(true);
    pill->setFont(EditorTheme::font(11, QFont::DemiBold));
    // 42 × 24 holds the Japanese titles; a longer translation widens the pill to fit.
    const int textWidth = QFontMetrics(pill->font()).horizontalAdvance(pill->text());
    pill->setFixedSize(std::max(42, textWidth + 12), 24);
    pill->setCursor(Qt::PointingHandCursor);
    const QColor text = filled ? QColor(Qt::white) : EditorTheme::text();
    const QString background = filled ? EditorTheme::accent().name(QColor::HexRgb)
                                      : QStringLiteral("rgba(255, 255, 255, 26)");
    const QString border =
        filled ? QStringLiteral("none") : QStringLiteral("1px solid rgba(255, 255, 255, 46)");
    pill->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3;"
                                       " border-radius: 6px; padding: 0; }")
                            .arg(text.name(), background, border));
    return pill;
}

QWidget *FramingPresetSection::buildStatusBar() {
    auto *bar = new PresetRoundedView(9, withAlpha(EditorTheme::selRing(), 0.12),
                                      withAlpha(EditorTheme::selRing(), 0.3));
    bar->setObjectName(QStringLiteral("presetStatusBar"));
    statusBar_ = bar;
    dot_ = new PresetRoundedView(3.5, EditorTheme::selRing());
    dot_->setFixedSize(7, 7);
    kicker_ =
        presetLabel(LE(QStringLiteral("適用中")), EditorTheme::font(10.5), EditorTheme::textDim());
    nameLabel_ =
        presetLabel(QStringLiteral("—"), EditorTheme::font(12, QFont::Bold), EditorTheme::text());
    nameLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nameLabel_->setMinimumWidth(20);
    star_ =
        presetLabel(QStringLiteral("*"), EditorTheme::font(13, QFont::Black), presetModifiedYellow);
    note_ = presetLabel(LE(QStringLiteral("未保存")), EditorTheme::mono(),
                        QColor::fromRgbF(1.0f, 0.81f, 0.42f));
    note_->hide();
    defaultChip_ = InspectorRows::goldChip(QStringLiteral("既定"));
    updateBtn_ = statusPill(QStringLiteral("更新"), true);
    discardBtn_ = statusPill(QStringLiteral("破棄"), false);
    QPointer<FramingPresetSection> self(this);
    connect(updateBtn_, &QPushButton::clicked, this, [self] {
        if (self)
            self->updatePresetPressed();
    });
    connect(discardBtn_, &QPushButton::clicked, this, [self] {
        if (self)
            self->discardPresetChanges();
    });

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(11, 8, 8, 8);
    row->setSpacing(5);
    row->addWidget(dot_, 0, Qt::AlignVCenter);
    row->addWidget(kicker_, 0, Qt::AlignVCenter);
    row->addWidget(nameLabel_, 1, Qt::AlignVCenter);
    row->addWidget(star_, 0, Qt::AlignVCenter);
    row->addStretch(0);
    row->addWidget(note_, 0, Qt::AlignVCenter);
    row->addWidget(defaultChip_, 0, Qt::AlignVCenter);
    row->addWidget(updateBtn_, 0, Qt::AlignVCenter);
    row->addWidget(discardBtn_, 0, Qt::AlignVCenter);
    bar->setFixedSize(InspectorRows::panelWidth, 42);
    return bar;
}

QWidget *FramingPresetSection::buildSaveTile() {
    saveTile_ = new ClickThroughView;
    saveTile_->setObjectName(QStringLiteral("presetSaveTile"));
    saveTile_->setAttribute(Qt::WA_StyledBackground);
    saveTile_->setStyleSheet(QStringLiteral(
        "#presetSaveTile { border: 1px solid rgba(255, 255, 255, 56); border-radius: 9px;"
        " background: rgba(255, 255, 255, 5); }"));
    saveTile_->setFixedSize(InspectorRows::panelWidth, 38);
    saveTile_->setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(saveTile_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addStretch(1);
    auto *plus =
        presetLabel(QStringLiteral("\uFF0B"), EditorTheme::font(15), EditorTheme::accent());
    auto *title = presetLabel(LE(QStringLiteral("現在の設定を保存")),
                              EditorTheme::font(12, QFont::DemiBold), EditorTheme::accent());
    for (QLabel *l : {plus, title})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(plus, 0, Qt::AlignVCenter);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    QPointer<FramingPresetSection> self(this);
    saveTile_->onClick = [self] {
        if (self)
            self->showNewPresetDialog();
    };
    return saveTile_;
}

QImage FramingPresetSection::thumbnailFor(const FramingPreset &preset) const {
    const CanvasView *canvas = inspector_ ? inspector_->canvas() : nullptr;
    const bool blank = canvas && canvas->document().image().isBlankCanvas;
    return PresetThumb::render(preset, QSizeF(260, 172), blank);
}

PresetCardView *FramingPresetSection::makeCard(const FramingPreset &preset) {
    auto *card = new PresetCardView(preset.name);
    card->setFixedSize(130, 86);
    card->setThumbnail(thumbnailFor(preset));
    card->setProperty("hasThumbnail", true);
    new PresetSelectionRing(card);
    QPointer<FramingPresetSection> self(this);
    const QString name = preset.name;
    card->onApply = [self, name] {
        if (self && self->inspector_)
            self->commands_->applyPresetByName(name);
    };
    card->onMenu = [self, name](QWidget *anchor) {
        if (self && self->inspector_)
            self->showCardMenu(name, anchor);
    };
    card->onCommitRename = [self, name](const QString &newName) {
        if (!self || !self->inspector_)
            return;
        // The grid is rebuilt by the rename: the card that reported it goes after its report.
        QMetaObject::invokeMethod(
            self,
            [self, name, newName] {
                if (self && self->inspector_)
                    self->commands_->renamePreset(name, newName);
            },
            Qt::QueuedConnection);
    };
    card->onReorder = [self](const QString &dragged, const QString &target) {
        if (!self || !self->inspector_)
            return;
        QMetaObject::invokeMethod(
            self,
            [self, dragged, target] {
                if (self && self->inspector_)
                    self->commands_->reorderPreset(dragged, target);
            },
            Qt::QueuedConnection);
    };
    return card;
}

void FramingPresetSection::rebuildPresetGrid() {
    while (QLayoutItem *item = gridStack_->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    cards_.clear();
    const std::vector<FramingPreset> presets = PresetStore::all();
    QHBoxLayout *row = nullptr;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        PresetCardView *card = makeCard(presets[i]);
        cards_.push_back(card);
        if (i % 2 == 0) {
            auto *rowView = new QWidget;
            row = new QHBoxLayout(rowView);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            gridStack_->addWidget(rowView);
        }
        row->addWidget(card, 0, Qt::AlignTop);
    }
    grid_->adjustSize();
    adjustSize();
}

void FramingPresetSection::updatePresetBar() {
    const PresetState s = commands_->state();
    const bool modified = s.selection() == PresetState::Selection::modified;
    const bool applied = s.selection() == PresetState::Selection::applied;
    const std::vector<FramingPreset> presets = PresetStore::all();
    countLabel_->setText(LE(QStringLiteral("%d 件"), qlonglong(presets.size())));
    nameLabel_->setText(s.current ? presetDisplayName(*s.current) : LE(QStringLiteral("カスタム")));
    presetSetTextColour(nameLabel_, s.current ? EditorTheme::text() : EditorTheme::textDim());
    kicker_->setVisible(applied);
    star_->setVisible(modified);
    updateBtn_->setVisible(modified);
    discardBtn_->setVisible(modified);
    note_->hide();
    defaultChip_->setVisible(applied && commands_->isDefault(*s.current));
    const QColor tone = modified ? presetModifiedOrange : EditorTheme::selRing();
    static_cast<PresetRoundedView *>(dot_)->setColours(
        modified ? presetModifiedYellow : EditorTheme::selRing(), Qt::transparent);
    static_cast<PresetRoundedView *>(statusBar_)
        ->setColours(withAlpha(tone, 0.12), withAlpha(tone, modified ? 0.45 : 0.3));
    for (PresetCardView *card : cards_) {
        const QString name = card->presetName();
        if (!card->property("hasThumbnail").toBool()) {
            std::optional<FramingPreset> p = PresetStore::find(name);
            if (p) {
                card->setThumbnail(PresetThumb::render(*p, QSizeF(260, 172), false));
                card->setProperty("hasThumbnail", true);
            }
        }
        const bool current = s.isCurrent(name);
        card->setDirty(current && modified);
        card->setDefaultBadgeVisible(commands_->isDefault(name));
        if (PresetSelectionRing *ring = presetRingOf(card)) {
            ring->setGeometry(card->rect());
            ring->setVisible(current);
            ring->raise();
        }
    }
}

void FramingPresetSection::endRenames() {
    for (PresetCardView *card : cards_)
        if (card->isRenaming())
            card->endRename(true);
}

PresetCardView *FramingPresetSection::card(const QString &name) const {
    for (PresetCardView *c : cards_)
        if (samePresetName(c->presetName(), name))
            return c;
    return nullptr;
}

std::vector<int> FramingPresetSection::gridRows() const {
    std::vector<int> rows;
    for (int i = 0; i < gridStack_->count(); ++i)
        if (QWidget *row = gridStack_->itemAt(i)->widget())
            rows.push_back(row->layout() ? row->layout()->count() : 0);
    return rows;
}

void FramingPresetSection::showNewPresetDialog() {
    endRenames();
    CanvasView *canvas = inspector_ ? inspector_->canvas() : nullptr;
    if (!canvas)
        return;
    if (sheet_)
        sheet_->dismissPresetDialog();
    // The sheet is modal to the editor window: the preview and the chips stay true until it
    // closes.
    const QImage preview = PresetThumb::render(FramingApply(*canvas).currentFraming(QString()),
                                               QSizeF(544, 250.24), false);
    sheet_ = new FramingPresetSheet(*commands_, preview, framingSummaryChips(*canvas), window());
    sheet_->present();
}

bool FramingPresetSection::cardSelected(const PresetCardView *card) {
    const PresetSelectionRing *ring = presetRingOf(card);
    return ring && !ring->isHidden();
}

} // namespace pictavo
