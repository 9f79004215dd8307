/*
 * Builds a row of two arrows, a rich-text status label and an add button, and passes clicks on to
 * the owner's callbacks. showKeys() turns key times and playhead into a model status and compares
 * it with the last one shown, so only what differs is written to the widgets. setAddEnabled()
 * keeps a similar memory for the add button.
 */
#include "editor/video/KeyframeBar.h"

#include "editor/video/KeyframeBarModel.h"
#include "foundation/Localization.h"
#include "kit/controls/EditorButtons.h"
#include "kit/icons/KitIcons.h"
#include "kit/inspector/IV2.h"
#include "kit/theme/EditorTheme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace pictavo {

namespace {

// The alpha is written as a fraction, so opaque white becomes "rgba(255,255,255,1)".
QString barCss(const QColor &c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alphaF());
}

QPushButton *arrow(const char *symbol, QWidget *parent) {
    auto *b = new QPushButton(parent);
    b->setFixedSize(22, 22);
    b->setFlat(true);
    QColor tint = Qt::white;
    tint.setAlphaF(0.7);
    b->setIcon(
        QIcon(KitIcons::tinted(EditorImages::safeSymbol(QString::fromLatin1(symbol), 12), tint)));
    // The disabled rule repeats the same background, so a disabled arrow keeps its fill; one arg()
    // call fills both %1 places.
    b->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none; border-radius: "
                                    "6px; } QPushButton:disabled { background: %1; }")
                         .arg(barCss(IV2::fillTint())));
    return b;
}

// The add button's look at `alpha` (1 enabled, 0.4 not).
QString addStyle(double alpha) {
    QColor text = IV2::orange(), wash = IV2::orange();
    text.setAlphaF(alpha);
    // The wash follows the text at 15 percent: alpha 0.4 gives a wash of 0.06.
    wash.setAlphaF(0.15 * alpha);
    return QStringLiteral("QPushButton { color: %1; background: %2; border: none; "
                          "border-radius: 6px; }")
        .arg(barCss(text), barCss(wash));
}

// One run of the status label. Sizes are the interface's points, which are pixels here (as
// UiFont sizes every font): a CSS point would draw the run a third larger and cut the time off.
QString labelRun(const QString &text, const QColor &colour, double size, QFont::Weight weight,
                 bool digits) {
    // Sizes are rounded to whole pixels, so 11.5 becomes 12. The text is escaped before its spaces
    // become "&nbsp;", since escaping afterwards would break the entity, and those entities keep
    // double spaces from collapsing. The text is filled in last, so a "%1" inside it would not be
    // taken for a placeholder.
    return QStringLiteral("<span style=\"color:%1; font-size:%2px; font-weight:%3;%4\">%5</span>")
        .arg(barCss(colour))
        .arg(qMax(1, qRound(size)))
        .arg(weight == QFont::DemiBold ? 600 : 400)
        .arg(digits ? QStringLiteral(" font-family:monospace;") : QString())
        .arg(text.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")));
}

} // namespace

KeyframeBar::KeyframeBar(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keyframeBar"));
    setFixedWidth(268);
    prev_ = arrow("chevron.left", this);
    prev_->setObjectName(QStringLiteral("keyframePrevBtn"));
    next_ = arrow("chevron.right", this);
    next_->setObjectName(QStringLiteral("keyframeNextBtn"));
    label_ = new QLabel(QString::fromUtf8("–"), this);
    label_->setObjectName(QStringLiteral("keyframeStatusLabel"));
    label_->setAlignment(Qt::AlignCenter);
    label_->setTextFormat(Qt::RichText);
    QFont f = EditorTheme::font(11);
    f.setStyleHint(QFont::Monospace);
    label_->setFont(f);
    IV2::setTextColour(label_, IV2::textSecondary());

    const QString title = QString::fromUtf8("◆ ") + LE(QStringLiteral("追加"));
    add_ = new QPushButton(title, this);
    add_->setObjectName(QStringLiteral("keyframeAddButton"));
    const QFont addFont = EditorTheme::font(11, QFont::DemiBold);
    add_->setFont(addFont);
    add_->setStyleSheet(addStyle(1));
    // Records the look just applied, so a first setAddEnabled(true) has nothing to do.
    addEnabled_ = true;
    // The width is measured with the button's own font, rounded up, plus 24 for the sides: a title
    // 40.3 wide gives 65. A change of font or title needs a new measurement.
    add_->setFixedSize(int(std::ceil(QFontMetricsF(addFont).horizontalAdvance(title))) + 24, 24);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 7, 10, 7);
    row->setSpacing(9);
    row->addWidget(prev_);
    row->addWidget(label_);
    row->addWidget(next_);
    row->addStretch(1);
    row->addWidget(add_);

    // The bar is as tall as its row, always: a new counter or time then lays out the bar alone,
    // not the inspector around it (a widget of fixed size does not ask its parent's layout).
    setFixedHeight(sizeHint().height());

    // The callbacks are looked up at click time, so the owner may set them after construction or
    // leave them empty.
    connect(prev_, &QPushButton::clicked, this, [this] {
        if (onPrevious)
            onPrevious();
    });
    connect(next_, &QPushButton::clicked, this, [this] {
        if (onNext)
            onNext();
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        if (onAdd)
            onAdd();
    });
    // An explicitly hidden child stays hidden when its parent is shown, until the owner shows it.
    hide();
}

void KeyframeBar::showKeys(const std::vector<double> &times, double t) {
    KeyframeBarModel::Status now = KeyframeBarModel::status(times, t);
    // An empty shown_ equals no status, so the first call always writes.
    if (shown_ == now)
        return;
    // The label is rewritten only for a new counter or time; when just an arrow changes, the text
    // stays untouched.
    if (!shown_ || shown_->counter != now.counter || shown_->time != now.time) {
        status_ = QString::fromUtf8("◆ ") + now.counter + QStringLiteral("  ") + now.time;
        QColor faint = Qt::white;
        faint.setAlphaF(0.45);
        // A lone "0" is not set in monospace; counters with a total are.
        label_->setText(labelRun(QString::fromUtf8("◆ "), IV2::orange(), 11, QFont::Normal, false) +
                        labelRun(now.counter, Qt::white, 11.5, QFont::DemiBold,
                                 now.counter != QLatin1String("0")) +
                        labelRun(QStringLiteral("  ") + now.time, faint, 11, QFont::Normal, true));
    }
    prev_->setEnabled(now.previous);
    next_->setEnabled(now.next);
    // Moved last, because the label and arrows above still read from it.
    shown_ = std::move(now);
}

void KeyframeBar::setAddEnabled(bool enabled) {
    if (addEnabled_ == enabled)
        return; // a style sheet set again polishes the button again
    addEnabled_ = enabled;
    add_->setEnabled(enabled);
    add_->setStyleSheet(addStyle(enabled ? 1.0 : 0.4));
}

void KeyframeBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(EditorTheme::hair(), 1));
    p.setBrush(QColor::fromRgbF(1, 1, 1, 0.03));
    // The half-pixel inset keeps the one-pixel outline, which is centred on its path, inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace pictavo
