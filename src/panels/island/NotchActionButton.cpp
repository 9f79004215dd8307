#include "panels/island/NotchActionButton.h"

#include "foundation/Localization.h"
#include "kit/icons/KitIcons.h"
#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace pictavo {

QColor notchRecordingRed() {
    return QColor::fromRgbF(1.0f, 0.36f, 0.34f);
}

NotchActionButton::NotchActionButton(QString symbol, QString title, std::function<void()> tapped,
                                     QWidget *parent)
    : QPushButton(parent), tapped_(std::move(tapped)), baseSymbol_(std::move(symbol)),
      baseTitle_(std::move(title)) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFont(EditorTheme::font(12, QFont::Medium));
    setFixedHeight(fixedHeight);
    // Narrower than its title when the bar lacks room (long titles in some languages): the
    // title is then shortened with "…", and the panel keeps the host's size.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(this, &QPushButton::clicked, this, [this] {
        if (tapped_)
            tapped_();
    });
    applyStyle(baseSymbol_, baseTitle_, EditorTheme::text());
}

void NotchActionButton::applyStyle(const QString &symbol, const QString &title,
                                   const QColor &tint) {
    tint_ = tint;
    setIcon(symbol.isEmpty() ? QIcon() : KitIcons::icon(symbol, 12, tint));
    setIconSize(QSize(12, 12));
    setText(QStringLiteral(" ") + title);
    setAccessibleName(title);
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, tint);
    setPalette(p);
    updateGeometry();
    update();
}

QSize NotchActionButton::sizeHint() const {
    const QFontMetrics fm(font());
    return {iconSize().width() + fm.horizontalAdvance(text()) + 2 * padding, fixedHeight};
}

QSize NotchActionButton::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return {iconSize().width() + fm.horizontalAdvance(QStringLiteral(" …")) + 2 * tightPadding,
            fixedHeight};
}

void NotchActionButton::setRecording(bool recording) {
    recording_ = recording;
    if (recording)
        applyStyle(QString(), L10n::shared().string("menu.recordStop"), notchRecordingRed());
    else
        applyStyle(baseSymbol_, baseTitle_, EditorTheme::text());
}

void NotchActionButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = recording_ ? notchRecordingRed() : QColor(Qt::white);
    fill.setAlphaF(recording_ ? 0.16f : (isDown() ? 0.16f : 0.08f));
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(card, fill);
    // The symbol and the title side by side, centred; the title shortened when squeezed.
    const QFontMetrics fm(font());
    const int iconSide = iconSize().width();
    // Squeezed, the padding gives way first, then the title's end.
    const QString label =
        fm.elidedText(text(), Qt::ElideRight, std::max(0, width() - iconSide - 2 * tightPadding));
    const int w = iconSide + fm.horizontalAdvance(label);
    int x = (width() - w) / 2;
    if (recording_) {
        // The stop sign, drawn: the bundled icon set has no filled square.
        p.fillRect(QRectF(x + 1.5, (height() - iconSide) / 2.0 + 1.5, iconSide - 3, iconSide - 3),
                   tint_);
    } else {
        p.drawPixmap(x, (height() - iconSide) / 2, icon().pixmap(iconSize(), devicePixelRatioF()));
    }
    x += iconSide;
    p.setPen(tint_);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}

} // namespace pictavo
