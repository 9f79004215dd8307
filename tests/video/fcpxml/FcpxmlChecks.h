#pragma once

#include "../sources/MediaFixtures.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

namespace pictavo::test {

// A capture of one colour for a canvas to frame.
inline QImage solidShot(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// What xmllint says against a document: well-formedness, then validity against the hand-written
// DTD of the elements the export writes. Empty when both pass.
inline QString xmllintComplaints(const QString &document) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("doc.fcpxml"));
    {
        std::ofstream out(file.toStdString(), std::ios::binary);
        const QByteArray bytes = document.toUtf8();
        out.write(bytes.constData(), bytes.size());
    }
    const QString dtd =
        QStringLiteral(PICTAVO_VIDEO_TEST_DIR) + QStringLiteral("/fcpxml/fcpxml-1.10-subset.dtd");
    return runTool("xmllint", {"--noout", file}, true) +
           runTool("xmllint", {"--noout", "--dtdvalid", dtd, file}, true);
}

} // namespace pictavo::test
