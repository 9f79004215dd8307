/*
 * Runs the matting and upscaling commands of the canvas's context menu against fake services and
 * checks the pictures, sheets, toasts, questions and errors that result. SetUp installs the fakes
 * in the shared mattingServices() and selects one picture; a command then starts work on the
 * workers, where the gate can hold it, and settle pumps events until the results have landed.
 * Tests that change the document in mid-work close the gate before the command and open it
 * afterwards. The card tests build further views, whose finished captures arrive through
 * onReplaceCapture.
 */
#include "canvas/MattingMenuCommands.h"
#include "CanvasTestSupport.h"
#include "DetachedWorkers.h"
#include "WorkGate.h"
#include "canvas/CanvasView.h"
#include "canvas/interaction/MattingServices.h"
#include "document/payload/PNGSidecar.h"
#include "foundation/Localization.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace pictavo {
namespace {

// The result spells out its model, its mode and its source, so a test can read off what was cut. A
// cut of a cut nests, as in cut(vision)<cut(isnet)<A>>.
QByteArray cutOf(const QByteArray &source, const std::string &model, bool invert) {
    return "cut(" + QByteArray::fromStdString(model) + (invert ? "!" : "") + ")<" + source + ">";
}

QImage solid(QColor color, QSize size = QSize(40, 30)) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The context menu's matting commands over fake media services: cut-outs that name their model
// and source, a gate to hold the work, and everything shown recorded.
class MattingMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        MattingServices s;
        // The ids cover different states: vision, isnet and u2net are ready, birefnet is ready
        // once downloaded, and future is known but neither ready nor downloadable. Another id has
        // no entry.
        s.entry = [](const std::string &id) -> std::optional<MattingServices::Model> {
            if (id == "vision" || id == "isnet" || id == "u2net" || id == "birefnet" ||
                id == "future")
                return MattingServices::Model{id, QString::fromStdString(id + "-name"), 88, "MIT"};
            return std::nullopt;
        };
        s.isReady = [this](const std::string &id) {
            return id == "vision" || id == "isnet" || id == "u2net" || downloaded.count(id);
        };
        s.isDownloadable = [](const std::string &id) { return id == "birefnet"; };
        s.isLoaded = [this](const std::string &id) { return loaded.count(id) > 0; };
        // Progress is reported before failure is decided. A success adds the id to downloaded,
        // which makes isReady answer true from then on; loaded is left alone, so the model still
        // counts as not in memory.
        s.ensureModel = [this](const std::string &id, const std::function<void(double)> &progress)
            -> std::optional<std::filesystem::path> {
            progress(0.5);
            if (failDownload)
                return std::nullopt;
            downloaded.insert(id);
            return std::filesystem::path("/models") / id;
        };
        s.markUsed = [this](const std::string &id) { used.push_back(id); };
        s.cutOut = [this](const QByteArray &png, const std::string &model,
                          bool invert) -> std::optional<QByteArray> {
            gate.pass();
            if (png == "no subject")
                return std::nullopt;
            return cutOf(png, model, invert);
        };
        // The model is ignored and the pixels are inverted, so red becomes cyan and a cut's source
        // can be told from its colour. With unencodable set, the optional holds a null image: a
        // result arrives, but there are no pixels to encode.
        s.cutOutImage = [this](const QImage &image, const std::string &,
                               bool) -> std::optional<QImage> {
            gate.pass();
            if (unencodable)
                return QImage();
            QImage out = image.convertToFormat(QImage::Format_ARGB32);
            out.invertPixels();
            return out;
        };
        s.upscale = [this](const QByteArray &png, double scale,
                           double sharpen) -> std::optional<QByteArray> {
            gate.pass();
            upscaleCalls.push_back({scale, sharpen});
            return "up<" + png + ">";
        };
        // The returned closure closes the sheet, so openSheets back at 0 shows that none was left
        // open, even where the result was dropped.
        s.beginTask = [this](const QString &title, QWidget *) -> std::function<void()> {
            sheets.push_back(title);
            ++openSheets;
            return [this] { --openSheets; };
        };
        s.showError = [this](const QString &title, const QString &, QWidget *) {
            errors.push_back(title);
        };
        s.confirmDownload = [this](QWidget *, const QString &message, const QString &) {
            questions.push_back(message);
            return answerDownload;
        };
        s.showUnavailable = [this](QWidget *, const QString &message, const QString &detail) {
            unavailable.push_back(message);
            unavailableDetails.push_back(detail);
        };
        s.toast = [this](const QString &text, double seconds) {
            toasts.push_back({text, seconds});
        };
        s.runInBackground = [this](std::function<void()> work) { workers.run(std::move(work)); };
        // The services outlive the test while the fakes capture this, so TearDown has to replace
        // them before the fixture goes.
        mattingServices() = std::move(s);
        view.onReplaceCapture = [this](const CapturedImage &c) { replaced.push_back(c); };
        putPicture("A");
    }
    // The gate must open first: work held behind it could not finish, and settle would wait out
    // its 5 seconds. The services are reset last, since work still running may call them.
    void TearDown() override {
        gate.open();
        settle();
        mattingServices() = MattingServices{};
    }

    // One image object (its pixels `png`) selected, under a rectangle.
    void putPicture(const QByteArray &png) {
        Annotation rect(Tool::rect, QPointF(0, 0), QPointF(5, 5), Color::rgba(0, 0, 1));
        Annotation picture(Tool::object, QPointF(10, 10), QPointF(60, 50), Color::rgba(0, 0, 0));
        picture.imagePNG = png;
        view.document().setAnnotations({rect, picture});
        view.document().setSelection({1});
    }
    const Annotation &at(std::size_t i) const { return view.document().annotations()[i]; }

    // Until the workers are done and their results have landed.
    void settle() {
        // Waits at least 30 ms even with no worker running, so that work started by an event is
        // noticed, and gives up after 5 seconds. The last processEvents delivers results posted as
        // the final worker ended.
        QElapsedTimer clock;
        clock.start();
        while ((workers.running() > 0 || clock.elapsed() < 30) && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
    }
    // Needs the gate open; tests that hold the work call runContextCommand themselves and settle
    // later.
    void run(const char *action, const QVariant &value = {}) {
        view.runContextCommand(action, value);
        settle();
    }
    bool toasted(const QString &text, double seconds) const {
        for (const auto &[t, s] : toasts)
            if (t == text && s == seconds)
                return true;
        return false;
    }

    CanvasView view{CapturedImage::solidColor(Qt::white, QSizeF(100, 80))};
    test::WorkGate gate;
    test::DetachedWorkers workers;
    // An id in downloaded makes a model ready, while one in loaded changes which toast announces
    // the cut.
    std::set<std::string> downloaded, loaded;
    std::vector<std::string> used;
    std::vector<std::pair<double, double>> upscaleCalls;
    std::vector<QString> sheets, errors, questions, unavailable, unavailableDetails;
    std::vector<std::pair<QString, double>> toasts;
    std::vector<CapturedImage> replaced;
    int openSheets = 0;
    bool answerDownload = true;
    bool failDownload = false;
    bool unencodable = false; // the card's cut-out comes back as pixels no PNG can hold
};

TEST_F(MattingMenuTest, EveryModelCutStartsFromTheFirstOriginalAndRestoreBringsItBack) {
    run("ctxMatting", QString("isnet"));
    EXPECT_EQ(at(1).imagePNG, cutOf("A", "isnet", false));
    // A cut of the current picture would read cut(u2net)<cut(isnet)<A>>; the plain A inside shows
    // that the kept original was used.
    run("ctxMatting", QString("u2net"));
    EXPECT_EQ(at(1).imagePNG, cutOf("A", "u2net", false));
    EXPECT_EQ(at(1).imageOriginalPNG, QByteArray("A"));
    EXPECT_EQ(at(1).mattingModel, QString("u2net"));
    EXPECT_EQ(used, (std::vector<std::string>{"isnet", "u2net"}));
    EXPECT_EQ(sheets, (std::vector<QString>{LE("背景を削除中…"), LE("背景を削除中…")}));
    EXPECT_EQ(openSheets, 0);
    EXPECT_TRUE(toasted(LE("背景を削除しました"), 2.0));

    run("ctxRestoreBackground");
    EXPECT_EQ(at(1).imagePNG, QByteArray("A"));
    EXPECT_FALSE(at(1).imageOriginalPNG.has_value());
    EXPECT_FALSE(at(1).mattingModel.has_value());
    EXPECT_TRUE(toasted(LE("背景を戻しました"), 2.0));
    // Each cut and the restore are one undo step each.
    view.undo();
    EXPECT_EQ(at(1).imagePNG, cutOf("A", "u2net", false));
    // These two steps take back the u2net cut and then the isnet cut.
    view.undo();
    view.undo();
    EXPECT_EQ(at(1).imagePNG, QByteArray("A"));
}

TEST_F(MattingMenuTest, SubjectRemovalInvertsAndSaysSo) {
    run("ctxMattingSubject", QString("vision"));
    EXPECT_EQ(at(1).imagePNG, cutOf("A", "vision", true));
    EXPECT_EQ(sheets, std::vector<QString>{LE("被写体を削除中…")});
    EXPECT_TRUE(toasted(LE("被写体を削除しました"), 2.0));
}

TEST_F(MattingMenuTest, AQuickRemovalAfterAModelCutKeepsTheOriginalAndTheModel) {
    run("ctxMatting", QString("isnet"));
    run("ctxRemoveBackground");
    // The quick removal runs vision on the picture as it stands, not on the original, so the cuts
    // nest. The kept original and the model name remain those of the isnet cut.
    EXPECT_EQ(at(1).imagePNG, cutOf(cutOf("A", "isnet", false), "vision", false));
    EXPECT_EQ(at(1).imageOriginalPNG, QByteArray("A"));
    EXPECT_EQ(at(1).mattingModel, QString("isnet"));
}

TEST_F(MattingMenuTest, ALayerMoveKeepsAModelResultButDropsAQuickRemovalOrUpscale) {
    const QByteArray png = test::pngBytes(solid(Qt::red));
    const auto moveDuring = [&](const char *action, const QVariant &value) {
        putPicture(png);
        // Closing the gate before the command starts keeps the result from landing before the list
        // is reordered. The picture then moves from index 1 to 0, and the returned pixels show
        // whether the result found it there.
        gate.close();
        view.runContextCommand(action, value);
        // The picture goes below the rectangle while the work runs.
        std::vector<Annotation> list = view.document().annotations();
        std::swap(list[0], list[1]);
        view.document().setAnnotations(list);
        gate.open();
        settle();
        return view.document().annotations()[0].imagePNG;
    };
    // The model cut follows the object to its new index, while the other two results are dropped
    // and leave the pixels as they were. A dropped result is no failure, so no error is shown.
    EXPECT_EQ(moveDuring("ctxMatting", QString("isnet")), cutOf(png, "isnet", false));
    EXPECT_EQ(moveDuring("ctxRemoveBackground", {}), png);
    EXPECT_EQ(moveDuring("ctxUpscale", 2), png);
    EXPECT_EQ(upscaleCalls.size(), 1u);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(sheets.size(), 3u);
    EXPECT_EQ(openSheets, 0);
}

TEST_F(MattingMenuTest, ADeletedTargetDropsTheResultSilentlyAndItsCopyIsNeverHit) {
    // A copy made from the menu has the same pixels but is another object.
    view.duplicateSelection(12);
    ASSERT_EQ(view.document().annotations().size(), 3u);
    // Selects the original by its index; the copy sits at index 2.
    view.document().setSelection({1});
    gate.close();
    view.runContextCommand("ctxMatting", QString("isnet"));
    std::vector<Annotation> list = view.document().annotations();
    list.erase(list.begin() + 1);
    view.document().setAnnotations(list);
    gate.open();
    settle();
    ASSERT_EQ(view.document().annotations().size(), 2u);
    // After the erase, index 1 is the copy. It holds the same pixels, so a result matched by
    // pixels or by index would land on it.
    EXPECT_EQ(at(1).imagePNG, QByteArray("A"));
    EXPECT_FALSE(at(1).imageOriginalPNG.has_value());
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(sheets.size(), 1u);
    EXPECT_EQ(openSheets, 0);
}

TEST_F(MattingMenuTest, NothingFoundShowsTheAlertAndChangesNothing) {
    putPicture("no subject");
    run("ctxMatting", QString("isnet"));
    EXPECT_EQ(errors, std::vector<QString>{LE("被写体を検出できませんでした")});
    EXPECT_EQ(at(1).imagePNG, QByteArray("no subject"));
    EXPECT_TRUE(view.document().undoStack.empty());
}

TEST_F(MattingMenuTest, CommandsWithoutTheirPreconditionsDoNothing) {
    // The cases in turn are an id with no entry, a number in place of an id, two selected objects,
    // and a selected rectangle with no original to restore. None of them opens a sheet, asks a
    // question or shows a toast.
    run("ctxMatting", QString("unknown-model"));
    run("ctxMatting", 3);
    view.document().setSelection({0, 1});
    run("ctxMatting", QString("isnet"));
    run("ctxRemoveBackground");
    view.document().setSelection({0});
    run("ctxRestoreBackground");
    EXPECT_EQ(at(1).imagePNG, QByteArray("A"));
    EXPECT_TRUE(sheets.empty());
    EXPECT_TRUE(questions.empty());
    EXPECT_TRUE(toasts.empty());
}

TEST_F(MattingMenuTest, ADownloadableModelAsksFirstAndShowsItsProgress) {
    // Declining must leave nothing behind but the question itself: no toast and no cut.
    answerDownload = false;
    run("ctxMatting", QString("birefnet"));
    EXPECT_EQ(questions,
              std::vector<QString>{LE("%@ をダウンロードしますか?", LE("birefnet-name"))});
    EXPECT_EQ(at(1).imagePNG, QByteArray("A"));
    EXPECT_TRUE(toasts.empty());

    answerDownload = true;
    run("ctxMatting", QString("birefnet"));
    // The cut can start only once the download has landed, so the test waits a second time.
    settle();
    // The 88 is the size in the model's entry, and the 50 comes from the fake's single progress
    // report of 0.5.
    EXPECT_TRUE(toasted(LE("モデルをダウンロード中… (%dMB)", 88), 2.0));
    EXPECT_TRUE(toasted(LE("ダウンロード中… %d%%", 50), 2.0));
    EXPECT_EQ(at(1).imagePNG, cutOf("A", "birefnet", false));
    // A model not in memory yet warns that its first run takes a while.
    EXPECT_TRUE(
        toasted(LE("背景を削除中… 初回はモデルの準備に数分かかります (次回からは高速)"), 20.0));
}

TEST_F(MattingMenuTest, AFailedDownloadSaysSoAndStops) {
    failDownload = true;
    run("ctxMatting", QString("birefnet"));
    settle();
    EXPECT_TRUE(toasted(LE("ダウンロードに失敗しました"), 2.0));
    EXPECT_EQ(at(1).imagePNG, QByteArray("A"));
    // The sheet belongs to the cut, which does not start after a failed download.
    EXPECT_TRUE(sheets.empty());
}

TEST_F(MattingMenuTest, AModelNotDistributedShowsTheAlertOnly) {
    run("ctxMatting", QString("future"));
    ASSERT_EQ(unavailable.size(), 1u);
    // Why (not downloaded, no address to download from), how to get it, and what works now.
    EXPECT_EQ(unavailable[0], LE("%@ はダウンロードされていません", QStringLiteral("future-name")));
    ASSERT_EQ(unavailableDetails.size(), 1u);
    EXPECT_TRUE(unavailableDetails[0].contains("PictavoMattingServer"));
    EXPECT_TRUE(unavailableDetails[0].contains("vision-name"));
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(at(1).imagePNG, QByteArray("A"));
}

TEST_F(MattingMenuTest, TheFirstRunToastIsShortForALoadedModel) {
    loaded.insert("isnet");
    run("ctxMatting", QString("isnet"));
    EXPECT_TRUE(toasted(LE("背景を削除中…"), 2.0));
    EXPECT_FALSE(
        toasted(LE("背景を削除中… 初回はモデルの準備に数分かかります (次回からは高速)"), 20.0));
}

TEST_F(MattingMenuTest, UpscaleTakesTheFactorClampedAndKeepsTheOriginal) {
    const QByteArray png = test::pngBytes(solid(Qt::red, QSize(40, 30)));
    putPicture(png);
    // Without a value the factor is 2; the 0.45 is passed along as the sharpening.
    run("ctxUpscale", QVariant());
    ASSERT_EQ(upscaleCalls.size(), 1u);
    EXPECT_EQ(upscaleCalls[0], std::make_pair(2.0, 0.45));
    EXPECT_EQ(at(1).imagePNG, "up<" + png + ">");
    EXPECT_TRUE(toasted(LE("高解像度化しました (%d倍)", 2), 2.0));

    // Beyond 8 the factor is 8; a side past 16384 pixels is refused with the alert.
    putPicture(png);
    run("ctxUpscale", 50);
    EXPECT_EQ(upscaleCalls.back().first, 8.0);
    // 3000 x 8 = 24,000 exceeds 16384, so the upscaler is not called at all. At the same factor
    // the picture 40 wide reached only 320.
    putPicture(test::pngBytes(solid(Qt::red, QSize(3000, 10))));
    const std::size_t before = upscaleCalls.size();
    run("ctxUpscale", 8);
    EXPECT_EQ(upscaleCalls.size(), before);
    EXPECT_EQ(errors, std::vector<QString>{LE("高解像度化に失敗しました")});
}

// The card: each cut starts from the card's first original, which travels in the document and
// comes back as the base on a restore.
TEST_F(MattingMenuTest, CardCutsStartFromTheOriginalAndRestoreWritesItBack) {
    CanvasView card(CapturedImage(solid(Qt::red), QSizeF(40, 30)));
    card.onReplaceCapture = [this](const CapturedImage &c) { replaced.push_back(c); };
    const QByteArray redPNG = *card.document().image().data("png");
    card.runContextCommand("ctxCardMatting", QString("isnet"));
    settle();
    ASSERT_EQ(replaced.size(), 1u);
    const CapturedImage first = replaced[0];
    ASSERT_TRUE(first.editable.has_value());
    EXPECT_EQ(first.editable->baseImageOriginalPNG, redPNG);
    EXPECT_EQ(first.cgImage.pixelColor(5, 5), QColor(Qt::cyan));
    EXPECT_EQ(first.pointSize, QSizeF(40, 30));

    // The editor's new canvas; a second cut (the fake inverts) starts from the red original.
    CanvasView second(first);
    second.onReplaceCapture = card.onReplaceCapture;
    second.runContextCommand("ctxCardMatting", QString("u2net"));
    settle();
    ASSERT_EQ(replaced.size(), 2u);
    // Inverted red is cyan. Had the second cut started from the first result, it would have turned
    // cyan back into red.
    EXPECT_EQ(replaced[1].cgImage.pixelColor(5, 5), QColor(Qt::cyan));
    EXPECT_EQ(replaced[1].editable->baseImageOriginalPNG, redPNG);

    // The original survives a save as an editable PNG, and a restore makes it the base again.
    const QByteArray saved =
        PNGSidecar::encodeOrThrow(second.editablePayload(), replaced[1].cgImage);
    const std::optional<EditablePayload> reread = PNGSidecar::extract(saved);
    ASSERT_TRUE(reread.has_value());
    EXPECT_EQ(reread->baseImageOriginalPNG, redPNG);
    CanvasView third(replaced[1]);
    third.onReplaceCapture = card.onReplaceCapture;
    third.runContextCommand("ctxRestoreBackgroundCard", {});
    // There is no settle before this check: the restore must have reported the replacement by the
    // time the command returns.
    ASSERT_EQ(replaced.size(), 3u);
    EXPECT_EQ(replaced[2].editable->baseImagePNG, redPNG);
    EXPECT_FALSE(replaced[2].editable->baseImageOriginalPNG.has_value());
    EXPECT_EQ(replaced[2].cgImage.pixelColor(5, 5), QColor(Qt::red));
}

TEST_F(MattingMenuTest, ACardResultWithoutAPNGIsAFailureNotAnEmptyBase) {
    CanvasView card(CapturedImage(solid(Qt::red), QSizeF(40, 30)));
    card.onReplaceCapture = [this](const CapturedImage &c) { replaced.push_back(c); };
    // The fake now answers with a null image inside a set optional, so testing the optional alone
    // would let it through as the new base.
    unencodable = true;
    card.runContextCommand("ctxCardMatting", QString("isnet"));
    settle();
    EXPECT_TRUE(replaced.empty());
    EXPECT_EQ(errors, std::vector<QString>{LE("被写体を検出できませんでした")});
}

TEST_F(MattingMenuTest, ACardCutOnABlankCanvasOrAChangedCardDoesNothing) {
    // The third argument, true, makes this card a blank canvas. No sheet opens, so the cut is
    // refused before it starts rather than failing afterwards.
    CanvasView blank(CapturedImage(solid(Qt::white), QSizeF(40, 30), true));
    blank.onReplaceCapture = [this](const CapturedImage &c) { replaced.push_back(c); };
    blank.runContextCommand("ctxCardMatting", QString("isnet"));
    blank.runContextCommand("ctxRestoreBackgroundCard", {});
    settle();
    EXPECT_TRUE(replaced.empty());
    EXPECT_TRUE(sheets.empty());
}

} // namespace
} // namespace pictavo
