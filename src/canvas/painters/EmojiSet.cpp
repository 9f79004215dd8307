#include "canvas/painters/EmojiSet.h"

#include <QFile>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pictavo::EmojiSet {

namespace {

// The set and its lookups, built once (thread-safe by the static's initialisation).
struct Loaded {
    std::vector<std::pair<QString, QString>> entries;
    QHash<QString, int> byName, bySequence;
};

const Loaded &loaded() {
    static const Loaded set = [] {
        Loaded l;
        QFile f(QString::fromLatin1(defaultPath));
        // The file is a few hundred kilobytes; anything far larger is not the test file.
        if (f.open(QIODevice::ReadOnly) && f.size() < (8 << 20))
            l.entries = parse(f.readAll());
        for (int i = 0; i < int(l.entries.size()); ++i) {
            l.byName.insert(l.entries[std::size_t(i)].first, i);
            l.bySequence.insert(l.entries[std::size_t(i)].second, i);
        }
        return l;
    }();
    return set;
}

} // namespace

std::vector<std::pair<QString, QString>> parse(const QByteArray &text) {
    // "1F600 ; fully-qualified # 😀 E1.0 grinning face"
    std::vector<std::pair<QString, QString>> out;
    for (const QByteArray &raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const int semi = line.indexOf(';'), hash = line.indexOf('#');
        if (semi < 0 || hash < semi ||
            line.mid(semi + 1, hash - semi - 1).trimmed() != QByteArrayLiteral("fully-qualified"))
            continue;
        QString sequence;
        bool ok = true;
        for (const QByteArray &code : line.left(semi).simplified().split(' ')) {
            const uint cp = code.toUInt(&ok, 16);
            if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                break;
            const char32_t c = cp;
            sequence += QString::fromUcs4(&c, 1);
        }
        // After the emoji itself comes its version ("E1.0") and then its name.
        const QList<QByteArray> words = line.mid(hash + 1).simplified().split(' ');
        if (!ok || sequence.isEmpty() || words.size() < 3 || !words[1].startsWith('E'))
            continue;
        const QString name = QString::fromUtf8(words.mid(2).join(' '));
        out.emplace_back(name, sequence);
    }
    return out;
}

const std::vector<std::pair<QString, QString>> &entries() {
    return loaded().entries;
}

bool available() {
    return !loaded().entries.empty();
}

std::optional<QString> sequence(const QString &name) {
    const Loaded &l = loaded();
    if (const auto it = l.byName.constFind(name); it != l.byName.constEnd())
        return l.entries[std::size_t(*it)].second;
    if (l.bySequence.contains(name))
        return name;
    return std::nullopt;
}

QImage image(const QString &name, double sizePx) {
    const auto seq = sequence(name);
    if (!seq || !(sizePx >= 1) || sizePx > 8192)
        return {};
    const int side = int(std::ceil(sizePx));
    QImage out(side, side, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    QFont font(QStringLiteral("Noto Color Emoji"));
    // The font's glyphs fill about 1.17 of their pixel size; this keeps them inside the square.
    font.setPixelSize(std::max(1, int(side * 0.82)));
    p.setFont(font);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, *seq);
    return out;
}

} // namespace pictavo::EmojiSet
