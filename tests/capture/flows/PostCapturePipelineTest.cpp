/*
 * Runs the post-capture pipeline with each outside effect replaced by a recorder, then compares
 * the exact order of the steps. The probe's lambdas append to one list of calls, so a test states
 * a whole flow as a list of words, ending in a card or a toast. Without an inBackground hook the
 * flow finishes inside run; one test supplies that hook to hold the write and its follow-up apart
 * and release them by hand. The last tests use the live background writer and the diagnostic line
 * on their own.
 */
#include "capture/flows/PostCapturePipeline.h"

#include "../../kit/SourceLanguage.h"

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <thread>

using namespace pictavo;

namespace {

// Records what each step did, with switchable settings, a save that can fail and an editor that
// may not open.
struct PipelineProbe {
    std::map<std::string, bool> settings;
    bool saveWorks = true;
    bool editorOpens = true;
    std::vector<std::string> calls;
    QString toast;
    std::optional<CapturedImage> card;

    // The lambdas hold `this`, so the probe must outlive the environment and any work the pipeline
    // still has pending.
    PostCapturePipeline::Environment environment() {
        PostCapturePipeline::Environment env;
        env.setting = [this](const BoolSetting &s) {
            const auto it = settings.find(s.key);
            return it == settings.end() ? s.defaultValue : it->second;
        };
        env.playSound = [this] { calls.push_back("sound"); };
        // The path is only passed along and compared; nothing is written to it.
        env.reserve = [] { return std::optional(std::filesystem::path("/library/capture.png")); };
        env.write = [this](const std::filesystem::path &file,
                           const std::optional<QByteArray> &png) {
            calls.push_back("save");
            EXPECT_EQ(file, std::filesystem::path("/library/capture.png"));
            // The hex escape ends before the P, which is no hex digit, so this compares the first
            // four bytes of the PNG signature.
            EXPECT_TRUE(png && png->startsWith("\x89PNG"));
            return saveWorks;
        };
        env.historyChanged = [this] { calls.push_back("history"); };
        env.copyPNG = [this](const QByteArray &png) {
            calls.push_back("copy");
            EXPECT_FALSE(QImage::fromData(png, "PNG").isNull());
        };
        env.openEditor = [this](const CapturedImage &c) {
            // The two words tell whether the capture already carries its path. It does so even
            // before "save" is recorded, because the name is reserved first.
            calls.push_back(c.sourceURL ? "editor with file" : "editor");
            return editorOpens;
        };
        env.reveal = [this](const std::filesystem::path &file) {
            calls.push_back("reveal " + file.string());
            return true;
        };
        env.showQuickAccess = [this](const CapturedImage &c) {
            calls.push_back("card");
            card = c;
        };
        env.toast = [this](const QString &message, double seconds) {
            calls.push_back("toast");
            // Checked within the hook, so each toast of each case must ask for two seconds.
            EXPECT_EQ(seconds, 2.0);
            toast = message;
        };
        return env;
    }
};

CapturedImage pipelineCapture() {
    QImage pixels(8, 6, QImage::Format_RGB32);
    pixels.fill(Qt::red);
    return CapturedImage(pixels, QSizeF(8, 6));
}

} // namespace

// The lists of calls are compared whole, so an extra, missing or reordered step fails. The toast
// is built from the steps that succeeded: a failed save drops its word and leaves only the copy.
// If no word is left, as with a failed save, copying off and no opened editor, the card is shown
// even though its setting is off.
TEST(PostCapturePipeline, StepsFollowTheSettingsAndEndInACardOrOneToast) {
    struct Case {
        const char *name;
        std::map<std::string, bool> settings;
        bool saveWorks;
        bool editorOpens;
        std::vector<std::string> calls;
        QString toast; // empty: the card ended the flow
    };
    const Case cases[] = {
        {"defaults: sound, save, copy, card",
         {},
         true,
         true,
         {"sound", "save", "history", "copy", "card"},
         {}},
        {"no card: saved and copied",
         {{"showOverlayAfterCapture", false}},
         true,
         true,
         {"sound", "save", "history", "copy", "toast"},
         QString::fromUtf8("保存・コピーしました")},
        {"every step: the editor gets the saved file",
         {{"showOverlayAfterCapture", false},
          {"openEditorAfterCapture", true},
          {"revealFolderAfterCapture", true},
          {"playSounds", false}},
         true,
         true,
         {"editor with file", "save", "history", "copy", "reveal /library/capture.png", "toast"},
         QString::fromUtf8("保存・コピー・編集・フォルダ表示しました")},
        {"a failed save still tells the library and copies, and reveals nothing",
         {{"showOverlayAfterCapture", false}, {"revealFolderAfterCapture", true}},
         false,
         true,
         {"sound", "save", "history", "copy", "toast"},
         QString::fromUtf8("コピーしました")},
        {"nothing done: the card even when it is switched off",
         {{"showOverlayAfterCapture", false}, {"copyAfterCapture", false}, {"playSounds", false}},
         false,
         true,
         {"save", "history", "card"},
         {}},
        {"an editor that did not open earns no word",
         {{"showOverlayAfterCapture", false},
          {"copyAfterCapture", false},
          {"openEditorAfterCapture", true}},
         false,
         false,
         {"sound", "editor with file", "save", "history", "card"},
         {}},
    };
    const test::SourceLanguage japanese;
    for (const Case &c : cases) {
        // A fresh probe for each case, so calls, toast and card start empty.
        PipelineProbe probe;
        probe.settings = c.settings;
        probe.saveWorks = c.saveWorks;
        probe.editorOpens = c.editorOpens;
        std::optional<PostCapturePipeline::Result> result;
        PostCapturePipeline::run(pipelineCapture(), probe.environment(),
                                 [&](const PostCapturePipeline::Result &r) { result = r; });
        ASSERT_TRUE(result.has_value()) << c.name;
        EXPECT_EQ(probe.calls, c.calls) << c.name;
        EXPECT_EQ(probe.toast, c.toast) << c.name;
        // Card and toast exclude each other: an empty expected toast means the card must have been
        // reported.
        EXPECT_EQ(result->showedCard, c.toast.isEmpty()) << c.name;
        // The editor may have been given the reserved path, but after a failed save the result
        // must not name a file that was never written.
        EXPECT_EQ(result->capture.sourceURL.has_value(), c.saveWorks) << c.name;
        if (probe.card) {
            // The card must carry the same path as the result, or none in both when the save
            // failed.
            EXPECT_EQ(probe.card->sourceURL, result->capture.sourceURL) << c.name;
        }
    }
}

// The editor opens before the PNG is encoded; everything that reads the file, and the caller's
// `done`, waits until the background write has ended.
TEST(PostCapturePipeline, NothingReadsTheFileBeforeItIsWritten) {
    PipelineProbe probe;
    probe.settings = {{"showOverlayAfterCapture", false},
                      {"openEditorAfterCapture", true},
                      {"revealFolderAfterCapture", true}};
    std::function<void()> work, then;
    PostCapturePipeline::Environment env = probe.environment();
    // Stores both halves instead of running them, so the test decides when the write happens and
    // when the main flow goes on.
    env.inBackground = [&](std::function<void()> w, std::function<void()> t) {
        work = std::move(w);
        then = std::move(t);
    };
    bool done = false;
    const test::SourceLanguage japanese;
    PostCapturePipeline::run(pipelineCapture(), env,
                             [&](const PostCapturePipeline::Result &) { done = true; });
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"sound", "editor with file"}));
    // Calling an empty std::function throws, so the test stops here if the pipeline did not hand
    // over both halves.
    ASSERT_TRUE(work && then);
    work();
    EXPECT_EQ(probe.calls, (std::vector<std::string>{"sound", "editor with file", "save"}));
    // The write alone does not finish the flow: the library, clipboard, folder and caller are
    // served by the second half.
    EXPECT_FALSE(done);
    then();
    EXPECT_EQ(probe.calls,
              (std::vector<std::string>{"sound", "editor with file", "save", "history", "copy",
                                        "reveal /library/capture.png", "toast"}));
    EXPECT_TRUE(done);
}

// The live environment's background write is waited for at the quit: a capture taken just before
// it is written whole, not cut off with the process.
TEST(PostCapturePipeline, TheQuitWaitsForAWriteStillGoing) {
    // Both flags are shared with the writing thread, which holds them by reference, so the write
    // must have ended before this test returns.
    std::atomic<bool> written = false;
    std::atomic<bool> release = false;
    PostCapturePipeline::Environment::live().inBackground(
        [&] {
            // Holds the write until the test lets go, so the first, short wait is certain to find
            // it unfinished.
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Keeps the write going for a while after the release, so the second wait has
            // something to wait for and cannot pass merely because the thread was already done.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            written = true;
        },
        [] {});
    // A wait that runs out returns false and leaves the write going; the second call can still
    // wait for the same write.
    EXPECT_FALSE(PostCapturePipeline::finishBackgroundWrites(std::chrono::milliseconds(50)))
        << "the write is still held";
    release = true;
    EXPECT_TRUE(PostCapturePipeline::finishBackgroundWrites(std::chrono::seconds(10)));
    EXPECT_TRUE(written);
    QCoreApplication::processEvents(); // its closing step, posted to the main thread
}

// Point sizes are cut to whole numbers, not rounded: 100.9 by 50.2 prints as 100x50. The same
// pixels give both answers for blank, so that word comes from the flag the capture was built with,
// not from a look at the image.
TEST(PostCapturePipeline, DiagnosticLineNamesPixelsPointsAndBlankness) {
    QImage pixels(200, 100, QImage::Format_RGB32);
    EXPECT_EQ(PostCapturePipeline::diagnosticLine(CapturedImage(pixels, QSizeF(100.9, 50.2))),
              "capture: still 200x100px pt=100x50 blank=false");
    EXPECT_EQ(PostCapturePipeline::diagnosticLine(CapturedImage(pixels, QSizeF(200, 100), true)),
              "capture: still 200x100px pt=200x100 blank=true");
}
