#pragma once

#include "../sources/MediaFixtures.h"

#include <QColor>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

// The names of the files directly in `folder`, sorted.
inline std::vector<std::string> filesIn(const std::filesystem::path &folder) {
    std::vector<std::string> out;
    for (const auto &e : std::filesystem::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace pictavo::test
