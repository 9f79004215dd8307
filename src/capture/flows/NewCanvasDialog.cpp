#include "capture/flows/NewCanvasDialog.h"

#include "capture/CaptureFlowHooks.h"

#include "capture/flows/NewCanvasValues.h"
#include "foundation/Localization.h"
#include "platform/Clipboard.h"
#include "platform/UiFont.h"

#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace pictavo {

namespace {

constexpr int newCanvasContentWidth = 288;

QLabel *newCanvasLabel(const QString &text, double size, QFont::Weight weight, const QColor &colour,
                       Qt::Alignment alignment = Qt::AlignHCenter) {
    auto *label = new QLabel(text);
    label->setFont(UiFont::system(size, weight));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    label->setAlignment(alignment);
    return label;
}

QColor newCanvasWhite(double alpha) {
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

// A caption over a rounded box holding the field and its unit.
QWidget *newCanvasUnitField(QLineEdit *field, const QString &caption, const QString &unit,
                            bool highlight) {
    auto *column = new QWidget;
    auto *v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    v->addWidget(newCanvasLabel(
        caption, 10.5, QFont::Normal,
        highlight ? QColor::fromRgbF(0.29f, 0.64f, 1.0f) : newCanvasWhite(0.45), Qt::AlignLeft));
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("newCanvasBox"));
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(highlight ? QStringLiteral("#newCanvasBox { background: rgba(10, 133, 255, "
                                                  "36); border-radius: 7px; }")
                                 : QStringLiteral("#newCanvasBox { background: rgba(255, 255, 255, "
                                                  "18); border-radius: 7px; }"));
    auto *h = new QHBoxLayout(box);
    h->setContentsMargins(10, 6, 10, 6);
    h->setSpacing(4);
    field->setFont(UiFont::system(12.5));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setFrame(false);
    field->setStyleSheet(QStringLiteral("background: transparent; color: white;"));
    h->addWidget(field, 1);
    h->addWidget(newCanvasLabel(unit, 10.5, QFont::Normal, newCanvasWhite(0.4), Qt::AlignLeft));
    v->addWidget(box);
    return column;
}

std::optional<QSize> newCanvasClipboardSize() {
    const std::optional<QByteArray> bytes = Clipboard::imageBytes(256LL * 1024 * 1024);
    if (!bytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.width() < 1 || size.height() < 1)
        return std::nullopt;
    return size;
}

} // namespace

NewCanvasDialog::NewCanvasDialog(std::optional<QSize> clipboardSize, Completion completion)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), completion_(std::move(completion)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(LE(QStringLiteral("新規キャンバス")));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgbF(0.18f, 0.18f, 0.20f));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 18, 16, 16);
    stack->setSpacing(14);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    auto *header = new QVBoxLayout;
    header->setSpacing(8);
    auto *icon = new QLabel;
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icon->setFixedSize(64, 64);
    header->addWidget(icon, 0, Qt::AlignHCenter);
    header->addWidget(
        newCanvasLabel(LE(QStringLiteral("新規キャンバス")), 15, QFont::Bold, Qt::white));
    header->addWidget(newCanvasLabel(LE(QStringLiteral("種類とサイズを選んでください")), 11.5,
                                     QFont::Normal, newCanvasWhite(0.5)));
    stack->addLayout(header);

    // The kind: two segments of equal width.
    auto *segments = new QWidget;
    segments->setFixedWidth(newCanvasContentWidth);
    auto *segRow = new QHBoxLayout(segments);
    segRow->setContentsMargins(0, 0, 0, 0);
    segRow->setSpacing(0);
    kind_ = new QButtonGroup(this);
    kind_->setExclusive(true);
    const QString segmentStyle =
        QStringLiteral("QPushButton { background: rgba(255,255,255,18); color: white; border: "
                       "none; padding: 5px; }"
                       "QPushButton:checked { background: rgba(255,255,255,60); }"
                       "QPushButton:disabled { color: rgba(255,255,255,70); }");
    for (int i = 0; i < 2; ++i) {
        auto *b =
            new QPushButton(i == 0 ? LE(QStringLiteral("静止画")) : LE(QStringLiteral("動画")));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(segmentStyle);
        kind_->addButton(b, i);
        segRow->addWidget(b, 1);
    }
    kind_->button(0)->setChecked(true);
    // Blank videos need the video editor's hook; without it only stills can be made.
    kind_->button(1)->setEnabled(bool(CaptureFlowHooks::shared().presentBlankVideo));
    stack->addWidget(segments, 0, Qt::AlignHCenter);

    widthField_ = new QLineEdit(QString::number(clipboardSize ? clipboardSize->width() : 1920));
    heightField_ = new QLineEdit(QString::number(clipboardSize ? clipboardSize->height() : 1080));
    durationField_ = new QLineEdit(QStringLiteral("5"));
    auto *sizes = new QWidget;
    sizes->setFixedWidth(newCanvasContentWidth);
    auto *sizeRow = new QHBoxLayout(sizes);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(8);
    sizeRow->addWidget(newCanvasUnitField(widthField_, LE(QStringLiteral("幅")), "px", false), 1);
    sizeRow->addWidget(newCanvasUnitField(heightField_, LE(QStringLiteral("高さ")), "px", false),
                       1);
    durationRow_ = newCanvasUnitField(durationField_, LE(QStringLiteral("尺 (秒)")), "s", true);
    sizeRow->addWidget(durationRow_, 1);
    stack->addWidget(sizes, 0, Qt::AlignHCenter);

    auto *presets = new QWidget;
    presets->setFixedWidth(newCanvasContentWidth);
    auto *presetRow = new QHBoxLayout(presets);
    presetRow->setContentsMargins(0, 0, 0, 0);
    presetRow->setSpacing(6);
    if (clipboardSize)
        presetRow->addWidget(presetChip(LE(QStringLiteral("元画像")), clipboardSize->width(),
                                        clipboardSize->height()),
                             1);
    presetRow->addWidget(presetChip(LE(QStringLiteral("HD")), 1280, 720), 1);
    presetRow->addWidget(presetChip(LE(QStringLiteral("フルHD")), 1920, 1080), 1);
    presetRow->addWidget(presetChip(LE(QStringLiteral("正方形")), 1080, 1080), 1);
    presetRow->addWidget(presetChip(LE(QStringLiteral("縦")), 1080, 1920), 1);
    stack->addWidget(presets, 0, Qt::AlignHCenter);

    auto *buttons = new QWidget;
    buttons->setFixedWidth(newCanvasContentWidth);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(8);
    auto *cancel = new QPushButton(LE(QStringLiteral("キャンセル")));
    auto *create = new QPushButton(LE(QStringLiteral("作成")));
    create->setDefault(true);
    create->setAutoDefault(true);
    cancel->setAutoDefault(false);
    const QString buttonStyle =
        QStringLiteral("QPushButton { background: rgba(255,255,255,30); color: white; border: none;"
                       " border-radius: 6px; padding: 6px; }"
                       "QPushButton:default { background: rgb(10,132,255); }");
    cancel->setStyleSheet(buttonStyle);
    create->setStyleSheet(buttonStyle);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(create, &QPushButton::clicked, this, [this] { accept(); });
    buttonRow->addWidget(cancel, 1);
    buttonRow->addWidget(create, 1);
    stack->addWidget(buttons, 0, Qt::AlignHCenter);
    stack->addWidget(newCanvasLabel(LE(QStringLiteral("⏎ で作成 · esc でキャンセル")), 10,
                                    QFont::Normal, newCanvasWhite(0.3)));

    connect(kind_, &QButtonGroup::idClicked, this,
            [this](int id) { durationRow_->setVisible(id == 1); });
    durationRow_->setVisible(false);
    widthField_->setFocus(Qt::OtherFocusReason);
}

QWidget *NewCanvasDialog::presetChip(const QString &title, int width, int height) {
    auto *chip = new QPushButton;
    chip->setFlat(true);
    chip->setFixedHeight(34);
    chip->setFocusPolicy(Qt::NoFocus);
    chip->setObjectName(QStringLiteral("newCanvasChip"));
    chip->setStyleSheet(QStringLiteral(
        "#newCanvasChip { background: rgba(255,255,255,18); border: none; border-radius: 6px; }"));
    auto *v = new QVBoxLayout(chip);
    v->setContentsMargins(0, 2, 0, 2);
    v->setSpacing(1);
    v->addWidget(newCanvasLabel(title, 10, QFont::DemiBold, Qt::white));
    v->addWidget(newCanvasLabel(QStringLiteral("%1×%2").arg(width).arg(height), 8.5, QFont::Normal,
                                newCanvasWhite(0.4)));
    for (QLabel *l : chip->findChildren<QLabel *>())
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(chip, &QPushButton::clicked, this, [this, width, height] {
        widthField_->setText(QString::number(width));
        heightField_->setText(QString::number(height));
    });
    return chip;
}

NewCanvasDialog::Result NewCanvasDialog::values() const {
    Result r;
    r.video = kind_->checkedId() == 1;
    r.width =
        NewCanvasValues::parseInteger(widthField_->text()).value_or(NewCanvasValues::defaultWidth);
    r.height = NewCanvasValues::parseInteger(heightField_->text())
                   .value_or(NewCanvasValues::defaultHeight);
    r.duration = NewCanvasValues::parseDuration(durationField_->text())
                     .value_or(NewCanvasValues::defaultDuration);
    return r;
}

void NewCanvasDialog::done(int r) {
    std::optional<Result> result;
    if (r == QDialog::Accepted)
        result = values();
    QDialog::done(r);
    if (Completion completion = std::move(completion_))
        completion(result);
}

NewCanvasDialog *NewCanvasDialog::present(Completion completion) {
    auto *dialog = new NewCanvasDialog(newCanvasClipboardSize(), std::move(completion));
    dialog->adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dialog->move(screen->availableGeometry().center() - dialog->rect().center());
    dialog->open(); // returns at once: no nested event loop
    dialog->raise();
    dialog->activateWindow();
    dialog->widthField()->setFocus(Qt::OtherFocusReason);
    return dialog;
}

} // namespace pictavo
