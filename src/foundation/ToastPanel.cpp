/*
 * Lays out and paints one toast window. The constructor does the costly work once: it measures the
 * text, wraps it when too wide, fixes the window size and renders the blurred shadow. Painting
 * then only puts together that image, the capsule and the label. Both sides use the same font,
 * labelFlags_, labelSize_ and capsuleRect(), so the text breaks where it was measured to break; a
 * change to one side has to reach the other.
 */
#include "foundation/ToastPanel.h"
#include "foundation/OpaqueShape.h"

#include "platform/UiFont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pictavo {

namespace {
QFont labelFont() {
    return UiFont::system(ToastPanel::fontSize, QFont::Medium);
}

// A soft shadow: the capsule's shape at 0.3 black, blurred by three box blurs (close to a
// Gaussian) over its alpha channel.
QImage blurredShadow(const QSizeF &capsule, double radius, double cornerRadius) {
    // A blur radius of 10 gives 20 pixels of room on each side. paintEvent() computes the same pad
    // to line the image up with the capsule.
    const int pad = static_cast<int>(std::ceil(radius * 2));
    QImage shape(static_cast<int>(std::ceil(capsule.width())) + 2 * pad,
                 static_cast<int>(std::ceil(capsule.height())) + 2 * pad, QImage::Format_Alpha8);
    // A new QImage has uninitialised pixels, and the blur reads all of them.
    shape.fill(0);
    {
        // The painter's scope ends before the pixels are read back below.
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, static_cast<int>(255 * 0.3)));
        p.drawRoundedRect(QRectF(pad, pad, capsule.width(), capsule.height()), cornerRadius,
                          cornerRadius);
    }
    const int w = shape.width(), h = shape.height();
    std::vector<int> a(static_cast<size_t>(w) * h), tmp(a.size());
    // Scan lines of an 8-bit image are padded to four bytes, so the copy goes row by row to get
    // exactly w values each.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            a[static_cast<size_t>(y) * w + x] = shape.constScanLine(y)[x];
    // Radius 10 gives r = 5, a window of 11 pixels. Three passes spread the shape by 15 pixels,
    // inside the 20 of padding.
    const int r = std::max(1, static_cast<int>(radius / 2));
    auto pass = [&](bool horizontal) {
        const int len = horizontal ? w : h, lines = horizontal ? h : w;
        for (int line = 0; line < lines; ++line) {
            auto at = [&](int i) -> int & {
                return horizontal ? a[static_cast<size_t>(line) * w + i]
                                  : a[static_cast<size_t>(i) * w + line];
            };
            // prefix[i] is the sum of the first i values, so a window's sum is one subtraction and
            // the cost does not grow with r.
            std::vector<int> prefix(static_cast<size_t>(len) + 1, 0);
            for (int i = 0; i < len; ++i)
                prefix[static_cast<size_t>(i) + 1] = prefix[static_cast<size_t>(i)] + at(i);
            for (int i = 0; i < len; ++i) {
                // The window [lo, hi) is cut at the image's edge and divided by its real length:
                // for i = 0 and r = 5 it covers the six values 0 to 5.
                const int lo = std::max(0, i - r), hi = std::min(len, i + r + 1);
                tmp[static_cast<size_t>(i)] =
                    (prefix[static_cast<size_t>(hi)] - prefix[static_cast<size_t>(lo)]) / (hi - lo);
            }
            for (int i = 0; i < len; ++i)
                at(i) = tmp[static_cast<size_t>(i)];
        }
    };
    // From here on tmp holds a single row or column, so the longer side is enough.
    tmp.resize(static_cast<size_t>(std::max(w, h)));
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        // Black has zero colour parts at any alpha, so the pixel is already in premultiplied form.
        for (int x = 0; x < w; ++x)
            line[x] = qRgba(0, 0, 0, a[static_cast<size_t>(y) * w + x]);
    }
    return out;
}
} // namespace

ToastPanel::ToastPanel(const QString &text, int maxWidth)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                           Qt::X11BypassWindowManagerHint),
      text_(text) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    keepOpaqueShapeWithoutCompositor(this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // close() deletes the panel, so it has to be created with new; hide() leaves it alive.
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    const QFontMetricsF fm(labelFont());
    // Line breaks make a taller capsule, long text a wider one, up to the width given: past it
    // the text wraps between words (and between the characters of Japanese or Chinese), and a
    // word longer than a line breaks where it must. Never truncated.
    labelFlags_ = Qt::AlignLeft | Qt::AlignTop;
    QRectF bounds = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), labelFlags_, text_);
    // The room left for the text: a maxWidth of 400 leaves 400 - 28 - 36 = 336. The floor of 40
    // takes over below a maxWidth of 104.
    const double widest = maxWidth > 0 ? std::max(maxWidth - 2 * padX - 2 * margin, 40.0) : 1e6;
    for (const int wrap : {int(Qt::TextWordWrap), int(Qt::TextWrapAnywhere)}) {
        if (bounds.width() <= widest)
            break;
        labelFlags_ = Qt::AlignLeft | Qt::AlignTop | wrap;
        bounds = fm.boundingRect(QRectF(0, 0, widest, 1e6), labelFlags_, text_);
    }
    // Rounded up, because a label even a fraction narrower than measured could break into another
    // line when drawn.
    labelSize_ = QSizeF(std::ceil(std::min(bounds.width(), widest)), std::ceil(bounds.height()));
    setFixedSize(static_cast<int>(labelSize_.width() + 2 * padX + 2 * margin),
                 static_cast<int>(labelSize_.height() + 2 * padY + 2 * margin));
    // capsuleRect() reads labelSize_, so it is meaningful only from this point on.
    const QRectF capsule = capsuleRect();
    shadow_ = blurredShadow(capsule.size(), shadowBlur, capsule.height() / 2);
}

QRectF ToastPanel::capsuleRect() const {
    return QRectF(margin, margin, labelSize_.width() + 2 * padX, labelSize_.height() + 2 * padY);
}

void ToastPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF capsule = capsuleRect();
    const double radius = capsule.height() / 2;

    // Shadow: black at 0.3, blur radius 10, 4 points below the capsule.
    const double pad = std::ceil(shadowBlur * 2);
    // With a margin of 18 the image starts at x = 18 - 20 = -2 and y = 18 - 20 + 4 = 2. The two
    // columns outside the window are empty, as the blur reaches only 15 pixels.
    p.drawImage(QPointF(capsule.x() - pad, capsule.y() - pad + shadowOffset), shadow_);

    // The heads-up-display material: a dark, translucent frosted capsule.
    QPainterPath path;
    path.addRoundedRect(capsule, radius, radius);
    p.setPen(Qt::NoPen);
    p.fillPath(path, QColor(28, 28, 30, 222));
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    p.drawPath(path);

    p.setFont(labelFont());
    p.setPen(QColor(255, 255, 255, 235));
    p.drawText(QRectF(capsule.topLeft() + QPointF(padX, padY), labelSize_), labelFlags_, text_);
}

} // namespace pictavo
