#include "canvas/painters/ImageObjectPainter.h"

#include "canvas/painters/IconLibrary.h"
#include "document/Annotation.h"
#include "foundation/Localization.h"
#include "imaging/DistanceTransform.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace pictavo::ImageObjectPainter {

namespace {

QColor ringColor(const std::optional<Color> &c) {
    if (!c)
        return Qt::white;
    return QColor::fromRgbF(float(std::clamp(c->red, 0.0, 1.0)),
                            float(std::clamp(c->green, 0.0, 1.0)),
                            float(std::clamp(c->blue, 0.0, 1.0)), 1);
}

// The picture by its content, not its length alone: a picture replaced by another of the same
// byte length must not inherit the old one's outline.
std::string pictureIdentity(const Annotation &a) {
    if (!a.imagePNG)
        return "0";
    return std::to_string(a.imagePNG->size()) + ":" +
           std::to_string(qHash(QByteArrayView(*a.imagePNG)));
}

std::string outlineKey(const Annotation &a, std::optional<std::int64_t> index, int w, int h,
                       double s) {
    std::ostringstream k;
    const auto b = [](bool v) { return v ? "true" : "false"; };
    k << "obj|" << index.value_or(-1) << "|" << w << "x" << h << "|" << s << "|" << a.rotation
      << "|" << a.yaw << "|" << a.pitch << "|" << b(a.flipH) << "|" << b(a.flipV) << "|"
      << a.objectSource << "/" << a.objectKind << "/" << a.objectID.toStdString() << "/"
      << a.iconStrokeWidth << "|" << pictureIdentity(a) << "|" << a.maskShape
      << "|" << a.maskUID << "|" << a.clipMaskUID;
    return k.str();
}

} // namespace

int ringCoverage(float d, double P) {
    const double inner = std::max(P - 0.75, 0.0);
    if (d <= inner * inner)
        return 255;
    if (d >= (P + 0.75) * (P + 0.75))
        return 0;
    return int(std::clamp((P + 0.75 - std::sqrt(double(d))) / 1.5 * 255, 0.0, 255.0));
}

void drawOutline(QPainter &p, const Annotation &a, std::optional<std::int64_t> index,
                 OutlineDistCache &cache, const BodyDrawer &drawBody) {
    if (a.tool != Tool::object)
        return;
    double l = a.outlineWidth, m = a.outline2Width;
    if (l > 0.5) {
        m = m > 0.5 ? m : 0;
    } else {
        l = 0;
        if (!(m > 0.5))
            return;
    }
    const auto sil = ObjectSilhouette::render(
        a, std::max(l + m + 6, 26.0), ObjectSilhouette::contextScale(&p), 3, 6'000'000, drawBody);
    if (!sil)
        return;
    const int w = sil->image.width(), h = sil->image.height();
    const std::string key = outlineKey(a, index, w, h, sil->scale);
    auto found = cache.fields.find(key);
    if (found == cache.fields.end()) {
        std::vector<std::uint8_t> alpha(std::size_t(w) * h);
        for (int y = 0; y < h; ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(sil->image.constScanLine(y));
            for (int x = 0; x < w; ++x)
                alpha[std::size_t(y) * w + x] = std::uint8_t(qAlpha(line[x]));
        }
        const std::size_t size = alpha.size() * sizeof(float);
        if (cache.bytes + size > OutlineDistCache::budgetBytes) {
            cache.fields.clear();
            cache.bytes = 0;
        }
        found = cache.fields.emplace(key, DistanceTransform::squaredFromAlpha(alpha.data(), w, h))
                    .first;
        cache.bytes += size;
        ++cache.computed;
    }
    const std::vector<float> &field = found->second;
    struct Ring {
        double radius;
        std::optional<Color> color;
        double opacity;
    };
    std::vector<Ring> rings;
    if (m > 0)
        rings.push_back({(l + m) * sil->scale, a.outline2Color, a.outline2Opacity});
    if (l > 0)
        rings.push_back({l * sil->scale, a.outlineColor, a.outlineOpacity});
    for (const Ring &r : rings) {
        const QColor c = ringColor(r.color);
        QImage ring(w, h, QImage::Format_ARGB32_Premultiplied);
        if (ring.isNull())
            return;
        for (int y = 0; y < h; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(ring.scanLine(y));
            const float *d = field.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x) {
                const int k = ringCoverage(d[x], r.radius);
                line[x] = qRgba(c.red() * k / 255, c.green() * k / 255, c.blue() * k / 255, k);
            }
        }
        p.save();
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.setOpacity(p.opacity() * std::clamp(r.opacity, 0.0, 1.0) * a.opacity);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(sil->rect, ring);
        p.restore();
    }
}

bool fileMissing(const QString &path) {
    struct Answer {
        bool exists;
        double time;
    };
    static std::map<QString, Answer> answers; // main thread only; a path list stays small
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    if (const auto it = answers.find(path);
        it != answers.end() && now - it->second.time < fileAnswerSeconds)
        return !it->second.exists;
    const bool exists = QFileInfo::exists(path);
    answers[path] = Answer{exists, now};
    return !exists;
}

void drawMissingLinkBadge(QPainter &p, const QRectF &box, const QString &path) {
    if (box.width() <= 8 || box.height() <= 8)
        return;
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.fillRect(box, QColor::fromRgbF(0, 0, 0, 0.55f));
    const double F = std::max(std::min(box.width(), box.height()) * 0.05, 11.0);
    QFont titleFont;
    titleFont.setPixelSize(std::max(1, int(std::lround(F))));
    titleFont.setWeight(QFont::DemiBold);
    QFont nameFont;
    nameFont.setPixelSize(std::max(1, int(std::lround(F * 0.72))));
    const QString title = LE(QString::fromUtf8("リンク元が見つかりません"));
    const QString name = QFileInfo(path).fileName();
    const double titleH = QFontMetricsF(titleFont).height();
    const double nameH = QFontMetricsF(nameFont).height();
    const double S = F * 2.2;
    const QImage icon = IconLibrary::symbolImage(QStringLiteral("exclamationmark.triangle.fill"),
                                                 QColor(255, 204, 0), S);
    const double total = S + 10 + titleH + 4 + nameH;
    double y = box.center().y() - total / 2;
    if (!icon.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(box.center().x() - S / 2, y, S, S), icon);
        y += S + 10;
    }
    p.setFont(titleFont);
    p.setPen(Qt::white);
    p.drawText(QRectF(box.left() + 8, y, box.width() - 16, titleH + 2),
               Qt::AlignHCenter | Qt::AlignTop, title);
    p.setFont(nameFont);
    p.setPen(QColor::fromRgbF(1, 1, 1, 0.7f));
    p.drawText(QRectF(box.left() + 8, y + titleH + 4, box.width() - 16, nameH + 2),
               Qt::AlignHCenter | Qt::AlignTop, name);
    p.restore();
}

} // namespace pictavo::ImageObjectPainter
