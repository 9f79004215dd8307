/*
 * Builds the grid of frame style buttons and draws the swatch icon of a device finish. A click
 * only reports the style's code through the callback; which button is checked is left to outside
 * code, which can reach the buttons through `out`.
 */
#include "kit/controls/FrameButtons.h"

#include "document/paint/GradientSpecOps.h"
#include "document/payload/DeviceFrameColor.h"
#include "document/payload/FrameStyle.h"
#include "kit/rows/InspectorRows.h"
#include "kit/theme/EditorTheme.h"

#include <QPainter>
#include <QPushButton>

namespace pictavo::FrameButtons {

QWidget *makeRow(std::function<void(int)> picked, std::vector<QAbstractButton *> *out) {
    std::vector<QWidget *> cells;
    // Three buttons and two gaps of 6 fill the column.
    const int width = int((InspectorRows::rowWidth - 2 * 6) / 3);
    for (FrameStyle style : FrameStyleInfo::allCases()) {
        if (style == FrameStyle::none)
            continue;
        const std::int64_t code = FrameStyleInfo::rawValue(style);
        auto *b = new QPushButton(FrameStyleInfo::title(style));
        // The code is kept on the button twice, as text in the object name and as a number in
        // "tag", so either can identify the style.
        b->setObjectName(QStringLiteral("frameButton%1").arg(code));
        b->setProperty("tag", qlonglong(code));
        b->setCheckable(true);
        b->setFixedSize(width, 30);
        b->setFont(EditorTheme::font(11.5, QFont::Medium));
        // The current style's button is filled with the accent and titled in white.
        b->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: %2; border: 1px solid %3; "
                           "border-radius: 7px; } QPushButton:checked { color: white; "
                           "background: %4; border: 1px solid %4; }")
                .arg(EditorTheme::text().name(QColor::HexArgb),
                     EditorTheme::field().name(QColor::HexArgb),
                     EditorTheme::fieldBorder().name(QColor::HexArgb),
                     EditorTheme::accent().name(QColor::HexArgb)));
        // A checkable button has already toggled itself when clicked() arrives, so the handler
        // flips it back before calling `picked`: an unchecked button goes on, then off again, and
        // stays off unless the callback changes it.
        QObject::connect(b, &QPushButton::clicked, b, [b, picked, code] {
            // The state shows the canvas's frame, set by whoever refreshes the buttons.
            b->setChecked(!b->isChecked());
            if (picked)
                picked(int(code));
        });
        // Buttons are appended in grid order and the vector is not cleared first, so entries
        // already in it stay in front.
        if (out)
            out->push_back(b);
        cells.push_back(b);
    }
    return InspectorRows::grid(cells, 3);
}

QIcon finishIcon(const DeviceFrameColor &finish) {
    QPixmap pm(28, 28);
    pm.setDevicePixelRatio(2);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(toQColor(finish.body));
    p.setPen(QPen(QColor(0, 0, 0, 64), 1));
    // The edge is 1 wide and centred on a rectangle from 0.5 to 13.5, so it fills the 14-point
    // canvas exactly without being cut off.
    p.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 4, 4);
    return QIcon(pm);
}

} // namespace pictavo::FrameButtons
