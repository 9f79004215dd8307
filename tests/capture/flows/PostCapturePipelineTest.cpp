#include "capture/flows/PostCapturePipeline.h"

#include "../../kit/SourceLanguage.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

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

    PostCapturePipeline::Environment environment() {
        PostCapturePipeline::Environment env;
        env.setting = [this](const BoolSetting &s) {
            const auto it = settings.find(s.key);
            return it == settings.end() ? s.defaultValue : it->second;
        };
        env.playSound = [this] { calls.push_back("sound"); };
        env.save = [this](const QByteArray &png) -> std::optional<std::filesystem::path> {
            calls.push_back("save");
            EXPECT_TRUE(png.startsWith("\x89PNG"));
            if (!saveWorks)
                return std::nullopt;
            return std::filesystem::path("/library/capture.png");
        };
        env.historyChanged = [this] { calls.push_back("history"); };
        env.copyPNG = [this](const QByteArray &png) {
            calls.push_back("copy");
            EXPECT_FALSE(QImage::fromData(png, "PNG").isNull());
        };
        env.openEditor = [this](const CapturedImage &c) {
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
         {"save", "history", "copy", "editor with file", "reveal /library/capture.png", "toast"},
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
         {"sound", "save", "history", "editor", "card"},
         {}},
    };
    const test::SourceLanguage japanese;
    for (const Case &c : cases) {
        PipelineProbe probe;
        probe.settings = c.settings;
        probe.saveWorks = c.saveWorks;
        probe.editorOpens = c.editorOpens;
        const auto result = PostCapturePipeline::run(pipelineCapture(), probe.environment());
        EXPECT_EQ(probe.calls, c.calls) << c.name;
        EXPECT_EQ(probe.toast, c.toast) << c.name;
        EXPECT_EQ(result.showedCard, c.toast.isEmpty()) << c.name;
        EXPECT_EQ(result.capture.sourceURL.has_value(), c.saveWorks) << c.name;
        if (probe.card) {
            EXPECT_EQ(probe.card->sourceURL, result.capture.sourceURL) << c.name;
        }
    }
}

TEST(PostCapturePipeline, DiagnosticLineNamesPixelsPointsAndBlankness) {
    QImage pixels(200, 100, QImage::Format_RGB32);
    EXPECT_EQ(PostCapturePipeline::diagnosticLine(CapturedImage(pixels, QSizeF(100.9, 50.2))),
              "capture: still 200x100px pt=100x50 blank=false");
    EXPECT_EQ(PostCapturePipeline::diagnosticLine(CapturedImage(pixels, QSizeF(200, 100), true)),
              "capture: still 200x100px pt=200x100 blank=true");
}
