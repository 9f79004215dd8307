/*
 * Reads a JSON icon set into memory and turns its bodies into rendered, shareable pictures.
 * Parsing fills the names, bodies and grid size, which the other methods then only read; image()
 * builds an SVG document from a body, hands it to a renderer and caches the result by name, colour
 * and width. The cache and each picture have their own mutex, so rendering one icon does not hold
 * up lookups of others.
 */
#include "canvas/icons/IconSet.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <atomic>
#include <charconv>
#include <cmath>
#include <simdjson.h>
#include <string_view>

namespace pictavo {

IconImage::IconImage(QByteArray document, QSizeF grid, std::unique_ptr<QSvgRenderer> renderer)
    : document_(std::move(document)), grid_(grid), renderer_(std::move(renderer)) {}

// Defined here because the header only forward-declares QSvgRenderer, and unique_ptr needs the
// complete type to delete it.
IconImage::~IconImage() = default;

// Takes the mutex itself, and std::mutex is not recursive, so a caller in this class must not hold
// it already.
void IconImage::draw(QPainter &painter, const QRectF &target) const {
    std::lock_guard lock(mutex_);
    renderer_->render(&painter, target);
}

namespace {
// Shared by all pictures, whose mutexes are separate, hence atomic.
std::atomic<std::size_t> rasterised{0};
} // namespace

std::size_t IconImage::rasterisedCount() {
    return rasterised.load();
}

// A side below 1 or above 8192 gives a null image. The lock is released while drawing, so two
// threads asking for a new size may both rasterise it; the later one is kept.
QImage IconImage::toImage(QSize px, double opacity) const {
    if (px.width() < 1 || px.height() < 1 || px.width() > 8192 || px.height() > 8192)
        return {};
    const bool opaque = opacity >= 1.0;
    if (opaque) {
        std::lock_guard lock(mutex_);
        // The kept image starts out null with size 0 × 0, which cannot equal a size that passed
        // the check above.
        if (lastImage_.size() == px)
            return lastImage_;
    }
    QImage image(px, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // A new QImage has uninitialised pixels, and the icon leaves some of them untouched.
    image.fill(Qt::transparent);
    ++rasterised;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(std::clamp(opacity, 0.0, 1.0));
    draw(p, QRectF(QPointF(0, 0), QSizeF(px)));
    p.end();
    if (opaque) {
        std::lock_guard lock(mutex_);
        lastImage_ = image;
    }
    return image;
}

// Each channel is scaled to 0–255 and written as two hex digits: 0.2 gives 51, so "33". The clamp
// matters for extended colours, whose components may lie outside 0–1.
QString svgHex(const QColor &color) {
    if (!color.isValid())
        return QStringLiteral("#000000");
    const QColor rgb = color.toRgb();
    const auto channel = [](float v) {
        return int(std::lround(std::clamp(double(v), 0.0, 1.0) * 255.0));
    };
    return QStringLiteral("#%1%2%3")
        .arg(channel(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(channel(rgb.blueF()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString shortestDecimal(double value) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    std::string text(buf, r.ptr);
    // A whole number such as 2 is written "2" and gets ".0". Text with an exponent is left alone,
    // as are "inf" and "nan", which the "n" catches.
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return QString::fromStdString(text);
}

std::shared_ptr<IconSet> IconSet::parse(const QByteArray &data,
                                        const std::function<bool(std::string_view)> &keep) {
    // The bundled set is some 800 KB of JSON that the first editor window waits for at start:
    // simdjson reads it in a few milliseconds, where Qt's reader took some thirty. Downloaded
    // sets come through here too; simdjson checks the text (UTF-8 and nesting included).
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    simdjson::dom::object rootObject, iconsObject;
    if (parser.parse(data.constData(), std::size_t(data.size())).get(root) ||
        root.get_object().get(rootObject) || rootObject["icons"].get_object().get(iconsObject))
        return nullptr;
    // Checked before anything is built: one value that is not an object rejects the whole set,
    // even under a name `keep` would refuse.
    for (const auto member : iconsObject)
        if (!member.value.is_object())
            return nullptr;
    const auto grid = [&](const char *key) {
        double v = 0;
        return !rootObject[key].get_double().get(v) && std::isfinite(v) && v > 0 ? v : 24.0;
    };
    auto set = std::make_shared<IconSet>();
    set->gridW_ = grid("width");
    set->gridH_ = grid("height");
    for (const auto member : iconsObject) {
        std::string_view body;
        if (keep && !keep(member.key))
            continue;
        // The views point into the parser's memory, so both texts are copied. When a name occurs
        // twice, the later body wins.
        if (!member.value["body"].get_string().get(body))
            set->bodies_.insert_or_assign(
                QString::fromUtf8(member.key.data(), qsizetype(member.key.size())),
                QString::fromUtf8(body.data(), qsizetype(body.size())));
    }
    // The map iterates in ascending order, which is what makes names() sorted.
    for (const auto &[name, body] : set->bodies_)
        set->names_.push_back(name);
    return set;
}

QByteArray IconSet::document(const QString &name, const std::optional<QColor> &color,
                             std::optional<double> strokeWidth) const {
    const auto it = bodies_.find(name);
    if (it == bodies_.end())
        return {};
    QString body = it->second;
    if (color)
        body.replace(QStringLiteral("currentColor"), svgHex(*color));
    if (strokeWidth && *strokeWidth > 0) {
        static const QRegularExpression strokeAttr(QStringLiteral("stroke-width=\"[0-9.]+\""));
        body.replace(strokeAttr,
                     QStringLiteral("stroke-width=\"%1\"").arg(shortestDecimal(*strokeWidth)));
    }
    const QString w = shortestDecimal(gridW_), h = shortestDecimal(gridH_);
    // The three-argument arg() fills the places in one pass, so a "%1" inside the body is not
    // replaced.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                          "viewBox=\"0 0 %1 %2\">%3</svg>")
        .arg(w, h, body)
        .toUtf8();
}

std::shared_ptr<const IconImage> IconSet::image(const QString &name,
                                                const std::optional<QColor> &color,
                                                std::optional<double> strokeWidth) {
    // "star" in red at width 2 has the key "star|#FF0000|2.00", and without either "star|-|-".
    // Widths that agree to two decimals share a picture.
    const QString key =
        name + QLatin1Char('|') + (color ? svgHex(*color) : QStringLiteral("-")) +
        QLatin1Char('|') +
        (strokeWidth ? QString::asprintf("%.2f", *strokeWidth) : QStringLiteral("-"));
    {
        std::lock_guard lock(cacheMutex_);
        if (const auto it = cache_.find(key); it != cache_.end())
            return it->second;
    }
    if (!has(name))
        return nullptr;
    QByteArray doc = document(name, color, strokeWidth);
    // Parsing the SVG happens outside the cache lock. If two threads make the same picture,
    // emplace below keeps the first and both get that one.
    auto renderer = std::make_unique<QSvgRenderer>(doc);
    if (!renderer->isValid())
        return nullptr;
    auto made = std::make_shared<const IconImage>(std::move(doc), QSizeF(gridW_, gridH_),
                                                  std::move(renderer));
    std::lock_guard lock(cacheMutex_);
    return cache_.emplace(key, std::move(made)).first->second;
}

} // namespace pictavo
