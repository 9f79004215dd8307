#pragma once

// What the movie colour tests share: the colour patches their movies show, the check that a
// decoded picture still shows them, and the top-level boxes of an MPEG-4 or QuickTime file (its
// brand, and whether the index comes before the media).

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace pictavo::test {

// One patch a quadrant: pure red, green, blue and a mid grey.
inline const std::array<QColor, 4> kMoviePatches{QColor(253, 0, 0), QColor(0, 253, 0),
                                                 QColor(0, 0, 253), QColor(128, 128, 128)};

inline QPoint moviePatchCentre(QSize size, std::size_t i) {
    return {int(i % 2) * size.width() / 2 + size.width() / 4,
            int(i / 2) * size.height() / 2 + size.height() / 4};
}

inline QImage moviePatchFrame(QSize size) {
    QImage frame(size, QImage::Format_RGB32);
    QPainter p(&frame);
    for (std::size_t i = 0; i < kMoviePatches.size(); ++i)
        p.fillRect(
            QRect(QPoint(int(i % 2) * size.width() / 2, int(i / 2) * size.height() / 2), size / 2),
            kMoviePatches[i]);
    return frame;
}

// Each patch's centre within `tolerance` of its colour in every channel.
inline void expectMoviePatches(const QImage &frame, int tolerance, const std::string &who) {
    ASSERT_FALSE(frame.isNull()) << who;
    for (std::size_t i = 0; i < kMoviePatches.size(); ++i) {
        const QColor got = frame.pixelColor(moviePatchCentre(frame.size(), i));
        const QColor &want = kMoviePatches[i];
        EXPECT_NEAR(got.red(), want.red(), tolerance) << who << " patch " << i;
        EXPECT_NEAR(got.green(), want.green(), tolerance) << who << " patch " << i;
        EXPECT_NEAR(got.blue(), want.blue(), tolerance) << who << " patch " << i;
    }
}

// The four-character codes of a file's top-level boxes, in order, and its major brand.
struct MovieBoxes {
    QStringList order;
    std::string brand;
    bool indexFirst() const {
        return order.contains("moov") && order.contains("mdat") &&
               order.indexOf("moov") < order.indexOf("mdat");
    }
};

inline MovieBoxes movieBoxes(const QString &file) {
    MovieBoxes b;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return b;
    const QByteArray bytes = f.readAll();
    qsizetype at = 0;
    while (at + 8 <= bytes.size()) {
        const auto *p = reinterpret_cast<const uchar *>(bytes.constData() + at);
        std::uint64_t size = (std::uint64_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
        if (size == 1 && at + 16 <= bytes.size()) { // a 64-bit size follows the type
            size = 0;
            for (int k = 8; k < 16; ++k)
                size = (size << 8) | p[k];
        } else if (size == 0) { // to the end of the file
            size = std::uint64_t(bytes.size() - at);
        }
        if (size < 8)
            break;
        const QString type = QString::fromLatin1(bytes.mid(at + 4, 4));
        b.order << type;
        if (type == "ftyp")
            b.brand = bytes.mid(at + 8, 4).toStdString();
        at += qsizetype(size);
    }
    return b;
}

} // namespace pictavo::test
