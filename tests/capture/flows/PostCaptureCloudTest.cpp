// The cloud step of the capture flow against the fake service: the automatic upload with its
// link, the upload into the folder the library browser shows, and nothing without a token.
#include "capture/flows/CaptureCloudUpload.h"
#include "capture/flows/PostCapturePipeline.h"

#include "../../kit/SourceLanguage.h"
#include "FakeCloud.h"
#include "TestEnvironment.h"
#include "cloud/CloudAccount.h"
#include "cloud/CloudFiles.h"
#include "foundation/ReportEndpoints.h"
#include "platform/Clipboard.h"
#include "platform/Keychain.h"
#include "platform/NotificationCenter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>

namespace pictavo {
namespace {

namespace fs = std::filesystem;
using Plan = CaptureCloudUpload::Plan;
using Browse = CaptureCloudUpload::Browse;

// The clipboard as another client reads it on an X server (xclip), else as this process has it.
QByteArray clipboardAs(const char *type) {
    // On an X server the read goes through a second process, so it tests what this program really
    // serves to other clients, not the data it holds in its own memory.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                     QStringLiteral("-t"), QString::fromLatin1(type), QStringLiteral("-o")});
        // This process owns the clipboard: it answers while xclip asks.
        test::spinUntil([&] { return xclip.state() == QProcess::NotRunning; }, 20);
        // A type the clipboard does not offer leaves standard output empty. The check that no
        // text/plain was set rests on this.
        return xclip.readAllStandardOutput();
    }
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QString::fromLatin1(type)) : QByteArray();
}

// Runs the real pipeline and the real upload against the fake service. Settings and the browsed
// folder come from the fixture's fields, and the toasts of both the pipeline and the upload land
// in one vector, so their order can be compared. Each test sets the fields first, then calls
// runPipeline, then waits on a toast before it looks at requests, clipboard or changes.
class PostCaptureCloudTest : public testing::Test {
protected:
    // The origin must point at the fake and a token must be stored before a pipeline runs, since
    // the upload reads both from process-wide state.
    void SetUp() override {
        ASSERT_TRUE(fake.running());
        fake.useAsOrigin();
        fake.configure({{"anyToken", true}});
        Keychain::set(std::string("tok"), CloudAccount::tokenItem);
        library = test::tempHome() / "cloud-captures";
        fs::create_directories(library);
        observer = NotificationCenter::shared().addObserver(
            CloudFiles::didChange, [this](const Notification &) { ++changes; });
    }
    // All three things undone here outlive the fixture otherwise. The observer's lambda holds
    // `this`, so it has to be removed while the object still exists; a token or base address left
    // behind would leak into later tests.
    void TearDown() override {
        NotificationCenter::shared().removeObserver(observer);
        Keychain::remove(CloudAccount::tokenItem);
        ReportEndpoints::overrideBase("");
    }
    // The pipeline with a real library file, the real clipboard and the real upload; the
    // settings and the browser's state are the test's.
    PostCapturePipeline::Environment environment() {
        PostCapturePipeline::Environment env;
        // A key the test did not put in the map falls back to the setting's own default, so a test
        // lists only what it changes.
        env.setting = [this](const BoolSetting &s) {
            const auto it = settings.find(s.key);
            return it == settings.end() ? s.defaultValue : it->second;
        };
        env.playSound = [] {};
        // The counter rises before it is used, so the first file is shot-1.png, the name the
        // automatic upload is expected to send.
        env.reserve = [this]() -> std::optional<fs::path> {
            return library / ("shot-" + std::to_string(++saved) + ".png");
        };
        // A missing PNG, a file that will not open and a short write all count as a failed save.
        // The QFile closes as the lambda returns, so its buffered bytes are on disk before a later
        // step reads the file for upload.
        env.write = [](const fs::path &file, const std::optional<QByteArray> &png) {
            QFile out(QString::fromStdString(file.string()));
            return png && out.open(QIODevice::WriteOnly) && out.write(*png) == png->size();
        };
        env.historyChanged = [] {};
        env.copyPNG = [](const QByteArray &png) {
            Clipboard::copyPNG(std::string_view(png.constData(), std::size_t(png.size())));
        };
        env.openEditor = [](const CapturedImage &) { return false; };
        env.reveal = [](const fs::path &) { return false; };
        env.showQuickAccess = [](const CapturedImage &) {};
        env.toast = [this](const QString &message, double) { toasts.push_back(message); };
        env.cloudSignedIn = [] { return CaptureCloudUpload::signedIn(); };
        env.cloudBrowse = [this] { return browse; };
        env.uploadToCloud = [this](const fs::path &file, const Plan &plan) {
            // The hooks stay live except for the toast, which is recorded instead of shown.
            CaptureCloudUpload::Hooks hooks = CaptureCloudUpload::Hooks::live();
            hooks.toast = [this](const QString &message, double) { toasts.push_back(message); };
            CaptureCloudUpload::start(file, plan, hooks);
        };
        return env;
    }
    static CapturedImage shot() {
        QImage pixels(40, 30, QImage::Format_RGB32);
        pixels.fill(Qt::darkCyan);
        return CapturedImage(pixels, QSizeF(40, 30));
    }
    // The pipeline run through; its result.
    PostCapturePipeline::Result runPipeline() {
        // The environment sets no inBackground, so the whole pipeline is expected to end before
        // run returns, and the result is checked without a wait. The fallback below keeps a run
        // without a result from dereferencing an empty optional.
        std::optional<PostCapturePipeline::Result> result;
        PostCapturePipeline::run(shot(), environment(),
                                 [&](const PostCapturePipeline::Result &r) { result = r; });
        EXPECT_TRUE(result.has_value());
        return result ? *result : PostCapturePipeline::Result{{}, false, shot()};
    }
    // The upload is still going when runPipeline returns, so its toast is waited for with the
    // event loop turning. The whole vector is searched, because the pipeline's own toast is
    // normally in it already.
    bool toasted(const QString &text) {
        return test::spinUntil(
            [&] { return std::find(toasts.begin(), toasts.end(), text) != toasts.end(); }, 30);
    }

    test::FakeCloud fake;
    // Keeps the source language in force for the fixture's lifetime; the expected toasts are
    // Japanese literals.
    test::SourceLanguage japanese;
    fs::path library;
    // With the card switched off the pipeline ends in a toast, which the tests can read.
    std::map<std::string, bool> settings{{"showOverlayAfterCapture", false}};
    Browse browse;
    int saved = 0;
    // Counts the CloudFiles::didChange notifications; one finished upload must post exactly one.
    int changes = 0;
    std::vector<QString> toasts;
    NotificationCenter::Token observer = 0;
};

TEST_F(PostCaptureCloudTest, AutomaticUploadPutsTheLinkOnTheClipboardAndTellsTheCloudViewsOnce) {
    settings["autoUploadToCloud"] = true;
    // browse.active is not set here: an automatic upload takes the personal folder whether or not
    // the browser is showing it.
    browse.personalFolder = "Shots/2026";
    browse.teamFolder = "Shared"; // not the browsed space: unused
    const auto result = runPipeline();
    ASSERT_TRUE(result.capture.sourceURL);
    ASSERT_TRUE(toasted(QStringLiteral("クラウドへアップロードしました — リンクをコピー")));
    const auto sent = fake.requests("/api/cloud/upload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["headers"].value("X-Folder", ""), "Shots/2026");
    // The personal space is expressed by leaving the header out, not by sending another value.
    EXPECT_FALSE(sent[0]["headers"].contains("X-Team"));
    EXPECT_EQ(sent[0]["headers"].value("X-File-Name", ""), "shot-1.png");
    // The link has replaced the PNG that the pipeline's copy step put there earlier.
    EXPECT_EQ(clipboardAs("text/plain").toStdString(), fake.origin() + "/s/f1");
    EXPECT_EQ(changes, 1);
    // The flow's own toast came first.
    EXPECT_EQ(toasts.front(), QStringLiteral("保存・コピーしました"));
}

TEST_F(PostCaptureCloudTest, WithoutATokenNothingIsSentAndNothingIsSaid) {
    Keychain::remove(CloudAccount::tokenItem);
    settings["autoUploadToCloud"] = true;
    // With the automatic upload and browsing both on, either path could send the file, so the
    // missing token has to stop both.
    browse.active = true;
    runPipeline();
    // The condition is never true, so this turns the event loop for the full time and gives a
    // stray request or toast the chance to show up before its absence is checked.
    test::spinUntil([] { return false; }, 0.5);
    EXPECT_TRUE(fake.requests().empty());
    EXPECT_EQ(toasts, (std::vector<QString>{QStringLiteral("保存・コピーしました")}));
    EXPECT_EQ(changes, 0);
}

TEST_F(PostCaptureCloudTest, BrowsingTheTeamSpaceSendsTheCaptureThereAndKeepsThePNGOnTheClipboard) {
    // The two folders differ so that the X-Folder header shows which one was picked. The automatic
    // upload stays at its default.
    browse = {true, CloudFilesSpace::team, "Mine", "Team/Designs"};
    const auto result = runPipeline();
    ASSERT_TRUE(toasted(QStringLiteral("チームへ保存しました")));
    const auto sent = fake.requests("/api/cloud/upload");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["headers"].value("X-Team", ""), "1");
    EXPECT_EQ(sent[0]["headers"].value("X-Folder", ""), "Team/Designs");
    EXPECT_EQ(changes, 1);
    const QImage onClipboard = QImage::fromData(clipboardAs("image/png"), "PNG");
    ASSERT_FALSE(onClipboard.isNull());
    EXPECT_EQ(onClipboard.size(), QSize(40, 30));
    // Only an automatic upload copies its link; this one must leave the clipboard to the PNG.
    EXPECT_TRUE(clipboardAs("text/plain").isEmpty());

    // A failure says so and leaves the library file as it was.
    const QByteArray before = [&] {
        QFile f(QString::fromStdString(result.capture.sourceURL->string()));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    fake.configure({{"anyToken", true}, {"routes", {{"/api/cloud/upload", {{"status", 500}}}}}});
    toasts.clear();
    // The upload is started directly on the file already saved, without the pipeline. Only the
    // toast hook is filled, as the message is all that is observed.
    CaptureCloudUpload::start(*result.capture.sourceURL, {false, CloudFilesSpace::team, "T"},
                              {[this](const QString &m, double) { toasts.push_back(m); }, {}, {}});
    ASSERT_TRUE(toasted(QStringLiteral("アップロードに失敗しました (500)")));
    QFile after(QString::fromStdString(result.capture.sourceURL->string()));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

// `capture` is what afterCapture must return and `recording` what intoBrowsedFolder must. The
// automatic upload wins over browsing: with the team folder "T" open it still plans the personal
// space with "P", while intoBrowsedFolder then plans nothing. With it off, both follow the browsed
// space and its folder. Signed out, neither plans anything.
TEST(CaptureCloudUpload, WhichUploadASavedFileGets) {
    const Browse none;
    const Browse personal{true, CloudFilesSpace::personal, "P", "T"};
    const Browse team{true, CloudFilesSpace::team, "P", "T"};
    const struct {
        const char *name;
        bool autoUpload, signedIn;
        Browse browse;
        std::optional<Plan> capture, recording;
    } cases[] = {
        {"auto, signed in", true, true, none, Plan{true, CloudFilesSpace::personal, std::nullopt},
         std::nullopt},
        {"auto, signed in, browsing the team: the personal space all the same", true, true, team,
         Plan{true, CloudFilesSpace::personal, "P"}, std::nullopt},
        {"auto, signed out, browsing", true, false, personal, std::nullopt, std::nullopt},
        {"off, browsing the own space", false, true, personal,
         Plan{false, CloudFilesSpace::personal, "P"}, Plan{false, CloudFilesSpace::personal, "P"}},
        {"off, browsing the team", false, true, team, Plan{false, CloudFilesSpace::team, "T"},
         Plan{false, CloudFilesSpace::team, "T"}},
        {"off, not browsing", false, true, none, std::nullopt, std::nullopt},
        {"off, signed out, browsing", false, false, team, std::nullopt, std::nullopt},
    };
    // Two absent plans are equal. Comparing has_value first means that once `a` is known to hold a
    // plan, `b` does too and can be dereferenced.
    const auto same = [](const std::optional<Plan> &a, const std::optional<Plan> &b) {
        return a.has_value() == b.has_value() &&
               (!a ||
                (a->automatic == b->automatic && a->space == b->space && a->folder == b->folder));
    };
    for (const auto &c : cases) {
        EXPECT_TRUE(
            same(CaptureCloudUpload::afterCapture(c.autoUpload, c.signedIn, c.browse), c.capture))
            << c.name;
        EXPECT_TRUE(same(CaptureCloudUpload::intoBrowsedFolder(c.autoUpload, c.signedIn, c.browse),
                         c.recording))
            << c.name;
    }
}

} // namespace
} // namespace pictavo
