/*
 * Builds a popup form for one timeline item and keeps three things in step: the text in the
 * fields, the numbers behind the stepper arrows and the copy in values_. Construction lays out the
 * controls and then fills them from that copy. Afterwards data flows the other way: every edit
 * ends in controlChanged(), which reads the controls back into values_ and hands the result to
 * onApply. An audio item gets no length field, so code that goes by tag has to cope with a missing
 * entry.
 */
#include "video/timeline/TrackSettingsPopoverVC.h"

#include "foundation/Localization.h"
#include "kit/theme/EditorTheme.h"
#include "video/timeline/TLTheme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {

// Bounds for the arrows only; typed numbers are not clamped to them. The tighter limits on length
// and fades are applied in controlChanged().
constexpr double stepperMin = -1e9;
constexpr double stepperMax = 1e9;
constexpr double stepperIncrement = 0.1;

QFont uiFont(double pt) {
    QFont f;
    f.setPointSizeF(pt);
    return f;
}

} // namespace

QString TrackSettingsPopoverVC::format(double v) {
    return QString::asprintf("%.2f", v); // asprintf ignores the locale
}

std::optional<double> TrackSettingsPopoverVC::parse(const QString &text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// The order matters: pushValues() writes to the controls that build() creates.
TrackSettingsPopoverVC::TrackSettingsPopoverVC(bool isAudio, Values values, QWidget *parent)
    : QWidget(parent, Qt::Popup), isAudio_(isAudio), values_(std::move(values)) {
    build();
    pushValues();
}

// Null for the length of an audio item; controlChanged() relies on that to leave the duration
// alone.
QLineEdit *TrackSettingsPopoverVC::field(Tag tag) const {
    const auto it = fields_.find(tag);
    return it == fields_.end() ? nullptr : it->second;
}

double TrackSettingsPopoverVC::stepperValue(Tag tag) const {
    const auto it = steppers_.find(tag);
    return it == steppers_.end() ? 0 : it->second;
}

void TrackSettingsPopoverVC::build() {
    setAutoFillBackground(true);
    setPalette(EditorTheme::sheetPalette(palette()));

    const QString volumeTitle = LE(isAudio_ ? QStringLiteral("音量") : QStringLiteral("不透明度"));
    const QFontMetricsF fm(uiFont(11));
    // Both the volume and the opacity titles are measured, whichever one the form shows, so the
    // column is equally wide for audio and video. A widest text of 100.3 gives 101; one of 150 is
    // held to 132 and wraps. The width must be known before the first row is made, because label()
    // fixes it on each label.
    double widest = 0;
    for (const char *t :
         {"名前", "開始", "長さ", "フェードイン", "フェードアウト", "音量", "不透明度"})
        widest = std::max(widest, fm.horizontalAdvance(LE(QString::fromUtf8(t))));
    labelW_ = int(std::ceil(std::clamp(widest, 88.0, 132.0)));

    auto *column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(14, 14, 14, 12);
    const auto label = [&](const QString &text) {
        auto *l = new QLabel(text);
        l->setWordWrap(true); // at most two lines in the column
        l->setToolTip(text);
        l->setFont(uiFont(11));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFixedWidth(labelW_);
        l->setMaximumHeight(int(std::ceil(fm.lineSpacing() * 2)) + 2);
        QPalette lp = l->palette();
        lp.setColor(QPalette::WindowText, TLTheme::textSecondary());
        l->setPalette(lp);
        return l;
    };
    const auto row = [&](const QString &title) {
        auto *h = new QHBoxLayout;
        h->setSpacing(8);
        h->addWidget(label(title));
        column->addLayout(h);
        return h;
    };
    const auto unit = [&] {
        auto *u = new QLabel(LE(QStringLiteral("秒")));
        u->setFont(uiFont(10.5));
        QPalette up = u->palette();
        up.setColor(QPalette::WindowText, TLTheme::textTertiary());
        u->setPalette(up);
        return u;
    };
    const auto numeric = [&](const QString &title, Tag tag) {
        QHBoxLayout *h = row(title);
        auto *f = new QLineEdit;
        f->setAccessibleName(title);
        QFont mono = uiFont(11.5);
        mono.setStyleHint(QFont::Monospace);
        f->setFont(mono);
        f->setAlignment(Qt::AlignRight);
        f->setFixedWidth(64);
        // editingFinished comes on Return or when the field loses focus, not at each keystroke, so
        // a number is not applied while it is still being typed.
        connect(f, &QLineEdit::editingFinished, this, [this, tag] { fieldEdited(tag); });
        auto *up = new QToolButton;
        auto *down = new QToolButton;
        up->setArrowType(Qt::UpArrow);
        down->setArrowType(Qt::DownArrow);
        for (QToolButton *b : {up, down}) {
            b->setFixedSize(19, 11);
            b->setAccessibleName(title);
        }
        connect(up, &QToolButton::clicked, this, [this, tag] { step(tag, stepperIncrement); });
        connect(down, &QToolButton::clicked, this, [this, tag] { step(tag, -stepperIncrement); });
        auto *pair = new QVBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(up);
        pair->addWidget(down);
        h->addWidget(f);
        h->addLayout(pair);
        h->addWidget(unit());
        h->addStretch();
        fields_[tag] = f;
        steppers_[tag] = 0;
    };

    QHBoxLayout *nameRow = row(LE(QStringLiteral("名前")));
    nameField_ = new QLineEdit;
    nameField_->setAccessibleName(LE(QStringLiteral("名前")));
    nameField_->setFont(uiFont(12));
    nameField_->setFixedWidth(172);
    connect(nameField_, &QLineEdit::editingFinished, this, [this] { controlChanged(); });
    nameRow->addWidget(nameField_);
    nameRow->addStretch();
    numeric(LE(QStringLiteral("開始")), start);
    if (!isAudio_) // an audio clip's length is its media's
        numeric(LE(QStringLiteral("長さ")), duration);
    numeric(LE(QStringLiteral("フェードイン")), fadeIn);
    numeric(LE(QStringLiteral("フェードアウト")), fadeOut);

    QHBoxLayout *volumeRow = row(volumeTitle);
    volumeSlider_ = new QSlider(Qt::Horizontal);
    volumeSlider_->setAccessibleName(volumeTitle);
    // One step is a hundredth, so audio runs from 0 to 200 and opacity from 0 to 100.
    volumeSlider_->setRange(0, (isAudio_ ? 2 : 1) * sliderScale);
    volumeSlider_->setFixedWidth(130);
    // Fires during a drag as well as at its end, so the owner hears of each step the slider passes
    // through.
    connect(volumeSlider_, &QSlider::valueChanged, this, [this] { controlChanged(); });
    volumeLabel_ = new QLabel;
    volumeLabel_->setFont(uiFont(11));
    volumeLabel_->setFixedWidth(42);
    QPalette vp = volumeLabel_->palette();
    vp.setColor(QPalette::WindowText, TLTheme::textSecondary());
    volumeLabel_->setPalette(vp);
    volumeRow->addWidget(volumeSlider_);
    volumeRow->addWidget(volumeLabel_);
    volumeRow->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *del = new QPushButton(LE(QStringLiteral("トラックを削除…")));
    del->setFlat(true);
    del->setFont(uiFont(11.5));
    QPalette dp = del->palette();
    dp.setColor(QPalette::ButtonText, QColor::fromRgbF(1, 69 / 255.0, 58 / 255.0));
    del->setPalette(dp);
    // The callback is tested at the click, so the owner may set or replace it after construction.
    connect(del, &QPushButton::clicked, this, [this] {
        if (onDelete)
            onDelete();
    });
    auto *done = new QPushButton(LE(QStringLiteral("完了")));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, [this] {
        if (onDone)
            onDone();
    });
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(done);
    column->addLayout(buttons);
    resize(std::max(sizeHint().width(), 300), sizeHint().height());
}

void TrackSettingsPopoverVC::pushValues() {
    // Unblocked, setValue() would emit valueChanged and run controlChanged(), which would replace
    // the values just received with their two-decimal texts: 1.234 would become 1.23.
    const QSignalBlocker block(volumeSlider_);
    nameField_->setText(values_.name);
    // Each tag in fields_ needs an entry here, as at() throws for a missing one. The duration
    // entry goes unused for audio.
    const std::map<int, double> shown{{start, values_.start},
                                      {duration, values_.duration},
                                      {fadeIn, values_.fadeIn},
                                      {fadeOut, values_.fadeOut}};
    for (auto &[tag, f] : fields_) {
        f->setText(format(shown.at(tag)));
        // Taken from the text rather than from values_, so the arrows go on from the number shown:
        // 1.234 appears as 1.23, and one click up gives 1.33.
        steppers_[tag] = parse(f->text()).value_or(0);
    }
    // Rounded because 0.29 * 100 comes out just under 29, which a plain cast would turn into 28.
    volumeSlider_->setValue(int(std::lround(values_.volume * sliderScale)));
    volumeLabel_->setText(QStringLiteral("%1%").arg(std::lround(values_.volume * 100)));
}

void TrackSettingsPopoverVC::fieldEdited(Tag tag) {
    // The stepper follows what was typed; text that is no number sets it to 0.
    steppers_[tag] = parse(fields_.at(tag)->text()).value_or(0);
    controlChanged();
}

void TrackSettingsPopoverVC::step(Tag tag, double delta) {
    const auto f = fields_.find(tag);
    if (f == fields_.end())
        return;
    steppers_[tag] = std::clamp(steppers_[tag] + delta, stepperMin, stepperMax);
    f->second->setText(format(steppers_[tag]));
    // setText() does not emit editingFinished, so the step has to be reported from here.
    controlChanged();
}

void TrackSettingsPopoverVC::controlChanged() {
    // A field that is absent or holds no number yields the previous value, so a typing slip in one
    // field does not disturb what is reported for it.
    const auto read = [&](Tag tag, double previous) {
        QLineEdit *f = field(tag);
        return f ? parse(f->text()).value_or(previous) : previous;
    };
    values_.name = nameField_->text();
    values_.start = read(start, values_.start);
    // An audio clip has no length field: its length is reported as it came.
    if (field(duration))
        values_.duration = std::max(read(duration, values_.duration), 0.1);
    // A negative fade is reported as 0.
    values_.fadeIn = std::max(read(fadeIn, values_.fadeIn), 0.0);
    values_.fadeOut = std::max(read(fadeOut, values_.fadeOut), 0.0);
    // The cast avoids an integer division: 150 becomes 1.5, not 1.
    values_.volume = double(volumeSlider_->value()) / sliderScale;
    volumeLabel_->setText(QStringLiteral("%1%").arg(std::lround(values_.volume * 100)));
    if (onApply)
        onApply(values_);
}

} // namespace pictavo
