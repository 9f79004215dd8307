/*
 * Builds and tears down the cover windows as one set. toggle() uses windows_ itself as the on/off
 * state: a non-empty vector means the covers are up. Each cover takes its screen's geometry and
 * loads the wallpaper once, while it is constructed, and afterwards only paints from that image,
 * so a changed wallpaper shows up when the covers are next created.
 */
#include "panels/DesktopIconHider.h"

#include "platform/DesktopLayer.h"
#include "platform/Workspace.h"

#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

namespace pictavo {

namespace {

// One screen's cover: the wallpaper stretched over the screen on both axes, else the fill.
class DesktopIconCover : public QWidget {
public:
    explicit DesktopIconCover(QScreen *screen)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setWindowTitle(QStringLiteral("Pictavo desktop cover"));
        setGeometry(screen->geometry());
        // A missing URL and a file that cannot be decoded both leave wallpaper_ null, which
        // paintEvent takes as the cue for the fill.
        if (auto url = Workspace::desktopImageURL()) {
            QImageReader reader(QString::fromStdString(url->string()));
            wallpaper_ = reader.read();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        if (wallpaper_.isNull())
            p.fillRect(rect(), DesktopIconHider::fallbackFill());
        else
            p.drawImage(QRectF(rect()), wallpaper_);
    }

private:
    QImage wallpaper_;
};

} // namespace

DesktopIconHider &DesktopIconHider::shared() {
    static DesktopIconHider hider;
    return hider;
}

QColor DesktopIconHider::fallbackFill() {
    return QColor::fromRgbF(0.12f, 0.16f, 0.24f);
}

void DesktopIconHider::toggle() {
    if (!windows_.empty()) {
        for (auto &w : windows_)
            w->hide();
        windows_.clear();
        return;
    }
    for (QScreen *screen : QGuiApplication::screens()) {
        auto cover = std::make_unique<DesktopIconCover>(screen);
        cover->show();
        DesktopLayer::keepBelowOnAllDesktops(static_cast<std::uint32_t>(cover->winId()));
        cover->lower();
        windows_.push_back(std::move(cover));
    }
}

// The pointers are borrowed: windows_ owns the covers, and the next toggle() destroys them.
std::vector<QWidget *> DesktopIconHider::windows() const {
    std::vector<QWidget *> out;
    for (const auto &w : windows_)
        out.push_back(w.get());
    return out;
}

} // namespace pictavo
