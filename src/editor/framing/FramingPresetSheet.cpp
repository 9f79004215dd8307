/*
 * Builds the preset sheet as one column of widgets and carries the typed name and the switch's
 * state to the preset commands. The constructor lays out and measures everything; present() then
 * places the window at the editor's top edge and focuses the name. "保存" calls the commands and
 * closes, while the cross, "キャンセル" and Escape close without saving. The sheet holds a reference to
 * the commands, so they have to outlive it.
 */
#include "editor/framing/FramingPresetSheet.h"
#include "foundation/OpaqueShape.h"

#include "editor/framing/FramingPresetCommands.h"
#include "foundation/Localization.h"
#include "kit/inspector/IV2.h"
#include "kit/presets/WrapStack.h"
#include "kit/rows/InspectorSwitch.h"
#include "kit/theme/EditorTheme.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// Shows the text as given: a caller with source text passes it through LE first.
QLabel *sheetLabel(const QString &text, const QFont &font, const QColor &colour) {
    auto *l = new QLabel(text);
    l->setFont(font);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// Localises its text itself, so it takes the source string, unlike sheetLabel.
QLabel *dialogCaption(const QString &text) {
    return sheetLabel(LE(text), EditorTheme::font(10, QFont::Bold), QColor(255, 255, 255, 128));
}

// Takes the source title and localises it here. The theme colours are read once into the style
// sheet, so a pill already built keeps them if the theme changes.
QPushButton *sheetPill(const QString &title, bool filled) {
    auto *b = new QPushButton(LE(title));
    b->setFlat(true);
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setFont(EditorTheme::font(12, QFont::DemiBold));
    b->setFixedHeight(30);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        filled ? QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                " border-radius: 8px; }")
                     .arg(EditorTheme::accent().name())
               : QStringLiteral("QPushButton { color: %1; background: rgba(255, 255, 255, 26);"
                                " border: 1px solid rgba(255, 255, 255, 46); border-radius: 8px; }")
                     .arg(EditorTheme::text().name()));
    return b;
}

// The sheet's dark card: rounded 14, a faint white border.
class PresetSheetCard : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 33), 1));
        p.setBrush(QColor(34, 34, 40));
        // The 1-wide pen is centred on the path, so the half-point inset keeps the whole stroke
        // inside: at width 300 the path runs from 0.5 to 299.5 and the border covers 0 to 300.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// The preview, filled to its size and clipped to 9-point corners.
class PresetSheetPreview : public QWidget {
public:
    // 272 is the sheet's width of 300 less the column's side margins of 14 each; the name box,
    // chips, default row and buttons use the same number.
    explicit PresetSheetPreview(QImage image) : image_(std::move(image)) { setFixedSize(272, 125); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 9, 9);
        p.setClipPath(clip);
        // Maps the whole image onto 272 × 125 whatever its proportions, so it looks undistorted
        // just when it has that ratio.
        p.drawImage(QRectF(rect()), image_);
    }

private:
    QImage image_;
};

} // namespace

// The text is shown as passed, without localising, and the chip has no parent until the caller
// places it.
QWidget *summaryChip(const QString &text) {
    auto *chip = new QLabel(text);
    chip->setObjectName(QStringLiteral("summaryChip"));
    chip->setFont(EditorTheme::mono());
    chip->setContentsMargins(7, 3, 7, 3);
    chip->setStyleSheet(QStringLiteral(
        "#summaryChip { color: rgba(255, 255, 255, 168); background: rgba(255, 255, 255, 13);"
        " border: 1px solid rgba(255, 255, 255, 20); border-radius: 6px; }"));
    chip->adjustSize();
    return chip;
}

FramingPresetSheet::FramingPresetSheet(FramingPresetCommands &commands, const QImage &preview,
                                       const QStringList &chipTexts, QWidget *editorWindow)
    : KeyableSheetWindow(editorWindow), commands_(commands) {
    setObjectName(QStringLiteral("presetDialogWindow"));
    // Leaves the area outside the card's rounded corners see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    keepOpaqueShapeWithoutCompositor(this);
    // close() destroys the sheet, so it has to be created with new and not touched by its owner
    // after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);

    auto *card = new PresetSheetCard;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 13, 14, 14);
    column->setSpacing(11);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *header = new QHBoxLayout;
    header->addWidget(sheetLabel(LE(QStringLiteral("新規プリセット")),
                                 EditorTheme::font(13, QFont::Bold), EditorTheme::text()));
    header->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("\u2715"));
    close->setObjectName(QStringLiteral("presetSheetClose"));
    close->setFlat(true);
    close->setAutoDefault(false);
    close->setFont(EditorTheme::font(13));
    close->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0 2px; }")
                             .arg(EditorTheme::textDim().name()));
    connect(close, &QPushButton::clicked, this, [this] { dismissPresetDialog(); });
    header->addWidget(close);
    column->addLayout(header);

    column->addWidget(new PresetSheetPreview(preview));
    column->addWidget(dialogCaption(QStringLiteral("名前")));

    auto *nameBox = new QWidget;
    nameBox->setObjectName(QStringLiteral("presetNameBox"));
    nameBox->setAttribute(Qt::WA_StyledBackground);
    nameBox->setStyleSheet(QStringLiteral("#presetNameBox { background: rgba(255, 255, 255, 13);"
                                          " border: 1.5px solid %1; border-radius: 9px; }")
                               .arg(EditorTheme::accent().name()));
    auto *glow = new QGraphicsDropShadowEffect(nameBox);
    QColor glowColour = EditorTheme::accent();
    glowColour.setAlphaF(0.5f);
    glow->setColor(glowColour);
    glow->setBlurRadius(6);
    // With no offset the shadow becomes an even glow around the box. The widget takes ownership of
    // the effect.
    glow->setOffset(0, 0);
    nameBox->setGraphicsEffect(glow);
    nameBox->setFixedSize(272, 38);
    // The proposal is asked for once, here; the field does not follow later changes to the
    // presets.
    nameField_ = new QLineEdit(commands_.proposedNewName());
    nameField_->setFont(EditorTheme::font(13));
    nameField_->setFrame(false);
    nameField_->setStyleSheet(
        QStringLiteral("QLineEdit { color: white; background: transparent; border: none; }"));
    auto *boxRow = new QHBoxLayout(nameBox);
    boxRow->setContentsMargins(11, 0, 11, 0);
    boxRow->addWidget(nameField_, 1, Qt::AlignVCenter);
    column->addWidget(nameBox);

    column->addWidget(dialogCaption(QStringLiteral("保存される内容")));
    chips_ = new WrapStack;
    for (const QString &t : chipTexts)
        chips_->addArranged(summaryChip(t));
    chips_->setFixedWidth(272);
    // The height is fixed from the chips present now, so they all have to be added first: a chip
    // added later could wrap onto a row the fixed height has no room for.
    chips_->setFixedHeight(chips_->heightForWidth(272));
    column->addWidget(chips_);

    auto *defaultRow = new QWidget;
    auto *defaultLayout = new QHBoxLayout(defaultRow);
    defaultLayout->setContentsMargins(0, 0, 0, 0);
    auto *defaultLabel = sheetLabel(LE(QStringLiteral("既定プリセットにする")), IV2::rowFont(),
                                    IV2::textSecondary());
    const QString tip = LE(QStringLiteral("新規キャプチャに自動適用"));
    defaultLabel->setToolTip(tip);
    defaultSwitch_ = new InspectorSwitch;
    defaultSwitch_->setCheckable(true);
    // Starts off, so a new preset becomes the default only when the user asks for it.
    defaultSwitch_->setChecked(false);
    defaultSwitch_->setToolTip(tip);
    defaultLayout->addWidget(defaultLabel, 0, Qt::AlignVCenter);
    defaultLayout->addStretch(1);
    defaultLayout->addWidget(defaultSwitch_, 0, Qt::AlignVCenter);
    defaultRow->setFixedWidth(272);
    column->addWidget(defaultRow);

    auto *buttons = new QWidget;
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    QPushButton *cancel = sheetPill(QStringLiteral("キャンセル"), false);
    QPushButton *save = sheetPill(QStringLiteral("保存"), true);
    save->setObjectName(QStringLiteral("presetSheetSave"));
    cancel->setObjectName(QStringLiteral("presetSheetCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { dismissPresetDialog(); });
    connect(save, &QPushButton::clicked, this, [this] { confirmNewPreset(); });
    buttonRow->addWidget(cancel, 1);
    buttonRow->addWidget(save, 1);
    buttons->setFixedWidth(272);
    column->addWidget(buttons);

    // The width comes first because the height is measured with it. Fixing both leaves the sheet
    // at the size its content needs, with no resizing by the user.
    setFixedWidth(300);
    adjustSize();
    setFixedHeight(sizeHint().height());
}

void FramingPresetSheet::present() {
    if (QWidget *parent = parentWidget()) {
        const QRect frame = parent->geometry();
        // An editor at x = 100 and 1200 wide puts the 300-wide sheet at 100 + 900 / 2 = 550. Over
        // an editor narrower than the sheet the offset is negative and the sheet sticks out
        // equally on both sides.
        move(frame.x() + (frame.width() - width()) / 2, frame.y());
    }
    show();
    nameField_->setFocus(Qt::OtherFocusReason);
    // With the whole proposal selected, typing replaces it and "保存" accepts it as it is.
    nameField_->selectAll();
}

void FramingPresetSheet::dismissPresetDialog() {
    close();
}

void FramingPresetSheet::confirmNewPreset() {
    // The name is passed exactly as typed, with no trimming or check for an empty field here. Both
    // values are read before close(), which starts the sheet's destruction.
    commands_.saveNewPreset(nameField_->text(), defaultSwitch_->isChecked());
    close();
}

void FramingPresetSheet::keyPressEvent(QKeyEvent *event) {
    // Escape reaches the sheet because the focused line edit leaves it unhandled; other keys go on
    // to the base class.
    if (event->key() == Qt::Key_Escape) {
        dismissPresetDialog();
        return;
    }
    KeyableSheetWindow::keyPressEvent(event);
}

} // namespace pictavo
