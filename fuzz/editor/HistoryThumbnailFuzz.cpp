// Library thumbnails of arbitrary bytes, under every file name the decoder tells apart: a
// picture (PNG, GIF, JPEG, TIFF, BMP), a movie and its poster. Nothing may crash, leak or read
// out of bounds, and a thumbnail never exceeds the size asked for.
#include "FuzzHome.h"
#include "editor/sidebars/HistoryThumbnail.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {
QTemporaryDir *fuzzDir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    pictavo::fuzz::isolateHome("pictavo-history-thumbnail-fuzz");
    static QCoreApplication app(*argc, *argv);
    fuzzDir = new QTemporaryDir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    static const char *const names[] = {"a.png", "a.gif",  "a.jpg", "a.tiff",
                                        "a.bmp", "a.heic", "a.mp4", ".a.mp4.pvposter.png"};
    const std::size_t pick = data[0] % (sizeof names / sizeof *names);
    const QString path = fuzzDir->filePath(QString::fromLatin1(names[pick]));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }
    // The poster is read for the movie beside it.
    const QString target = pick == 7 ? fuzzDir->filePath(QStringLiteral("a.mp4")) : path;
    if (pick == 7)
        QFile(target).open(QIODevice::WriteOnly | QIODevice::Truncate);
    const auto t = pictavo::HistoryThumbnails::decodeHistoryThumbnail(target.toStdString(), 240);
    if (t && (t->image.width() > 240 || t->image.height() > 240))
        std::abort();
    QFile::remove(path);
    return 0;
}
