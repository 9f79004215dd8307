#pragma once

// What the image encoder tests share: the picture they compress, the outside programs that read
// the files back (djpeg, dwebp), and how far a lossy picture may stray from its source.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <optional>

namespace pictavo::test {

// A screenshot-like picture, premultiplied as the canvas renders: a photo-like gradient, flat
// panels and dark text-like marks with hard edges.
inline QImage encoderPicture(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(246, 246, 248));
    QPainter p(&image);
    p.fillRect(0, 0, width, height / 10, QColor(40, 44, 52));
    QLinearGradient g(width / 2.0, 0, width, height);
    g.setColorAt(0, QColor(30, 120, 200));
    g.setColorAt(1, QColor(240, 160, 60));
    p.fillRect(QRect(width / 2, height / 5, width / 2, height * 3 / 5), g);
    std::uint32_t seed = 7;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = height / 5; y < height - 8; y += 12)
        for (int x = 8; x < width / 2 - 8; x += int(next() % 30) + 10)
            p.fillRect(x, y, int(next() % 20) + 3, 6, QColor(60, 60, 70));
    return image;
}

// Runs `program` with `args`, where "{in}" and "{out}" stand for a file holding `bytes` and the
// file the program writes; that file's bytes, or none when the program failed or is missing.
inline std::optional<QByteArray> runReader(const QString &program, QStringList args,
                                           const QByteArray &bytes) {
    QTemporaryDir dir;
    const QString in = dir.filePath("in"), out = dir.filePath("out");
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return std::nullopt;
    file.close();
    for (QString &a : args)
        a.replace("{in}", in).replace("{out}", out);
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    QFile written(out);
    if (!written.open(QIODevice::ReadOnly))
        return std::nullopt;
    return written.readAll();
}

// A PAM file (what dwebp writes with -pam): straight RGBA rows.
inline QImage fromPam(const QByteArray &pam) {
    const qsizetype end = pam.indexOf("ENDHDR\n");
    if (!pam.startsWith("P7\n") || end < 0)
        return {};
    int width = 0, height = 0, depth = 0;
    for (const QByteArray &line : pam.left(end).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 2)
            continue;
        if (words[0] == "WIDTH")
            width = words[1].toInt();
        else if (words[0] == "HEIGHT")
            height = words[1].toInt();
        else if (words[0] == "DEPTH")
            depth = words[1].toInt();
    }
    const qsizetype data = end + 7;
    if (depth != 4 || width <= 0 || height <= 0 ||
        pam.size() - data < qsizetype(width) * height * 4)
        return {};
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        std::memcpy(image.scanLine(y), pam.constData() + data + qsizetype(y) * width * 4,
                    std::size_t(width) * 4);
    return image;
}

// A PAM file of the picture's straight RGBA rows: what cwebp reads with transparency.
inline QByteArray toPam(const QImage &image) {
    const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray pam = QStringLiteral("P7\nWIDTH %1\nHEIGHT %2\nDEPTH 4\nMAXVAL 255\n"
                                    "TUPLTYPE RGB_ALPHA\nENDHDR\n")
                         .arg(straight.width())
                         .arg(straight.height())
                         .toLatin1();
    for (int y = 0; y < straight.height(); ++y)
        pam.append(reinterpret_cast<const char *>(straight.constScanLine(y)),
                   qsizetype(straight.width()) * 4);
    return pam;
}

// djpeg's reading of a JPEG file; null when djpeg refused it.
inline QImage djpeg(const QByteArray &jpeg) {
    const auto ppm = runReader("djpeg", {"-pnm", "-outfile", "{out}", "{in}"}, jpeg);
    return ppm ? QImage::fromData(*ppm, "PPM") : QImage();
}

// dwebp's reading of a WebP file, straight alpha; null when dwebp refused it.
inline QImage dwebp(const QByteArray &webp) {
    const auto pam = runReader("dwebp", {"{in}", "-pam", "-o", "{out}"}, webp);
    return pam ? fromPam(*pam) : QImage();
}

// Peak signal-to-noise ratio over the colour channels of two same-sized pictures, both taken as
// opaque: how close a lossy picture came to its source (infinite when equal).
inline double psnr(const QImage &a, const QImage &b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull())
        return 0;
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(r));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c)
            for (int shift : {0, 8, 16}) {
                const double d = double((p[c] >> shift) & 0xff) - double((q[c] >> shift) & 0xff);
                sum += d * d;
            }
    }
    const double mse = sum / (double(x.width()) * x.height() * 3);
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace pictavo::test
