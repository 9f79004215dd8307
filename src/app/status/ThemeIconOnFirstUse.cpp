/*
 * Builds a QIcon whose engine holds just a theme name until Qt draws it, measures it or asks about
 * it. Those calls go through one private accessor that looks the icon up, keeps the result and
 * forwards to it, so an engine searches the theme at most once.
 */
#include "app/status/ThemeIconOnFirstUse.h"

#include <QIconEngine>
#include <QPainter>
#include <optional>

namespace pictavo {

namespace {

// Forwards everything to the theme's icon, looked up on the first call that needs it. Main
// thread, as every icon the theme gives.
class ThemeIconEngine : public QIconEngine {
public:
    explicit ThemeIconEngine(QString name, std::optional<QIcon> found = std::nullopt)
        : name_(std::move(name)), found_(std::move(found)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("ThemeIconOnFirstUse"); }
    // A copy made after the lookup carries the found icon; one made before it holds just the name
    // and does its own lookup later.
    QIconEngine *clone() const override { return new ThemeIconEngine(name_, found_); }

private:
    const QIcon &icon() {
        // An engaged `found_` means "looked up", even when the theme had no such icon and the
        // result is null, so a missing name is not searched for again.
        if (!found_)
            found_ = QIcon::fromTheme(name_);
        return *found_;
    }

    QString name_;
    std::optional<QIcon> found_;
};

} // namespace

QIcon themeIconOnFirstUse(const QString &name) {
    // QIcon takes ownership of the engine.
    return QIcon(new ThemeIconEngine(name));
}

} // namespace pictavo
