#include "foundation/OpaqueShape.h"

#include "platform/ScreenCapture.h"

#include <QBitmap>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

namespace pictavo {

namespace {

// Soft shadows and antialiased rims below this alpha would show as dark fringes.
constexpr int minimumOpaqueAlpha = 160;

class OpaqueShapeKeeper : public QObject {
    Q_OBJECT

public:
    explicit OpaqueShapeKeeper(QWidget *window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == window_ &&
            (event->type() == QEvent::Show || event->type() == QEvent::Resize))
            schedule();
        return false;
    }

private:
    // After the event, so the window has laid itself out and drawn its new size once.
    void schedule() {
        if (pending_)
            return;
        pending_ = true;
        QTimer::singleShot(0, this, [this] {
            pending_ = false;
            apply();
        });
    }

    void apply() {
        if (!window_ || !window_->isVisible())
            return;
        if (ScreenCapture::compositorRunning()) {
            if (!window_->mask().isEmpty())
                window_->clearMask();
            return;
        }
        window_->clearMask();
        const QImage picture = window_->grab().toImage();
        const QRegion shape =
            opaqueRegion(picture, window_->width(), window_->height(), minimumOpaqueAlpha);
        // An empty mask would mean "no mask"; a window with nothing opaque stays as it is.
        if (!shape.isEmpty())
            window_->setMask(shape);
    }

    QPointer<QWidget> window_;
    bool pending_ = false;
};

} // namespace

QRegion opaqueRegion(const QImage &picture, int logicalWidth, int logicalHeight, int minAlpha) {
    if (picture.isNull() || logicalWidth <= 0 || logicalHeight <= 0)
        return {};
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage bits(logicalWidth, logicalHeight, QImage::Format_MonoLSB);
    bits.setColorCount(2);
    bits.setColor(0, qRgb(255, 255, 255));
    bits.setColor(1, qRgb(0, 0, 0));
    bits.fill(0);
    // Each window pixel takes the picture's pixel at its centre.
    const double sx = double(argb.width()) / logicalWidth;
    const double sy = double(argb.height()) / logicalHeight;
    for (int y = 0; y < logicalHeight; ++y) {
        const int py = qMin(argb.height() - 1, int((y + 0.5) * sy));
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(py));
        uchar *out = bits.scanLine(y);
        for (int x = 0; x < logicalWidth; ++x) {
            const int px = qMin(argb.width() - 1, int((x + 0.5) * sx));
            if (qAlpha(row[px]) >= minAlpha)
                out[x >> 3] |= uchar(1u << (x & 7));
        }
    }
    return QRegion(QBitmap::fromImage(bits));
}

void keepOpaqueShapeWithoutCompositor(QWidget *window) {
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (window->findChild<OpaqueShapeKeeper *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    new OpaqueShapeKeeper(window);
}

} // namespace pictavo

#include "OpaqueShape.moc"
