#pragma once

// The PAM file (netpbm's P7) of a picture's straight RGBA rows: what cwebp and the other netpbm
// readers take with transparency.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace pictavo::bench {

inline QByteArray pamFile(const QImage &image) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    QByteArray out = QString("P7\nWIDTH %1\nHEIGHT %2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\n"
                             "ENDHDR\n")
                         .arg(rgba.width())
                         .arg(rgba.height())
                         .toLatin1();
    for (int y = 0; y < rgba.height(); ++y)
        out.append(reinterpret_cast<const char *>(rgba.constScanLine(y)),
                   qsizetype(rgba.width()) * 4);
    return out;
}

} // namespace pictavo::bench
