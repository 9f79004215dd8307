#include "media/OCRService.h"

#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pictavo;

TEST(OCRService, AccuratePassesAreRetriedThenTheFastOneThenTheThirdErrorIsThrown) {
    struct Case {
        const char *name;
        int accurateFailures; // before an accurate pass succeeds (3: none does)
        bool fastWorks;
        std::vector<int> sleeps;
        std::optional<QString> text; // none: throws the third accurate error
    };
    const Case cases[] = {
        {"first pass", 0, true, {}, QString("accurate")},
        {"third pass", 2, true, {300, 600}, QString("accurate")},
        {"fast fallback", 3, true, {300, 600, 900}, QString("fast")},
        {"all fail", 3, false, {300, 600, 900}, std::nullopt},
    };
    for (const Case &c : cases) {
        int accurateCalls = 0;
        std::vector<int> sleeps;
        const auto pass = [&](const QImage &, const std::vector<std::string> &langs,
                              OCRService::Level level) -> QString {
            EXPECT_EQ(langs, (std::vector<std::string>{"en-US", "ja-JP"}));
            if (level == OCRService::Level::fast) {
                if (!c.fastWorks)
                    throw OCRError("fast broke");
                return "fast";
            }
            if (++accurateCalls <= c.accurateFailures)
                throw OCRError("accurate broke " + std::to_string(accurateCalls));
            return "accurate";
        };
        QImage image(10, 10, QImage::Format_RGB32);
        try {
            const QString text = OCRService::recognizeText(image, {"en-US", "ja-JP"}, pass,
                                                           [&](int ms) { sleeps.push_back(ms); });
            EXPECT_EQ(std::optional<QString>(text), c.text) << c.name;
        } catch (const OCRError &e) {
            EXPECT_FALSE(c.text.has_value()) << c.name;
            EXPECT_STREQ(e.what(), "accurate broke 3") << c.name;
        }
        EXPECT_EQ(sleeps, c.sleeps) << c.name;
    }
}

namespace {

QImage ocrTextImage(const QStringList &lines) {
    QImage image(900, 60 + 50 * int(lines.size()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    p.setFont(font);
    p.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QPointF(30, 60 + 50 * i), lines[i]);
    return image;
}

} // namespace

TEST(OCRService, TesseractReadsWhatItsOwnCommandReads) {
    const QImage image = ocrTextImage({"Hello https://example.com"});
    const QString ours = OCRService::recognizeText(image, {"en-US"});
    EXPECT_TRUE(ours.contains("Hello")) << ours.toStdString();
    EXPECT_TRUE(ours.contains("example.com")) << ours.toStdString();
    if (QStandardPaths::findExecutable("tesseract").isEmpty())
        GTEST_SKIP() << "the tesseract command is not installed";
    QTemporaryDir dir;
    const QString file = dir.filePath("text.png");
    ASSERT_TRUE(image.save(file));
    QProcess cli;
    cli.start("tesseract", {file, "stdout", "-l", "eng"});
    ASSERT_TRUE(cli.waitForFinished(30000));
    const QString theirs = QString::fromUtf8(cli.readAllStandardOutput()).simplified();
    EXPECT_EQ(ours.simplified(), theirs);
}

TEST(OCRService, BlankImageHasNoText) {
    QImage blank(200, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(OCRService::recognizeText(blank, {"en-US"}), "");
}
