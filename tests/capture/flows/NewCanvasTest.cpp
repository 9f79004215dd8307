// The new-canvas dialog (driven with QTest and grabbed for a look), its values and bounds, and
// the coordinator's open commands.
#include "../../support/EventuallyTrue.h"
#include "LookGrab.h"
#include "TestEnvironment.h"
#include "capture/flows/CaptureCoordinator.h"
#include "capture/flows/NewCanvasDialog.h"
#include "capture/flows/NewCanvasValues.h"

#include "../../kit/SourceLanguage.h"
#include "capture/CaptureFlowHooks.h"
#include "document/library/ImageSaver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>

using namespace pictavo;

// Reading and bounding are separate steps: the parse functions report unreadable text as no value,
// and `side` and `duration` then force a number into range.
TEST(NewCanvasValues, TextsParseStrictlyAndSizesAndDurationsAreBounded) {
    struct IntCase {
        const char *text;
        std::optional<long long> value;
    };
    // The whole text must be one integer: a sign is allowed, but a trailing space, a thousands
    // separator or an exponent is not. The last two cases sit on either side of the largest 64-bit
    // value; one past it is refused, not clamped.
    for (const IntCase &c : {IntCase{"1920", 1920},
                             {"+8", 8},
                             {"-3", -3},
                             {"abc", std::nullopt},
                             {"", std::nullopt},
                             {"12 ", std::nullopt},
                             {"1,920", std::nullopt},
                             {"1e3", std::nullopt},
                             {"-", std::nullopt},
                             {"9223372036854775807", 9223372036854775807LL},
                             {"9223372036854775808", std::nullopt}})
        EXPECT_EQ(NewCanvasValues::parseInteger(QString::fromUtf8(c.text)), c.value) << c.text;

    // Sides are clamped to 16 through 16384, both ends included: 8 and -5 become 16, and 100000
    // becomes 16384.
    for (auto [requested, side] : {std::pair{8LL, 16},
                                   {0LL, 16},
                                   {-5LL, 16},
                                   {16LL, 16},
                                   {1920LL, 1920},
                                   {16384LL, 16384},
                                   {100000LL, 16384}})
        EXPECT_EQ(NewCanvasValues::side(requested), side) << requested;

    struct DurationCase {
        const char *text;
        double seconds; // after parsing (5 when unreadable) and bounding
    };
    // Seconds are clamped to 1 through 3600. "nan" ending at 1 and not 5 shows that it does parse,
    // so the bounding has to catch it. NaN compares false with every number, and an ordinary clamp
    // would pass it through.
    for (const DurationCase &c : {DurationCase{"0.2", 1},
                                  {"abc", 5},
                                  {"2.5", 2.5},
                                  {"", 5},
                                  {"inf", 3600},
                                  {"-inf", 1},
                                  {"nan", 1},
                                  {"1e3", 1000}}) {
        const double parsed = NewCanvasValues::parseDuration(QString::fromUtf8(c.text)).value_or(5);
        EXPECT_EQ(NewCanvasValues::duration(parsed), c.seconds) << c.text;
    }
}

namespace {

// Opens the dialog and keeps what its callback delivers. The callback holds `this`, so the object
// must stay in place until the dialog is finished with.
struct DialogRun {
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // result. Still open is an empty outer value; cancelled is a set outer value around an empty
    // inner one.
    std::optional<std::optional<NewCanvasDialog::Result>> outcome;
    NewCanvasDialog *dialog = nullptr;
    DialogRun() {
        dialog = NewCanvasDialog::present(
            [this](std::optional<NewCanvasDialog::Result> r) { outcome = r; });
        // Gives the dialog a few event loop turns to appear and take the focus before a test looks
        // at it.
        QTest::qWait(50);
    }
};

} // namespace

TEST(NewCanvasDialog, OpensFocusedOnTheWidthAndReturnsWithoutWaiting) {
    const test::SourceLanguage japanese;
    // An image on the clipboard would fill the size fields in place of the default 1920 x 1080.
    QGuiApplication::clipboard()->clear();
    DialogRun run;
    ASSERT_NE(run.dialog, nullptr);
    EXPECT_FALSE(run.outcome.has_value()); // present() came back with the dialog still open
    EXPECT_EQ(run.dialog->widthField()->text(), "1920");
    EXPECT_EQ(run.dialog->heightField()->text(), "1080");
    EXPECT_EQ(QApplication::focusWidget(), run.dialog->widthField());
    EXPECT_FALSE(run.dialog->durationRow()->isVisible());
    EXPECT_EQ(run.dialog->width(), 320);
    test::saveLookGrab(run.dialog->grab(), QStringLiteral("NewCanvas"),
                       QStringLiteral("capture-flows-new-canvas"));

    // "正方形" then "縦" fill both fields.
    for (auto [title, w, h] : {std::tuple{"正方形", "1080", "1080"}, {"縦", "1080", "1920"}}) {
        // The title is text on a label inside the button, not the button's own text, so the search
        // goes through each button's child labels.
        QPushButton *chip = nullptr;
        for (QPushButton *b : run.dialog->findChildren<QPushButton *>())
            for (QLabel *l : b->findChildren<QLabel *>())
                if (l->text() == QString::fromUtf8(title))
                    chip = b;
        ASSERT_NE(chip, nullptr) << title;
        QTest::mouseClick(chip, Qt::LeftButton);
        EXPECT_EQ(run.dialog->widthField()->text(), w);
        EXPECT_EQ(run.dialog->heightField()->text(), h);
    }

    // The last chip left the width at 1080. Unreadable text must give 1920, so the fallback is the
    // default width and not the last one that could be read.
    run.dialog->widthField()->setText("abc");
    run.dialog->heightField()->setText("8");
    // Return in a text field confirms the dialog, and the callback has run by the time `keyClick`
    // returns.
    QTest::keyClick(run.dialog->widthField(), Qt::Key_Return);
    ASSERT_TRUE(run.outcome.has_value());
    ASSERT_TRUE(run.outcome->has_value());
    EXPECT_EQ((*run.outcome)->width, 1920);
    EXPECT_EQ((*run.outcome)->height, 8); // the coordinator raises it to 16
    EXPECT_FALSE((*run.outcome)->video);
}

TEST(NewCanvasDialog, EscapeCancelsAndAClipboardImageIsOfferedFirst) {
    const test::SourceLanguage japanese;
    // An uneven size that matches neither the default nor the presets tried above, so the fields
    // can only have taken it from the clipboard.
    QImage image(321, 123, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QGuiApplication::clipboard()->setImage(image);
    DialogRun run;
    EXPECT_EQ(run.dialog->widthField()->text(), "321");
    EXPECT_EQ(run.dialog->heightField()->text(), "123");
    bool originalFirst = false;
    for (QLabel *l : run.dialog->findChildren<QLabel *>())
        if (l->text() == QString::fromUtf8("元画像"))
            originalFirst = true;
    EXPECT_TRUE(originalFirst);
    test::saveLookGrab(run.dialog->grab(), QStringLiteral("NewCanvas"),
                       QStringLiteral("capture-flows-new-canvas-clipboard"));
    QTest::keyClick(run.dialog->widthField(), Qt::Key_Escape);
    ASSERT_TRUE(run.outcome.has_value());
    // Cancelling still calls back, with an empty result, so a caller can tell it from a dialog
    // that is still open.
    EXPECT_FALSE(run.outcome->has_value());
    // The clipboard outlives this test, and an image left on it would change the starting size of
    // later dialogs.
    QGuiApplication::clipboard()->clear();
}

namespace {

// Replaces the shared hooks with ones that record into the fixture, so a test can tell whether a
// command ended in an editor, a card or a toast.
class OpenCommands : public ::testing::Test {
protected:
    // Starting from a fresh set of hooks keeps those of an earlier test from answering here. Only
    // three are set; a test that needs another adds it itself.
    void SetUp() override {
        auto &hooks = CaptureFlowHooks::shared();
        hooks = CaptureFlowHooks{};
        hooks.toast = [this](const QString &m, double) { toasts.push_back(m); };
        hooks.presentEditor = [this](const CapturedImage &c) { editors.push_back(c); };
        hooks.showQuickAccess = [this](const CapturedImage &c) { cards.push_back(c); };
        dir = test::tempHome() / "capture-flows-open";
        std::filesystem::create_directories(dir);
    }
    // The hooks hold `this`, so they must go before the fixture is destroyed.
    void TearDown() override { CaptureFlowHooks::shared() = CaptureFlowHooks{}; }
    // A PNG of one colour in the test folder.
    std::filesystem::path writePicture(const char *name, QSize size, QColor colour) const {
        QImage pixels(size, QImage::Format_RGB32);
        pixels.fill(colour);
        const std::filesystem::path png = dir / name;
        // ASSERT_TRUE returns without a value and so does not compile in a function that returns
        // one. A failed save is recorded here and the test goes on.
        EXPECT_TRUE(pixels.save(QString::fromStdString(png.string()), "PNG"));
        return png;
    }
    // Held as a member so that it is in place for the whole test, whose expected toasts are
    // Japanese.
    test::SourceLanguage japanese;
    std::vector<QString> toasts;
    std::vector<CapturedImage> editors, cards;
    std::filesystem::path dir;
};

} // namespace

TEST_F(OpenCommands, BlankCanvasIsTransparentBoundedAndMarkedBlank) {
    CaptureCoordinator::shared().newBlankCanvasSized(10, 10);
    // Each side is bounded by itself: 1 << 20 is 1048576 and is cut to 16384, while 300 is in
    // range and stays, so the proportions are not kept.
    CaptureCoordinator::shared().newBlankCanvasSized(1 << 20, 300);
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_EQ(editors[0].cgImage.size(), QSize(16, 16));
    EXPECT_EQ(editors[0].pointSize, QSizeF(16, 16));
    EXPECT_TRUE(editors[0].isBlankCanvas);
    // One pixel away from the edges stands for the whole canvas; alpha 0 means fully transparent.
    EXPECT_EQ(qAlpha(editors[0].cgImage.pixel(7, 7)), 0);
    EXPECT_EQ(editors[1].cgImage.size(), QSize(16384, 300));
}

// A picture named at start-up is read while start-up runs: its opening takes what was read,
// once; the next opening of the path reads the file again. Movies are left to their opening.
TEST_F(OpenCommands, AFileReadAheadOpensWhatWasReadOnce) {
    const std::filesystem::path png = writePicture("ahead.png", {30, 20}, Qt::yellow);
    const std::filesystem::path movie = dir / "ahead.mp4";
    // Not a real movie: the test only follows which way the path is sent.
    std::ofstream(movie) << "movie";

    CaptureCoordinator::shared().readAhead(png);
    CaptureCoordinator::shared().readAhead(png); // the same path twice is read once
    CaptureCoordinator::shared().readAhead(movie);
    // The reading ahead runs on the global thread pool. It has to end before the file is removed,
    // or it could find nothing to read.
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    // Gone before its opening: what was read ahead still opens.
    std::filesystem::remove(png);
    CaptureCoordinator::shared().openFile(png);
    ASSERT_EVENTUALLY_EQ(editors.size(), std::size_t(1), 5000);
    EXPECT_EQ(editors[0].cgImage.size(), QSize(30, 20));
    EXPECT_EQ(editors[0].sourceURL, png);
    EXPECT_TRUE(toasts.empty());
    // Taken once: the next opening reads the file, which is gone.
    CaptureCoordinator::shared().openFile(png);
    // This open finds neither a stored reading nor a file, so its toast proves that the first open
    // used the reading up.
    ASSERT_EVENTUALLY_EQ(toasts.size(), std::size_t(1), 5000);
    EXPECT_EQ(toasts.back(), QString::fromUtf8("ファイルを読み取れませんでした"));
    // The movie goes to the video editor's opening as before (none here).
    CaptureCoordinator::shared().openFile(movie);
    ASSERT_EVENTUALLY_EQ(toasts.size(), std::size_t(2), 5000);
    EXPECT_EQ(toasts.back(), QString::fromUtf8("画像を読み込めませんでした"));
    EXPECT_EQ(editors.size(), 1u);
}

// Opened while it is still being read ahead, the file opens once the reading ends.
TEST_F(OpenCommands, AFileOpenedWhileReadAheadWaitsForTheReading) {
    const std::filesystem::path png = writePicture("racing.png", {12, 34}, Qt::blue);
    // Whether the reading is still under way when the open comes depends on timing, so the pair is
    // repeated to meet more than one order. Every open must lead to an editor, which makes 20.
    for (int round = 0; round < 20; ++round) {
        CaptureCoordinator::shared().readAhead(png);
        CaptureCoordinator::shared().openFile(png);
    }
    ASSERT_EVENTUALLY_EQ(editors.size(), std::size_t(20), 10000);
    for (const CapturedImage &opened : editors)
        EXPECT_EQ(opened.cgImage.size(), QSize(12, 34));
    // An open that gave up on an unfinished reading would have left a toast here.
    EXPECT_TRUE(toasts.empty());
}

// Goes through the three ways in, in turn: a path, the clipboard and a library item. The recorded
// lists grow throughout, so each count includes what earlier steps added.
TEST_F(OpenCommands, FilesClipboardAndLibraryItemsOpenOrSayWhyNot) {
    QImage pixels(30, 20, QImage::Format_RGB32);
    pixels.fill(Qt::yellow);
    const std::filesystem::path png = dir / "ok.png";
    ASSERT_TRUE(pixels.save(QString::fromStdString(png.string()), "PNG"));
    const std::filesystem::path corrupt = dir / "corrupt.png";
    std::ofstream(corrupt) << "not a picture";
    const std::filesystem::path movie = dir / "clip.mp4";
    std::ofstream(movie) << "movie";

    // Files are read off the main thread: the editor or the toast comes a few turns later.
    CaptureCoordinator::shared().openFile(png);
    ASSERT_EVENTUALLY_EQ(editors.size(), std::size_t(1), 5000);
    EXPECT_EQ(editors[0].cgImage.size(), QSize(30, 20));
    CaptureCoordinator::shared().openFile(movie); // no video editor yet
    CaptureCoordinator::shared().openFile(corrupt);
    // The two refusals may finish in either order. Both show the same text, so the comparison
    // below does not depend on which came first.
    ASSERT_EVENTUALLY_EQ(toasts.size(), std::size_t(2), 5000);
    EXPECT_EQ(editors.size(), 1u);
    EXPECT_EQ(toasts, (std::vector<QString>(2, QString::fromUtf8("画像を読み込めませんでした"))));
    // A device or a folder is refused with its own reason, without reading it.
    CaptureCoordinator::shared().openFile("/dev/zero");
    ASSERT_EVENTUALLY_EQ(toasts.size(), std::size_t(3), 5000);
    EXPECT_EQ(toasts.back(), QString::fromUtf8("通常のファイルではないため開けません"));
    // Drops the device's toast, so the list again ends with the picture message.
    toasts.resize(2);

    QGuiApplication::clipboard()->clear();
    // The clipboard is handled within the call, so its toast and its editor are checked without
    // waiting, unlike those of `openFile`.
    CaptureCoordinator::shared().openFromClipboard();
    EXPECT_EQ(toasts.back(), QString::fromUtf8("クリップボードに画像がありません"));
    QGuiApplication::clipboard()->setImage(pixels);
    CaptureCoordinator::shared().openFromClipboard();
    ASSERT_EQ(editors.size(), 2u);
    EXPECT_EQ(editors[1].cgImage.size(), QSize(30, 20));
    QGuiApplication::clipboard()->clear();

    CaptureCoordinator::shared().openHistoryItem(png);
    ASSERT_EQ(cards.size(), 1u);
    // The same path that just gave a card now fails, so the file must be looked up again at each
    // opening.
    std::filesystem::remove(png);
    CaptureCoordinator::shared().openHistoryItem(png);
    EXPECT_EQ(toasts.back(), QString::fromUtf8("履歴の読み込みに失敗しました"));
    EXPECT_EQ(cards.size(), 1u);
    EXPECT_EQ(editors.size(), 2u); // a library item goes to the card, never the editor
}

// What the dialog holds reaches a blank video bounded as the blank-canvas command's numbers
// are: a typed "nan" or "inf" never becomes the video's length.
TEST_F(OpenCommands, ADialogsVideoDurationIsBoundedBeforeTheVideoOpens) {
    std::vector<std::pair<QSize, double>> videos;
    // Refers to `videos` in this test's frame; `TearDown` replaces the hook right after the body
    // ends.
    CaptureFlowHooks::shared().presentBlankVideo = [&](QSize size, double seconds) {
        videos.emplace_back(size, seconds);
    };
    const struct {
        const char *typed;
        double seconds;
    } cases[] = {{"nan", 1}, {"inf", 3600}, {"-inf", 1}, {"0.2", 1}, {"2.5", 2.5}};
    for (const auto &c : cases) {
        videos.clear();
        // Stays empty until the command calls back, which tells a callback with no size from no
        // callback at all.
        std::optional<std::optional<QSize>> opened;
        CaptureCoordinator::shared().newBlankCanvas([&](std::optional<QSize> s) { opened = s; });
        NewCanvasDialog *dialog = nullptr;
        // The command does not hand out its dialog, so it is looked for among the top-level
        // widgets. A dialog from an earlier round may still be listed; the visibility check passes
        // over it.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = dynamic_cast<NewCanvasDialog *>(w); d && d->isVisible())
                dialog = d;
        ASSERT_NE(dialog, nullptr) << c.typed;
        auto *kind = dialog->findChild<QButtonGroup *>();
        ASSERT_NE(kind, nullptr);
        ASSERT_NE(kind->button(1), nullptr);
        kind->button(1)->click(); // video
        dialog->widthField()->setText("640");
        // Below the smallest side, so both the video and the callback must get 640 x 16: the sides
        // are bounded before either one hears of them.
        dialog->heightField()->setText("8");
        dialog->durationField()->setText(QString::fromUtf8(c.typed));
        // Accepting runs the whole chain before it returns: the video hook and the callback are
        // both checked on the next lines without a wait.
        dialog->accept();
        ASSERT_EQ(videos.size(), 1u) << c.typed;
        EXPECT_EQ(videos[0].first, QSize(640, 16)) << c.typed;
        // Exact comparison is fine for these values: 1, 2.5 and 3600 all have exact binary forms.
        EXPECT_EQ(videos[0].second, c.seconds) << c.typed;
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(*opened, QSize(640, 16));
        // Lets events left over from closing this dialog run before the next round opens another.
        QApplication::processEvents();
    }
}
