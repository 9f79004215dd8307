#include "media/OCRService.h"

#include <QFont>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <latch>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <vector>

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

TEST(OCRService, AStoppedPassEndsTheRecognitionWithoutRetries) {
    int calls = 0;
    std::vector<int> sleeps;
    const auto pass = [&](const QImage &, const std::vector<std::string> &,
                          OCRService::Level) -> QString {
        ++calls;
        throw OCRStopped("stopped");
    };
    QImage image(10, 10, QImage::Format_RGB32);
    EXPECT_THROW(OCRService::recognizeText(image, {"en-US"}, pass,
                                           [&](int ms) { sleeps.push_back(ms); }),
                 OCRStopped);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(sleeps.empty());
}

namespace {

// A page of text that takes the recogniser a few seconds.
QImage ocrLongPage() {
    QStringList lines;
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("Line %1 of the quick brown fox jumps over the lazy dog").arg(i);
    return ocrTextImage(lines);
}

// The threads of this process named `name`. A thread is born with its creator's name, so the
// recogniser's workers carry the name of the thread that recognises; Qt's pool threads (an image
// conversion uses them) rename themselves.
int ocrThreadsNamed(const std::string &name) {
    int count = 0;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            ++count;
    }
    return count;
}

} // namespace

// Holds every Tesseract pass at its first step until `jobs` passes are inside the recogniser
// at once, counting them as they come: passes run side by side, none waits for another. A pass
// that could not join the others (a lock between them) fails the test with a message after a
// generous wait instead of hanging it.
class OcrGate {
public:
    explicit OcrGate(int jobs) : jobs_(jobs) {
        OCRService::hooks().betweenSteps = [this] { step(); };
    }
    ~OcrGate() {
        release();
        OCRService::hooks().betweenSteps = nullptr;
    }
    // Waits until all the passes are held; the most that were inside at once.
    int awaitAll() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::minutes(2), [&] { return inside_ == jobs_; });
        return inside_;
    }
    void release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    void step() {
        thread_local const OcrGate *entered = nullptr;
        if (entered == this)
            return;
        entered = this;
        std::unique_lock lock(mutex_);
        ++inside_;
        changed_.notify_all();
        if (!changed_.wait_for(lock, std::chrono::minutes(2), [&] { return released_; }))
            ADD_FAILURE() << "a recognition was held for good: the others never joined it";
    }

    const int jobs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int inside_ = 0;
    bool released_ = false;
};

// The recogniser's own worker threads (spinning while they wait) used every core beside the
// calling thread; a recognition now runs on its own thread only, on whatever thread it runs: a
// pool thread that never recognised before (the test's thread has), and several at once.
// OpenMP keeps its workers for as long as the thread that started them lives, so they are
// counted while the passes are held side by side and again before the recognising threads end.
TEST(OCRService, ARecognitionKeepsToItsOwnThread) {
    const QImage page = ocrLongPage();
    const std::string name = "ocr-job";
    for (const int jobs : {1, 2}) {
        SCOPED_TRACE(std::to_string(jobs) + " jobs");
        std::atomic<int> read{0};
        std::latch recognised(jobs), counted(1);
        OcrGate gate(jobs);
        std::vector<std::thread> workers;
        for (int i = 0; i < jobs; ++i)
            workers.emplace_back([&] {
                pthread_setname_np(pthread_self(), name.c_str());
                try {
                    if (OCRService::tesseractPass(page, {"en-US"}, OCRService::Level::accurate)
                            .contains("brown fox"))
                        ++read;
                } catch (const OCRError &e) {
                    ADD_FAILURE() << e.what();
                }
                recognised.count_down();
                counted.wait();
            });
        EXPECT_EQ(gate.awaitAll(), jobs) << "the recognitions did not run at once";
        const int threadsHeld = ocrThreadsNamed(name);
        gate.release();
        recognised.wait();
        const int threadsDone = ocrThreadsNamed(name);
        counted.count_down();
        for (std::thread &t : workers)
            t.join();
        EXPECT_EQ(read, jobs);
        EXPECT_EQ(threadsHeld, jobs) << "the recogniser started threads of its own";
        EXPECT_EQ(threadsDone, jobs) << "the recogniser started threads of its own";
    }
}

TEST(OCRService, RecognitionsStopWhenCancelledOrPastTheirTime) {
    const QImage page = ocrLongPage();
    // The time is checked between the recogniser's steps: on a busy machine one step can run
    // seconds past it, never the whole page (which the recogniser counts as 100 percent).
    try {
        OCRService::tesseractPass(page, {"en-US"}, OCRService::Level::accurate, 50);
        ADD_FAILURE() << "the pass ran past its time";
    } catch (const OCRStopped &e) {
        EXPECT_LT(e.percentDone, 100) << "the pass was stopped only once the page was read";
    }
    // A recognition cancelled while it runs (held at one of its steps meanwhile) stops where it
    // is, not at the end of the page.
    std::atomic<bool> stopped{false};
    std::atomic<int> percentDone{-1};
    OcrGate gate(1);
    std::thread worker([&] {
        try {
            OCRService::recognizeText(page, {"en-US"});
        } catch (const OCRStopped &e) {
            stopped = true;
            percentDone = e.percentDone;
        }
    });
    ASSERT_EQ(gate.awaitAll(), 1) << "the recognition never reached its steps";
    OCRService::cancelAll();
    gate.release();
    worker.join();
    EXPECT_TRUE(stopped);
    EXPECT_GE(percentDone, 0);
    EXPECT_LT(percentDone, 100) << "the recognition was stopped only once the page was read";
}
