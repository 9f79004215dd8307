#include "canvas/painters/ImageObjectPainter.h"

#include "canvas/painters/IconLibrary.h"
#include "document/Annotation.h"
#include "foundation/Localization.h"
#include "imaging/DistanceTransform.h"
#include "imaging/RowBandDraw.h"
#include "imaging/ScratchPixels.h"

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
#include <vector>

namespace pictavo::ImageObjectPainter {

namespace {

// Ring pixels a thread keeps for its next ring: a slider step draws the rings again.
constexpr std::size_t keptRingBytes = std::size_t(16) << 20;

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
                       double s, double pad) {
    std::ostringstream k;
    const auto b = [](bool v) { return v ? "true" : "false"; };
    k << "obj|" << index.value_or(-1) << "|" << w << "x" << h << "|" << s << "|" << pad << "|"
      << a.rotation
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

double outlinePad(double reach) {
    double pad = 26;
    while (pad < reach + 6)
        pad *= 2;
    return pad;
}

namespace {

OutlineDistCache::Field fieldOf(const QImage &silhouette) {
    const int w = silhouette.width(), h = silhouette.height();
    std::vector<std::uint8_t> alpha(std::size_t(w) * h);
    int left = w, top = h, right = -1, bottom = -1;
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(silhouette.constScanLine(y));
        std::uint8_t *out = alpha.data() + std::size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            out[x] = std::uint8_t(qAlpha(line[x]));
            if (out[x] >= 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
    }
    const QRect opaque = right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
    return {DistanceTransform::squaredFromAlpha(alpha.data(), w, h), opaque};
}

// The ring of radius P pixels over the part of the field it can cover (the opaque bounds grown
// by the ring's reach and a clear pixel for the smooth scaling), premultiplied.
void drawRing(QPainter &p, const OutlineDistCache::Field &field, const ObjectSilhouette::Frame &f,
              double P, const QColor &c, double opacity) {
    const int w = f.size.width(), h = f.size.height();
    const int grow = int(std::ceil(P + 0.75)) + 2;
    const QRect box = field.opaque.adjusted(-grow, -grow, grow, grow).intersected(QRect(0, 0, w, h));
    if (box.isEmpty())
        return;
    // Pixels an earlier ring left in the thread's scratch are never read: those the loop below
    // does not write lie outside the clip.
    thread_local ScratchPixels scratch(keptRingBytes);
    QImage ring = scratch.image(box.size());
    if (ring.isNull())
        return;
    p.save();
    // The silhouette's pixel grid, so the part lands where the whole ring image would.
    QTransform toDocument = QTransform::fromScale(f.rect.width() / w, f.rect.height() / h);
    toDocument *= QTransform::fromTranslate(f.rect.x(), f.rect.y());
    p.setTransform(toDocument * p.transform());
    // Only the ring's pixels the clip lets through are worked out, and those a smooth scaling
    // samples beside them: a band or a repaint area meets a part of a large object's ring.
    // The image keeps its size and place, so each pixel drawn is blended from the same
    // samples as from a whole ring; the pixels left out are never read.
    QRect needed(QPoint(0, 0), box.size());
    if (p.hasClipping()) {
        constexpr int sampled = 3;
        needed &= p.clipBoundingRect()
                      .translated(-QPointF(box.topLeft()))
                      .toAlignedRect()
                      .adjusted(-sampled, -sampled, sampled, sampled);
        if (needed.isEmpty()) {
            p.restore();
            return;
        }
    }
    const double inner = std::max(P - 0.75, 0.0), outer = P + 0.75;
    const float full = float(inner * inner), none = float(outer * outer);
    const int red = c.red(), green = c.green(), blue = c.blue();
    const QRgb solid = qRgba(red, green, blue, 255);
    for (int y = needed.top(); y <= needed.bottom(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(ring.scanLine(y));
        const float *d = field.squared.data() + std::size_t(y + box.top()) * w + box.left();
        for (int x = needed.left(); x <= needed.right(); ++x) {
            // The two plain cases first: ringCoverage gives the same 255 and 0 for them.
            if (d[x] <= full) {
                line[x] = solid;
            } else if (d[x] >= none) {
                line[x] = 0;
            } else {
                const int k = ringCoverage(d[x], P);
                line[x] = qRgba(red * k / 255, green * k / 255, blue * k / 255, k);
            }
        }
    }
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(p.opacity() * opacity);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawInRowBands(p, QRectF(box), [&] { p.drawImage(QPointF(box.topLeft()), ring); });
    p.restore();
}

} // namespace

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
    // The silhouette without the outline widths, padded for them: a width that moves within
    // the pad keeps its frame, its key and its field.
    Annotation body = ObjectSilhouette::neutralised(a);
    body.outlineWidth = body.outline2Width = 0;
    const double pad = outlinePad(l + m);
    constexpr double minScale = 3, pxBudget = 6'000'000;
    const double ctx = ObjectSilhouette::contextScale(&p);
    const auto frame = ObjectSilhouette::frame(body, pad, ctx, minScale, pxBudget);
    if (!frame)
        return;
    const int w = frame->size.width(), h = frame->size.height();
    const std::string key = outlineKey(a, index, w, h, frame->scale, pad);
    std::shared_ptr<const OutlineDistCache::Field> field;
    {
        const std::lock_guard lock(cache.mutex);
        if (const auto found = cache.fields.find(key); found != cache.fields.end())
            field = found->second;
    }
    if (!field) {
        // Worked out unlocked: another band may work out the same field meanwhile.
        const auto sil = ObjectSilhouette::render(body, pad, ctx, minScale, pxBudget, drawBody);
        if (!sil || sil->image.size() != frame->size)
            return;
        field = std::make_shared<const OutlineDistCache::Field>(fieldOf(sil->image));
        const std::size_t size = field->squared.size() * sizeof(float);
        const std::lock_guard lock(cache.mutex);
        if (cache.bytes + size > OutlineDistCache::budgetBytes) {
            cache.fields.clear();
            cache.bytes = 0;
        }
        if (cache.fields.emplace(key, field).second) {
            cache.bytes += size;
            ++cache.computed;
        }
    }
    if (m > 0)
        drawRing(p, *field, *frame, (l + m) * frame->scale, ringColor(a.outline2Color),
                 std::clamp(a.outline2Opacity, 0.0, 1.0) * a.opacity);
    if (l > 0)
        drawRing(p, *field, *frame, l * frame->scale, ringColor(a.outlineColor),
                 std::clamp(a.outlineOpacity, 0.0, 1.0) * a.opacity);
}

bool fileMissing(const QString &path) {
    struct Answer {
        bool exists;
        double time;
    };
    static std::mutex mutex; // the bands of one repaint ask at once
    static std::map<QString, Answer> answers; // a path list stays small
    const std::lock_guard lock(mutex);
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
