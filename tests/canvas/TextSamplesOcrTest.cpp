// Japanese, vertical and on-path text drawn by the text painter, written to PNG and read back by
// Tesseract: what a reader sees is the text that was typed, in its order.
//
// To look at the samples, run with PICTAVO_GRAB_DIR set to a folder: the PNGs stay in its
// TextSamplesOcr folder.
#include "LookGrab.h"
#include "canvas/painters/TextPainter.h"
#include "canvas/state/CanvasDocument.h"
#include "document/Annotation.h"
#include "document/text/AnnotationFont.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace pictavo {
namespace {

struct Sample {
    const char *name;
    QString text;
    const char *language; // Tesseract's
    const char *pageMode; // --psm: 7 one line, 5 one vertical block
    void (*style)(Annotation &);
};

// Drawn black on white at 2 pixels per point, with a margin around the ink.
QImage render(const Sample &s) {
    Annotation a(Tool::text, {0, 0}, {0, 0}, Color::rgba(0, 0, 0, 1));
    a.text = s.text;
    a.fontSize = 40;
    a.fontFamily = QStringLiteral("Noto Sans CJK JP");
    s.style(a);
    const QRectF ink = TextPainter::textInkBounds(a).adjusted(-30, -30, 30, 30);
    constexpr double scale = 2;
    QImage image(int(ink.width() * scale), int(ink.height() * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    static const CanvasDocument document(CapturedImage{QImage(), QSizeF(100, 100), true});
    QPainter p(&image);
    p.scale(scale, scale);
    p.translate(-ink.topLeft());
    TextPainter::drawText(p, a, 1, 0, &document, nullptr);
    return image;
}

// Spaces are left out, and Latin letters compared in capitals: turned on a curve, letters whose
// capital and small forms share a shape (c, o, s, ...) may read either way.
std::string comparable(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s.toUpper().toStdString();
}

TEST(TextSamplesOcr, JapaneseVerticalAndOnPathTextReadsBack) {
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        GTEST_SKIP() << "tesseract is not installed";
    ASSERT_TRUE(AnnotationFont::hasFamily(QStringLiteral("Noto Sans CJK JP")));
    const Sample samples[] = {
        {"japanese", QStringLiteral("日本語の文字を読む"), "jpn", "7", [](Annotation &) {}},
        {"vertical", QStringLiteral("縦書きの文字"), "jpn_vert", "5",
         [](Annotation &a) { a.vertical = true; }},
        {"on an arc", QStringLiteral("ALONG THE ARC"), "eng", "7",
         [](Annotation &a) {
             a.fontFamily = QStringLiteral("DejaVu Sans");
             a.textPathMode = 2;
             a.textPathCurvature = 0.3;
         }},
    };
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString keep = test::lookGrabFolder(QStringLiteral("TextSamplesOcr"));
    const QDir folder(keep.isEmpty() ? scratch.path() : keep);
    // All readers run at once, one thread each (Tesseract's threads would contend).
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    std::vector<std::unique_ptr<QProcess>> readers;
    for (const Sample &s : samples) {
        const QString png = folder.filePath(QString::fromLatin1(s.name) + QStringLiteral(".png"));
        ASSERT_TRUE(render(s).save(png)) << s.name;
        auto &reader = readers.emplace_back(std::make_unique<QProcess>());
        reader->setProcessEnvironment(env);
        reader->start(QStringLiteral("tesseract"),
                      {png, QStringLiteral("stdout"), QStringLiteral("-l"),
                       QString::fromLatin1(s.language), QStringLiteral("--psm"),
                       QString::fromLatin1(s.pageMode)});
    }
    for (std::size_t i = 0; i < readers.size(); ++i) {
        QProcess &reader = *readers[i];
        ASSERT_TRUE(reader.waitForFinished(30000)) << samples[i].name;
        const QString read = QString::fromUtf8(reader.readAllStandardOutput());
        EXPECT_EQ(comparable(read), comparable(samples[i].text))
            << samples[i].name << ": read " << read.toStdString();
    }
}

} // namespace
} // namespace pictavo
